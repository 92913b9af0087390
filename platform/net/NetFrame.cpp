/*
 * Encodes and decodes the link's wire format: GUIDs and length-prefixed texts in little-endian
 * order, frames with a 16-byte header, a packer and a checked reader for each payload, and the
 * search datagrams. CNetByteReader keeps a sticky failure flag, so each payload reader makes all
 * its reads in packing order and checks only AtEnd and its own range rules at the end.
 * CNetFrameReader collects fed bytes and hands out whole frames, and it judges a frame on its
 * first eight bytes. Nothing here touches a socket.
 */
#include "platform/net/NetFrame.h"

#include <cstring>
#include <sys/random.h>
#include <unistd.h>

#include <ctime>

#include "platform/afx/Bytes.h"

bool GUID::operator==(const GUID& o) const {
    return Data1 == o.Data1 && Data2 == o.Data2 && Data3 == o.Data3 && std::memcmp(Data4, o.Data4, 8) == 0;
}

// Takes 16 bytes from getrandom without blocking and decodes them through CNetByteReader, so the
// layout matches NetPutGuid; a null result is bumped to Data1 = 1 because NetReadSessionInfo
// rejects a null instance.
GUID NetMakeGuid() {
    // An instance id only has to differ between hosted battles: the
    // system's entropy, else the time and the process; it takes no part in
    // the game's draws.
    uint8_t b[16] = {};
    if (getrandom(b, sizeof b, GRND_NONBLOCK) != ssize_t(sizeof b)) {
        uint64_t t = uint64_t(std::time(nullptr)) ^ (uint64_t(getpid()) << 32) ^ uint64_t(std::clock());
        // Runs only when getrandom returned short: each byte is XORed with one byte of t (byte i %
        // 8) plus i * 37 mod 256, so bytes 0 and 8 differ (adding 0 and 40).
        for (int i = 0; i < 16; ++i) b[i] ^= uint8_t(t >> (8 * (i % 8))) + uint8_t(i * 37);
    }
    CNetByteReader r(b, sizeof b);
    GUID g = r.Guid();
    if (g.IsNull()) g.Data1 = 1;
    return g;
}

// The inverse of CNetByteReader::Guid: Data1 to Data3 little-endian, then Data4 as raw bytes, 16
// bytes in all.
void NetPutGuid(std::vector<uint8_t>& out, const GUID& g) {
    AfxPutLE32(out, g.Data1);
    AfxPutLE16(out, g.Data2);
    AfxPutLE16(out, g.Data3);
    out.insert(out.end(), g.Data4, g.Data4 + 8);
}

// A 32-bit length, then the bytes without a terminator; no cap is applied here, so the reader's
// cap is the only limit.
void NetPutText(std::vector<uint8_t>& out, const std::string& text) {
    AfxPutLE32(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Written as m_size - m_pos so nothing can overflow (m_pos never passes m_size); after a failure
// every later read also fails and returns 0.
uint32_t CNetByteReader::U32() {
    if (!m_ok || m_size - m_pos < 4) {
        m_ok = false;
        return 0;
    }
    uint32_t v = AfxGetLE32(m_p + m_pos);
    m_pos += 4;
    return v;
}

// `return m_ok = false` both marks the reader failed and returns false; with n == 0, out is never
// touched.
bool CNetByteReader::Bytes(uint8_t* out, size_t n) {
    if (!m_ok || m_size - m_pos < n) return m_ok = false;
    if (n) std::memcpy(out, m_p + m_pos, n);
    m_pos += n;
    return true;
}

GUID CNetByteReader::Guid() {
    GUID g;
    uint8_t b[16];
    if (!Bytes(b, 16)) return g;
    g.Data1 = AfxGetLE32(b);
    g.Data2 = AfxGetLE16(b + 4);
    g.Data3 = AfxGetLE16(b + 6);
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

// Example: 03 00 00 00 'a' 'b' 'c' yields "abc" and advances 7 bytes. A length over the cap, past
// the remaining bytes, or text holding a NUL fails and leaves out unchanged.
bool CNetByteReader::Text(std::string& out, uint32_t cap) {
    uint32_t n = U32();
    if (!m_ok || n > cap || m_size - m_pos < n) return m_ok = false;
    const char* s = reinterpret_cast<const char*>(m_p + m_pos);
    if (std::memchr(s, 0, n)) return m_ok = false;
    out.assign(s, n);
    m_pos += n;
    return true;
}

// The length field counts the bytes after itself: a 5-byte payload gives 16 - 4 + 5 = 17, and 21
// bytes are appended.
void NetWriteFrame(std::vector<uint8_t>& out, NetFrameKind kind, uint32_t from, uint32_t to, const uint8_t* payload,
                   size_t size) {
    AfxPutLE32(out, uint32_t(kNetFrameHeader - 4 + size));
    AfxPutLE32(out, uint32_t(kind));
    AfxPutLE32(out, from);
    AfxPutLE32(out, to);
    if (size) out.insert(out.end(), payload, payload + size);
}

// Once the stream is bad, fed bytes are discarded.
void CNetFrameReader::Feed(const uint8_t* bytes, size_t size) {
    if (m_bad || !size) return;
    // Drop what was handed out before growing, so the buffer never holds
    // more than one unfinished frame plus what arrived with it.
    if (m_start && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 65536) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + ptrdiff_t(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

// Needs 8 bytes to see the length and kind, then 4 + length bytes for the frame. Example: length
// 12 is a header-only frame (payload empty, m_start += 16); length 11 or 65549 marks the stream
// bad, and it stays bad on every later call.
CNetFrameReader::Result CNetFrameReader::Next(CNetFrame& frame) {
    if (m_bad) return Bad;
    size_t have = m_buffer.size() - m_start;
    if (have < 8) return NeedMore;
    const uint8_t* p = m_buffer.data() + m_start;
    uint32_t length = AfxGetLE32(p);
    uint32_t kind = AfxGetLE32(p + 4);
    // Checked on the first eight bytes, before the rest is waited for.
    if (length < kNetFrameHeader - 4 || length > kNetFrameHeader - 4 + kNetMaxPayload) {
        m_bad = true;
        m_error = "ERROR: The other game sent a frame of " + std::to_string(length) + " bytes; the limit is " +
                  std::to_string(kNetFrameHeader - 4 + kNetMaxPayload) + ".";
        return Bad;
    }
    if (kind == 0 || kind > kNetLastFrameKind) {
        m_bad = true;
        m_error = "ERROR: The other game sent a frame of unknown kind " + std::to_string(kind) + ".";
        return Bad;
    }
    // have is at least 8 here, so have - 4 cannot wrap.
    if (have - 4 < length) return NeedMore;
    frame.kind = NetFrameKind(kind);
    frame.from = AfxGetLE32(p + 8);
    frame.to = AfxGetLE32(p + 12);
    // The payload is the bytes from offset 16 up to the end of the frame at 4 + length.
    frame.payload.assign(p + kNetFrameHeader, p + 4 + length);
    m_start += 4 + length;
    return Frame;
}

std::vector<uint8_t> NetPackHello(const CNetHello& hello) {
    std::vector<uint8_t> out;
    NetPutGuid(out, hello.application);
    AfxPutLE32(out, hello.version);
    out.insert(out.end(), hello.digest, hello.digest + kNetDigestBytes);
    NetPutGuid(out, hello.instance);
    return out;
}

// The version, application and digest are only parsed here; whether they match is decided by the
// caller.
bool NetReadHello(const std::vector<uint8_t>& payload, CNetHello& out) {
    CNetByteReader r(payload);
    out.application = r.Guid();
    out.version = r.U32();
    r.Bytes(out.digest, kNetDigestBytes);
    out.instance = r.Guid();
    return r.AtEnd();
}

std::vector<uint8_t> NetPackAccept(const CNetAccept& accept) {
    std::vector<uint8_t> out;
    AfxPutLE32(out, accept.yourId);
    AfxPutLE32(out, accept.hostId);
    NetPutText(out, accept.sessionName);
    return out;
}

bool NetReadAccept(const std::vector<uint8_t>& payload, CNetAccept& out) {
    CNetByteReader r(payload);
    out.yourId = r.U32();
    out.hostId = r.U32();
    r.Text(out.sessionName, kNetMaxName);
    // Player ids are never 0 (the id of the session itself) and never equal.
    return r.AtEnd() && out.yourId != 0 && out.hostId != 0 && out.yourId != out.hostId;
}

std::vector<uint8_t> NetPackRefuse(const CNetRefuse& refuse) {
    std::vector<uint8_t> out;
    AfxPutLE32(out, refuse.reason);
    NetPutText(out, refuse.text);
    return out;
}

bool NetReadRefuse(const std::vector<uint8_t>& payload, CNetRefuse& out) {
    CNetByteReader r(payload);
    out.reason = r.U32();
    r.Text(out.text, kNetMaxChat);
    return r.AtEnd();
}

std::vector<uint8_t> NetPackNames(const CNetNames& names) {
    std::vector<uint8_t> out;
    NetPutText(out, names.shortName);
    NetPutText(out, names.longName);
    return out;
}

bool NetReadNames(const std::vector<uint8_t>& payload, CNetNames& out) {
    CNetByteReader r(payload);
    r.Text(out.shortName, kNetMaxName);
    r.Text(out.longName, kNetMaxName);
    return r.AtEnd();
}

std::vector<uint8_t> NetPackChat(const std::string& text) {
    std::vector<uint8_t> out;
    NetPutText(out, text);
    return out;
}

bool NetReadChat(const std::vector<uint8_t>& payload, std::string& out) {
    CNetByteReader r(payload);
    r.Text(out, kNetMaxChat);
    return r.AtEnd();
}

std::vector<uint8_t> NetPackSessionInfo(const CNetSessionInfo& info) {
    std::vector<uint8_t> out;
    NetPutGuid(out, info.instance);
    NetPutGuid(out, info.application);
    AfxPutLE32(out, info.version);
    AfxPutLE32(out, info.flags);
    AfxPutLE32(out, info.maxPlayers);
    AfxPutLE32(out, info.currentPlayers);
    AfxPutLE32(out, info.port);
    NetPutText(out, info.name);
    return out;
}

// The port travels as 32 bits, so a value outside 1..65535 is rejected here, as is a null
// instance.
bool NetReadSessionInfo(const std::vector<uint8_t>& payload, CNetSessionInfo& out) {
    CNetByteReader r(payload);
    out.instance = r.Guid();
    out.application = r.Guid();
    out.version = r.U32();
    out.flags = r.U32();
    out.maxPlayers = r.U32();
    out.currentPlayers = r.U32();
    out.port = r.U32();
    r.Text(out.name, kNetMaxName);
    return r.AtEnd() && out.port >= 1 && out.port <= 65535 && !out.instance.IsNull();
}

std::vector<uint8_t> NetPackEnumerate(const CNetEnumerate& request) {
    std::vector<uint8_t> out;
    NetPutGuid(out, request.application);
    AfxPutLE32(out, request.version);
    return out;
}

bool NetReadEnumerate(const std::vector<uint8_t>& payload, CNetEnumerate& out) {
    CNetByteReader r(payload);
    out.application = r.Guid();
    out.version = r.U32();
    return r.AtEnd();
}

namespace {
constexpr uint32_t kDatagramMagic = 0x564D4C4E;  // "NLMV"
}

std::vector<uint8_t> NetPackDatagram(NetFrameKind kind, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    AfxPutLE32(out, kDatagramMagic);
    AfxPutLE32(out, uint32_t(kind));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The Enumerate payload is 20 bytes and the datagram 28 before padding; the zeros bring it to 400.
std::vector<uint8_t> NetPackSearchDatagram(const CNetEnumerate& request) {
    std::vector<uint8_t> out = NetPackDatagram(NetFrameKind::Enumerate, NetPackEnumerate(request));
    if (out.size() < kNetSearchDatagramBytes) out.resize(kNetSearchDatagramBytes, 0);
    return out;
}

// Only the size of a packed default request is used (20 bytes): the part after it must be all
// zeros, and the part before it is parsed as an Enumerate payload.
bool NetReadSearch(const std::vector<uint8_t>& payload, CNetEnumerate& out) {
    const std::vector<uint8_t> bare = NetPackEnumerate(CNetEnumerate());
    if (payload.size() < bare.size()) return false;
    for (size_t i = bare.size(); i < payload.size(); ++i)
        if (payload[i] != 0) return false;
    return NetReadEnumerate(std::vector<uint8_t>(payload.begin(), payload.begin() + ptrdiff_t(bare.size())), out);
}

// Accepts 8 to 1032 bytes with the magic word and only the Enumerate or SessionInfo kind; the
// payload is copied but is not parsed here.
bool NetReadDatagram(const uint8_t* bytes, size_t size, NetFrameKind& kind, std::vector<uint8_t>& payload) {
    if (size < 8 || size > 8 + 1024 || AfxGetLE32(bytes) != kDatagramMagic) return false;
    uint32_t k = AfxGetLE32(bytes + 4);
    if (k != uint32_t(NetFrameKind::Enumerate) && k != uint32_t(NetFrameKind::SessionInfo)) return false;
    kind = NetFrameKind(k);
    payload.assign(bytes + 8, bytes + size);
    return true;
}
