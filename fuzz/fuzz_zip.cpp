// Downloaded project packages and language packs are zip archives from a web server. Any
// bytes given as an archive may fail only with the unpacker's own exception or a
// file-system error, and nothing may land outside the target directory.
#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/utils/ZipUnpacker.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

namespace fs = boost::filesystem;

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// One directory per fuzzing process. The target sits a few levels down, so an entry that
// climbs out with "../" shows up inside the workspace, where the check below looks.
class Workspace {
public:
    Workspace()
        : m_root(fs::temp_directory_path() / fs::unique_path("vezed-fuzz-zip-%%%%-%%%%-%%%%")),
          m_archive(m_root / "input.zip"), m_target(m_root / "a" / "b" / "c" / "target")
    {
        fs::create_directories(m_target.parent_path());
        common::Log::setSink(common::LogSink::None);
        common::Log::setThreshold(common::LogLevel::TraceLo);
    }

    ~Workspace()
    {
        boost::system::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    const fs::path &archive() const { return m_archive; }
    const fs::path &target() const { return m_target; }

    // Everything except the archive and the target's own chain of directories is an escape.
    void requireNothingOutsideTarget() const
    {
        for (fs::recursive_directory_iterator it(m_root), end; it != end; ++it) {
            const fs::path &path = it->path();
            if (path == m_target) {
                it.disable_recursion_pending();
                continue;
            }
            const bool expected = path == m_archive || (fs::is_directory(fs::symlink_status(path)) &&
                                                        m_target.string().rfind(path.string() + "/", 0) == 0);
            require(expected);
        }
    }

    void clearTarget() const { fs::remove_all(m_target); }

private:
    fs::path m_root;
    fs::path m_archive;
    fs::path m_target;
};

void writeArchive(const fs::path &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    require(file != nullptr);
    require(size == 0 || std::fwrite(data, 1, size, file) == size);
    require(std::fclose(file) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Workspace workspace;
    writeArchive(workspace.archive(), data, size);
    try {
        common::utils::ZipUnpacker unpacker(workspace.archive(), boost::none);
        // Overwriting lets entries of the same name replace each other, refusing stops at them.
        unpacker.extract(workspace.target(), size % 2 == 0);
    } catch (const common::utils::ZipUnpackerException &) {
    } catch (const fs::filesystem_error &) {
    }
    workspace.requireNothingOutsideTarget();
    workspace.clearTarget();
    return 0;
}
