#pragma once

#include "vezed/projects/UserProjectInfo.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree_fwd.hpp>

#include <QList>
#include <QSharedPointer>
#include <QString>

#include <mutex>
#include <string>

namespace vezed {

// Collects project records from any number of project descriptors. Several threads may push
// into one loader at once (one per descriptor download); the records of one descriptor are
// appended as one block. Every push names the descriptor's source: it begins each error text
// and becomes the records' descFileUrl.
class UserProjectConfigLoader {
public:
    using Infos = QList<QSharedPointer<UserProjectInfo>>;

    explicit UserProjectConfigLoader(std::string language);
    virtual ~UserProjectConfigLoader() = default;

    UserProjectConfigLoader(const UserProjectConfigLoader &) = delete;
    UserProjectConfigLoader &operator=(const UserProjectConfigLoader &) = delete;

    // Throw vxproject::DescriptorException for an unreadable or invalid descriptor (nothing
    // is added), and boost::property_tree::ptree_bad_path for a project element that lacks an
    // attribute (the records of the elements before it stay).
    void push(const boost::property_tree::ptree &document, const std::string &source);
    void push(const std::string &xml, const std::string &source);
    void push(const boost::filesystem::path &file, const std::string &source);

    // All records so far, in the order they were read; the loader is empty afterwards.
    Infos takeInfos();

private:
    const std::string m_language;
    Infos m_infos;
    std::mutex m_mutex;
};

} // namespace vezed
