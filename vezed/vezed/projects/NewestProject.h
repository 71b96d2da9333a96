#pragma once

#include "vezed/projects/UserProjectConfigLoader.h"
#include "vezed/projects/UserProjectInfo.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include <string>

namespace vezed {

// The record of `name` with the highest version in the descriptor file at `filePath`, or null
// when the descriptor lists no such project. Throws what UserProjectConfigLoader::push throws.
QSharedPointer<UserProjectInfo> selectTheNewestProject(const std::string &language, const std::string &filePath,
                                                       const std::string &source, const QString &name);

// The same for a descriptor held in memory, typically just downloaded. Never throws: any
// failure is logged as a warning and gives null.
QSharedPointer<UserProjectInfo> selectTheNewestProject(const std::string &language, const QByteArray &content,
                                                       const std::string &source, const QString &name);

// Takes all records out of `loader` and returns the one of `name` with the highest version;
// among equal versions the one read last.
QSharedPointer<UserProjectInfo> selectTheNewestProject(UserProjectConfigLoader &loader, const QString &name);

} // namespace vezed
