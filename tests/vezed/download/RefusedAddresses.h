#pragma once

#include "RedirectServer.h"

#include "LogCapture.h"

#include <QByteArray>
#include <QDirIterator>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vezedtest {

// One address a download must refuse. With a location, the address is the redirector's and
// the location is where its 302 points.
struct RefusedAddress {
    QByteArray tag;
    QString address;
    QByteArray location;
};

// Addresses of every kind a descriptor, a package or a language pack may not be fetched
// from. The gopher, ftp and dict rows aim at `listener`, which must never see a connection;
// the redirect rows go through `redirector` (tests set its location from the row).
inline std::vector<RefusedAddress> refusedAddresses(const RedirectServer &listener, const RedirectServer &redirector)
{
    const QString hop = redirector.url(QStringLiteral("http"), QStringLiteral("/lang.zip"));
    return {
        {"gopher", listener.url(QStringLiteral("gopher"), QStringLiteral("/_set%20Pump.enabled=0%0D%0A")), {}},
        {"file", QStringLiteral("file:///etc/hostname"), {}},
        {"ftp", listener.url(QStringLiteral("ftp"), QStringLiteral("/lang.zip")), {}},
        {"dict", listener.url(QStringLiteral("dict"), QStringLiteral("/d:pump")), {}},
        {"data", QStringLiteral("data:application/zip;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="), {}},
        {"qrc", QStringLiteral("qrc:/VeZED/LanguageSettingsWizardPage.qml"), {}},
        {"relative", QStringLiteral("vezed/lang.zip"), {}},
        {"no host", QStringLiteral("http:///vezed/lang.zip"), {}},
        {"redirect to file", hop, "file:///etc/hostname"},
        {"redirect to gopher", hop,
         listener.url(QStringLiteral("gopher"), QStringLiteral("/_set%20Pump.enabled=0%0D%0A")).toUtf8()},
        {"redirect to ftp", hop, listener.url(QStringLiteral("ftp"), QStringLiteral("/lang.zip")).toUtf8()},
    };
}

// Every file and directory below `dir`, relative to it; empty when `dir` does not exist.
inline QStringList entriesUnder(const QString &dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries.append(it.next().mid(dir.size() + 1));
    }
    return entries;
}

// Whether an Error record says the address was refused.
inline bool hasRefusalError(const LogCapture &log)
{
    for (const LogCapture::Record &record : log.records()) {
        if (record.level == common::LogLevel::Error && record.line.find("refused") != std::string::npos &&
            record.line.find("only http and https addresses are fetched") != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace vezedtest
