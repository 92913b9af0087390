// The bytes of the link between two games: one TCP stream of frames, and
// the datagrams that look for hosted battles on the local network.
//
// A frame is a 32-bit length (the bytes that follow it), a 32-bit kind, the
// sender's and the receiver's player ids and the payload, all little-endian.
// The length is checked against a hard cap before anything is buffered, so a
// peer can never make us hold more than one frame's worth of its bytes.
// Everything in here is pure: it reads and writes byte vectors and never
// touches a socket, so the readers can be fed hostile bytes by the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/AfxTypes.h"

// A 128-bit identifier, packed as 16 bytes (Data1..Data3 little-endian).
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
    bool operator==(const GUID& o) const;
    bool operator!=(const GUID& o) const { return !(*this == o); }
    bool IsNull() const { return *this == GUID(); }
};
// A fresh identifier from the system's random source.
GUID NetMakeGuid();

// The version of this wire format; peers of another version are refused.
constexpr uint32_t kNetProtocolVersion = 1;
// The largest payload a frame may carry (a tick message with a thousand
// orders, a file chunk and its header fit with room to spare).
constexpr uint32_t kNetMaxPayload = 65536;
constexpr uint32_t kNetFrameHeader = 16;  // length, kind, sender, receiver
// Longest player or session name, and longest chat text, in bytes.
constexpr uint32_t kNetMaxName = 255;
constexpr uint32_t kNetMaxChat = 4096;
// The size of a kit digest.
constexpr size_t kNetDigestBytes = 16;

enum class NetFrameKind : uint32_t {
    Hello = 1,        // joiner -> host: who we are
    Accept = 2,       // host -> joiner: you are in, with your id
    Refuse = 3,       // host -> joiner: why not
    Message = 4,      // an application message
    Chat = 5,         // a chat line
    Rename = 6,       // the sender's player has a new name
    Leave = 7,        // the sender's player leaves the session
    Keepalive = 8,    // nothing to say, still here
    Player = 9,       // the joiner's player is created
    Enumerate = 10,   // is a battle hosted here?
    SessionInfo = 11, // the answer: the hosted battle
};
constexpr uint32_t kNetLastFrameKind = 11;

struct CNetFrame {
    NetFrameKind kind = NetFrameKind::Keepalive;
    uint32_t from = 0;
    uint32_t to = 0;
    std::vector<uint8_t> payload;
};

// Reasons a host gives for refusing a joiner.
enum class NetRefusal : uint32_t {
    WrongApplication = 1,
    WrongVersion = 2,
    WrongKit = 3,
    Full = 4,
    NoSuchSession = 5,
};

struct CNetHello {
    GUID application;
    uint32_t version = 0;
    uint8_t digest[kNetDigestBytes] = {};
    GUID instance;  // the battle asked for; all zero = whichever is hosted
};
struct CNetAccept {
    uint32_t yourId = 0;
    uint32_t hostId = 0;
    std::string sessionName;
};
struct CNetRefuse {
    uint32_t reason = 0;
    std::string text;
};
struct CNetNames {
    std::string shortName;
    std::string longName;
};
struct CNetSessionInfo {
    GUID instance;
    GUID application;
    uint32_t version = 0;
    uint32_t flags = 0;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    uint32_t port = 0;  // the host's TCP port
    std::string name;
};
struct CNetEnumerate {
    GUID application;
    uint32_t version = 0;
};

// Appends one whole frame to `out`. The payload must not pass the cap.
void NetWriteFrame(std::vector<uint8_t>& out, NetFrameKind kind, uint32_t from, uint32_t to, const uint8_t* payload,
                   size_t size);
inline void NetWriteFrame(std::vector<uint8_t>& out, NetFrameKind kind, uint32_t from, uint32_t to,
                          const std::vector<uint8_t>& payload) {
    NetWriteFrame(out, kind, from, to, payload.data(), payload.size());
}

// Cuts a byte stream into frames. Bytes are fed as they arrive; Next hands
// out whole frames. A length below the header or above the cap, or an
// unknown kind, makes the stream bad for good: nothing after it is trusted.
class CNetFrameReader {
public:
    enum Result { NeedMore, Frame, Bad };
    void Feed(const uint8_t* bytes, size_t size);
    Result Next(CNetFrame& frame);
    const std::string& GetError() const { return m_error; }
    // Bytes held that are not yet a whole frame.
    size_t Pending() const { return m_buffer.size() - m_start; }

private:
    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;
    bool m_bad = false;
    std::string m_error;
};

// Payload writers and checked readers. A reader is false for a payload that
// is short, long, or holds a text over its cap or with a NUL in it; its out
// value is then unspecified.
std::vector<uint8_t> NetPackHello(const CNetHello& hello);
bool NetReadHello(const std::vector<uint8_t>& payload, CNetHello& out);
std::vector<uint8_t> NetPackAccept(const CNetAccept& accept);
bool NetReadAccept(const std::vector<uint8_t>& payload, CNetAccept& out);
std::vector<uint8_t> NetPackRefuse(const CNetRefuse& refuse);
bool NetReadRefuse(const std::vector<uint8_t>& payload, CNetRefuse& out);
std::vector<uint8_t> NetPackNames(const CNetNames& names);
bool NetReadNames(const std::vector<uint8_t>& payload, CNetNames& out);
std::vector<uint8_t> NetPackChat(const std::string& text);
bool NetReadChat(const std::vector<uint8_t>& payload, std::string& out);
std::vector<uint8_t> NetPackSessionInfo(const CNetSessionInfo& info);
bool NetReadSessionInfo(const std::vector<uint8_t>& payload, CNetSessionInfo& out);
std::vector<uint8_t> NetPackEnumerate(const CNetEnumerate& request);
bool NetReadEnumerate(const std::vector<uint8_t>& payload, CNetEnumerate& out);

// The datagrams of the local-network search: a magic word, then an
// Enumerate or SessionInfo payload.
std::vector<uint8_t> NetPackDatagram(NetFrameKind kind, const std::vector<uint8_t>& payload);
// A search is padded with zeros to this many bytes, and a host answers no
// search smaller than its answer (at most 8 + 56 + 4 + kNetMaxName bytes):
// a forged sender address can never make a host send more than was sent
// to it.
constexpr size_t kNetSearchDatagramBytes = 400;
std::vector<uint8_t> NetPackSearchDatagram(const CNetEnumerate& request);
// The request of a search datagram's payload: an Enumerate payload and
// nothing after it but zeros.
bool NetReadSearch(const std::vector<uint8_t>& payload, CNetEnumerate& out);
// False for anything but a datagram of ours with a known kind.
bool NetReadDatagram(const uint8_t* bytes, size_t size, NetFrameKind& kind, std::vector<uint8_t>& payload);

// A checked little-endian reader over bytes it does not own: every read
// past the end fails and leaves the reader failed.
class CNetByteReader {
public:
    CNetByteReader(const uint8_t* bytes, size_t size) : m_p(bytes), m_size(size) {}
    explicit CNetByteReader(const std::vector<uint8_t>& v) : m_p(v.data()), m_size(v.size()) {}
    uint32_t U32();
    GUID Guid();
    bool Bytes(uint8_t* out, size_t n);
    // A length-prefixed text of at most `cap` bytes without NUL.
    bool Text(std::string& out, uint32_t cap);
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_pos == m_size; }
    size_t Remaining() const { return m_size - m_pos; }

private:
    const uint8_t* m_p;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

void NetPutGuid(std::vector<uint8_t>& out, const GUID& g);
void NetPutText(std::vector<uint8_t>& out, const std::string& text);
