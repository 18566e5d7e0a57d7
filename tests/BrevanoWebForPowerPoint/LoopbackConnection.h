#pragma once

#include "support/TestSupport.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A plain TCP connection to 127.0.0.1 that writes exactly the bytes it is given, as the
// add-in's library does; reads only to see whether the server closed its end.
class LoopbackConnection {
public:
    explicit LoopbackConnection(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~LoopbackConnection() { close(); }
    // Our end goes too, as the add-in's library closes after its frame.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    LoopbackConnection(const LoopbackConnection &) = delete;
    LoopbackConnection &operator=(const LoopbackConnection &) = delete;

    bool isConnected() const { return m_connected; }

    // Writes without blocking the main loop; false when the connection broke first.
    bool send(const QByteArray &bytes, int timeoutMs = 10000)
    {
        qsizetype sent = 0;
        bool broken = false;
        waitFor(
            [&] {
                while (sent < bytes.size()) {
                    const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent),
                                             MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (n > 0) {
                        sent += n;
                        continue;
                    }
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                        return false;
                    broken = true;
                    return true;
                }
                return true;
            },
            timeoutMs);
        return !broken && sent == bytes.size();
    }

    // True once the server has closed its end (what it sent before is dropped).
    bool closedByPeer()
    {
        if (m_fd < 0)
            return true;
        char scratch[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            return !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};
