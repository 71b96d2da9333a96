#include "vezed/support/QmlText.h"

#include "common/Log.h"

#include <QFile>

namespace vezed {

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

bool writeQmlSettingsFile(const QString &path, const QString &document)
{
    QFile file(path);
    if (file.exists() &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup)) {
        common::Log(common::LogLevel::Warning) << "set file " << path.toStdString() << " permissions failed";
        return false;
    }
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Text)) {
        common::Log(common::LogLevel::Warning) << "can not write config file: " << path.toStdString();
        return false;
    }
    const QByteArray bytes = document.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        common::Log(common::LogLevel::Warning) << "can not write config file: " << path.toStdString();
        return false;
    }
    return true;
}

} // namespace vezed
