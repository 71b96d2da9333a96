/*
 * Builds each path of the working tree by joining a fixed name to the base directory ".", which
 * gives relative paths such as "./profiles" and "./temp".
 */
#include "vezed/support/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace vezed {

namespace {

QString join(const QString &base, const QString &name)
{
    // Joins with a forward slash, which Qt accepts on every platform, and does no cleanup, so the
    // result keeps its leading "./".
    return base + QLatin1Char('/') + name;
}

} // namespace

QString getBaseDirectoryPath()
{
    return QStringLiteral(".");
}

QString getConfigFileName()
{
    // Kept as written: docs/kept-texts.md.
    return QStringLiteral("config.qml");
}

QString getMainConfigFilePath()
{
    return join(getBaseDirectoryPath(), getConfigFileName());
}

QString getProfilesSubdirectory()
{
    return QStringLiteral("profiles");
}

QString getProfilesDirectoryPath()
{
    return join(getBaseDirectoryPath(), getProfilesSubdirectory());
}

QString getTemporarySubdirectory()
{
    return QStringLiteral("temp");
}

QString getTemporaryDirectoryPath()
{
    return join(getBaseDirectoryPath(), getTemporarySubdirectory());
}

QString getLangSubdirectory()
{
    return QStringLiteral("lang");
}

QString getLangDirectoryPath()
{
    return join(getBaseDirectoryPath(), getLangSubdirectory());
}

QString makeTempPath(const QString &name)
{
    // Only the last component: a name like "../../x" must not lead out of the directory.
    return QDir::cleanPath(join(getTemporaryDirectoryPath(), QFileInfo(name).fileName()));
}

QString getJournalDirectoryPath()
{
    return join(getBaseDirectoryPath(), QStringLiteral("journal"));
}

} // namespace vezed
