/*
 * Keeps a PinLockout's two numbers over a restart as a compact JSON object with the keys
 * wrongInARow and refusedUntilMs. load gives nothing unless it finds a regular file of at most
 * 4096 bytes holding both keys as JSON numbers, so it never returns a partial state. save hands
 * the text to writeDocumentFile with owner-only read and write bits.
 */
#include "vezed/operators/PinLockoutFile.h"

#include "vezed/support/QmlText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace vezed {

namespace {

// Two numbers and their names: anything longer is not this file.
constexpr qint64 MAX_BYTES = 4096;

} // namespace

std::optional<PinLockoutFile::State> PinLockoutFile::load(const QString &path)
{
    const QFileInfo info(path);
    // isFile follows links, so a link to a regular file has to be refused on its own.
    if (!info.isFile() || info.isSymLink() || info.size() > MAX_BYTES) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.read(MAX_BYTES));
    const QJsonObject root = document.object();
    const QJsonValue wrong = root.value(QStringLiteral("wrongInARow"));
    const QJsonValue until = root.value(QStringLiteral("refusedUntilMs"));
    if (!wrong.isDouble() || !until.isDouble()) {
        return std::nullopt;
    }
    return State{wrong.toInt(), static_cast<std::int64_t>(until.toDouble())};
}

bool PinLockoutFile::save(const QString &path, const State &state)
{
    const QJsonObject root{{QStringLiteral("wrongInARow"), state.wrongInARow},
                           {QStringLiteral("refusedUntilMs"), static_cast<double>(state.refusedUntilMs)}};
    return writeDocumentFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact), S_IRUSR | S_IWUSR);
}

} // namespace vezed
