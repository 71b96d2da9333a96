/*
 * Reads and writes the record as plain "name=value" lines, and pulls the signature time out of a
 * minisign trusted comment. read caps its input at MAX_FILE_SIZE and fills only the fields it
 * recognises, leaving the rest at their defaults. write puts out the four fields in a fixed order
 * and passes the text to writeQmlSettingsFile. isAbout stops a record from being applied to a
 * different key or project.
 */
#include "vezed/projects/SignedProjectRecord.h"

#include "vezed/support/QmlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace vezed {

namespace {

constexpr QLatin1StringView KEY_FIELD("publisherKey");
constexpr QLatin1StringView PROJECT_FIELD("project");
constexpr QLatin1StringView VERSION_FIELD("version");
constexpr QLatin1StringView TIME_FIELD("signatureTime");

} // namespace

QString SignedProjectRecord::pathBeside(const QString &profileFile)
{
    return QFileInfo(profileFile).absoluteDir().filePath(QLatin1String(FILE_NAME));
}

SignedProjectRecord SignedProjectRecord::read(const QString &path)
{
    SignedProjectRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return record;
    }
    // Reading one byte past the limit tells a file of exactly 4096 bytes, which is accepted, from
    // a larger one, which reads 4097 bytes and is rejected.
    const QByteArray content = file.read(MAX_FILE_SIZE + 1);
    if (content.size() > MAX_FILE_SIZE) {
        return record;
    }
    for (const QString &line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // -1 means there is no '=', and 0 means an empty name; both lines are skipped. A name that
        // repeats later overwrites the earlier value.
        if (equals <= 0) {
            continue;
        }
        const QStringView name = QStringView(line).left(equals);
        const QString value = line.mid(equals + 1).trimmed();
        if (name == KEY_FIELD) {
            record.publisherKey = value;
        } else if (name == PROJECT_FIELD) {
            record.projectName = value;
        } else if (name == VERSION_FIELD) {
            record.version = value;
        } else if (name == TIME_FIELD) {
            bool ok = false;
            const qint64 time = value.toLongLong(&ok);
            // A time that is non-numeric, zero or negative is stored as 0, meaning none seen.
            record.signatureTime = ok && time > 0 ? time : 0;
        }
    }
    return record;
}

bool SignedProjectRecord::write(const QString &path) const
{
    QString text;
    QTextStream out(&text);
    // Newlines are stripped from the project and version so a value cannot start a line that read
    // would take as another field.
    out << KEY_FIELD << '=' << publisherKey << '\n'
        << PROJECT_FIELD << '=' << QString(projectName).remove(QLatin1Char('\n')) << '\n'
        << VERSION_FIELD << '=' << QString(version).remove(QLatin1Char('\n')) << '\n'
        << TIME_FIELD << '=' << signatureTime << '\n';
    return writeQmlSettingsFile(path, text);
}

bool SignedProjectRecord::isAbout(const QString &key, const QString &project) const
{
    // The given key is trimmed before the comparison, so a blank key never matches; the project
    // name must match exactly.
    return !key.trimmed().isEmpty() && publisherKey == key.trimmed() && projectName == project;
}

std::optional<qint64> minisignSignatureTime(QStringView trustedComment)
{
    static constexpr QLatin1StringView PREFIX("timestamp:");
    std::optional<qint64> found;
    for (const QStringView field : trustedComment.split(QLatin1Char('\t'))) {
        if (!field.startsWith(PREFIX)) {
            continue;
        }
        bool ok = false;
        const qint64 time = field.mid(PREFIX.size()).toLongLong(&ok);
        // A second timestamp field, a non-number or a negative value gives nullopt, so
        // "timestamp:12\ttimestamp:13" gives none rather than either value.
        if (found || !ok || time < 0) {
            return std::nullopt;
        }
        found = time;
    }
    return found;
}

} // namespace vezed
