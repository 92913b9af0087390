// One TCP connection to the other game, and the socket helpers of the
// session service: non-blocking sockets, frames written whole into an output
// buffer that drains as the socket takes it, bytes read into a frame
// reader. A link never throws and never blocks; whatever goes wrong ends it
// (dead, with the reason in `why`), and its owner decides what that means.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/AfxTypes.h"
#include "platform/net/NetFrame.h"

// The most unsent output a link holds before the peer counts as gone.
constexpr size_t kNetMaxOutput = 16u << 20;

void NetSetNonBlocking(int fd);
void NetSetNoDelay(int fd);
// An IPv4 address (network order) for a dotted or a host name.
bool NetResolve(const std::string& host, uint32_t& address);
sockaddr_in NetMakeAddress(uint32_t address, WORD port);
// A non-blocking connect; -1 when it failed at once.
int NetStartConnect(uint32_t address, WORD port);
// 1 connected, 0 still connecting, -1 failed.
int NetConnectState(int fd);
// Hands every datagram of ours waiting on a UDP socket (a few dozen a
// call at most) to `handle`, with its sender; others are dropped.
void NetReadDatagrams(int fd, const std::function<void(NetFrameKind, const std::vector<uint8_t>&, const sockaddr_in&)>& handle);

class CNetLink {
public:
    CNetLink(int fd, DWORD now) : m_fd(fd), lastSent(now), lastHeard(now), opened(now) {}
    ~CNetLink();
    CNetLink(const CNetLink&) = delete;
    CNetLink& operator=(const CNetLink&) = delete;

    // Appends a frame and writes what the socket takes now.
    void Write(NetFrameKind kind, DWORD from, DWORD to, const uint8_t* payload, size_t size);
    void Write(NetFrameKind kind, DWORD from, DWORD to, const std::vector<uint8_t>& payload = {}) {
        Write(kind, from, to, payload.data(), payload.size());
    }
    void Flush();
    bool Flushed() const { return outStart == out.size(); }
    // Reads what has arrived (at most a megabyte a pass) into the reader.
    void Read();
    // Ends the link (the first reason stays).
    void End(const std::string& reason);
    int Fd() const { return m_fd; }

private:
    int m_fd;

public:
    CNetFrameReader reader;
    std::vector<uint8_t> out;
    size_t outStart = 0;
    DWORD lastSent, lastHeard, opened;
    bool eof = false;
    bool dead = false;
    std::string why;
    bool closeAfterFlush = false;
    bool playerCreated = false;  // host: the joiner's player exists
    bool leaveHeard = false;
    DWORD peerId = 0;
    std::string peerShort, peerLong;
    // Unguaranteed messages the fault injector holds back.
    struct Delayed {
        DWORD due;
        DWORD from, to;
        std::vector<uint8_t> payload;
    };
    std::deque<Delayed> delayed;
};

// A joiner asking one address, over TCP, what it hosts.
class CNetQuery {
public:
    CNetQuery(int fd, uint32_t address, WORD port, DWORD now) : link(fd, now), address(address), port(port) {}
    CNetLink link;
    uint32_t address;
    WORD port;
    bool connected = false;
    bool done = false;
    bool found = false;  // a session answered
};
