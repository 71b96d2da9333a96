#pragma once

#include <QString>

namespace vezed {

// The update server that publishes project descriptors, packages and language packs. The
// default points at the simulator's update server on this machine; profiles and settings
// override it with real addresses.
inline constexpr const char *VEZED_UPDATE_SERVER_BASE_URL = "http://127.0.0.1:8080";

inline QString getDemoProjectRemotePath()
{
    return QStringLiteral("projects/demo-5.1.2.zip");
}

inline QString getDemoProjectDescFileRemotePath()
{
    return QStringLiteral("projects/demo-5.1.2.xml");
}

inline QString getLangPackageRemotePath()
{
    return QStringLiteral("vezed/5.1.2/lang.zip");
}

inline QString getDefaultDemoProjectDir()
{
    return QString::fromLatin1(VEZED_UPDATE_SERVER_BASE_URL) + QLatin1Char('/') + getDemoProjectRemotePath();
}

inline QString getDefaultDemoProjectDescFileUrl()
{
    return QString::fromLatin1(VEZED_UPDATE_SERVER_BASE_URL) + QLatin1Char('/') + getDemoProjectDescFileRemotePath();
}

inline QString getDefaultLangPackageFileUrl()
{
    return QString::fromLatin1(VEZED_UPDATE_SERVER_BASE_URL) + QLatin1Char('/') + getLangPackageRemotePath();
}

} // namespace vezed
