#pragma once

#include "common/StoppedException.h"
#include "common/helpers/SecretMask.h"
#include "common/network/ISocketClient.h"
#include "common/network/SocketFunctions.h"

#include <string>

namespace common::network {

// A connected, non-blocking TCP socket that logs every byte it moves at TraceLo. It exists
// only connected: a failure is an exception, and a new client is made instead of reconnecting.
class TcpClient : public ISocketClient {
public:
    // Looks the host up and connects within `timeout` ms together (a name server that never
    // answers costs the time-out, see lookUpHost); also the default time-out of later sends and
    // receives. With `stop` (which must outlive the client) every wait, the lookup's and the
    // connect's included, is made in short slices and ends with a StoppedException soon after
    // the flag is raised from another thread; without it the socket waits are whole.
    TcpClient(const std::string &host, const std::string &port, int timeout, const StopFlag *stop = nullptr);

    // Takes over a socket that is already connected (an accepted one, for example); the
    // client closes it when destroyed.
    TcpClient(int socket, int timeout);

    ~TcpClient() override;

    TcpClient(const TcpClient &) = delete;
    TcpClient &operator=(const TcpClient &) = delete;

    int sendData(const void *data, int size) override;
    int receiveAnyData(void *buffer, int size) override;
    int receiveData(void *buffer, int size) override;
    int receiveAnyData(void *buffer, int size, int timeout) override;
    int receiveData(void *buffer, int size, int timeout) override;
    int flush() override;
    int flush(unsigned int timeout) override;
    std::string getDescription() const override;
    int getSocket() const override;
    void shutdown(OperationType operation) override;

private:
    bool initSocket();
    void closeSocket();
    // waitForSocket(), cut into slices and given up on the stop flag when there is one.
    int waitFor(SocketWait what, int timeout, bool &inSet) const;

    SocketInitializer m_socketInitializer;
    int m_socket = -1;
    int m_timeout;
    const StopFlag *m_stop = nullptr;
    int m_maxMsgSize = 0; // -1: no limit
    std::string m_host;
    std::string m_port;
    // What was sent, followed across pieces, so a proof split between two sends stays hidden.
    helpers::SecretMask m_sentMask;
};

} // namespace common::network
