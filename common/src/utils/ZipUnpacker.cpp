#include "common/utils/ZipUnpacker.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/utils/FileDate.h"

#include "MinizipLibrary.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace common::utils {

namespace fs = boost::filesystem;

namespace {

constexpr std::size_t NAME_BUFFER_SIZE = 512;
constexpr unsigned COPY_BLOCK_SIZE = 65535;
constexpr fs::perms DIRECTORY_MODE = fs::owner_all | fs::group_all;
constexpr mode_t FILE_MODE = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
// What an entry costs the disk at the least: a file takes whole blocks, and even an empty
// file or a folder takes an inode and a directory slot. Counted by its bytes alone, an
// archive of many tiny entries would fill far more disk than any limit says.
constexpr std::uintmax_t DISK_BLOCK = 4096;

std::uintmax_t saturatingAdd(std::uintmax_t a, std::uintmax_t b)
{
    return b > std::numeric_limits<std::uintmax_t>::max() - a ? std::numeric_limits<std::uintmax_t>::max() : a + b;
}

// `size` bytes as the disk takes them: whole blocks, and at least one.
std::uintmax_t onDisk(std::uintmax_t size)
{
    if (size == 0) {
        return DISK_BLOCK;
    }
    const std::uintmax_t blocks = size / DISK_BLOCK + (size % DISK_BLOCK != 0 ? 1 : 0);
    return blocks > std::numeric_limits<std::uintmax_t>::max() / DISK_BLOCK ? std::numeric_limits<std::uintmax_t>::max()
                                                                            : blocks * DISK_BLOCK;
}

// Counts `more` bytes of disk against what the archive may still take, before they are
// taken.
void charge(std::uintmax_t more, std::uintmax_t &sizeLeft, std::uintmax_t sizeLimit, const fs::path &path)
{
    if (more > sizeLeft) {
        COMMON_THROW(ZipUnpackerSizeException, "archive content goes beyond the limit of ", sizeLimit, " bytes at ",
                     path.string(), ": not unpacked further");
    }
    sizeLeft -= more;
}

const MinizipLibrary &minizip()
{
    return MinizipLibrary::use();
}

unzFile handleOf(const std::shared_ptr<void> &archive)
{
    return static_cast<unzFile>(archive.get());
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Archives made on Windows sometimes use backslashes; both count as separators everywhere,
// so such a name means the same directories on every platform and is checked the same way.
std::string withForwardSlashes(std::string name)
{
    for (char &c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    return name;
}

// A name that is absolute (on any platform) or holds a ".." component could place a file
// outside the target, so it is refused before anything of the entry is written.
bool isUnsafeEntryName(std::string_view name)
{
    if (name.front() == '/') {
        return true;
    }
    const bool driveLetter = name.size() >= 2 && name[1] == ':' &&
                             ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (driveLetter) {
        return true;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

using ClosingFile = std::unique_ptr<std::FILE, FileCloser>;

// The system's minizip never finds an end record at offset 0, so it cannot open an archive
// without entries; such an archive is recognised here and reported like any empty one.
bool isEmptyArchive(const fs::path &archive)
{
    constexpr std::size_t END_RECORD_SIZE = 22;
    const ClosingFile file(std::fopen(archive.string().c_str(), "rb"));
    unsigned char record[END_RECORD_SIZE];
    if (!file || std::fread(record, 1, END_RECORD_SIZE, file.get()) != END_RECORD_SIZE ||
        std::memcmp(record, "PK\x05\x06", 4) != 0) {
        return false;
    }
    const auto u16 = [&record](std::size_t at) { return static_cast<unsigned>(record[at] | (record[at + 1] << 8)); };
    const unsigned entriesOnDisk = u16(8);
    const unsigned entries = u16(10);
    const unsigned commentLength = u16(20);
    boost::system::error_code error;
    const auto size = fs::file_size(archive, error);
    return !error && entriesOnDisk == 0 && entries == 0 && size == END_RECORD_SIZE + commentLength;
}

void logTrace(const char *text, const fs::path &path)
{
    if (Log::getThreshold() <= LogLevel::Trace) {
        Log(LogLevel::Trace) << text << path.string();
    }
}

// Keeps the current entry open until close() or until the scope is left by an exception.
class OpenEntry {
public:
    explicit OpenEntry(unzFile archive) : m_archive(archive) {}
    ~OpenEntry()
    {
        if (m_open) {
            minizip().closeCurrentFile(m_archive);
        }
    }

    OpenEntry(const OpenEntry &) = delete;
    OpenEntry &operator=(const OpenEntry &) = delete;

    int close()
    {
        m_open = false;
        return minizip().closeCurrentFile(m_archive);
    }

private:
    unzFile m_archive;
    bool m_open = true;
};

// Called with each directory about to be made; throws to keep it from being made.
using BeforeCreate = std::function<void(const fs::path &)>;

// Like create_directories, but each directory made gets DIRECTORY_MODE whatever the umask.
void makeDirectories(const fs::path &path, boost::system::error_code &error, const BeforeCreate &beforeCreate = {})
{
    if (path.empty() || fs::exists(path, error)) {
        return;
    }
    makeDirectories(path.parent_path(), error, beforeCreate);
    if (error) {
        return;
    }
    if (beforeCreate) {
        beforeCreate(path);
    }
    if (fs::create_directory(path, error) && !error) {
        fs::permissions(path, DIRECTORY_MODE, error);
    }
}

void ensureParentDirectory(const fs::path &file, const BeforeCreate &beforeCreate)
{
    const fs::path parent = file.parent_path();
    if (parent.empty()) {
        return;
    }
    if (!fs::exists(parent)) {
        logTrace("UNZIP: creating parent directory: ", parent);
        boost::system::error_code error;
        makeDirectories(parent, error, beforeCreate);
        if (error || !fs::is_directory(parent)) {
            COMMON_THROW(ZipUnpackerException, "unable to create parent directory: ", parent.string());
        }
    } else if (!fs::is_directory(parent)) {
        COMMON_THROW(ZipUnpackerException, "path : ", parent.string(), " already exists and is not a directory");
    }
}

// Opens `path` for writing with FILE_MODE whatever the umask (an existing file is truncated
// and gets the mode too); null when it cannot be opened.
ClosingFile openForWriting(const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, FILE_MODE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE *file = ::fchmod(fd, FILE_MODE) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        ::close(fd);
    }
    return ClosingFile(file);
}

// The declared size is what the free-space check counted on, so it is a hard ceiling here:
// a decoder that hands out more than the directory promised must not fill the disk with it.
// `sizeLeft` is what the whole archive may still take: counted here in whole blocks, whatever
// was declared, the file's first block already counted when it was made.
void copyEntryData(unzFile archive, const fs::path &path, std::FILE *file, std::uint64_t declared,
                   std::uintmax_t &sizeLeft, std::uintmax_t sizeLimit)
{
    const std::unique_ptr<char[]> block(new char[COPY_BLOCK_SIZE]);
    std::uint64_t written = 0;
    std::uintmax_t counted = DISK_BLOCK;
    for (;;) {
        const int read = minizip().readCurrentFile(archive, block.get(), COPY_BLOCK_SIZE);
        if (read == 0) {
            return;
        }
        if (read < 0) {
            COMMON_THROW(ZipUnpackerException, "unable to read file from compressed archive: ", path.string(),
                         ". returned error: ", read);
        }
        const auto size = static_cast<std::size_t>(read);
        if (size > declared - written) {
            COMMON_THROW(ZipUnpackerException, "entry gives more than its declared ", declared,
                         " bytes: ", path.string());
        }
        const std::uintmax_t needed = onDisk(written + size);
        if (needed > counted) {
            charge(needed - counted, sizeLeft, sizeLimit, path);
            counted = needed;
        }
        written += size;
        if (std::fwrite(block.get(), 1, size, file) != size) {
            COMMON_THROW(ZipUnpackerException, "unable to write file: ", path.string(), ". system error: ", errno);
        }
    }
}

// fs::space needs a path that exists; a target still to be made is on its nearest ancestor's disk.
fs::path nearestExisting(fs::path path)
{
    boost::system::error_code error;
    while (!path.empty() && !fs::exists(path, error)) {
        path = path.parent_path();
    }
    return path.empty() ? fs::current_path() : path;
}

} // namespace

std::uintmax_t availableSpace(const fs::path &path)
{
    return fs::space(nearestExisting(path)).available;
}

ZipUnpacker::ZipUnpacker(const fs::path &archive, const boost::optional<std::string> &password)
    : m_archivePath(archive), m_password(password)
{
    if (!fs::exists(m_archivePath)) {
        COMMON_THROW(ZipUnpackerException, "archive file not exists: ", m_archivePath.string());
    }
    if (!fs::is_regular_file(m_archivePath)) {
        COMMON_THROW(ZipUnpackerException, "path: ", m_archivePath.string(), " doesn't point to regular file");
    }
    unzFile handle = minizip().open(m_archivePath.string().c_str());
    if (handle == nullptr && isEmptyArchive(m_archivePath)) {
        return; // no handle: extract() reports the end of the entry list at once
    }
    if (handle == nullptr) {
        COMMON_THROW(ZipUnpackerException, "can not open ZIP unpacker");
    }
    m_archive.reset(handle, [this](void *opened) { m_closeResult = minizip().close(static_cast<unzFile>(opened)); });
}

ZipUnpacker::~ZipUnpacker()
{
    m_archive.reset();
    if (m_closeResult != UNZ_OK) {
        Log(LogLevel::Warning) << "unzClose returned error code: " << m_closeResult;
    }
}

std::uintmax_t ZipUnpacker::declaredSize() const
{
    return declaredSizes().first;
}

std::pair<std::uintmax_t, std::uintmax_t> ZipUnpacker::declaredSizes() const
{
    const unzFile archive = handleOf(m_archive);
    if (archive == nullptr) {
        return {0, 0};
    }
    std::uintmax_t total = 0;
    std::uintmax_t disk = 0;
    int result = minizip().goToFirstFile(archive);
    while (result == UNZ_OK) {
        unz_file_info64 info{};
        result = minizip().currentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (result != UNZ_OK) {
            break;
        }
        // Saturates: sizes made up to overflow the sum must not wrap round to a small one.
        const std::uintmax_t size = info.uncompressed_size;
        total = saturatingAdd(total, size);
        disk = saturatingAdd(disk, onDisk(size));
        result = minizip().goToNextFile(archive);
    }
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        COMMON_THROW(ZipUnpackerException, "unable to read the archive's directory. returned error: ", result);
    }
    return {total, disk};
}

void ZipUnpacker::extract(const fs::path &target, bool overwrite)
{
    const auto [declared, disk] = declaredSizes();
    const std::uintmax_t free = m_freeSpace(target);
    if (disk > free || free - disk < FREE_SPACE_MARGIN) {
        COMMON_THROW(ZipUnpackerException, "archive declares ", declared, " bytes, ", disk, " on disk; ", free,
                     " bytes are free at ", target.string(), " and ", FREE_SPACE_MARGIN,
                     " bytes must stay free: not unpacked");
    }
    if (disk > m_sizeLimit) {
        COMMON_THROW(ZipUnpackerSizeException, "archive declares ", declared, " bytes, ", disk,
                     " on disk, beyond the limit of ", m_sizeLimit, " bytes: not unpacked");
    }
    m_sizeLeft = m_sizeLimit;
    if (!fs::exists(target)) {
        boost::system::error_code error;
        makeDirectories(target, error);
        if (error || !fs::is_directory(target)) {
            COMMON_THROW(ZipUnpackerException, "unable to create directory: ", target.string());
        }
    } else if (!fs::is_directory(target)) {
        COMMON_THROW(ZipUnpackerException, "path: ", target.string(), " doesn't point to directory");
    }

    const unzFile archive = handleOf(m_archive);
    int result = archive != nullptr ? minizip().goToFirstFile(archive) : UNZ_END_OF_LIST_OF_FILE;
    if (result != UNZ_OK) {
        COMMON_THROW(ZipUnpackerException,
                     "unable to locate first file in compressed archive. returned error: ", result);
    }
    do {
        result = extractCurrentFile(target, overwrite);
        if (result == UNZ_OK) {
            result = minizip().goToNextFile(archive);
        }
    } while (result == UNZ_OK);
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        COMMON_THROW(ZipUnpackerException, "unable to extract file from compressed archive. returned error: ", result);
    }
}

int ZipUnpacker::extractCurrentFile(const fs::path &target, bool overwrite)
{
    const unzFile archive = handleOf(m_archive);
    unz_file_info64 info{};
    char nameBuffer[NAME_BUFFER_SIZE] = {};
    const int infoResult =
        minizip().currentFileInfo(archive, &info, nameBuffer, sizeof(nameBuffer), nullptr, 0, nullptr, 0);
    if (infoResult != UNZ_OK) {
        COMMON_THROW(ZipUnpackerException,
                     "unable to get file info from compressed archive. returned error: ", infoResult);
    }
    if (info.size_filename >= NAME_BUFFER_SIZE) {
        // Kept as written: docs/kept-texts.md.
        COMMON_THROW(ZipUnpackerException, "too long path of commpressed file in archive");
    }
    const std::string rawName(nameBuffer, strnlen(nameBuffer, sizeof(nameBuffer)));
    if (rawName.empty()) {
        COMMON_THROW(ZipUnpackerException, "empty file name in archive");
    }
    const std::string name = withForwardSlashes(rawName);
    if (isUnsafeEntryName(name)) {
        COMMON_THROW(ZipUnpackerException, "unsafe file name in archive: ", rawName);
    }

    // Every folder made counts a block, the ones a deep name makes on the way included: one
    // entry may name hundreds of them.
    const BeforeCreate chargeFolder = [this](const fs::path &folder) {
        charge(DISK_BLOCK, m_sizeLeft, m_sizeLimit, folder);
    };
    if (isSeparator(rawName.back())) {
        const fs::path path = (target / name.substr(0, name.find_last_not_of('/') + 1)).make_preferred();
        if (!fs::exists(path)) {
            logTrace("UNZIP: creating directory: ", path);
            boost::system::error_code error;
            makeDirectories(path, error, chargeFolder);
            if (error || !fs::is_directory(path)) {
                COMMON_THROW(ZipUnpackerException, "unable to create directory: ", path.string());
            }
        } else if (!fs::is_directory(path)) {
            COMMON_THROW(ZipUnpackerException, "path : ", path.string(), " already exists and is not a directory");
        }
        return 0;
    }

    const fs::path path = (target / name).make_preferred();
    const int openResult = minizip().openCurrentFile(archive, m_password ? m_password->c_str() : nullptr);
    if (openResult != UNZ_OK) {
        COMMON_THROW(ZipUnpackerException, "can not open current file: ", openResult);
    }
    OpenEntry entry(archive);

    if (fs::exists(path)) {
        if (!fs::is_regular_file(path)) {
            COMMON_THROW(ZipUnpackerException, "file: ", path.string(), " exists but is not a regular file");
        }
        if (!overwrite) {
            COMMON_THROW(ZipUnpackerException, "file: ", path.string(), " should not be overwritten");
        }
    }
    ensureParentDirectory(path, chargeFolder);

    charge(DISK_BLOCK, m_sizeLeft, m_sizeLimit, path);
    ClosingFile file = openForWriting(path);
    if (!file) {
        COMMON_THROW(ZipUnpackerException, "can not open file ", path.string());
    }
    copyEntryData(archive, path, file.get(), info.uncompressed_size, m_sizeLeft, m_sizeLimit);
    // Small files may still sit in the stream's buffer: a failing flush loses them as surely
    // as a failing write does.
    if (std::fclose(file.release()) != 0) {
        COMMON_THROW(ZipUnpackerException, "unable to write file: ", path.string(), ". system error: ", errno);
    }

    static_cast<void>(changeFileDate(path, static_cast<std::uint32_t>(info.dosDate)));

    const int closeResult = entry.close();
    if (closeResult != UNZ_OK) {
        COMMON_THROW(ZipUnpackerException, "can not close file in unzip, returned code: ", closeResult);
    }
    return 0;
}

} // namespace common::utils
