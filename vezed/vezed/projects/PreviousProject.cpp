#include "vezed/projects/PreviousProject.h"

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <utility>

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;

const QString PREVIOUS_SUFFIX = QStringLiteral(".previous");

} // namespace

PreviousProject::PreviousProject(QString projectDir, QString descriptorPath)
    : m_projectDir(QDir::cleanPath(std::move(projectDir))), m_descriptorPath(std::move(descriptorPath))
{
}

QString PreviousProject::path() const
{
    return m_projectDir + PREVIOUS_SUFFIX;
}

bool PreviousProject::exists() const
{
    return !m_projectDir.isEmpty() && QFileInfo(path()).isDir();
}

bool PreviousProject::restore() const
{
    if (!exists()) {
        return false;
    }
    // The failed project is moved aside first, so a failure half-way can be undone and the
    // panel is never left with neither.
    const QString failed = m_projectDir + QStringLiteral(".failed-") + QUuid::createUuid().toString(QUuid::Id128);
    const bool hadCurrent = QFileInfo::exists(m_projectDir);
    if (hadCurrent && !QDir().rename(m_projectDir, failed)) {
        Log(LogLevel::Warning) << "the previous project cannot be restored: " << m_projectDir.toStdString()
                               << " cannot be moved aside";
        return false;
    }
    if (!QDir().rename(path(), m_projectDir)) {
        Log(LogLevel::Warning) << "the previous project cannot be restored from " << path().toStdString();
        if (hadCurrent) {
            QDir().rename(failed, m_projectDir);
        }
        return false;
    }
    if (hadCurrent && !QDir(failed).removeRecursively()) {
        Log(LogLevel::Warning) << "can not remove " << failed.toStdString();
    }
    // The descriptor that named the restored project names the installed one again, so the
    // next update neither takes the failed version for installed nor asks about a downgrade.
    const QString keptDescriptor = m_descriptorPath + PREVIOUS_SUFFIX;
    if (!m_descriptorPath.isEmpty() && QFileInfo(keptDescriptor).isFile()) {
        QFile::remove(m_descriptorPath);
        if (!QFile::rename(keptDescriptor, m_descriptorPath)) {
            Log(LogLevel::Warning) << "can not restore the descriptor " << m_descriptorPath.toStdString();
        }
    }
    return true;
}

void PreviousProject::drop() const
{
    if (exists() && !QDir(path()).removeRecursively()) {
        Log(LogLevel::Warning) << "can not remove " << path().toStdString();
    }
    if (!m_descriptorPath.isEmpty()) {
        QFile::remove(m_descriptorPath + PREVIOUS_SUFFIX);
    }
}

} // namespace vezed
