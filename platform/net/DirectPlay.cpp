/*
 * Implements a DirectPlay-style two-player session over TCP, with a UDP broadcast search on the
 * local network. A host listens on one TCP port and keeps each new connection pending until its
 * Hello is accepted. It then promotes that connection to the single session link, which carries
 * player, chat, message, keepalive and leave frames. A joiner connects to a session found by
 * EnumSessions, sends Hello and waits for Accept or Refuse. Arriving messages and system notices
 * are queued for Receive, and the caller's event is set while the queue is not empty. Nothing runs
 * on its own thread: every object makes progress only when Service or ServiceAll is called, and a
 * blocking Open pumps all live objects itself.
 */
#include "platform/net/DirectPlay.h"

#include "platform/net/NetLink.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/afx/Bytes.h"
#include "platform/afx/Time.h"

// Identifiers that callers pass to choose the TCP/IP provider and its address element, and to ask
// CoCreateInstance for each object.
const GUID DPSPGUID_TCPIP = {0x36E95EE0, 0x8577, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82}};
const GUID DPAID_INet = {0xC4A54DA0, 0xE0AF, 0x11CF, {0x9C, 0x4E, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E}};
const GUID CLSID_DirectPlay = {0x5D8B2A10, 0x3C41, 0x4E6A, {0x9B, 0x17, 0x61, 0x0E, 0x2C, 0x55, 0x01, 0x01}};
const GUID CLSID_DirectPlayLobby = {0x5D8B2A10, 0x3C41, 0x4E6A, {0x9B, 0x17, 0x61, 0x0E, 0x2C, 0x55, 0x01, 0x02}};
const GUID IID_IDirectPlay3A = {0x5D8B2A10, 0x3C41, 0x4E6A, {0x9B, 0x17, 0x61, 0x0E, 0x2C, 0x55, 0x02, 0x01}};
const GUID IID_IDirectPlayLobby2A = {0x5D8B2A10, 0x3C41, 0x4E6A, {0x9B, 0x17, 0x61, 0x0E, 0x2C, 0x55, 0x02, 0x02}};

namespace {

// How long a connection may take to say hello, and how long a joiner waits
// for the host's answer; how long a found session stays listed unheard.
constexpr DWORD kHandshakeMs = 5000;
// Connections that have not yet said who they are, at most.
constexpr size_t kMaxPending = 8;
// The magic word and the kind before a datagram's payload.
constexpr size_t kNetDatagramHeader = 8;
// A found session unheard for longer than this is dropped from listings, and an address query open
// for longer than this is given up.
constexpr DWORD kFoundMs = 3000;
// Broadcasts and address queries are sent at most this often, however often EnumSessions is
// called.
constexpr DWORD kSearchEveryMs = 1000;
// What waits unread in the receive queue at most; a peer that sends more
// than the game takes in is dropped.
constexpr size_t kMaxQueued = 32u << 20;

// Holds every constructed object until it is destroyed, so ServiceAll can pump them all. As a
// function-local static, it exists before the first object registers.
std::vector<IDirectPlay3A*>& LiveObjects() {
    static std::vector<IDirectPlay3A*> live;
    return live;
}

// Milliseconds truncated to 32 bits. Callers only subtract two readings, and unsigned subtraction
// stays right across the wrap.
DWORD SteadyMs() {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// What a joiner is told when refused, and what the host notes.
std::string RefusalText(uint32_t reason) {
    // The wire value is cast back to the enum, so a number outside the known reasons falls through
    // the switch to the generic text that quotes it.
    switch (NetRefusal(reason)) {
    case NetRefusal::WrongApplication:
        return "ERROR: The host is running another program (its application id differs from ours); it refused us.";
    case NetRefusal::WrongVersion:
        return "ERROR: The host speaks another version of the network protocol; it refused us.";
    case NetRefusal::WrongKit:
        return "ERROR: The host's data kit differs from ours (the battlefields or formations are not the same); "
               "it refused us.";
    case NetRefusal::Full:
        return "ERROR: The battle is full or closed to further players.";
    case NetRefusal::NoSuchSession:
        return "ERROR: That battle is no longer hosted.";
    }
    return "ERROR: The host refused us for a reason this game does not know (" + std::to_string(reason) + ").";
}

std::string HostRefusalText(NetRefusal reason) {
    switch (reason) {
    case NetRefusal::WrongApplication:
        return "ERROR: A program with another application id tried to join; it was refused.";
    case NetRefusal::WrongVersion:
        return "ERROR: A game of another network protocol version tried to join; it was refused.";
    case NetRefusal::WrongKit:
        return "ERROR: A game with another data kit tried to join; it was refused.";
    case NetRefusal::Full:
        return "ERROR: A second player tried to join a full or closed battle; it was refused.";
    case NetRefusal::NoSuchSession:
        return "ERROR: A game asked for a battle this host does not hold; it was refused.";
    }
    return "ERROR: A joining game was refused.";
}

}  // namespace

// The environment value is taken only when all of it parses as a decimal number from 0 to 65535;
// otherwise 23750 is used. A value of 0 makes a host bind a system-chosen port, and it stops
// broadcast searches.
WORD NetDefaultPort() {
    if (const char* env = std::getenv("VELMOR_NET_PORT")) {
        char* end = nullptr;
        long v = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && v >= 0 && v <= 65535) return WORD(v);
    }
    return 23750;
}

bool NetParseAddress(const std::string& text, std::string& host, WORD& port) {
    std::string h = text;
    port = NetDefaultPort();
    // The text is split at the last colon, so "host:1234" gives port 1234 and a name without a
    // colon keeps the default. An IPv6 literal fails the character check below.
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        h = text.substr(0, colon);
        std::string p = text.substr(colon + 1);
        if (p.empty() || p.size() > 5 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        long v = std::strtol(p.c_str(), nullptr, 10);
        // Port 0 is refused here even though the default may be 0. The five-digit limit above
        // keeps strtol far from overflow.
        if (v < 1 || v > 65535) return false;
        port = WORD(v);
    }
    // 253 characters is the longest DNS name. Only letters, digits, dots and dashes pass, which
    // rules out spaces, colons and bracketed addresses.
    if (h.empty() || h.size() > 253) return false;
    for (char c : h)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    host = h;
    return true;
}

// The inverse of DPPackSystemMessage: the type comes first, then fields chosen by type. An unknown
// type, or bytes left over after the fields, gives false.
bool DPReadSystemMessage(const BYTE* bytes, DWORD size, DPSYSMSG& out) {
    CNetByteReader r(bytes, size);
    out = DPSYSMSG();
    out.dwType = r.U32();
    switch (out.dwType) {
    case DPSYS_CREATEPLAYERORGROUP:
    case DPSYS_DESTROYPLAYERORGROUP:
    case DPSYS_SETPLAYERORGROUPNAME:
        out.dpId = r.U32();
        r.Text(out.shortName, kNetMaxName);
        r.Text(out.longName, kNetMaxName);
        break;
    case DPSYS_CHAT:
        out.dpId = r.U32();
        out.idTo = r.U32();
        r.Text(out.text, kNetMaxChat);
        break;
    case DPSYS_SESSIONLOST:
        break;
    default:
        return false;
    }
    return r.AtEnd();
}

// Any type other than chat and session lost is packed in the player layout, so a type the reader
// does not know packs without complaint but reads back false.
std::vector<BYTE> DPPackSystemMessage(const DPSYSMSG& msg) {
    std::vector<BYTE> out;
    AfxPutLE32(out, msg.dwType);
    switch (msg.dwType) {
    case DPSYS_CHAT:
        AfxPutLE32(out, msg.dpId);
        AfxPutLE32(out, msg.idTo);
        NetPutText(out, msg.text);
        break;
    case DPSYS_SESSIONLOST:
        break;
    default:
        AfxPutLE32(out, msg.dpId);
        NetPutText(out, msg.shortName);
        NetPutText(out, msg.longName);
        break;
    }
    return out;
}

// ---- IDirectPlay3A

struct IDirectPlay3A::Joining {
    // The description given to Open, with its name pointer cleared so that nothing refers to the
    // caller's string after the call.
    DPSESSIONDESC2 desc;
    Found target;
    // Owns the connection until an Accept moves it into m_link.
    std::unique_ptr<CNetLink> link;
    // SteadyMs when the connect began; the handshake deadline counts from here.
    DWORD start = 0;
    // Set once the non-blocking connect completes. Only then is the Hello written.
    bool connected = false;
    // After the Hello, the blocking Open waits for the socket to become readable rather than
    // writable.
    bool sentHello = false;
};


// Registration lets ServiceAll reach this object; the destructor closes the session before
// unregistering.
IDirectPlay3A::IDirectPlay3A() { LiveObjects().push_back(this); }

IDirectPlay3A::~IDirectPlay3A() {
    Close();
    auto& live = LiveObjects();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// There is no reference count: the first Release deletes the object, so only its one owner may
// call it.
ULONG IDirectPlay3A::Release() {
    delete this;
    return 0;
}

void IDirectPlay3A::ServiceAll() {
    // A copy: servicing never creates or deletes objects, but stay safe.
    auto live = LiveObjects();
    for (auto* p : live) p->Service();
}

void IDirectPlay3A::SetIdentity(const GUID& application, const uint8_t digest[kNetDigestBytes]) {
    m_application = application;
    std::memcpy(m_digest, digest, kNetDigestBytes);
}

// The handshake never outlasts the lost-link time. Example: SetLinkTimes(100, 300) makes joins and
// pending hellos time out after 300 ms instead of 5000.
DWORD IDirectPlay3A::HandshakeMs() const { return std::min(kHandshakeMs, m_lostMs); }

void IDirectPlay3A::SetLinkTimes(DWORD keepaliveMs, DWORD lostMs) {
    // Keepalive is at least 1 ms, and lost is at least one more than keepalive, so a peer that
    // sends keepalives is never judged lost between two of them. Example: (0, 0) becomes 1 and 2.
    m_keepaliveMs = std::max<DWORD>(keepaliveMs, 1);
    m_lostMs = std::max<DWORD>(lostMs, m_keepaliveMs + 1);
}

HRESULT IDirectPlay3A::EnumConnections(const GUID*, LPDPENUMCONNECTIONSCALLBACK callback, void* context, DWORD) {
    if (!callback) return DPERR_INVALIDPARAMS;
    static const char kNoAddress[] = "";
    DPNAME name;
    name.lpszShortNameA = "TCP/IP";
    name.lpszLongNameA = "TCP/IP: by address, or on the local network";
    // A single connection is offered, and its address is an empty string. InitializeConnection
    // takes an empty address as a search of the local network only.
    callback(&DPSPGUID_TCPIP, kNoAddress, 1, &name, 0, context);
    return DP_OK;
}

HRESULT IDirectPlay3A::InitializeConnection(const void* connection, DWORD) {
    if (m_initialised) return DPERR_ALREADYINITIALIZED;
    if (!connection) return DPERR_INVALIDPARAMS;
    const char* text = static_cast<const char*>(connection);
    // strnlen stops after 300 bytes even when there is no terminator. An empty address skips
    // parsing.
    std::string address(text, strnlen(text, 300));
    if (!address.empty()) {
        std::string host;
        WORD port;
        // The address is only validated here; it is parsed and resolved again on every search.
        if (!NetParseAddress(address, host, port)) return DPERR_INVALIDPARAMS;
    }
    m_address = address;
    m_initialised = true;
    return DP_OK;
}

void IDirectPlay3A::Queue(DPID from, DPID to, std::vector<BYTE> bytes) {
    // The limit applies only while a link exists: that link is ended and these bytes are dropped.
    // Without a link, the bytes are always queued.
    if (m_queuedBytes + bytes.size() > kMaxQueued && m_link) {
        m_link->End("ERROR: The other game sent more than this game can hold; the session is lost.");
        return;
    }
    m_queuedBytes += bytes.size();
    m_queue.push_back({from, to, std::move(bytes)});
    // The event stays set while anything waits; Receive resets it once the queue is empty.
    if (m_event) m_event->SetEvent();
}

// System messages go from DPID_SYSMSG to the local player, packed in the layout that
// DPReadSystemMessage reads.
void IDirectPlay3A::QueueSystem(const DPSYSMSG& msg) { Queue(DPID_SYSMSG, m_localId, DPPackSystemMessage(msg)); }

CNetSessionInfo IDirectPlay3A::Describe() const {
    CNetSessionInfo info;
    info.instance = m_desc.guidInstance;
    info.application = m_desc.guidApplication;
    info.version = kNetProtocolVersion;
    info.flags = m_desc.dwFlags;
    info.maxPlayers = m_desc.dwMaxPlayers;
    // Counts the local player and a joiner whose player has arrived, so a host alone reports 1 and
    // a full battle reports 2.
    info.currentPlayers = (m_localId ? 1 : 0) + (m_link && m_link->playerCreated ? 1 : 0);
    info.port = m_boundPort;
    info.name = m_sessionName;
    return info;
}

HRESULT IDirectPlay3A::Open(DPSESSIONDESC2* desc, DWORD flags) {
    // A second Open without a Close between them is refused.
    if (!desc || m_open) return DPERR_INVALIDPARAMS;
    m_lastError.clear();
    if (flags & DPOPEN_CREATE) {
        m_desc = *desc;
        // The name is copied and cut to kNetMaxName, and the pointer is cleared, so the stored
        // description never refers to the caller's string.
        m_sessionName = desc->lpszSessionNameA ? std::string(desc->lpszSessionNameA).substr(0, kNetMaxName) : "";
        m_desc.lpszSessionNameA = nullptr;
        m_desc.guidInstance = NetMakeGuid();
        // A non-null application in the description replaces the one set by SetIdentity. Either
        // way, the session advertises m_application.
        if (!m_desc.guidApplication.IsNull()) m_application = m_desc.guidApplication;
        m_desc.guidApplication = m_application;
        // At most two players: 0, or anything above 2, becomes 2.
        if (m_desc.dwMaxPlayers == 0 || m_desc.dwMaxPlayers > 2) m_desc.dwMaxPlayers = 2;
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // m_port, when set, overrides the default. Port 0 lets the system choose, and getsockname
        // below reads the chosen number into m_boundPort.
        const WORD port = m_port ? *m_port : NetDefaultPort();
        sockaddr_in sa = NetMakeAddress(htonl(INADDR_ANY), port);
        // A failed socket call is caught here as well, because m_listen < 0 short-circuits before
        // bind.
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(m_listen, 4) != 0) {
            Fail("ERROR: Cannot host on port " + std::to_string(port) + ": " + std::strerror(errno) + ".");
            CloseSockets();
            return DPERR_GENERIC;
        }
        NetSetNonBlocking(m_listen);
        socklen_t len = sizeof sa;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_boundPort = ntohs(sa.sin_port);
        // The local-network search is answered on the same port number; a
        // host that cannot have it is still found by its address.
        m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_udp >= 0) {
            setsockopt(m_udp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in ua = NetMakeAddress(htonl(INADDR_ANY), m_boundPort);
            if (bind(m_udp, reinterpret_cast<sockaddr*>(&ua), sizeof ua) != 0) {
                close(m_udp);
                m_udp = -1;
            } else {
                NetSetNonBlocking(m_udp);
            }
        }
        m_host = true;
        m_open = true;
        m_lost = false;
        return DP_OK;
    }
    if (!(flags & DPOPEN_JOIN)) return DPERR_INVALIDPARAMS;
    if (m_joining) {
        // A join under way: only its own description steps it on.
        if (desc->guidInstance != m_joining->desc.guidInstance) return DPERR_INVALIDPARAMS;
    } else {
        HRESULT hr = StartJoin(*desc);
        // StartJoin returns DPERR_CONNECTING once the connect is under way. Any other value is a
        // failure already reported through Fail.
        if (hr != DPERR_CONNECTING) return hr;
    }
    // With DPOPEN_RETURNSTATUS, each call advances the join one step and returns DPERR_CONNECTING
    // until it ends. The caller keeps calling Open with the same description.
    if (flags & DPOPEN_RETURNSTATUS) return StepJoin();
    for (;;) {
        // Blocking: a host in this same process is answered meanwhile.
        ServiceAll();
        HRESULT hr = StepJoin();
        if (hr != DPERR_CONNECTING) return hr;
        // Waits up to 5 ms for writability before the Hello and for readability after it.
        // StepJoin's handshake deadline always ends the loop.
        pollfd p{m_joining->link->Fd(), short(m_joining->sentHello ? POLLIN : POLLOUT), 0};
        poll(&p, 1, 5);
    }
}

HRESULT IDirectPlay3A::StartJoin(const DPSESSIONDESC2& desc) {
    // Only a session listed by an earlier EnumSessions can be joined, matched by its instance
    // GUID.
    auto found = std::find_if(m_found.begin(), m_found.end(),
                              [&](const Found& f) { return f.info.instance == desc.guidInstance; });
    if (found == m_found.end()) {
        Fail(RefusalText(uint32_t(NetRefusal::NoSuchSession)));
        return DPERR_NOSESSIONS;
    }
    // The found entry's own port is used when set; 0 means the port the session advertised.
    int fd = NetStartConnect(found->address, found->port ? found->port : WORD(found->info.port));
    if (fd < 0) {
        Fail("ERROR: Cannot reach the host: " + std::string(std::strerror(errno)) + ".");
        return DPERR_NOCONNECTION;
    }
    m_joining = std::make_unique<Joining>();
    m_joining->desc = desc;
    m_joining->desc.lpszSessionNameA = nullptr;
    m_joining->target = *found;
    // The link keeps GetTickCount times for its keepalive bookkeeping, while the join deadline
    // uses SteadyMs in start.
    m_joining->link = std::make_unique<CNetLink>(fd, GetTickCount());
    m_joining->start = SteadyMs();
    return DPERR_CONNECTING;
}

HRESULT IDirectPlay3A::StepJoin() {
    // Whatever the outcome but "still connecting", the attempt is over.
    struct Over {
        std::unique_ptr<Joining>& joining;
        HRESULT hr = DPERR_CONNECTING;
        ~Over() {
            if (hr != DPERR_CONNECTING) joining.reset();
        }
    } over{m_joining};
    auto fail = [&](const std::string& text, HRESULT hr) {
        Fail(text);
        return over.hr = hr;
    };
    Joining& j = *m_joining;
    CNetLink& link = *j.link;
    if (!j.connected) {
        int state = NetConnectState(link.Fd());
        if (state < 0) return fail("ERROR: The host did not accept the connection.", DPERR_NOCONNECTION);
        // A negative state is a failed connect and a positive one is a completed connect. Anything
        // else means try again on the next step.
        j.connected = state > 0;
    }
    if (j.connected && !j.sentHello) {
        CNetHello hello;
        hello.application = m_application;
        hello.version = kNetProtocolVersion;
        std::memcpy(hello.digest, m_digest, kNetDigestBytes);
        // The target instance lets the host refuse a join meant for a session it no longer holds.
        hello.instance = j.target.info.instance;
        link.Write(NetFrameKind::Hello, 0, 0, NetPackHello(hello));
        j.sentHello = true;
    }
    if (j.sentHello) {
        link.Flush();
        link.Read();
        CNetFrame frame;
        // Only the first complete frame is judged. Anything but a well-formed Accept or Refuse
        // ends the join.
        CNetFrameReader::Result r = link.reader.Next(frame);
        if (r == CNetFrameReader::Bad) return fail(link.reader.GetError(), DPERR_NOCONNECTION);
        if (r == CNetFrameReader::Frame) {
            CNetAccept accept;
            CNetRefuse refuse;
            if (frame.kind == NetFrameKind::Accept && NetReadAccept(frame.payload, accept)) {
                link.peerId = accept.hostId;
                // m_localId stays 0 until CreatePlayer, which takes the id the host assigned from
                // m_joinId.
                m_localId = 0;
                // The link moves out of the Joining before the guard destroys it, and becomes the
                // session link.
                m_link = std::move(j.link);
                m_desc = j.desc;
                // The application and player limit come from what the host advertised, not from
                // the caller's description.
                m_desc.guidApplication = j.target.info.application;
                m_desc.dwMaxPlayers = j.target.info.maxPlayers;
                m_sessionName = accept.sessionName;
                m_joinId = accept.yourId;
                m_host = false;
                m_open = true;
                m_lost = false;
                return over.hr = DP_OK;
            }
            if (frame.kind == NetFrameKind::Refuse && NetReadRefuse(frame.payload, refuse))
                return fail(RefusalText(refuse.reason), DPERR_ACCESSDENIED);
            return fail("ERROR: The host answered our greeting with something else; no session.", DPERR_NOCONNECTION);
        }
        if (link.eof || link.dead)
            return fail("ERROR: The host closed the connection without an answer.", DPERR_NOCONNECTION);
    }
    // Checked on every step, so a host that accepts the connection but never answers still fails
    // after HandshakeMs. Example: 5000 ms reads "within 5 seconds."; 300 ms rounds up to "within 1
    // second.".
    if (SteadyMs() - j.start >= HandshakeMs())
        return fail("ERROR: The host did not answer within " + std::to_string((HandshakeMs() + 999) / 1000) +
                        (HandshakeMs() > 1000 ? " seconds." : " second."),
                    DPERR_NOCONNECTION);
    return DPERR_CONNECTING;
}

// Releases every socket and link without any goodbye. Close sends its Leave and drains the link
// before calling this.
void IDirectPlay3A::CloseSockets() {
    if (m_listen >= 0) close(m_listen);
    if (m_udp >= 0) close(m_udp);
    m_listen = m_udp = -1;
    m_pending.clear();
    m_link.reset();
    m_queries.clear();
}

HRESULT IDirectPlay3A::Close() {
    // A join under way is given up: the host sees the connection close.
    m_joining.reset();
    if (m_link) {
        // Say goodbye (unless our player already did) and give the last
        // words a moment to leave.
        if (m_localId) m_link->Write(NetFrameKind::Leave, m_localId, 0);
        // Waits up to 200 ms, polling 10 ms at a time, for the Leave and anything else written to
        // drain. A dead link stops the wait early.
        const DWORD start = SteadyMs();
        while (!m_link->Flushed() && !m_link->dead && SteadyMs() - start < 200) {
            pollfd p{m_link->Fd(), POLLOUT, 0};
            poll(&p, 1, 10);
            m_link->Flush();
        }
    }
    CloseSockets();
    m_open = false;
    m_host = false;
    m_localId = 0;
    m_joinId = 0;
    // The caller's event is forgotten, so nothing queued later in this object touches it.
    m_event = nullptr;
    m_queue.clear();
    m_queuedBytes = 0;
    // Found sessions, the search address and the initialised state are kept, so a later
    // EnumSessions or join can go on from them.
    m_desc = DPSESSIONDESC2();
    m_sessionName.clear();
    m_boundPort = 0;
    return DP_OK;
}

HRESULT IDirectPlay3A::CreatePlayer(DPID* id, const DPNAME* name, CEvent* event, const void*, DWORD, DWORD flags) {
    // One local player per session; a second CreatePlayer fails until DestroyPlayer clears
    // m_localId.
    if (!m_open || !id || m_localId) return DPERR_INVALIDPARAMS;
    m_localShort = name && name->lpszShortNameA ? std::string(name->lpszShortNameA).substr(0, kNetMaxName) : "";
    m_localLong = name && name->lpszLongNameA ? std::string(name->lpszLongNameA).substr(0, kNetMaxName) : "";
    m_event = event;
    if (m_host) {
        // The host's player must be created as the server player, and it always gets
        // DPID_HOSTPLAYER.
        if (!(flags & DPPLAYER_SERVERPLAYER)) return DPERR_INVALIDPARAMS;
        m_localId = DPID_HOSTPLAYER;
    } else {
        if (!m_link) return DPERR_SESSIONLOST;
        m_localId = m_joinId;
        // A joiner announces its player to the host. Until the host hears it, the host delivers
        // nothing from the joiner and drops the link after HandshakeMs.
        m_link->Write(NetFrameKind::Player, m_localId, m_link->peerId, NetPackNames({m_localShort, m_localLong}));
    }
    *id = m_localId;
    // Anything already waiting is signalled at once on the new event.
    if (m_event && !m_queue.empty()) m_event->SetEvent();
    return DP_OK;
}

HRESULT IDirectPlay3A::DestroyPlayer(DPID id) {
    if (!m_localId || id != m_localId) return DPERR_INVALIDPLAYER;
    if (m_link) {
        m_link->Write(NetFrameKind::Leave, m_localId, 0);
        // A joiner without its player has nothing left in the session, so its link closes once the
        // Leave is sent. The host keeps its link open.
        if (!m_host) m_link->closeAfterFlush = true;
    }
    m_localId = 0;
    return DP_OK;
}

HRESULT IDirectPlay3A::GetMessageCount(DPID id, DWORD* count) {
    if (!count) return DPERR_INVALIDPARAMS;
    // Fails before Open, and for any id other than the local player's, including 0 once the player
    // is destroyed.
    if (!m_open || id != m_localId) return DPERR_INVALIDPLAYER;
    *count = DWORD(m_queue.size());
    return DP_OK;
}

HRESULT IDirectPlay3A::Receive(DPID* from, DPID* to, DWORD, void* buffer, DWORD* size) {
    if (!size || !from || !to) return DPERR_INVALIDPARAMS;
    if (m_queue.empty()) {
        if (m_event) m_event->ResetEvent();
        return DPERR_NOMESSAGES;
    }
    Waiting& w = m_queue.front();
    // With a null or short buffer, the needed size is returned and the message stays queued, so
    // the caller can retry with a larger buffer.
    if (!buffer || *size < w.bytes.size()) {
        *size = DWORD(w.bytes.size());
        return DPERR_BUFFERTOOSMALL;
    }
    if (!w.bytes.empty()) std::memcpy(buffer, w.bytes.data(), w.bytes.size());
    *size = DWORD(w.bytes.size());
    *from = w.from;
    *to = w.to;
    m_queuedBytes -= w.bytes.size();
    m_queue.pop_front();
    if (m_queue.empty() && m_event) m_event->ResetEvent();
    return DP_OK;
}

HRESULT IDirectPlay3A::Send(DPID from, DPID to, DWORD flags, const void* data, DWORD size) {
    if (!m_open || !m_localId || from != m_localId) return DPERR_INVALIDPLAYER;
    // Sending needs a live link. On the host, the joiner's player must also have arrived.
    if (!m_link || m_link->dead || (m_host && !m_link->playerCreated)) return DPERR_INVALIDPLAYER;
    // With only two players, a message goes either to everyone or to the peer.
    if (to != DPID_ALLPLAYERS && to != m_link->peerId) return DPERR_INVALIDPLAYER;
    if ((!data && size) || size > kNetMaxPayload) return DPERR_INVALIDPARAMS;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Fault settings affect only unguaranteed sends. Every dropEvery-th one is discarded; with
    // delayMs set, the rest wait in the link's delayed list until ServiceLink sends them. Example:
    // dropEvery 3 drops the 3rd, 6th and 9th.
    if (!(flags & DPSEND_GUARANTEED)) {
        ++m_unguaranteedCount;
        if (m_faults.dropEvery && m_unguaranteedCount % m_faults.dropEvery == 0) return DP_OK;
        if (m_faults.delayMs) {
            m_link->delayed.push_back({GetTickCount() + m_faults.delayMs, from, to,
                                       std::vector<uint8_t>(bytes, bytes + size)});
            return DP_OK;
        }
    }
    m_link->Write(NetFrameKind::Message, from, to, bytes, size);
    return DP_OK;
}

HRESULT IDirectPlay3A::SetPlayerName(DPID id, const DPNAME* name, DWORD) {
    if (!m_localId || id != m_localId || !name) return DPERR_INVALIDPLAYER;
    m_localShort = name->lpszShortNameA ? std::string(name->lpszShortNameA).substr(0, kNetMaxName) : "";
    m_localLong = name->lpszLongNameA ? std::string(name->lpszLongNameA).substr(0, kNetMaxName) : "";
    // A joiner sends its new names at any time, but the host sends them only once its peer's
    // player exists. Either way, the local names are updated.
    if (m_link && (!m_host || m_link->playerCreated))
        m_link->Write(NetFrameKind::Rename, m_localId, 0, NetPackNames({m_localShort, m_localLong}));
    return DP_OK;
}

HRESULT IDirectPlay3A::SetSessionDesc(const DPSESSIONDESC2* desc, DWORD) {
    // Only the host changes the description, and only its flags. Setting DPSESSION_JOINDISABLED
    // makes later Hellos refused as full and hides the session from listings of available
    // sessions.
    if (!desc || !m_open || !m_host) return DPERR_ACCESSDENIED;
    m_desc.dwFlags = desc->dwFlags;
    return DP_OK;
}

HRESULT IDirectPlay3A::SendChatMessage(DPID from, DPID to, DWORD, const DPCHAT* chat) {
    if (!chat || !chat->lpszMessageA) return DPERR_INVALIDPARAMS;
    if (!m_open || !m_localId || from != m_localId || !m_link || (m_host && !m_link->playerCreated))
        return DPERR_INVALIDPLAYER;
    // Chat is cut to kNetMaxChat, the same limit DPReadSystemMessage applies to chat text.
    std::string text = std::string(chat->lpszMessageA).substr(0, kNetMaxChat);
    m_link->Write(NetFrameKind::Chat, from, to, NetPackChat(text));
    return DP_OK;
}

// ---- Servicing

void IDirectPlay3A::OnHello(CNetLink& link, const CNetFrame& frame) {
    CNetHello hello;
    if (!NetReadHello(frame.payload, hello)) {
        link.End("ERROR: A joining game sent a malformed greeting.");
        return;
    }
    NetRefusal refusal{};
    // The checks run in a fixed order, and the first failure is the reason given: program, then
    // protocol version, then data kit, then session, then room.
    bool refuse = true;
    if (hello.application != m_application) {
        refusal = NetRefusal::WrongApplication;
    } else if (hello.version != kNetProtocolVersion) {
        refusal = NetRefusal::WrongVersion;
    } else if (std::memcmp(hello.digest, m_digest, kNetDigestBytes) != 0) {
        refusal = NetRefusal::WrongKit;
    } else if (!hello.instance.IsNull() && hello.instance != m_desc.guidInstance) {
        // A null instance in the Hello passes this check and joins whatever session this host
        // holds.
        refusal = NetRefusal::NoSuchSession;
    } else if (m_link || (m_desc.dwFlags & DPSESSION_JOINDISABLED) || !m_localId) {
        refusal = NetRefusal::Full;
    } else {
        refuse = false;
    }
    if (refuse) {
        std::string text = RefusalText(uint32_t(refusal));
        link.Write(NetFrameKind::Refuse, DPID_HOSTPLAYER, 0, NetPackRefuse({uint32_t(refusal), text}));
        // The refusal drains first; ServiceHost then ends the pending link and drops it.
        link.closeAfterFlush = true;
        Fail(HostRefusalText(refusal));
        return;
    }
    // Setting peerId marks the pending link as accepted, and ServiceHost moves it into m_link in
    // the same pass.
    link.peerId = DPID_JOINPLAYER;
    link.Write(NetFrameKind::Accept, DPID_HOSTPLAYER, DPID_JOINPLAYER,
               NetPackAccept({DPID_JOINPLAYER, DPID_HOSTPLAYER, m_sessionName}));
}

void IDirectPlay3A::OnLinkFrame(CNetLink& link, CNetFrame& frame) {
    const char* what = "";
    // Every frame must come from the peer's id and go to everyone or to the local player. While
    // m_localId is 0, frames addressed to 0 pass as well.
    if (frame.from != link.peerId || (frame.to != DPID_ALLPLAYERS && frame.to != m_localId)) {
        link.End("ERROR: The other game sent a message under another player's id; the session is closed.");
        return;
    }
    switch (frame.kind) {
    case NetFrameKind::Message:
        // Nothing is delivered from a joiner whose player does not exist yet.
        if (m_host && !link.playerCreated) return;
        // Messages arriving before our own player exists are dropped, not queued.
        if (!m_localId) return;
        Queue(frame.from, frame.to, std::move(frame.payload));
        return;
    case NetFrameKind::Chat: {
        DPSYSMSG msg;
        msg.dwType = DPSYS_CHAT;
        msg.dpId = frame.from;
        msg.idTo = frame.to;
        if (!NetReadChat(frame.payload, msg.text)) {
            // A payload that fails to parse breaks out of the switch to the shared
            // malformed-message ending, with what naming the kind.
            what = "chat";
            break;
        }
        if (m_localId && (!m_host || link.playerCreated)) QueueSystem(msg);
        return;
    }
    case NetFrameKind::Rename:
    case NetFrameKind::Player: {
        CNetNames names;
        if (!NetReadNames(frame.payload, names)) {
            what = frame.kind == NetFrameKind::Rename ? "name" : "player";
            break;
        }
        if (frame.kind == NetFrameKind::Player) {
            // A Player frame is valid only at the host and only once; a second one, or one sent to
            // a joiner, counts as malformed.
            if (!m_host || link.playerCreated) {
                what = "player";
                break;
            }
            link.playerCreated = true;
        } else if (m_host && !link.playerCreated) {
            // A rename from a joiner whose player has not arrived is malformed as well.
            what = "name";
            break;
        }
        link.peerShort = names.shortName;
        link.peerLong = names.longName;
        DPSYSMSG msg;
        msg.dwType = frame.kind == NetFrameKind::Player ? DPSYS_CREATEPLAYERORGROUP : DPSYS_SETPLAYERORGROUPNAME;
        msg.dpId = frame.from;
        msg.shortName = names.shortName;
        msg.longName = names.longName;
        // The names are stored on the link even without a local player, so a later departure
        // notice can still name the peer.
        if (m_localId) QueueSystem(msg);
        return;
    }
    case NetFrameKind::Leave:
        // A Leave carries no payload. leaveHeard makes the ending quiet and tells OnLinkLost that
        // the peer left on purpose.
        if (!frame.payload.empty()) {
            what = "leave";
            break;
        }
        link.leaveHeard = true;
        link.End("");
        return;
    case NetFrameKind::Keepalive:
        return;
    default:
        // Any kind not handled above, such as Hello, Accept or Enumerate, belongs to the handshake
        // and ends the session link.
        link.End("ERROR: The other game sent a handshake frame inside the session; the session is closed.");
        return;
    }
    link.End(std::string("ERROR: The other game sent a malformed ") + what + " message; the session is closed.");
}

void IDirectPlay3A::OnLinkLost(CNetLink& link) {
    // Why the other game is gone, in the words the player is shown.
    if (link.leaveHeard) m_lastError = kNetPeerLeftText;
    else if (!link.why.empty()) m_lastError = link.why;
    // The host never reports the session as lost. It only tells its player that the joiner's
    // player was destroyed, and stays open for another joiner.
    if (m_host) {
        if (link.playerCreated && m_localId) {
            DPSYSMSG msg;
            msg.dwType = DPSYS_DESTROYPLAYERORGROUP;
            msg.dpId = link.peerId;
            msg.shortName = link.peerShort;
            msg.longName = link.peerLong;
            QueueSystem(msg);
        }
        return;
    }
    if (m_localId) {
        // A joiner sees the host's player destroyed only after a Leave. Any loss also brings one
        // DPSYS_SESSIONLOST, and m_lost keeps it from repeating.
        if (link.leaveHeard) {
            DPSYSMSG msg;
            msg.dwType = DPSYS_DESTROYPLAYERORGROUP;
            msg.dpId = link.peerId;
            msg.shortName = link.peerShort;
            msg.longName = link.peerLong;
            QueueSystem(msg);
        }
        if (!m_lost) {
            DPSYSMSG lost;
            lost.dwType = DPSYS_SESSIONLOST;
            QueueSystem(lost);
        }
    }
    m_lost = true;
}

// One pass over a link: what is due goes out, what arrived is read and
// handled, silence is answered or judged.
static void ServiceLink(IDirectPlay3A& owner, CNetLink& link, DWORD keepaliveMs, DWORD lostMs, bool handshake,
                        void (*onFrame)(IDirectPlay3A&, CNetLink&, CNetFrame&)) {
    // One tick reading serves the delayed sends; the later checks read the clock again.
    const DWORD now = GetTickCount();
    // Casting the difference to int32_t keeps the order right across the 32-bit tick wrap. A send
    // due 10 ms after a wrap still reads as not yet due.
    while (!link.delayed.empty() && int32_t(now - link.delayed.front().due) >= 0) {
        auto d = std::move(link.delayed.front());
        link.delayed.pop_front();
        link.Write(NetFrameKind::Message, d.from, d.to, d.payload);
    }
    link.Read();
    CNetFrame frame;
    // Frames are handled until input runs out or one of them ends the link; nothing after the
    // ending frame is acted on.
    while (!link.dead) {
        CNetFrameReader::Result r = link.reader.Next(frame);
        if (r == CNetFrameReader::NeedMore) break;
        if (r == CNetFrameReader::Bad) {
            link.End(link.reader.GetError() + " The session is closed.");
            break;
        }
        onFrame(owner, link, frame);
    }
    if (link.eof && !link.dead) {
        // Everything it sent before it went has been handled above.
        link.End(link.leaveHeard ? "" : "ERROR: The other game closed the connection.");
    }
    if (link.dead) return;
    // Handshake links get neither keepalives nor the silence check, since their deadline is
    // HandshakeMs. Example with keepalive 1000 and lost 5000: a keepalive goes out after each
    // second without sending, and 5001 ms without hearing anything ends the link as "5 seconds".
    if (!handshake && GetTickCount() - link.lastSent >= keepaliveMs) link.Write(NetFrameKind::Keepalive, 0, 0);
    if (!handshake && GetTickCount() - link.lastHeard > lostMs)
        link.End("ERROR: Nothing heard from the other game for " + std::to_string(lostMs / 1000) +
                 " seconds; the session is lost.");
    // Flushed last, so a keepalive or a reply written while handling frames leaves in the same
    // pass.
    link.Flush();
}

void IDirectPlay3A::Service() {
    // Hosting is serviced first, so a Hello accepted here is already in m_link when the link is
    // serviced below.
    if (m_open && m_host) ServiceHost();
    // A joiner let in must bring its player at once; one that only keeps
    // the link alive would hold the battle closed to everyone else.
    if (m_host && m_link && !m_link->playerCreated && !m_link->dead && !m_link->closeAfterFlush &&
        GetTickCount() - m_link->opened > HandshakeMs())
        m_link->End("ERROR: A joining game never brought its player; it was dropped.");
    if (m_link) {
        // A link that closes after flushing only drains. It is released once empty or dead,
        // without a lost notice.
        if (m_link->closeAfterFlush) {
            m_link->Flush();
            if (m_link->Flushed() || m_link->dead) m_link.reset();
        } else {
            ServiceLink(*this, *m_link, m_keepaliveMs, m_lostMs, false,
                        [](IDirectPlay3A& self, CNetLink& link, CNetFrame& frame) {
                            // Keepalives carry id 0: the link's own.
                            if (frame.kind == NetFrameKind::Keepalive) return;
                            self.OnLinkFrame(link, frame);
                        });
            if (m_link->dead) {
                OnLinkLost(*m_link);
                m_link.reset();
            }
        }
    }
    // Joiners keep reading search answers and address queries between EnumSessions calls;
    // ServiceSearch does nothing before the first search.
    if (!m_host) ServiceSearch();
    // Signals again when anything waits, covering messages queued while no event was set.
    if (m_event && !m_queue.empty()) m_event->SetEvent();
}

// Adds the sockets worth polling and only ever lowers dueMs, so the caller passes in its own
// limit. The wait then ends no later than the next keepalive, silence check, handshake end or
// delayed send.
void IDirectPlay3A::GetWaitHandles(std::vector<pollfd>& handles, DWORD& dueMs) const {
    // Messages not yet taken are due at once.
    if (!m_queue.empty()) dueMs = 0;
    const DWORD now = GetTickCount();
    auto dueAt = [&](DWORD when) {
        // The signed difference turns a deadline already past into 0 instead of a very long wait.
        const int32_t left = int32_t(when - now);
        dueMs = std::min(dueMs, DWORD(std::max<int32_t>(left, 0)));
    };
    auto watch = [&](const CNetLink& link, bool timed) {
        if (link.dead || link.Fd() < 0) return;
        handles.push_back({link.Fd(), short(POLLIN | (link.Flushed() ? 0 : POLLOUT)), 0});
        if (!link.delayed.empty()) dueAt(link.delayed.front().due);
        if (!timed) return;
        dueAt(link.lastSent + m_keepaliveMs);
        // The +1 is needed because silence is judged with >, so that check falls due one ms after
        // lostMs.
        dueAt(link.lastHeard + m_lostMs + 1);
    };
    if (m_listen >= 0) handles.push_back({m_listen, POLLIN, 0});
    if (m_udp >= 0) handles.push_back({m_udp, POLLIN, 0});
    for (const auto& p : m_pending) {
        watch(*p, false);
        // The handshake end is also judged with >, hence the +1.
        if (!p->closeAfterFlush && p->peerId == 0) dueAt(p->opened + HandshakeMs() + 1);
    }
    if (m_link) {
        watch(*m_link, !m_link->closeAfterFlush);
        if (m_host && !m_link->playerCreated) dueAt(m_link->opened + HandshakeMs() + 1);
    }
}

void IDirectPlay3A::ServiceHost() {
    const DWORD now = GetTickCount();
    for (;;) {
        // Accepts every waiting connection in one pass; a negative result ends the loop.
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        NetSetNoDelay(fd);
        if (m_pending.size() >= kMaxPending) {
            // The newcomer takes the place of the oldest that has still not
            // said who it is, so idle connections never hold the door.
            auto oldest = std::find_if(m_pending.begin(), m_pending.end(),
                                       [](const auto& p) { return p->peerId == 0 && !p->closeAfterFlush; });
            // When all pending connections have identified themselves or are closing, the newcomer
            // is closed at once.
            if (oldest == m_pending.end()) {
                close(fd);
                continue;
            }
            m_lastError = "ERROR: A connecting program never said who it is.";
            m_pending.erase(oldest);
        }
        m_pending.push_back(std::make_unique<CNetLink>(fd, now));
    }
    for (auto& p : m_pending) {
        // A pending link closing after its reply only drains, and is then ended quietly so the
        // sweep below drops it.
        if (p->closeAfterFlush) {
            p->Flush();
            if (p->Flushed()) p->End("");
            continue;
        }
        ServiceLink(*this, *p, m_keepaliveMs, m_lostMs, true, [](IDirectPlay3A& self, CNetLink& link, CNetFrame& frame) {
            if (frame.kind == NetFrameKind::Enumerate) {
                CNetEnumerate request;
                if (NetReadEnumerate(frame.payload, request) && request.application == self.m_application)
                    link.Write(NetFrameKind::SessionInfo, DPID_HOSTPLAYER, 0, NetPackSessionInfo(self.Describe()));
                // An Enumerate is answered with one SessionInfo, and only for the same
                // application; the link closes after flushing either way.
                link.closeAfterFlush = true;
            } else if (frame.kind == NetFrameKind::Hello) {
                self.OnHello(link, frame);
            } else {
                link.End("ERROR: A connecting program sent something other than a greeting.");
            }
        });
        // A connection that sends nothing within HandshakeMs is ended. One already accepted
        // (peerId set) is exempt, because the sweep below promotes it.
        if (!p->dead && !p->closeAfterFlush && p->peerId == 0 && now - p->opened > HandshakeMs())
            p->End("ERROR: A connecting program never said who it is.");
    }
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        CNetLink& p = **it;
        // The first accepted live link becomes the session link. Dead links are dropped, and the
        // reason of the last one is kept for the player.
        if (p.peerId == DPID_JOINPLAYER && !p.dead && !m_link) {
            m_link = std::move(*it);
            it = m_pending.erase(it);
        } else if (p.dead) {
            if (!p.why.empty()) m_lastError = p.why;
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Answers UDP searches only for the same application, sending one datagram back to the
    // sender's address.
    NetReadDatagrams(m_udp, [&](NetFrameKind kind, const std::vector<uint8_t>& payload, const sockaddr_in& from) {
        CNetEnumerate request;
        if (kind != NetFrameKind::Enumerate || !NetReadSearch(payload, request) ||
            request.application != m_application)
            return;
        auto reply = NetPackDatagram(NetFrameKind::SessionInfo, NetPackSessionInfo(Describe()));
        // Never more bytes out than came in.
        if (reply.size() > kNetDatagramHeader + payload.size()) return;
        sendto(m_udp, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    });
}

// Keeps one entry per session instance, at most 64. A new instance beyond that is ignored until
// EnumSessions expires old entries.
void IDirectPlay3A::NoteFound(const CNetSessionInfo& info, uint32_t address, WORD port, bool atAddress) {
    const DWORD now = GetTickCount();
    Found* f = nullptr;
    for (auto& old : m_found)
        if (old.info.instance == info.instance) f = &old;
    if (!f) {
        if (m_found.size() >= 64) return;
        m_found.push_back({info, address, port, now});
        f = &m_found.back();
    }
    f->info = info;
    f->seen = now;
    // A session the address asked answers keeps being reached there while
    // that answer is fresh, whatever the local network says of it.
    const bool heldAtAddress = f->atAddress && now - f->seenAtAddress <= kFoundMs;
    // Example: an address query answered at t=0 holds its address until t=3000. A broadcast answer
    // at t=1000 refreshes info and seen but keeps that address and port; one at t=3500 takes over.
    if (atAddress || !heldAtAddress) {
        f->address = address;
        f->port = port;
    }
    if (atAddress) {
        f->atAddress = true;
        f->seenAtAddress = now;
    } else if (!heldAtAddress) {
        f->atAddress = false;
    }
}

void IDirectPlay3A::ServiceSearch() {
    // Nothing is read until EnumSessions has searched once, which is also when a joiner's UDP
    // socket is made.
    if (!m_searched) return;
    const DWORD now = GetTickCount();
    // For broadcast answers, the address is the datagram's sender and the port is the one the
    // session advertises.
    NetReadDatagrams(m_udp, [&](NetFrameKind kind, const std::vector<uint8_t>& payload, const sockaddr_in& from) {
        CNetSessionInfo info;
        if (kind == NetFrameKind::SessionInfo && NetReadSessionInfo(payload, info))
            NoteFound(info, from.sin_addr.s_addr, WORD(info.port), false);
    });
    for (auto& q : m_queries) {
        if (!q->connected) {
            int state = NetConnectState(q->link.Fd());
            // A failed connect marks the query as done. A pending connect is skipped until a later
            // pass.
            if (state < 0) q->done = true;
            if (state <= 0) continue;
            q->connected = true;
            q->link.Write(NetFrameKind::Enumerate, 0, 0, NetPackEnumerate({m_application, kNetProtocolVersion}));
        }
        q->link.Flush();
        q->link.Read();
        CNetFrame frame;
        CNetSessionInfo info;
        CNetFrameReader::Result r = q->link.reader.Next(frame);
        if (r == CNetFrameReader::Frame && frame.kind == NetFrameKind::SessionInfo &&
            NetReadSessionInfo(frame.payload, info)) {
            NoteFound(info, q->address, q->port, true);
            q->found = true;
        }
        // One frame decides the query. A complete or bad frame, end of stream or a dead link ends
        // it, found or not.
        if (r != CNetFrameReader::NeedMore || q->link.eof || q->link.dead) q->done = true;
    }
    // A question of the address that ended tells whether a session is
    // hosted there: refused, closed or silent, it holds none.
    for (const auto& q : m_queries)
        if (q->done || now - q->link.opened > kFoundMs) m_addressEmpty = !q->found;
    // Ended and timed-out queries are removed under the same condition that set m_addressEmpty, so
    // with several queries the last one judged wins.
    m_queries.erase(std::remove_if(m_queries.begin(), m_queries.end(),
                                   [&](const auto& q) { return q->done || now - q->link.opened > kFoundMs; }),
                    m_queries.end());
}

HRESULT IDirectPlay3A::EnumSessions(DPSESSIONDESC2* desc, DWORD, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                                    DWORD flags) {
    if (!callback || !desc) return DPERR_INVALIDPARAMS;
    if (!m_initialised) return DPERR_UNINITIALIZED;
    // Searching is refused while this object hosts.
    if (m_open && m_host) return DPERR_ACCESSDENIED;
    // A non-null application switches m_application, which later Hellos and listings also use.
    if (!desc->guidApplication.IsNull()) m_application = desc->guidApplication;
    const DWORD now = GetTickCount();
    // Searches go out at most once per kSearchEveryMs; calls in between only service and list.
    if (!m_searched || now - m_lastSearch >= kSearchEveryMs) {
        m_searched = true;
        m_lastSearch = now;
        // A joiner's UDP socket is not bound, so answers come back to the port the system gave it.
        // Broadcasting must be allowed explicitly.
        if (m_udp < 0) {
            m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (m_udp >= 0) {
                int one = 1;
                setsockopt(m_udp, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
                NetSetNonBlocking(m_udp);
            }
        }
        auto ask = NetPackSearchDatagram({m_application, kNetProtocolVersion});
        uint32_t broadcast;
        WORD port = NetDefaultPort();
        // No broadcast is sent when the default port is 0 or m_broadcast is not a dotted IPv4
        // address.
        if (m_udp >= 0 && port != 0 && inet_pton(AF_INET, m_broadcast.c_str(), &broadcast) == 1) {
            sockaddr_in sa = NetMakeAddress(broadcast, port);
            sendto(m_udp, ask.data(), ask.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        }
        std::string host;
        uint32_t address;
        // At most four address queries are open at once. An address that does not parse or
        // resolve, or a connect that cannot start, marks the address as empty.
        if (!m_address.empty() && m_queries.size() < 4) {
            int fd = -1;
            if (NetParseAddress(m_address, host, port) && NetResolve(host, address)) fd = NetStartConnect(address, port);
            if (fd >= 0) m_queries.push_back(std::make_unique<CNetQuery>(fd, address, port, now));
            else m_addressEmpty = true;
        }
    }
    ServiceSearch();
    // Entries not heard from within kFoundMs are forgotten before listing.
    m_found.erase(std::remove_if(m_found.begin(), m_found.end(), [&](const Found& f) { return now - f.seen > kFoundMs; }),
                  m_found.end());
    for (const Found& f : m_found) {
        if (f.info.application != m_application) continue;
        // With DPENUMSESSIONS_AVAILABLE, sessions closed to joins or already full are left out.
        if ((flags & DPENUMSESSIONS_AVAILABLE) &&
            ((f.info.flags & DPSESSION_JOINDISABLED) || f.info.currentPlayers >= f.info.maxPlayers))
            continue;
        DPSESSIONDESC2 d;
        d.dwFlags = f.info.flags;
        d.guidInstance = f.info.instance;
        d.guidApplication = f.info.application;
        d.dwMaxPlayers = f.info.maxPlayers;
        d.dwCurrentPlayers = f.info.currentPlayers;
        // The name points into m_found, so it is valid only during the callback.
        d.lpszSessionNameA = f.info.name.c_str();
        DWORD timeout = 0;
        const bool atAddress = f.atAddress && now - f.seenAtAddress <= kFoundMs;
        // A false return from the callback stops the listing, and the final timed-out call is then
        // skipped.
        if (!callback(&d, &timeout, atAddress ? DWORD(DPESC_ATADDRESS) : DWORD(0), context)) return DP_OK;
    }
    DWORD timeout = 0;
    // Unless stopped, every listing ends with one call that has a null description and
    // DPESC_TIMEDOUT.
    callback(nullptr, &timeout, DPESC_TIMEDOUT, context);
    return DP_OK;
}

// ---- The lobby object and the factory

ULONG IDirectPlayLobby2A::Release() {
    // As with IDirectPlay3A, the first Release deletes the object.
    delete this;
    return 0;
}

HRESULT IDirectPlayLobby2A::CreateAddress(const GUID& sp, const GUID& element, const void* address, DWORD addressSize,
                                          void* buffer, DWORD* size) {
    // Only the TCP/IP provider with an Internet address element is accepted, and the address is
    // text.
    if (sp != DPSPGUID_TCPIP || element != DPAID_INet || !address || !size || addressSize == 0) return E_INVALIDARG;
    const char* text = static_cast<const char*>(address);
    size_t length = strnlen(text, addressSize);
    if (length == addressSize) return E_INVALIDARG;  // no terminator inside the given size
    std::string host;
    WORD port;
    if (!NetParseAddress(std::string(text, length), host, port)) return E_INVALIDARG;
    if (!buffer || *size < length + 1) {
        *size = DWORD(length + 1);
        return DPERR_BUFFERTOOSMALL;
    }
    // The stored address is the validated text with its terminator, in the form
    // InitializeConnection parses.
    std::memcpy(buffer, text, length + 1);
    *size = DWORD(length + 1);
    return DP_OK;
}

HRESULT CoCreateInstance(const GUID& clsid, void*, DWORD, const GUID& iid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // Each class id works only with its own interface id. Any other pair fails and leaves *object
    // null.
    if (clsid == CLSID_DirectPlay && iid == IID_IDirectPlay3A) {
        *object = new IDirectPlay3A;
        return DP_OK;
    }
    if (clsid == CLSID_DirectPlayLobby && iid == IID_IDirectPlayLobby2A) {
        *object = new IDirectPlayLobby2A;
        return DP_OK;
    }
    return DPERR_GENERIC;
}
