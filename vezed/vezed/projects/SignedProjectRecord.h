#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vezed {

// What a profile has taken from its publisher: the newest signed version it installed and the
// newest descriptor signature time it saw. A descriptor signed before that time, or offering a
// version before that one, is an old one sent again until the operator says otherwise. Kept
// in a small file of its own in the profile's folder, not in profcfg.qml, so a build before
// this one reads the profile as ever.
class SignedProjectRecord {
public:
    static constexpr const char *FILE_NAME = "signedproject.txt";
    // A few short lines; anything far beyond was not written by the panel.
    static constexpr qint64 MAX_FILE_SIZE = 4096;

    // The record in the profile folder of a profile file (the descriptor's stored copy, say).
    static QString pathBeside(const QString &profileFile);

    // Missing, too large or unreadable: an empty record. Lines that are not "name=value" with
    // a known name are skipped.
    static SignedProjectRecord read(const QString &path);
    // Replaces the file atomically with mode 0660; false (and a Warning) when it cannot.
    bool write(const QString &path) const;

    // A record of another project, or of a key the profile no longer trusts, says nothing
    // about this one.
    bool isAbout(const QString &key, const QString &project) const;

    bool operator==(const SignedProjectRecord &other) const = default;

    QString publisherKey;
    QString projectName;
    // Empty: none installed under this key.
    QString version;
    // Unix seconds; 0: none seen.
    qint64 signatureTime = 0;
};

// The "timestamp:" field of a minisign trusted comment ("timestamp:1765700000\tfile:x.xml\t
// hashed"), when there is exactly one and it is a number.
std::optional<qint64> minisignSignatureTime(QStringView trustedComment);

} // namespace vezed
