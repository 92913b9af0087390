/*
 * Socket helpers and the buffered TCP link to the other game. A connection is opened with
 * NetStartConnect and polled with NetConnectState until it settles. Write then appends a whole
 * frame to `out`, and Flush sends from `outStart` onward, keeping the unsent tail between calls.
 * Read feeds received bytes to `reader`. Nothing throws: End marks the link dead with its first
 * reason, and Read records a closed or failed peer in `eof`. NetReadDatagrams drains a UDP socket
 * on its own, passing each datagram NetReadDatagram accepts to a callback.
 */
#include "platform/net/NetLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/afx/Time.h"

void NetSetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void NetSetNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool NetResolve(const std::string& host, uint32_t& address) {
    in_addr a{};
    // A dotted IPv4 literal is taken as it is, without a name lookup.
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) {
        address = a.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    // Only the first IPv4 result of the lookup is used.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    address = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    return true;
}

sockaddr_in NetMakeAddress(uint32_t address, WORD port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}

int NetStartConnect(uint32_t address, WORD port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    NetSetNonBlocking(fd);
    NetSetNoDelay(fd);
    sockaddr_in sa = NetMakeAddress(address, port);
    // EINPROGRESS is the normal answer of a non-blocking connect; whether it worked is learned
    // later from NetConnectState.
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

int NetConnectState(int fd) {
    pollfd p{fd, POLLOUT, 0};
    // A zero timeout only checks: a socket not yet writable is still connecting (0). Once it is
    // writable, SO_ERROR tells a made connection from a refused or failed one.
    if (poll(&p, 1, 0) <= 0) return 0;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return -1;
    return 1;
}

void NetReadDatagrams(int fd, const std::function<void(NetFrameKind, const std::vector<uint8_t>&, const sockaddr_in&)>& handle) {
    if (fd < 0) return;
    uint8_t buffer[1100];
    // At most 64 datagrams are read per call, and the rest wait for the next call. A receive
    // error, including nothing left on a non-blocking socket, ends the pass.
    for (int i = 0; i < 64; ++i) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        NetFrameKind kind;
        std::vector<uint8_t> payload;
        if (NetReadDatagram(buffer, size_t(n), kind, payload)) handle(kind, payload, from);
    }
}

CNetLink::~CNetLink() {
    if (m_fd >= 0) close(m_fd);
}

void CNetLink::Write(NetFrameKind kind, DWORD from, DWORD to, const uint8_t* payload, size_t size) {
    NetWriteFrame(out, kind, from, to, payload, size);
    lastSent = GetTickCount();
    Flush();
}

void CNetLink::Flush() {
    // Partial sends advance outStart instead of erasing from the vector's front, so each pass
    // costs only the bytes sent.
    while (!dead && outStart < out.size()) {
        ssize_t n = send(m_fd, out.data() + outStart, out.size() - outStart, MSG_NOSIGNAL);
        if (n > 0) {
            outStart += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            break;
        } else {
            End("ERROR: The connection to the other game broke.");
            return;
        }
    }
    // The buffer is emptied only when everything went out; otherwise the tail stays, and more than
    // kNetMaxOutput unsent bytes ends the link.
    if (outStart == out.size()) {
        out.clear();
        outStart = 0;
    } else if (out.size() - outStart > kNetMaxOutput) {
        End("ERROR: The other game stopped reading; the session is lost.");
    }
}

void CNetLink::Read() {
    uint8_t buffer[16384];
    size_t total = 0;
    // Stops after 1 MiB per call. A closed or failed peer sets eof, not dead, so the owner decides
    // when to end the link.
    while (!dead && !eof && total < (1u << 20)) {
        ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reader.Feed(buffer, size_t(n));
            total += size_t(n);
            lastHeard = GetTickCount();
        } else if (n == 0) {
            eof = true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            break;
        } else {
            eof = true;
        }
    }
}

void CNetLink::End(const std::string& reason) {
    // Later reasons are ignored, so `why` keeps the first failure.
    if (dead) return;
    dead = true;
    why = reason;
}
