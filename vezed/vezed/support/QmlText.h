#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <sys/types.h>

#include <memory>
#include <optional>

namespace vezed {

// A QML string literal, quotes included, that reads back as exactly `value`: quotes,
// backslashes, line ends and other control characters are escaped.
QString toQmlStringLiteral(const QString &value);

// Replaces the file at `path` with a settings document (UTF-8): the document goes to a new file
// beside it, readable and writable by owner and group only, which is synced and then renamed
// over the old one, so a crash leaves either the old file or the new one whole. Failures give
// the Warning records "set file <path> permissions failed" or "can not write config file:
// <path>" and false, with no temporary file left behind.
bool writeQmlSettingsFile(const QString &path, const QString &document);

// The same for any document's bytes, with the mode its file gets (0600 for one only the
// panel's user may read).
bool writeDocumentFile(const QString &path, const QByteArray &bytes, mode_t mode);

// What the temporary file of a save carries between the document's name and mkstemp's six
// characters.
inline constexpr const char *UNFINISHED_SAVE_INFIX = ".saving-";

// A save killed between making its temporary file and the rename leaves that file beside the
// document, holding what the document would have held (a password's digest among it). Removes
// such remains of the document at `path`, each with a Warning, and gives how many went.
int removeUnfinishedSaves(const QString &path);

// The text of the document at `absolutePath`; nothing when it cannot be read, with why in
// `error` when given.
std::optional<QByteArray> readQmlDocument(const QString &absolutePath, QString *error);

// The root object of the QML document at `absolutePath`, made with `engine` and owned by the
// caller (no parent, C++ ownership); null when the document does not load or its root is not
// a T, with the engine's account of the problem in `error` when given. The document is read
// from the file each time, past the engine's component cache: a file rewritten since the
// engine last read it is read as it is now.
template <typename T>
T *instantiateQmlObject(QQmlEngine &engine, const QString &absolutePath, QString *error = nullptr)
{
    const std::optional<QByteArray> text = readQmlDocument(absolutePath, error);
    if (!text) {
        return nullptr;
    }
    QQmlComponent component(&engine);
    component.setData(*text, QUrl::fromLocalFile(absolutePath));
    std::unique_ptr<QObject> object(component.create());
    auto *typed = qobject_cast<T *>(object.get());
    if (typed == nullptr) {
        if (error != nullptr) {
            *error = component.errorString();
        }
        return nullptr;
    }
    object.release();
    QQmlEngine::setObjectOwnership(typed, QQmlEngine::CppOwnership);
    typed->setParent(nullptr);
    return typed;
}

} // namespace vezed
