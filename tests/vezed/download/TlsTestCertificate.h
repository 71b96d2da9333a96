#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace vezedtest {

// A throwaway self-signed certificate for 127.0.0.1, made by the OpenSSL tool when the test
// starts, so that an https server on loopback can be trusted by the test alone.
class TlsTestCertificate {
public:
    // Returns an empty string when openssl is not on the search path; the constructor then returns
    // early and isValid reports false.
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("openssl")); }

    TlsTestCertificate()
    {
        // Without a usable directory or the openssl tool nothing is generated, and both members
        // stay null.
        if (!m_dir.isValid() || program().isEmpty()) {
            return;
        }
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        const QString certificate = m_dir.filePath(QStringLiteral("certificate.pem"));
        QProcess openssl;
        // -nodes leaves the key unencrypted so QSslKey can read it without a passphrase, and the
        // subjectAltName IP entry is what hostname verification matches when a client connects to
        // 127.0.0.1.
        openssl.start(program(),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate,
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // A run still going after 30 seconds, a crash or a nonzero exit code all count as failure.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            // Stops a run that timed out and waits briefly for it, so the QProcess is not
            // destroyed with its child still running.
            openssl.kill();
            openssl.waitForFinished(5000);
            return;
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificate);
        QFile keyFile(key);
        // Exactly one certificate must parse from the output file.
        if (certificates.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) {
            return;
        }
        // Parsed as an elliptic-curve key to match -newkey ec; any other key type gives a null key
        // here.
        const QSslKey privateKey(keyFile.readAll(), QSsl::Ec);
        if (privateKey.isNull()) {
            return;
        }
        // Both members are set only after both parts have loaded, so isValid never sees a
        // certificate without its key.
        m_certificate = certificates.first();
        m_key = privateKey;
    }

    bool isValid() const { return !m_certificate.isNull() && !m_key.isNull(); }

    // What an https server on loopback presents.
    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(m_key);
        // The server asks clients for no certificate of their own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }

    // From now on the process's clients trust this certificate and nothing else.
    void trustOnlyThis() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // Replaces the system CA list, so a certificate from any other server fails verification;
        // the change applies to the whole process and persists after this object is gone.
        configuration.setCaCertificates({m_certificate});
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

private:
    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace vezedtest
