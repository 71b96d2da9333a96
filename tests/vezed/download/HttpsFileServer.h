#pragma once

// An https server on loopback for the tests: serves the files of one folder by GET with a
// certificate made for the test, and that certificate is added to the authorities the process
// trusts, so that the panel's downloads take the connection as protected. Requests are small
// and bounded; each connection answers once and closes.

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>

namespace vezedtest {

class HttpsFileServer {
public:
    // Makes a throwaway self-signed certificate for 127.0.0.1 in `scratch` with the openssl
    // tool, trusts it process-wide, and listens on an ephemeral loopback port.
    bool start(const QString &scratch, const QString &root)
    {
        m_root = QDir(root).absolutePath();
        const QString certPath = scratch + QStringLiteral("/https-cert.pem");
        const QString keyPath = scratch + QStringLiteral("/https-key.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                       "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyPath,
                       "-out", certPath});
        openssl.closeWriteChannel();
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            openssl.kill();
            openssl.waitForFinished(5000);
            return false;
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certPath);
        QFile keyFile(keyPath);
        if (certificates.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QSslKey key(&keyFile, QSsl::Ec);
        if (key.isNull()) {
            return false;
        }
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(certificates.first());
        QSslConfiguration::setDefaultConfiguration(trusted);

        QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
        serving.setLocalCertificate(certificates.first());
        serving.setPrivateKey(key);
        serving.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(serving);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                serve(socket);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    static constexpr qsizetype MAX_REQUEST = 8 * 1024;

    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_requests[socket] += socket->readAll();
            const QByteArray &request = m_requests[socket];
            if (request.size() > MAX_REQUEST) {
                m_requests.remove(socket);
                socket->abort();
                return;
            }
            if (!request.contains("\r\n\r\n")) {
                return;
            }
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            m_requests.remove(socket);
            QByteArray status = "404 Not Found";
            QByteArray body;
            if (words.size() == 3 && words[0] == "GET" && !words[1].contains("..")) {
                QFile file(m_root + QString::fromUtf8(words[1]));
                if (file.open(QIODevice::ReadOnly)) {
                    status = "200 OK";
                    body = file.readAll();
                }
            }
            socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
    QString m_root;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

} // namespace vezedtest
