/*
 * Helpers that let the tests build zip archives with chosen contents. dosDateTime packs calendar
 * fields into the 32-bit DOS date-time that zip headers store. ZipEntry describes one entry: its
 * name, content, date, compression method and optional password. writeZip writes a list of entries
 * through minizip's writer. firstEntryDataOffset finds where the first entry's data starts, so a
 * test can damage it on purpose.
 */
#pragma once

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vezedtest {

// Date goes in the high 16 bits and time in the low 16 bits. For example, 2024-05-17 10:20:30
// gives date 17 + 32*5 + 512*44 = 22705 and time 15 + 32*20 + 2048*10 = 21135.
constexpr std::uint32_t dosDateTime(int year, int month, int day, int hours, int minutes, int seconds)
{
    return (static_cast<std::uint32_t>(day + 32 * month + 512 * (year - 1980)) << 16) |
           static_cast<std::uint32_t>(seconds / 2 + 32 * minutes + 2048 * hours);
}

struct ZipEntry {
    // Defaults give a deflated, unencrypted entry dated 2020-01-01 12:00:00, so most tests need to
    // give only a name and content.
    ZipEntry(std::string entryName, std::string entryContent,
             std::uint32_t entryDosDate = dosDateTime(2020, 1, 1, 12, 0, 0), int entryMethod = Z_DEFLATED,
             std::optional<std::string> entryPassword = std::nullopt)
        : name(std::move(entryName)), content(std::move(entryContent)), dosDate(entryDosDate), method(entryMethod),
          password(std::move(entryPassword))
    {
    }

    std::string name;
    std::string content;
    std::uint32_t dosDate;
    int method; // Z_DEFLATED, or 0 for stored
    std::optional<std::string> password;
};

// Writes a zip archive with minizip's own writer, so the tests read exactly what a
// conforming tool writes - including names no sane tool would write.
inline void writeZip(const std::string &path, const std::vector<ZipEntry> &entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        throw std::runtime_error("zipOpen64 failed: " + path);
    }
    for (const ZipEntry &entry : entries) {
        zip_fileinfo info{};
        info.dosDate = entry.dosDate;
        // The CRC is computed up front and passed to the writer, which needs it before the data
        // when an entry is encrypted.
        const auto crc =
            crc32(0L, reinterpret_cast<const Bytef *>(entry.content.data()), static_cast<uInt>(entry.content.size()));
        // Level 0 for stored entries; -MAX_WBITS asks for raw deflate data without a zlib header,
        // which zip entries require.
        const int level = entry.method == Z_DEFLATED ? Z_DEFAULT_COMPRESSION : 0;
        if (zipOpenNewFileInZip3_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, entry.method,
                                    level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    entry.password ? entry.password->c_str() : nullptr, crc, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            // The handle is closed before throwing so it is not leaked; the partly written archive
            // is left on disk.
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot write zip entry: " + entry.name);
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) {
        throw std::runtime_error("zipClose failed: " + path);
    }
}

// Offset of the first entry's data: it follows the 30-byte local header, the name and the extra field.
inline std::size_t firstEntryDataOffset(const std::string &archiveBytes)
{
    const auto u16 = [&archiveBytes](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(archiveBytes.at(at))) |
               static_cast<std::size_t>(static_cast<unsigned char>(archiveBytes.at(at + 1))) << 8;
    };
    // 26 and 28 are the offsets of the name length and extra field length in the local header.
    // This assumes the first entry starts at byte 0, as a freshly written archive does.
    return 30 + u16(26) + u16(28);
}

} // namespace vezedtest
