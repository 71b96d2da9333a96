#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace vezedtest {

// A fresh temporary directory that is the current directory for as long as the object lives.
// The program resolves its profiles/ and temp/ paths against the current directory, so each
// test gets its own and leaves nothing behind in the directory the runner started it in.
class WorkingDirectory {
public:
    WorkingDirectory()
        : m_previous(QDir::currentPath()), m_current(m_directory.isValid() && QDir::setCurrent(m_directory.path()))
    {
    }

    // The previous directory comes back before the temporary one is removed, so the process
    // never sits in a directory that no longer exists.
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }

    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

    // False when the directory could not be made or could not be entered.
    bool isValid() const { return m_current; }
    QString path() const { return m_directory.path(); }

private:
    QString m_previous;
    QTemporaryDir m_directory;
    bool m_current;
};

} // namespace vezedtest
