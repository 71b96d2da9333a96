/*
 * Gives a test its own uniquely named directory under the system's temporary directory, created
 * when the object is built and removed with its contents when it is destroyed. Two helpers write
 * and read whole files as raw bytes.
 */
#pragma once

#include <boost/filesystem.hpp>

#include <fstream>
#include <string>

namespace vezedtest {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir()
        : m_path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vezed-test-%%%%-%%%%-%%%%"))
    {
        boost::filesystem::create_directories(m_path);
    }

    ~TempDir()
    {
        boost::system::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        boost::filesystem::remove_all(m_path, ec);
    }

    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const boost::filesystem::path &path() const { return m_path; }
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    boost::filesystem::path m_path;
};

inline void writeFile(const std::string &path, const std::string &content)
{
    // Binary mode with trunc leaves the file holding exactly the given content, with no
    // line-ending translation and nothing left from before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace vezedtest
