#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace vezedtest {

// A directory bound read-only onto itself: nothing in it can be created, changed or deleted,
// by root neither, which file permissions cannot promise. Made only inside the private mount
// namespace of tests/scripts/run-in-mountns, so no other process sees it; unmounted when the
// object goes, and gone with the namespace should the program die first.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(std::string directory) : m_directory(std::move(directory))
    {
        const char *isolated = std::getenv("VEZED_PRIVATE_MOUNT_NAMESPACE");
        if (isolated == nullptr || std::string(isolated) != "1") {
            m_error = "not in a private mount namespace: run the program through tests/scripts/run-in-mountns";
            return;
        }
        if (::mount(m_directory.c_str(), m_directory.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_error = std::string("bind mount failed: ") + std::strerror(errno);
            return;
        }
        m_bound = true;
        // A bind mount takes the read-only flag only when remounted.
        if (::mount(nullptr, m_directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            m_error = std::string("read-only remount failed: ") + std::strerror(errno);
        }
    }

    ~ReadOnlyMount()
    {
        if (m_bound) {
            ::umount2(m_directory.c_str(), MNT_DETACH);
        }
    }

    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;

    bool isValid() const { return m_error.empty(); }
    // Why the directory is not read-only; empty when it is.
    const std::string &error() const { return m_error; }

private:
    std::string m_directory;
    std::string m_error;
    bool m_bound = false;
};

} // namespace vezedtest
