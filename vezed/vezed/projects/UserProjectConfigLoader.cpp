#include "vezed/projects/UserProjectConfigLoader.h"

#include "vezed/projects/ProjectDescriptor.h"
#include "vezed/projects/ProjectVersionOrder.h"

#include "common/Log.h"

#include <boost/property_tree/ptree.hpp>

#include <exception>
#include <utility>

namespace vezed {

namespace {

QSharedPointer<apps::UserProjectInfo> makeRecord(ProjectDescriptorEntry &&entry, const QString &descFileUrl)
{
    return QSharedPointer<apps::UserProjectInfo>::create(
        QString::fromStdString(entry.name), QString::fromStdString(entry.packageUrl),
        QString::fromStdString(entry.version), QString::fromStdString(entry.author),
        QString::fromStdString(entry.creationDT), descFileUrl, QString::fromStdString(entry.comment));
}

} // namespace

UserProjectConfigLoader::UserProjectConfigLoader(std::string language) : m_language(std::move(language)) {}

void UserProjectConfigLoader::push(const boost::property_tree::ptree &document, const std::string &source)
{
    const boost::property_tree::ptree &projects = projectdescriptor::getProjects(document, source);
    const QString descFileUrl = QString::fromStdString(source);

    std::lock_guard lock(m_mutex);
    m_infos.reserve(m_infos.size() + static_cast<qsizetype>(projects.size()));
    for (const auto &child : projects) {
        if (projectdescriptor::isProjectElement(child)) {
            m_infos.append(makeRecord(projectdescriptor::readProject(child.second, m_language), descFileUrl));
        }
    }
}

void UserProjectConfigLoader::push(const std::string &xml, const std::string &source)
{
    push(projectdescriptor::parseText(xml, source), source);
}

void UserProjectConfigLoader::push(const boost::filesystem::path &file, const std::string &source)
{
    push(projectdescriptor::parseFile(file.string(), source), source);
}

UserProjectConfigLoader::Infos UserProjectConfigLoader::takeInfos()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_infos, {});
}

QSharedPointer<apps::UserProjectInfo> selectTheNewestProject(UserProjectConfigLoader &loader, const QString &name)
{
    QSharedPointer<apps::UserProjectInfo> newest;
    std::string newestVersion;
    // One pass keeping the last maximum: the order of mixed version texts need not be a
    // strict weak order, which a sort would turn into undefined behaviour.
    for (const auto &info : loader.takeInfos()) {
        if (info->getName() != name) {
            continue;
        }
        std::string version = info->getVersion().toStdString();
        if (newest.isNull() || !isVersionBefore(version, newestVersion)) {
            newest = info;
            newestVersion = std::move(version);
        }
    }
    return newest;
}

QSharedPointer<apps::UserProjectInfo> selectTheNewestProject(const std::string &language, const std::string &filePath,
                                                             const std::string &source, const QString &name)
{
    UserProjectConfigLoader loader(language);
    loader.push(boost::filesystem::path(filePath), source);
    return selectTheNewestProject(loader, name);
}

QSharedPointer<apps::UserProjectInfo> selectTheNewestProject(const std::string &language, const QByteArray &content,
                                                             const std::string &source, const QString &name)
{
    try {
        UserProjectConfigLoader loader(language);
        if (common::Log::getThreshold() <= common::LogLevel::Trace) {
            common::Log(common::LogLevel::Trace) << "!!!" << content.toStdString();
        }
        // Invalid UTF-8 from the server becomes replacement characters before parsing.
        loader.push(QString::fromUtf8(content).toStdString(), source);
        return selectTheNewestProject(loader, name);
    } catch (const std::exception &e) {
        common::Log(common::LogLevel::Warning) << "selectTheNewestProject"
                                               << " - " << e.what();
    } catch (...) {
        common::Log(common::LogLevel::Warning) << "selectTheNewestProject"
                                               << " - unknown error";
    }
    return nullptr;
}

} // namespace vezed
