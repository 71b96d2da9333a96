/*
 * Test helpers for the download tests: reproducible pseudo-random bytes, the files an unpacked
 * package must hold, a zip whose first entry's data is corrupted, small UTF-8 file read and write
 * helpers, and a recorder that puts signal spies on one DownloadManager. A RunRecorder must be
 * built before the run starts, since a QSignalSpy only records signals emitted after it connects.
 */
#pragma once

#include "vezed/download/DownloadManager.h"

#include "ProcessMemory.h"
#include "TempDir.h"
#include "ZipTestArchive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSignalSpy>
#include <QString>

#include <boost/filesystem.hpp>

#include <random>
#include <string>
#include <vector>

namespace vezedtest {

// The same seed always yields the same bytes, because mt19937 is deterministic; each byte is the
// low eight bits of one generator output.
inline std::string randomBytes(std::size_t size, unsigned seed = 4711)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// What a downloaded project package holds; a fresh unpack must show exactly these files.
inline std::vector<ZipEntry> packageEntries()
{
    // "pages/" with empty content stands for a directory entry, and the 20 KiB of seed-1 bytes
    // give the package one large binary file.
    return {{"main.qml", "import QtQuick\nItem {}\n"},
            {"pages/", ""},
            {"pages/Page1.qml", "import QtQuick\nRectangle { color: \"red\" }\n"},
            {"lang/vezed_de.qm", randomBytes(20 * 1024, 1)}};
}

// A zip whose directory is intact but whose first entry's data is garbled, so the unpack
// fails after it has started writing.
inline std::string damagedPackage(const std::string &scratchPath)
{
    std::string text;
    // Four thousand lines make the first entry's data far longer than the 64 bytes garbled below.
    for (int line = 0; line < 4000; ++line) {
        text += "property int value" + std::to_string(line) + ": " + std::to_string(line * 7) + "\n";
    }
    writeZip(scratchPath, {{"main.qml", text}, {"pages/Page1.qml", "Item {}\n"}});
    std::string bytes = readFile(scratchPath);
    const std::size_t data = firstEntryDataOffset(bytes);
    // XOR with 0x5A changes data bytes 16 to 63, leaving the first 16 data bytes, the local header
    // and the central directory as they were.
    for (std::size_t i = data + 16; i < data + 64; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    }
    // Only the returned bytes are kept, so the scratch path is free again.
    boost::filesystem::remove(scratchPath);
    return bytes;
}

inline QString readText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void writeText(const QString &path, const QByteArray &content)
{
    // Missing parent folders are created first; if the open fails, nothing is written and no error
    // is reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
    }
}

// Everything one manager reports during a run.
class RunRecorder {
public:
    explicit RunRecorder(vezed::DownloadManager &manager)
        : statuses(&manager, &vezed::DownloadManager::statusChanged),
          progress(&manager, &vezed::DownloadManager::progressChanged),
          downloaded(&manager, &vezed::DownloadManager::downloadingFinished),
          data(&manager, &vezed::DownloadManager::allDataReceived),
          finished(&manager, &vezed::DownloadManager::allFinished)
    {
    }

    // Generous: a run on loopback takes milliseconds; only a hang gets near it.
    bool waitForEnd(int timeoutMs = 15000) { return finished.count() > 0 || finished.wait(timeoutMs); }

    QList<vezed::DownloadManager::DownloadStatus> statusSequence() const
    {
        QList<vezed::DownloadManager::DownloadStatus> sequence;
        for (const QList<QVariant> &arguments : statuses) {
            // The status is the signal's first argument.
            sequence.append(arguments.at(0).value<vezed::DownloadManager::DownloadStatus>());
        }
        return sequence;
    }

    QList<double> progressValues() const
    {
        QList<double> values;
        for (const QList<QVariant> &arguments : progress) {
            values.append(arguments.at(0).toDouble());
        }
        return values;
    }

    QSignalSpy statuses;
    QSignalSpy progress;
    QSignalSpy downloaded;
    QSignalSpy data;
    QSignalSpy finished;
};

} // namespace vezedtest
