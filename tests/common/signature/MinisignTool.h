#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vezedtest {

// The real minisign tool, so that what is checked is what a publisher makes. It is installed by
// scripts/install-deps; a machine without it fails these tests rather than passing them unseen.
class MinisignTool {
public:
    explicit MinisignTool(const TempDir &dir) : m_dir(dir) {}

    static testing::AssertionResult installed()
    {
        if (std::system("minisign -v >/dev/null 2>&1") == 0) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "the minisign tool is missing; scripts/install-deps installs it";
    }

    // A key pair without password: "<name>.pub" and "<name>.key" in the directory.
    testing::AssertionResult generateKeys(const std::string &name) const
    {
        return run("minisign -G -W -p " + quoted(m_dir.file(name + ".pub")) + " -s " +
                   quoted(m_dir.file(name + ".key")));
    }

    // Signs the directory's file `file` into `signatureName` with the key pair `keyName`; an
    // empty `trustedComment` keeps the tool's own ("timestamp:...\tfile:<file>...").
    testing::AssertionResult sign(const std::string &keyName, const std::string &file, const std::string &signatureName,
                                  bool legacy, const std::string &trustedComment = {}) const
    {
        std::string command = "minisign -S" + std::string(legacy ? " -l" : "") + " -s " +
                              quoted(m_dir.file(keyName + ".key")) + " -m " + quoted(m_dir.file(file)) + " -x " +
                              quoted(m_dir.file(signatureName));
        if (!trustedComment.empty()) {
            command += " -t " + quoted(trustedComment);
        }
        return run(command);
    }

    // Whether the tool itself takes the directory's `file` as signed by `keyName` with the
    // signature file `signatureName`: its verdict, for the parser's to be held against.
    bool verifies(const std::string &keyName, const std::string &file, const std::string &signatureName) const
    {
        return run("minisign -V -q -p " + quoted(m_dir.file(keyName + ".pub")) + " -m " + quoted(m_dir.file(file)) +
                   " -x " + quoted(m_dir.file(signatureName)));
    }

    // The key id in the tool's own words: the public key file's "minisign public key <id>".
    std::string printedKeyId(const std::string &keyName) const
    {
        const std::string text = readFile(m_dir.file(keyName + ".pub"));
        const std::string marker = "minisign public key ";
        const std::size_t start = text.find(marker);
        if (start == std::string::npos) {
            return {};
        }
        const std::size_t end = text.find('\n', start);
        return text.substr(start + marker.size(), end - start - marker.size());
    }

private:
    static std::string quoted(const std::string &text) { return "'" + text + "'"; }

    // No terminal input: a tool that asked for a password would fail instead of waiting.
    testing::AssertionResult run(const std::string &command) const
    {
        const std::string output = m_dir.file("minisign-output.txt");
        if (std::system((command + " </dev/null >" + quoted(output) + " 2>&1").c_str()) == 0) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "failed: " << command << "\n" << readFile(output);
    }

    const TempDir &m_dir;
};

} // namespace vezedtest
