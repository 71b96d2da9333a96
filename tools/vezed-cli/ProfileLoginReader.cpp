/*
 * Reads a profile's user name and password digest by loading its profile file as a QML
 * ProfileConfig object. read checks that the file exists and makes sure a QCoreApplication exists.
 * It then loads the object in a fresh engine and unscrambles the stored password with decrypt,
 * wiping the scrambled copy whether or not that succeeds.
 */
#include "ProfileLoginReader.h"

#include "CliError.h"

#include "vezed/app/VeZedPlugin.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/support/QmlText.h"

#include "common/Log.h"
#include "common/helpers/PasswordScrambler.h"
#include "common/utils/Crypto.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQmlEngine>

#include <exception>
#include <memory>

namespace vezedcli {

ProfileLoginReader::ProfileLoginReader() = default;

ProfileLoginReader::~ProfileLoginReader() = default;

void ProfileLoginReader::ensureApplication()
{
    // An application object made elsewhere is reused, since Qt allows only one per process.
    if (m_application || QCoreApplication::instance() != nullptr) {
        return;
    }
    // As the panel runs: nothing compiled from a profile is cached on disk.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    // Qt's own warnings ("Component is not ready") would add lines to the one the error gives.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        common::Log(common::LogLevel::Debug) << "Qt: " << message.toStdString();
    });
    // m_argc and m_argv are members because QCoreApplication keeps referring to them for as long
    // as it lives.
    m_application = std::make_unique<QCoreApplication>(m_argc, m_argv);
    vezed::VeZedPlugin::regTypes("VeZED", true);
}

Login ProfileLoginReader::read(const std::string &profileDirectory)
{
    const QFileInfo file(QString::fromStdString(profileDirectory) + QLatin1Char('/') +
                         QLatin1String(vezed::profiles::VEZED_PROFILE_CONFIG_FILE_NAME));
    // Checked before any Qt is started, so a wrong folder fails with a plain message.
    if (!file.isFile()) {
        throw CliError(ExitCode::USAGE,
                       "no profile in \"" + profileDirectory + "\": " + file.filePath().toStdString() + " is missing");
    }
    ensureApplication();
    // The profile object is declared after the engine, so it is destroyed first when read returns.
    QQmlEngine engine;
    QString error;
    std::unique_ptr<vezed::profiles::ProfileConfig> profile(
        vezed::instantiateQmlObject<vezed::profiles::ProfileConfig>(engine, file.absoluteFilePath(), &error));
    if (!profile) {
        throw CliError(ExitCode::USAGE, "cannot read the profile " + file.filePath().toStdString() + ": " +
                                            error.trimmed().toStdString());
    }
    Login login;
    login.userName = profile->getVxServerUserName().toStdString();
    std::string scrambled = profile->getVxServerEncryptedPassword().toStdString();
    try {
        login.passwordDigest = common::helpers::decrypt(scrambled);
    } catch (const std::exception &) {
        common::utils::cryptoClrStr(scrambled);
        throw CliError(ExitCode::USAGE, "the profile in \"" + profileDirectory + "\" stores an unreadable password");
    }
    common::utils::cryptoClrStr(scrambled);
    return login;
}

} // namespace vezedcli
