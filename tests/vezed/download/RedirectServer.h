#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace vezedtest {

// A loopback listener on the test's own event loop. With a location it answers every request
// with a 302 to that address; without one it answers nothing and only closes. Either way it
// counts the connections it got, so it also stands for a service that an address must never
// reach (gopher, ftp, dict on a loopback port).
class RedirectServer : public QObject {
public:
    static constexpr qsizetype MAX_HEAD_BYTES = 8 * 1024;

    explicit RedirectServer(QByteArray location = {}) : m_location(std::move(location))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        m_listening = m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    bool isListening() const { return m_listening; }
    quint16 port() const { return m_server.serverPort(); }
    // scheme://127.0.0.1:port followed by the path.
    QString url(const QString &scheme, const QString &path) const
    {
        return scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()) + path;
    }
    int connections() const { return m_connections; }
    void setLocation(const QByteArray &location) { m_location = location; }

private:
    void acceptAll()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_heads.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &head = m_heads[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n") && head.size() < MAX_HEAD_BYTES) {
            return;
        }
        if (!m_location.isEmpty()) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_location +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_location;
    bool m_listening = false;
    int m_connections = 0;
    QHash<QTcpSocket *, QByteArray> m_heads;
};

} // namespace vezedtest
