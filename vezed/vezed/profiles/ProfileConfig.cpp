#include "vezed/profiles/ProfileConfig.h"

#include "vezed/profiles/ProfileFields.h"

#include "vezed/projects/NewestProject.h"
#include "vezed/support/ApplicationContext.h"
#include "vezed/support/DocumentEngine.h"
#include "vezed/support/Exceptions.h"
#include "vezed/support/NotifyingSetter.h"
#include "vezed/support/OperatorAction.h"
#include "vezed/support/Paths.h"
#include "vezed/support/QmlText.h"
#include "vezed/support/SettingChanges.h"
#include "vezed/support/SettingField.h"

#include "common/Log.h"
#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/utils/Cr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTextStream>

#include <chrono>
#include <memory>

namespace vezed::profiles {

namespace {

// Bounds getUniqueName's probing by elapsed steady-clock time rather than by a count, so a
// directory holding many numbered names cannot stall the caller for longer than this.
constexpr std::chrono::seconds g_uniqueNameSearchLimit{10};

QString join(const QString &base, const QString &name)
{
    // A null base stays null through any chain of joins; without the check it would give "/name",
    // a path at the filesystem root. cleanPath folds double slashes and "." parts.
    return base.isNull() ? QString() : QDir::cleanPath(base + QLatin1Char('/') + name);
}

QString absolutePathOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

QUrl localFileUrl(const QString &path)
{
    // Taking the absolute path first means a relative profiles directory still yields a complete
    // file URL.
    return path.isNull() ? QUrl() : QUrl::fromLocalFile(absolutePathOf(path));
}

// General case: the profile's value goes into the ConnectionSettings member unchanged; the
// overloads below win for a QStringList member and for rows whose last column is nullptr.
template <typename T>
void toConnection(ConnectionSettings &settings, T ConnectionSettings::*member, const T &value)
{
    settings.*member = value;
}

// The addresses are one text in the profile: "host" or "host:port", separated by spaces or
// commas.
void toConnection(ConnectionSettings &settings, QStringList ConnectionSettings::*member, const QString &value)
{
    // Example: "a:1, b  c" becomes a:1, b and c; SkipEmptyParts drops the empty piece a leading or
    // trailing separator would leave.
    settings.*member = value.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
}

// A setting the connection does not take.
template <typename T>
void toConnection(ConnectionSettings &, std::nullptr_t, const T &)
{
}

// Anything at the path, a dangling link included, keeps the name taken.
bool pathIsTaken(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and reports false for a dangling one, which isSymLink then catches.
    return info.exists() || info.isSymLink();
}

} // namespace

ProfileConfig::ProfileConfig(QObject *parent) : QObject(parent)
{
    common::Log(common::LogLevel::Debug) << "ProfileConfig::ProfileConfig()";
    // The settings a reset leaves start at their defaults too.
    for (const SettingField &field : profileFields()) {
        setProperty(field.property, field.defaultValue());
    }
    // reset applies resetSettings over the table and clears the name, so a new object starts as a
    // profile with no directory.
    reset();
}

ProfileConfig::~ProfileConfig()
{
    common::Log(common::LogLevel::Debug) << "ProfileConfig::~ProfileConfig()";
}

ProfileConfig *ProfileConfig::qmlAttachedProperties(QObject *)
{
    ApplicationContext *context = ApplicationContext::current();
    // Null when there is no current ApplicationContext; otherwise the raw pointer of its current
    // profile, which may itself be null.
    return context != nullptr ? context->getCurrentProfileConfig().data() : nullptr;
}

QSharedPointer<ProfileConfig> ProfileConfig::load(const QString &name)
{
    // An engine made for this call only; the overload below lets a caller share one across many
    // loads.
    DocumentEngine engine;
    return load(name, engine.get());
}

QSharedPointer<ProfileConfig> ProfileConfig::load(const QString &name, QQmlEngine &engine)
{
    const QString directory = getProfileDirPath(name);
    // An unusable name gives a null directory and throws before anything on disk is looked at.
    if (directory.isNull()) {
        COMMON_THROW(ProfileConfigException, "unusable profile name: \"", name.toStdString(), "\"");
    }
    // Used only in the exception texts below.
    const std::string absoluteDirectory = absolutePathOf(directory).toStdString();
    const QFileInfo file(getProfileFilePath(name));
    if (!file.exists()) {
        COMMON_THROW(ProfileConfigException, absoluteDirectory, " - not exists");
    }
    if (!file.isFile()) {
        COMMON_THROW(ProfileConfigException, absoluteDirectory, " is not regular file");
    }

    QString error;
    // A null result throws with the text the call left in error.
    auto *profile = instantiateQmlObject<ProfileConfig>(engine, file.absoluteFilePath(), &error);
    if (profile == nullptr) {
        COMMON_THROW(ProfileConfigException, absoluteDirectory, " - unable to load file: ", error.toStdString());
    }
    // The name comes from the directory, never from the file, so it is set after the document's
    // values.
    profile->setName(name);
    // What was just read becomes the baseline that save compares the publisher key and the journal
    // compares the settings with.
    profile->m_savedPublisherKey = profile->getProjectPublisherKey();
    profile->m_saved = savedSettings(*profile, profileFields());
    return QSharedPointer<ProfileConfig>(profile);
}

void ProfileConfig::copyProfile(const ProfileConfig &source, ProfileConfig &destination)
{
    destination.setName(source.m_name);
    // copySettings takes the rows marked Copied; describeAndGetAllVariables is not, so clone and
    // reload set it apart.
    copySettings(source, destination, profileFields());
}

QSharedPointer<ProfileConfig> ProfileConfig::clone() const
{
    // The fresh object gets the constructor's defaults first, and the copy overwrites them.
    auto copy = QSharedPointer<ProfileConfig>::create();
    copyProfile(*this, *copy);
    copy->setDescribeAndGetAllVariables(m_describeAndGetAllVariables);
    // The copy has no saved baseline, saved publisher key or project info: those stay at their
    // empty start.
    return copy;
}

bool ProfileConfig::makeUniqueName(const QString &baseName)
{
    const QString unique = getUniqueName(baseName);
    // Empty covers both an unusable base and the time limit running out; the name is then left as
    // it was.
    if (unique.isEmpty()) {
        return false;
    }
    setName(unique);
    return true;
}

QString ProfileConfig::getUniqueName(const QString &baseName) const
{
    // A base that cannot be a directory name gives no usable candidate at all.
    if (!baseName.isEmpty() && !isUsableName(baseName)) {
        return QString();
    }
    const auto deadline = std::chrono::steady_clock::now() + g_uniqueNameSearchLimit;
    // Number 0 stands for the bare base; an empty base starts at 1, since an empty name is never
    // usable. Example: base "Lab" with "Lab" and "Lab 1" taken probes "Lab", "Lab 1", then returns
    // "Lab 2".
    for (qulonglong number = baseName.isEmpty() ? 1 : 0;; ++number) {
        const QString candidate = number == 0          ? baseName
                                  : baseName.isEmpty() ? QString::number(number)
                                                       : baseName + QLatin1Char(' ') + QString::number(number);
        // The base passed the usable-name check, and a space and digits keep it usable, so each
        // candidate has a real directory to probe.
        if (!pathIsTaken(getProfileDirPath(candidate))) {
            return candidate;
        }
        // The clock is read after a probe, so at least one candidate is always tried.
        if (std::chrono::steady_clock::now() >= deadline) {
            return QString();
        }
    }
}

QString ProfileConfig::toDocument() const
{
    return settingsDocument(*this, "ProfileConfig", profileFields());
}

bool ProfileConfig::save(const QString &requestedName)
{
    // An empty argument saves under the current name; if that is empty too, the directory step
    // below fails.
    const QString name = requestedName.isEmpty() ? m_name : requestedName;
    // documentSaveAction weighs the key about to be written against the one on disk; any refusal
    // text stops the save before the disk is touched.
    if (!operatorActionRefusal(documentSaveAction(m_projectPublisherKey, m_savedPublisherKey)).isEmpty()) {
        return false;
    }
    const QString directory = getProfileDirPath(name);
    // mkpath also succeeds when the directory already exists.
    if (directory.isNull() || !QDir().mkpath(directory)) {
        common::Log(common::LogLevel::Warning)
            << "unable to create profile directory: "
            << (directory.isNull() ? getProfilesDirectoryPath() + QLatin1Char('/') + name : directory).toStdString();
        return false;
    }

    // Journaled before writing, while m_saved still holds the previous state to compare the
    // current values with.
    journalSettingsSave(QStringLiteral("profile-changed"), {{QStringLiteral("profile"), name}}, m_saved, *this,
                        profileFields(), m_projectPublisherKey, m_savedPublisherKey);
    // A failed write returns before the baseline or the name moves, so a later save still compares
    // with what is on disk.
    if (!writeQmlSettingsFile(getProfileFilePath(name), toDocument())) {
        return false;
    }
    m_savedPublisherKey = m_projectPublisherKey;
    m_saved = savedSettings(*this, profileFields());

    // Renaming comes last, and a save under another name leaves the old directory where it was.
    setName(name);
    emit configChanged(this);
    return true;
}

void ProfileConfig::reset()
{
    resetSettings(*this, profileFields());
    // With no name there is no directory, so each path getter returns null until a name is set.
    setName(QString());
    emit configChanged(this);
}

ConnectionSettings ProfileConfig::connectionSettings() const
{
    ConnectionSettings settings;
#define VEZED_PROFILE_TO_CONNECTION(Type, property, Suffix, notify, defaultValue, kind, saving, roles, label, group,   \
                                    pageOrder, controlName, connectionMember)                                          \
    toConnection(settings, connectionMember, m_##property);
    // Each row expands to one toConnection call; overload resolution on its last column picks the
    // plain copy, the address split or the nullptr no-op.
    VEZED_PROFILE_FIELDS(VEZED_PROFILE_TO_CONNECTION)
#undef VEZED_PROFILE_TO_CONNECTION
    return settings;
}

void ProfileConfig::setVxServerPassword(const QString &password)
{
    // The password is digested with Cr::ep and that digest is scrambled by encrypt; only the
    // result reaches the setter and so the file.
    const std::string digest = vxprotocol::utils::Cr::ep(password.toUtf8().toStdString());
    setVxServerEncryptedPassword(QString::fromUtf8(common::helpers::encrypt(digest)));
}

void ProfileConfig::notifyChanges()
{
    emit configChanged(this);
}

bool ProfileConfig::reload()
{
    // An unnamed profile has no file to read.
    if (m_name.isEmpty()) {
        return false;
    }
    QSharedPointer<ProfileConfig> loaded;
    try {
        // load throws on a bad name or file; catching here keeps every current value when the
        // reload fails.
        loaded = load(m_name);
    } catch (const std::exception &e) {
        common::Log(common::LogLevel::Warning)
            << "unable to reload profile " << m_name.toStdString() << ": " << e.what();
        return false;
    }
    // Values are copied into this object rather than replacing it, so whoever holds it sees the
    // new values; the baseline comes from the fresh load so later saves compare with the disk.
    copyProfile(*loaded, *this);
    setDescribeAndGetAllVariables(loaded->m_describeAndGetAllVariables);
    m_savedPublisherKey = loaded->m_savedPublisherKey;
    m_saved = loaded->m_saved;
    emit configChanged(this);
    return true;
}

bool ProfileConfig::checkIfMainProjectFileExists()
{
    const QString path = getMainProjectFilePath();
    // A null path, from an unusable name, counts as no file.
    const bool exists = !path.isNull() && QFileInfo::exists(path);
    // The signal fires only on a change, so callers may re-check as often as they like.
    if (exists != m_gotMainProjectFile) {
        m_gotMainProjectFile = exists;
        emit gotMainProjectFileChanged(m_gotMainProjectFile);
    }
    return m_gotMainProjectFile;
}

bool ProfileConfig::removeProfileFromDisk()
{
    const QString directory = getProfileDirPath();
    // Unnamed or unusable: nothing is removed.
    if (directory.isNull()) {
        return false;
    }
    const QFileInfo info(directory);
    bool removed = false;
    // The link test comes first because isDir follows a link to a directory, and removeRecursively
    // would then empty its target.
    if (info.isSymLink()) {
        // Only the link goes: what it points at belongs to no profile.
        removed = QFile::remove(directory);
    } else if (info.isDir()) {
        removed = QDir(directory).removeRecursively();
    }
    if (!removed) {
        // A path that never existed gets no warning, only one that could not be removed.
        if (info.exists() || info.isSymLink()) {
            // The row goes anyway; the profile would come back at the next start.
            common::Log(common::LogLevel::Warning) << "unable to remove profile directory: " << directory.toStdString();
        }
        return false;
    }
    // Clearing m_name directly skips setName, so no nameChanged or path signals fire here.
    m_name.clear();
    return true;
}

void ProfileConfig::generateUserProjectInfo(const QString &language)
{
    QSharedPointer<UserProjectInfo> newest;
    try {
        // Gets the local descriptor path, the remote URL and the selected name; both catch clauses
        // return without touching projectInfo.
        newest = selectTheNewestProject(language.toStdString(), getProjectDescFileLocalPath().toStdString(),
                                        m_projectDescFileUrl.toStdString(), m_selectedProjectName);
    } catch (const std::exception &e) {
        common::Log(common::LogLevel::Warning) << "unable to load user project info: " << e.what();
        return;
    } catch (...) {
        common::Log(common::LogLevel::Warning) << "unable to load user project info: unknown problem";
        return;
    }
    if (newest) {
        // CppOwnership stops the QML engine from deleting an object that pages reach through
        // projectInfo while the shared pointer owns it.
        QQmlEngine::setObjectOwnership(newest.data(), QQmlEngine::CppOwnership);
    }
    // A null result is stored and announced too, clearing any earlier project info.
    m_projectInfo = newest;
    emit userProjectInfoChanged(m_projectInfo.data());
}

bool ProfileConfig::isUsableName(const QString &name)
{
    // Rejects empty, ".", "..", either slash and NUL, which keeps each name to one entry directly
    // inside the profiles directory; other characters, spaces included, pass.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString ProfileConfig::getProfileDirPath(const QString &name)
{
    // A name such as ".." or "a/b" would lead out of the profiles directory, and removing
    // that profile would then delete whatever it led to.
    return isUsableName(name) ? join(getProfilesDirectoryPath(), name) : QString();
}

QString ProfileConfig::getProfileDirPath() const
{
    return getProfileDirPath(m_name);
}

QString ProfileConfig::getProfileFilePath(const QString &name)
{
    // An unusable name makes the directory null, and join carries that null into the file path.
    return join(getProfileDirPath(name), QString::fromLatin1(VEZED_PROFILE_CONFIG_FILE_NAME));
}

QString ProfileConfig::getProjectDescFileLocalPath() const
{
    return join(getProfileDirPath(), QString::fromLatin1(VEZED_PROJECT_DESCRIPTOR_LOCAL_FILE_NAME));
}

QString ProfileConfig::getProjectLocalDir() const
{
    return join(getProfileDirPath(), QString::fromLatin1(VEZED_PROJECT_QML_SUBDIR));
}

QString ProfileConfig::getProjectLanguageDir() const
{
    return join(getProjectLocalDir(), getLangSubdirectory());
}

QString ProfileConfig::getMainProjectFilePath() const
{
    return join(getProjectLocalDir(), QString::fromLatin1(VEZED_MAIN_PROJECT_FILE_NAME));
}

QUrl ProfileConfig::getMainProjectFileUrl() const
{
    return localFileUrl(getMainProjectFilePath());
}

QString ProfileConfig::getGlobalDataProjectFilePath() const
{
    return join(getProjectLocalDir(), QString::fromLatin1(VEZED_GLOBAL_DATA_PROJECT_FILE_NAME));
}

QUrl ProfileConfig::getGlobalDataProjectFileUrl() const
{
    return localFileUrl(getGlobalDataProjectFilePath());
}

void ProfileConfig::setName(const QString &value)
{
    // An unchanged name emits nothing and skips the disk check.
    if (m_name == value) {
        return;
    }
    m_name = value;
    emit nameChanged(m_name);
    // Each path depends on the name, so the path signals follow nameChanged and the main-project
    // flag is read from disk again.
    emit projectDescFileLocalPathChanged(getProjectDescFileLocalPath());
    emit projectLocalDirChanged(getProjectLocalDir());
    checkIfMainProjectFileExists();
}

#define VEZED_PROFILE_SETTER(...) VEZED_SETTING_SETTER(ProfileConfig, __VA_ARGS__)
// Each row expands to its setter, built by VEZED_SETTING_SETTER for ProfileConfig.
VEZED_PROFILE_FIELDS(VEZED_PROFILE_SETTER)
#undef VEZED_PROFILE_SETTER

} // namespace vezed::profiles
