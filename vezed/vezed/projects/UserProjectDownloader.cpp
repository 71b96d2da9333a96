#include "vezed/projects/UserProjectDownloader.h"

#include "vezed/projects/UserProjectConfigLoader.h"
#include "vezed/discovery/UserProjectInfo.h"

#include "common/Log.h"

#include <QUrl>

#include <exception>

namespace vezed {

namespace {

// The descriptor's comments do not matter here, only the package address.
constexpr const char *DESCRIPTOR_LANGUAGE = "en";

template <typename Signal>
void assign(QString &member, const QString &value, UserProjectDownloader *object, Signal signal)
{
    if (member == value) {
        return;
    }
    member = value;
    emit(object->*signal)(member);
}

} // namespace

UserProjectDownloader::UserProjectDownloader(QObject *parent) : QObject(parent)
{
    connect(&m_downloadManager, &DownloadManager::allFinished, this, &UserProjectDownloader::onFinished);
    connect(&m_downloadManager, &DownloadManager::downloadingFinished, this, &UserProjectDownloader::onDownloaded);
    connect(&m_downloadManager, &DownloadManager::progressChanged, this, &UserProjectDownloader::progressChanged);
}

void UserProjectDownloader::download()
{
    if (m_running) {
        common::Log(common::LogLevel::Warning) << "UserProjectDownloader - previous work not finished";
        return;
    }
    setRunning(true);
    m_packageStage = false;
    m_downloadManager.setArchive(false);
    // Stored in a file, but read whole into memory right after: it gets the memory limit.
    m_downloadManager.setBodyLimit(DownloadManager::MEMORY_BODY_LIMIT);
    m_downloadManager.setLocalPath(m_descriptorLocalPath);
    m_downloadManager.setUrl(m_descriptorUrl);
    m_downloadManager.download();
}

void UserProjectDownloader::cancel()
{
    m_downloadManager.cancel();
}

QString UserProjectDownloader::getProjectPackageUrl() const
{
    const QSharedPointer<apps::UserProjectInfo> newest =
        selectTheNewestProject(DESCRIPTOR_LANGUAGE, m_descriptorLocalPath.toStdString(), m_descriptorUrl.toStdString(),
                               m_projectName);
    return newest ? newest->getUrl() : QString();
}

void UserProjectDownloader::onDownloaded()
{
    if (m_packageStage) {
        emit projectDownloaded();
    } else {
        emit descriptorDownloaded();
    }
}

void UserProjectDownloader::onFinished()
{
    // A canceled descriptor download ends the run: the operator asked for nothing more. So
    // does a refused descriptor address: the operator has to see that refusal on the page,
    // not the outcome of a package named by an older copy of the descriptor.
    const DownloadManager::DownloadStatus status = m_downloadManager.getStatus();
    if (!m_packageStage && status != DownloadManager::DOWNLOADSTATUS_CANCELED &&
        status != DownloadManager::DOWNLOADSTATUS_REFUSED) {
        // The stored descriptor is read whatever the download's outcome: a failed download
        // leaves the previous copy, which may still name the project.
        try {
            setProjectUrl(getProjectPackageUrl());
            if (!m_projectUrl.isEmpty()) {
                m_packageStage = true;
                m_downloadManager.setArchive(true);
                m_downloadManager.setBodyLimit(PACKAGE_BODY_LIMIT);
                m_downloadManager.setLocalPath(m_projectLocalDir);
                m_downloadManager.setUrl(m_projectUrl);
                m_downloadManager.setTmpLocalFilePath(QString());
                m_downloadManager.download();
                return;
            }
            common::Log(common::LogLevel::Warning)
                << "UserProjectDownloader: not found package url for project " << m_projectName.toStdString()
                << " in descriptor: " << m_descriptorUrl.toStdString();
        } catch (const std::exception &e) {
            common::Log(common::LogLevel::Warning)
                << "Project package url determining error: " << m_descriptorUrl.toStdString() << " ("
                << m_descriptorLocalPath.toStdString() << "): " << e.what();
        }
    }
    if (m_running) {
        setRunning(false);
    }
}

void UserProjectDownloader::setDescriptorUrl(const QString &value)
{
    assign(m_descriptorUrl, value, this, &UserProjectDownloader::descriptorUrlChanged);
}

void UserProjectDownloader::setDescriptorLocalPath(const QString &value)
{
    assign(m_descriptorLocalPath, value, this, &UserProjectDownloader::descriptorLocalPathChanged);
}

void UserProjectDownloader::setProjectLocalDir(const QString &value)
{
    assign(m_projectLocalDir, value, this, &UserProjectDownloader::projectLocalDirChanged);
}

void UserProjectDownloader::setProjectName(const QString &value)
{
    assign(m_projectName, value, this, &UserProjectDownloader::projectNameChanged);
}

void UserProjectDownloader::setProjectUrl(const QString &value)
{
    const QString hostBefore = getProjectHost();
    assign(m_projectUrl, value, this, &UserProjectDownloader::projectUrlChanged);
    if (getProjectHost() != hostBefore) {
        emit projectHostChanged(getProjectHost());
    }
}

QString UserProjectDownloader::getProjectHost() const
{
    return QUrl(m_projectUrl, QUrl::TolerantMode).host();
}

void UserProjectDownloader::setProjectVersion(const QString &value)
{
    assign(m_projectVersion, value, this, &UserProjectDownloader::projectVersionChanged);
}

void UserProjectDownloader::setRunning(bool value)
{
    if (m_running == value) {
        return;
    }
    m_running = value;
    emit runningChanged(value);
}

} // namespace vezed
