#pragma once

#include <QString>

namespace vezed {

// The directory tree under the working directory. Paths are relative so that the program
// uses (and creates) the tree wherever it is started.
QString getBaseDirectoryPath();
QString getConfigFileName();
QString getMainConfigFilePath();
QString getProfilesSubdirectory();
QString getProfilesDirectoryPath();
QString getTemporarySubdirectory();
QString getTemporaryDirectoryPath();
QString getLangSubdirectory();
QString getLangDirectoryPath();
// The operator journal's folder.
QString getJournalDirectoryPath();
// Where a download named `name` lands: the temporary directory and the name's last component.
QString makeTempPath(const QString &name);

inline constexpr const char *VEZED_ROOT_PAGE = "qrc:///VeZED/RootPage.qml";

} // namespace vezed
