#include "vezed/support/QmlText.h"

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vezed {

std::optional<QByteArray> readQmlDocument(const QString &absolutePath, QString *error)
{
    QFile file(absolutePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr) {
            *error = absolutePath + QStringLiteral(": ") + file.errorString();
        }
        return std::nullopt;
    }
    return file.readAll();
}

QString toQmlStringLiteral(const QString &value)
{
    QString literal;
    literal.reserve(value.size() + 2);
    literal.append(QLatin1Char('"'));
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case '"':
            literal.append(QLatin1String("\\\""));
            break;
        case '\\':
            literal.append(QLatin1String("\\\\"));
            break;
        case '\n':
            literal.append(QLatin1String("\\n"));
            break;
        case '\r':
            literal.append(QLatin1String("\\r"));
            break;
        case '\t':
            literal.append(QLatin1String("\\t"));
            break;
        default:
            // Other control characters and the two Unicode line separators would end or
            // break the literal: they travel as \uXXXX.
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch.unicode() == 0x2028 || ch.unicode() == 0x2029) {
                literal.append(QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')));
            } else {
                literal.append(ch);
            }
        }
    }
    literal.append(QLatin1Char('"'));
    return literal;
}

namespace {

// Owner and group read and write, nothing for others: the file holds the scrambled password
// digest, which works as the password itself.
constexpr mode_t SETTINGS_FILE_MODE = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The directory entry of the renamed file reaches the disk too; where that cannot be asked
// for, the file itself already has.
void syncDirectoryOf(const QByteArray &path)
{
    const int fd = ::open(QFileInfo(QString::fromLocal8Bit(path)).absolutePath().toLocal8Bit().constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int removeUnfinishedSaves(const QString &path)
{
    const QFileInfo document(path);
    const QString name = QRegularExpression::escape(document.fileName());
    // Today's saves, and the bare ".XXXXXX" of the builds before; of those only names that
    // mkstemp's mix of cases and digits gives, so that "config.qml.backup" stays.
    const QRegularExpression unfinished(QStringLiteral("^%1(%2[A-Za-z0-9]{6}|\\.[A-Za-z0-9]{6})$")
                                            .arg(name, QRegularExpression::escape(UNFINISHED_SAVE_INFIX)));
    const QRegularExpression singleCaseWord(QStringLiteral("\\.([a-z]{6}|[A-Z]{6})$"));
    int removed = 0;
    const QDir folder = document.absoluteDir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!unfinished.match(entry).hasMatch() ||
            (!entry.contains(UNFINISHED_SAVE_INFIX) && singleCaseWord.match(entry).hasMatch())) {
            continue;
        }
        if (QFile::remove(folder.filePath(entry))) {
            ++removed;
            common::Log(common::LogLevel::Warning)
                << "removed the remains of an unfinished save: " << folder.filePath(entry).toStdString();
        }
    }
    return removed;
}

bool writeQmlSettingsFile(const QString &path, const QString &document)
{
    return writeDocumentFile(path, document.toUtf8(), SETTINGS_FILE_MODE);
}

bool writeDocumentFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + UNFINISHED_SAVE_INFIX + "XXXXXX";
    // mkstemp makes the file for the owner alone; the wanted mode is set before any byte of
    // the document is in it, and the old file is replaced only by a complete new one.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        common::Log(common::LogLevel::Warning) << "can not write config file: " << path.toStdString();
        return false;
    }
    const auto discard = [&] {
        ::close(fd);
        ::unlink(temporary.constData());
    };
    if (::fchmod(fd, mode) != 0) {
        common::Log(common::LogLevel::Warning) << "set file " << path.toStdString() << " permissions failed";
        discard();
        return false;
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        common::Log(common::LogLevel::Warning) << "can not write config file: " << path.toStdString();
        discard();
        return false;
    }
    if (::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
        common::Log(common::LogLevel::Warning) << "can not write config file: " << path.toStdString();
        ::unlink(temporary.constData());
        return false;
    }
    syncDirectoryOf(target);
    return true;
}

} // namespace vezed
