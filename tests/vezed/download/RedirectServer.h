#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>
#include <utility>

namespace vezedtest {

// A loopback listener on the test's own event loop. With a location it answers every request
// with a 302 to that address; without one it answers nothing and only closes. Either way it
// counts the connections it got, so it also stands for a service that an address must never
// reach (gopher, ftp, dict on a loopback port). A route answers one path with a response of
// its own instead; given a TLS configuration, it speaks https.
class RedirectServer : public QObject {
public:
    static constexpr qsizetype MAX_HEAD_BYTES = 8 * 1024;

    // What a route answers: the raw response, and whether the connection is then held open
    // (a server that stops sending, or never answers at all with an empty response).
    struct Route {
        QByteArray response;
        bool hold = false;
    };

    explicit RedirectServer(QByteArray location = {}, const std::optional<QSslConfiguration> &tls = {})
        : m_location(std::move(location))
    {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            // A TLS connection is pending only once its handshake is done.
            connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] { acceptAll(); });
            m_server = std::move(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        connect(m_server.get(), &QTcpServer::newConnection, this, [this] { acceptAll(); });
        m_listening = m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    bool isListening() const { return m_listening; }
    quint16 port() const { return m_server->serverPort(); }
    // scheme://127.0.0.1:port followed by the path.
    QString url(const QString &scheme, const QString &path) const
    {
        return scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()) + path;
    }
    int connections() const { return m_connections; }
    void setLocation(const QByteArray &location) { m_location = location; }
    void setRoute(const QByteArray &path, const Route &route) { m_routes.insert(path, route); }
    // The path of every request, in the order they came.
    const QList<QByteArray> &requestPaths() const { return m_paths; }

    // A complete 200 answer carrying `body` with the given extra header lines.
    static QByteArray okResponse(const QByteArray &body, const QByteArray &headers = {})
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers +
               "Connection: close\r\n\r\n" + body;
    }

private:
    void acceptAll()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_heads.remove(socket);
                socket->deleteLater();
            });
            if (socket->bytesAvailable() > 0) {
                read(socket);
            }
        }
    }

    void read(QTcpSocket *socket)
    {
        if (!m_heads.contains(socket) && socket->property("answered").toBool()) {
            socket->readAll();
            return;
        }
        QByteArray &head = m_heads[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n") && head.size() < MAX_HEAD_BYTES) {
            return;
        }
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.size() >= 2 ? requestLine.at(1) : QByteArray();
        m_paths.append(path);
        m_heads.remove(socket);
        socket->setProperty("answered", true);
        const auto route = m_routes.constFind(path);
        if (route != m_routes.constEnd()) {
            socket->write(route->response);
            if (!route->hold) {
                socket->disconnectFromHost();
            }
            return;
        }
        if (!m_location.isEmpty()) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_location +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    QByteArray m_location;
    bool m_listening = false;
    int m_connections = 0;
    QHash<QTcpSocket *, QByteArray> m_heads;
    QHash<QByteArray, Route> m_routes;
    QList<QByteArray> m_paths;
};

} // namespace vezedtest
