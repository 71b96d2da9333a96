#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace vezedtest {

// Keys and signatures made by the minisign tool itself, as a publisher makes them, in a
// scratch directory of the test's. Keys are made without a password, so the tool never
// asks for one.
class MinisignTool {
public:
    explicit MinisignTool(QString directory) : m_directory(std::move(directory)) { QDir().mkpath(m_directory); }

    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("minisign")); }

    // Makes the key pair `name` and returns its public key as one base64 line, or "" when
    // the tool failed.
    QString makeKey(const QString &name) const
    {
        if (!run({"-G", "-W", "-p", publicKeyFile(name), "-s", secretKeyFile(name)})) {
            return QString();
        }
        QFile file(publicKeyFile(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return QString();
        }
        // The second line of a ".pub" file is the key itself.
        const QList<QByteArray> lines = file.readAll().split('\n');
        return lines.size() >= 2 ? QString::fromLatin1(lines.at(1).trimmed()) : QString();
    }

    // Signs `file` with key `name` into `signature` (default: beside the file), prehashed
    // as the tool does by default, or in the legacy form.
    bool sign(const QString &name, const QString &file, bool legacy = false, const QString &signature = {}) const
    {
        QStringList arguments{
            "-S", "-s", secretKeyFile(name), "-m", file, "-x", signature.isEmpty() ? file + ".minisig" : signature};
        if (legacy) {
            arguments.append("-l");
        }
        return run(arguments);
    }

    // Signs `file` with key `name` beside it, with `trustedComment` (tab-separated fields
    // such as "timestamp:N", "file:NAME") in place of the tool's own.
    bool signWithComment(const QString &name, const QString &file, const QString &trustedComment) const
    {
        return run({"-S", "-s", secretKeyFile(name), "-m", file, "-x", file + ".minisig", "-t", trustedComment});
    }

    // Whether the tool itself takes `file` as signed by `name` (the test's own cross-check).
    bool verifies(const QString &name, const QString &file) const
    {
        return run({"-V", "-q", "-p", publicKeyFile(name), "-m", file});
    }

    QString publicKeyFile(const QString &name) const { return m_directory + "/" + name + ".pub"; }
    QString secretKeyFile(const QString &name) const { return m_directory + "/" + name + ".key"; }

private:
    static bool run(const QStringList &arguments)
    {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program(), arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString m_directory;
};

} // namespace vezedtest
