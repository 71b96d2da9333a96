/*
 * Reads and writes the panel's operators' document as JSON: load() turns a path into a Loaded, and
 * save() writes a roster back in the same shape. load() tells apart three outcomes: no file at all
 * (present stays false), a file that cannot be used (present true, a problem and an empty roster),
 * and a usable one (present true, problem empty, roster filled). Each refusal returns at once, so
 * the first problem found is the one reported.
 */
#include "vezed/operators/OperatorsFile.h"

#include "vezed/support/QmlText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace vezed {

namespace {

// The only version load() accepts; a missing or non-numeric "version" reads as 0 and is refused.
constexpr int FORMAT_VERSION = 1;

} // namespace

OperatorsFile::Loaded OperatorsFile::load(const QString &path)
{
    Loaded loaded;
    const QFileInfo info(path);
    // A dangling symlink does not exist for QFileInfo but still stands at the path, so it goes on
    // and is refused below rather than taken as no operators.
    if (!info.exists() && !info.isSymLink()) {
        return loaded;
    }
    loaded.present = true;
    QFile file(path);
    if (info.isSymLink() || !info.isFile()) {
        loaded.problem = QStringLiteral("it is not a plain file");
        return loaded;
    }
    // Checked before opening, and the read below is capped at MAX_BYTES as well, in case the file
    // grows in between.
    if (info.size() > MAX_BYTES) {
        loaded.problem = QStringLiteral("it is larger than %1 bytes").arg(MAX_BYTES);
        return loaded;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.problem = QStringLiteral("it cannot be read: %1").arg(file.errorString());
        return loaded;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(MAX_BYTES), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        loaded.problem = QStringLiteral("it is not a JSON object (%1)").arg(error.errorString());
        return loaded;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt() != FORMAT_VERSION ||
        !root.value(QStringLiteral("operators")).isArray()) {
        loaded.problem = QStringLiteral("it is not an operators document of version %1").arg(FORMAT_VERSION);
        return loaded;
    }
    // Built aside and moved into loaded only at the end, so a refused file leaves loaded.roster
    // empty, not half filled.
    OperatorRoster roster;
    int position = 0;
    for (const QJsonValue &value : root.value(QStringLiteral("operators")).toArray()) {
        ++position;
        const QJsonObject object = value.toObject();
        const std::optional<OperatorRole> role =
            parseOperatorRole(object.value(QStringLiteral("role")).toString().toStdString());
        const QString pinHash = object.value(QStringLiteral("pin")).toString();
        // An entry that is not an object reads as an empty object and is refused here as well.
        if (!role || pinHash.isEmpty()) {
            loaded.problem = QStringLiteral("operator %1 has no valid role or PIN hash").arg(position);
            return loaded;
        }
        // The roster's own rules: a file that breaks them (two of a name, no Engineer first)
        // was not written by the panel.
        const std::string problem =
            roster.add({object.value(QStringLiteral("name")).toString().toStdString(), *role, pinHash.toStdString()});
        if (!problem.empty()) {
            loaded.problem = QStringLiteral("operator %1: %2").arg(position).arg(QString::fromStdString(problem));
            return loaded;
        }
    }
    loaded.roster = std::move(roster);
    return loaded;
}

bool OperatorsFile::save(const QString &path, const OperatorRoster &roster)
{
    QJsonArray operators;
    for (const OperatorEntry &entry : roster.operators()) {
        operators.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(entry.name)},
                                     {QStringLiteral("role"), QString::fromLatin1(operatorRoleName(entry.role).data())},
                                     {QStringLiteral("pin"), QString::fromStdString(entry.pinHash)}});
    }
    const QJsonObject root{{QStringLiteral("version"), FORMAT_VERSION}, {QStringLiteral("operators"), operators}};
    return writeDocumentFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented), S_IRUSR | S_IWUSR);
}

} // namespace vezed
