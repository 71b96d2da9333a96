/*
 * Collects project records from descriptor XML, given as text, as a file or as an already parsed
 * tree, into a list guarded by a mutex. The text and file overloads parse their input and forward
 * to the tree overload. That overload reads each project element in the loader's language and tags
 * each record with the source as its descriptor URL. takeInfos hands the list over and leaves it
 * empty.
 */
#include "vezed/projects/UserProjectConfigLoader.h"

#include "vxproject/ProjectDescriptor.h"

#include <boost/property_tree/ptree.hpp>

#include <utility>

namespace vezed {

namespace {

QSharedPointer<UserProjectInfo> makeRecord(vxproject::ProjectDescriptorEntry &&entry, const QString &descFileUrl)
{
    auto record = QSharedPointer<UserProjectInfo>::create(
        QString::fromStdString(entry.name), QString::fromStdString(entry.packageUrl),
        QString::fromStdString(entry.version), QString::fromStdString(entry.author),
        QString::fromStdString(entry.creationDT), descFileUrl, QString::fromStdString(entry.comment));
    // The checksum is set separately from the constructor's fields.
    record->setSha256(QString::fromStdString(entry.sha256));
    return record;
}

} // namespace

UserProjectConfigLoader::UserProjectConfigLoader(std::string language) : m_language(std::move(language)) {}

void UserProjectConfigLoader::push(const boost::property_tree::ptree &document, const std::string &source)
{
    const boost::property_tree::ptree &projects = vxproject::descriptor::getProjects(document, source);
    const QString descFileUrl = QString::fromStdString(source);

    // Parsing happens before the lock, and each push holds it for its whole loop, so one push's
    // records stay contiguous.
    std::lock_guard lock(m_mutex);
    m_infos.reserve(m_infos.size() + static_cast<qsizetype>(projects.size()));
    for (const auto &child : projects) {
        if (vxproject::descriptor::isProjectElement(child)) {
            m_infos.append(makeRecord(vxproject::descriptor::readProject(child.second, m_language), descFileUrl));
        }
    }
}

void UserProjectConfigLoader::push(const std::string &xml, const std::string &source)
{
    push(vxproject::descriptor::parseText(xml, source), source);
}

void UserProjectConfigLoader::push(const boost::filesystem::path &file, const std::string &source)
{
    push(vxproject::descriptor::parseFile(file.string(), source), source);
}

UserProjectConfigLoader::Infos UserProjectConfigLoader::takeInfos()
{
    std::lock_guard lock(m_mutex);
    // The list is left empty, so a second call returns nothing until another push.
    return std::exchange(m_infos, {});
}

} // namespace vezed
