#include "vezed/projects/NewestProject.h"

#include "common/Log.h"
#include "vxproject/ProjectVersionOrder.h"

#include <boost/filesystem/path.hpp>

#include <exception>
#include <utility>

namespace vezed {

QSharedPointer<UserProjectInfo> selectTheNewestProject(UserProjectConfigLoader &loader, const QString &name)
{
    QSharedPointer<UserProjectInfo> newest;
    std::string newestVersion;
    // One pass keeping the last maximum: the order of mixed version texts need not be a
    // strict weak order, which a sort would turn into undefined behaviour.
    for (const auto &info : loader.takeInfos()) {
        if (info->getName() != name) {
            continue;
        }
        std::string version = info->getVersion().toStdString();
        if (newest.isNull() || !vxproject::isVersionBefore(version, newestVersion)) {
            newest = info;
            newestVersion = std::move(version);
        }
    }
    return newest;
}

QSharedPointer<UserProjectInfo> selectTheNewestProject(const std::string &language, const std::string &filePath,
                                                       const std::string &source, const QString &name)
{
    UserProjectConfigLoader loader(language);
    loader.push(boost::filesystem::path(filePath), source);
    return selectTheNewestProject(loader, name);
}

QSharedPointer<UserProjectInfo> selectTheNewestProject(const std::string &language, const QByteArray &content,
                                                       const std::string &source, const QString &name)
{
    try {
        UserProjectConfigLoader loader(language);
        if (common::Log::getThreshold() <= common::LogLevel::Trace) {
            // Kept as written: docs/kept-texts.md.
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
