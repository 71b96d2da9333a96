#pragma once

#include <QString>

namespace vezed {

// The project a package replaced, kept beside the new one until the new one has loaded, so a
// bad update never leaves the panel without a project: "<project dir>.previous", with the
// descriptor that named it as "<descriptor>.previous".
class PreviousProject {
public:
    explicit PreviousProject(QString projectDir, QString descriptorPath = QString());

    QString path() const;
    bool exists() const;

    // Puts the kept project back in place of the current one, which is deleted. False, with a
    // Warning, when there is none or the folders cannot be swapped; the current one then stays.
    bool restore() const;

    // The new project loaded: the kept one is no longer needed.
    void drop() const;

private:
    QString m_projectDir;
    QString m_descriptorPath;
};

} // namespace vezed
