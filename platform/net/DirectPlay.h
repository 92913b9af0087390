// A two-player session service over TCP, shaped like the session interface
// the network code was designed against: a host opens a session and
// listens; a joiner finds it (by a given address, or by asking the local
// network), opens it and creates its player; both then send application
// messages, chat and name changes, and poll a receive queue that also holds
// the system messages (a player created, destroyed or renamed, a chat line,
// the session lost).
//
// Everything runs on the caller's one thread. Sockets are non-blocking and
// are serviced by Service (the session's pump calls it on every pass, which
// also runs while a dialog or a wait loop pumps); a send that cannot be
// written at once waits in the link's output buffer. A join opened with
// DPOPEN_RETURNSTATUS never blocks: each call steps the handshake on and
// answers DPERR_CONNECTING until it is done. Without it Open blocks for as
// long as the connection and the handshake take (bounded).
//
// Guaranteed and unguaranteed sends travel on the one stream, in send
// order. The test-only fault injector drops or delays unguaranteed sends so
// that the game's own resends can be exercised.
//
// Every byte from the peer is untrusted: frames are cut by CNetFrameReader
// (size cap, known kinds) and every payload is checked before use; a bad
// frame ends the link as lost, with the reason in GetLastError.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/afx/AfxTypes.h"
#include "platform/net/NetFrame.h"

typedef LONG HRESULT;
typedef DWORD DPID;
typedef uint32_t ULONG;

enum : HRESULT {
    DP_OK = 0,
    DPERR_ALREADYINITIALIZED = (HRESULT)0x88770005,
    DPERR_BUFFERTOOSMALL = (HRESULT)0x8877001E,
    DPERR_CONNECTING = (HRESULT)0x887701CC,
    DPERR_GENERIC = (HRESULT)0x80004005,
    DPERR_INVALIDPARAMS = (HRESULT)0x80070057,
    DPERR_INVALIDPLAYER = (HRESULT)0x88770096,
    DPERR_NOCONNECTION = (HRESULT)0x887700A0,
    DPERR_NOSESSIONS = (HRESULT)0x887700BE,
    DPERR_NOMESSAGES = (HRESULT)0x887700BF,
    DPERR_UNINITIALIZED = (HRESULT)0x8877012C,
    DPERR_ACCESSDENIED = (HRESULT)0x8877000A,
    DPERR_SESSIONLOST = (HRESULT)0x887700FA,
    E_INVALIDARG = (HRESULT)0x80070057,
};

// The id of the session itself: system messages come from it.
constexpr DPID DPID_SYSMSG = 0;
constexpr DPID DPID_ALLPLAYERS = 0;
// The host's player is always 1, the joiner's 2.
constexpr DPID DPID_HOSTPLAYER = 1;
constexpr DPID DPID_JOINPLAYER = 2;

enum : DWORD {
    DPSEND_GUARANTEED = 0x1,
    DPOPEN_JOIN = 0x1,
    DPOPEN_CREATE = 0x2,
    DPOPEN_RETURNSTATUS = 0x80,
    DPPLAYER_SERVERPLAYER = 0x100,
    DPSESSION_KEEPALIVE = 0x2,
    DPSESSION_JOINDISABLED = 0x20,
    DPENUMSESSIONS_AVAILABLE = 0x1,
    DPENUMSESSIONS_ASYNC = 0x10,
    DPESC_TIMEDOUT = 0x1,
    // Ours: the session the callback names answered at the address the
    // connection was initialised with, not only on the local network.
    DPESC_ATADDRESS = 0x100,
    DPRECEIVE_ALL = 0x1,
};

// System message types (the first dword of a message from DPID_SYSMSG).
enum : DWORD {
    DPSYS_CREATEPLAYERORGROUP = 0x3,
    DPSYS_DESTROYPLAYERORGROUP = 0x5,
    DPSYS_SESSIONLOST = 0x31,
    DPSYS_SETPLAYERORGROUPNAME = 0x103,
    DPSYS_CHAT = 0x109,
};

// The TCP service provider and the address element of a host name.
extern const GUID DPSPGUID_TCPIP;
extern const GUID DPAID_INet;
// What CoCreateInstance makes.
extern const GUID CLSID_DirectPlay;
extern const GUID CLSID_DirectPlayLobby;
extern const GUID IID_IDirectPlay3A;
extern const GUID IID_IDirectPlayLobby2A;
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// A manual-reset event: set by the session when messages wait, cleared by
// the reader. One thread only: Lock never waits longer than asked.
class CEvent {
public:
    void SetEvent() { m_set = true; }
    void ResetEvent() { m_set = false; }
    // True when set; `timeout` is accepted but a single-threaded caller can
    // only ever be told the present state.
    bool Lock(DWORD timeout = 0) const {
        (void)timeout;
        return m_set;
    }

private:
    bool m_set = false;
};

struct DPNAME {
    DWORD dwSize = sizeof(DPNAME);
    DWORD dwFlags = 0;
    const char* lpszShortNameA = nullptr;
    const char* lpszLongNameA = nullptr;
};

struct DPCHAT {
    DWORD dwSize = sizeof(DPCHAT);
    DWORD dwFlags = 0;
    const char* lpszMessageA = nullptr;
};

// A session's description. The name points at the caller's text (Open
// copies it); in an enumeration callback it points at the service's copy,
// valid during the call.
struct DPSESSIONDESC2 {
    DWORD dwSize = sizeof(DPSESSIONDESC2);
    DWORD dwFlags = 0;
    GUID guidInstance;
    GUID guidApplication;
    DWORD dwMaxPlayers = 0;
    DWORD dwCurrentPlayers = 0;
    const char* lpszSessionNameA = nullptr;
};

// A system message as the receive queue holds it: the type first, then per
// type the player's id and its short and long names (created, destroyed,
// renamed) or the sender, receiver and text (chat), texts length-prefixed.
// DPReadSystemMessage checks the bytes and fills this.
struct DPSYSMSG {
    DWORD dwType = 0;
    DPID dpId = 0;  // the player (or the chat's sender)
    DPID idTo = 0;  // the chat's receiver
    std::string shortName;
    std::string longName;
    std::string text;  // chat
};
bool DPReadSystemMessage(const BYTE* bytes, DWORD size, DPSYSMSG& out);
std::vector<BYTE> DPPackSystemMessage(const DPSYSMSG& msg);

typedef BOOL (*LPDPENUMCONNECTIONSCALLBACK)(const GUID* sp, const void* connection, DWORD size, const DPNAME* name,
                                             DWORD flags, void* context);
typedef BOOL (*LPDPENUMSESSIONSCALLBACK2)(const DPSESSIONDESC2* desc, DWORD* timeout, DWORD flags, void* context);

// What the test-only fault injector does to unguaranteed application
// messages: drop every `dropEvery`-th one (0 none), and hold every one that
// is not dropped for `delayMs` before it goes out.
struct CNetFaults {
    DWORD dropEvery = 0;
    DWORD delayMs = 0;
};

// The port a host listens on and a "-join" address without a port asks:
// 23750, or VELMOR_NET_PORT when set (0 lets a host take any free port).
WORD NetDefaultPort();
// How long a silent link is kept (the game's value: 20 s) and after how
// much of our own silence a keepalive goes out (1 s).
constexpr DWORD kNetKeepaliveMs = 1000;
constexpr DWORD kNetLostMs = 20000;
// What a lost session says when the other game said goodbye first: the
// words of the game's own "opponent left" message, which may have come
// just before.
constexpr const char* kNetPeerLeftText = "Your opponent has disconnected.";

class CNetLink;
class CNetQuery;

class IDirectPlay3A {
public:
    IDirectPlay3A();
    ~IDirectPlay3A();
    IDirectPlay3A(const IDirectPlay3A&) = delete;
    IDirectPlay3A& operator=(const IDirectPlay3A&) = delete;
    // Closes the session and deletes the object; 0.
    ULONG Release();

    // The one service provider, TCP/IP: its connection data is an empty
    // address (search the local network only).
    HRESULT EnumConnections(const GUID* application, LPDPENUMCONNECTIONSCALLBACK callback, void* context,
                            DWORD flags);
    // Takes a connection's data: the address to ask (may be empty).
    // DPERR_ALREADYINITIALIZED after the first; DPERR_INVALIDPARAMS for
    // data that is no address.
    HRESULT InitializeConnection(const void* connection, DWORD flags);
    // Asks the initialised address and the local network for hosted
    // sessions of the description's application and calls back for each
    // one heard from in the last few seconds (with DPESC_ATADDRESS when it
    // answered at the address; then once with DPESC_TIMEDOUT). Never
    // waits: answers to this call's questions are seen by a later one.
    HRESULT EnumSessions(DPSESSIONDESC2* desc, DWORD timeout, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                         DWORD flags);
    // DPOPEN_CREATE hosts (listens on NetDefaultPort, or `SetPort`);
    // DPOPEN_JOIN connects to the enumerated session of the description's
    // instance and shakes hands; a refusal, a host that closes or does not
    // answer within the handshake time fails with its reason in
    // GetLastError. With DPOPEN_RETURNSTATUS a join takes one step a call
    // (call again with the same description while DPERR_CONNECTING);
    // Close gives a join under way up.
    HRESULT Open(DPSESSIONDESC2* desc, DWORD flags);
    bool IsJoining() const { return m_joining != nullptr; }
    HRESULT Close();
    // The local player: id 1 on the host (DPPLAYER_SERVERPLAYER), 2 on a
    // joiner, whose creation the host sees as DPSYS_CREATEPLAYERORGROUP.
    // The event is set whenever messages wait.
    HRESULT CreatePlayer(DPID* id, const DPNAME* name, CEvent* event, const void* data, DWORD size, DWORD flags);
    HRESULT DestroyPlayer(DPID id);
    HRESULT GetMessageCount(DPID id, DWORD* count);
    // The oldest waiting message. DPERR_BUFFERTOOSMALL (with *size the size
    // needed; the message stays) when the buffer is null or small.
    HRESULT Receive(DPID* from, DPID* to, DWORD flags, void* buffer, DWORD* size);
    HRESULT Send(DPID from, DPID to, DWORD flags, const void* data, DWORD size);
    HRESULT SetPlayerName(DPID id, const DPNAME* name, DWORD flags);
    // Only DPSESSION_JOINDISABLED is read: further joiners are refused.
    HRESULT SetSessionDesc(const DPSESSIONDESC2* desc, DWORD flags);
    HRESULT SendChatMessage(DPID from, DPID to, DWORD flags, const DPCHAT* chat);

    // ---- Ours: what the handshake carries and how the link is kept.
    // The application id and the kit digest that a joiner must match.
    void SetIdentity(const GUID& application, const uint8_t digest[kNetDigestBytes]);
    // Keepalive and loss times (tests shorten them; the game keeps 1 s and
    // 20 s). A loss time below the handshake's 5 s also bounds the
    // handshake.
    void SetLinkTimes(DWORD keepaliveMs, DWORD lostMs);
    void SetFaults(const CNetFaults& faults) { m_faults = faults; }
    // The port a host listens on (0: any free one); before Open. Unset, a
    // host listens on NetDefaultPort as it stands when it opens.
    void SetPort(WORD port) { m_port = port; }
    // Where local-network searches are sent (default 255.255.255.255).
    void SetBroadcastAddress(const std::string& address) { m_broadcast = address; }
    // The port the host actually listens on.
    WORD GetPort() const { return m_boundPort; }
    bool IsOpen() const { return m_open; }
    // True once the address the connection names was asked and its last
    // answer held no session (nothing listens there, it closed or it was
    // silent); false while none was asked or one was found there.
    bool AddressHasNoSession() const { return m_addressEmpty; }
    // Why the last operation failed or the link ended ("ERROR: ...").
    const std::string& GetLastError() const { return m_lastError; }
    // One non-blocking pass over every socket: accept, read, write, keep
    // alive, notice loss.
    void Service();
    // What a wait for the next Service watches: every socket that may
    // bring something (and a link with output the socket did not take yet,
    // for room to write it), and how many milliseconds until a keepalive,
    // a silence limit or a held-back message is due (`dueMs` is only
    // lowered).
    void GetWaitHandles(std::vector<pollfd>& handles, DWORD& dueMs) const;
    // Services every session object of the process (a joiner's Open does,
    // so that a host in the same process answers it).
    static void ServiceAll();

private:
    struct Found {
        CNetSessionInfo info;
        uint32_t address = 0;  // IPv4, network order
        // Where to connect: the port the player gave with the address
        // asked, else the one the host announces (it may stand behind a
        // forwarded port and not know the one it is reached at).
        WORD port = 0;
        DWORD seen = 0;
        // Whether, and when last, it answered at the address asked.
        bool atAddress = false;
        DWORD seenAtAddress = 0;
    };
    struct Waiting {
        DPID from = 0;
        DPID to = 0;
        std::vector<BYTE> bytes;
    };
    // A join under way: the connection, the greeting, the host's answer.
    struct Joining;
    HRESULT StartJoin(const DPSESSIONDESC2& desc);
    HRESULT StepJoin();
    void Queue(DPID from, DPID to, std::vector<BYTE> bytes);
    void QueueSystem(const DPSYSMSG& msg);
    void Fail(const std::string& text) { m_lastError = text; }
    // How long a connection may take to say who it is and, let in, to
    // bring its player: the handshake's time, or the loss time when that
    // is shorter.
    DWORD HandshakeMs() const;
    void ServiceHost();
    void ServiceSearch();
    void OnLinkFrame(CNetLink& link, CNetFrame& frame);
    void OnLinkLost(CNetLink& link);
    void OnHello(CNetLink& link, const CNetFrame& frame);
    CNetSessionInfo Describe() const;
    // `atAddress`: the answer came from the address asked, whose place to
    // connect then stands over one a local-network answer announces.
    void NoteFound(const CNetSessionInfo& info, uint32_t address, WORD port, bool atAddress);
    void CloseSockets();

    GUID m_application;
    uint8_t m_digest[kNetDigestBytes] = {};
    DWORD m_keepaliveMs = kNetKeepaliveMs;
    DWORD m_lostMs = kNetLostMs;
    CNetFaults m_faults;
    DWORD m_unguaranteedCount = 0;
    std::optional<WORD> m_port;
    WORD m_boundPort = 0;
    std::string m_broadcast = "255.255.255.255";

    bool m_initialised = false;
    std::string m_address;  // host[:port] to ask, or empty
    bool m_open = false;
    bool m_host = false;
    bool m_lost = false;  // a joiner's link ended: one DPSYS_SESSIONLOST said
    DPSESSIONDESC2 m_desc;
    std::string m_sessionName;
    DPID m_localId = 0;
    DPID m_joinId = 0;  // a joiner's id, given by the host's accept
    std::string m_localShort, m_localLong;
    CEvent* m_event = nullptr;

    int m_listen = -1;   // host: TCP
    int m_udp = -1;      // host: answers searches; joiner: asks
    std::vector<std::unique_ptr<CNetLink>> m_pending;  // host: connected, not yet said hello
    std::unique_ptr<CNetLink> m_link;                  // the other player
    std::vector<std::unique_ptr<CNetQuery>> m_queries; // joiner: asking an address
    std::vector<Found> m_found;
    std::unique_ptr<Joining> m_joining;
    DWORD m_lastSearch = 0;
    bool m_searched = false;
    bool m_addressEmpty = false;

    std::deque<Waiting> m_queue;
    size_t m_queuedBytes = 0;
    std::string m_lastError;
};

class IDirectPlayLobby2A {
public:
    ULONG Release();
    // Writes the connection data of a TCP/IP address ("host" or
    // "host:port") into `buffer`; DPERR_BUFFERTOOSMALL (with *size the size
    // needed) when it does not fit; E_INVALIDARG for a text that is no
    // address.
    HRESULT CreateAddress(const GUID& sp, const GUID& element, const void* address, DWORD addressSize, void* buffer,
                          DWORD* size);
};

// Makes a session object (CLSID_DirectPlay, IID_IDirectPlay3A) or a lobby
// object (CLSID_DirectPlayLobby, IID_IDirectPlayLobby2A).
HRESULT CoCreateInstance(const GUID& clsid, void* outer, DWORD context, const GUID& iid, void** object);

// Splits "host" or "host:port"; false for an empty host, characters other
// than letters, digits, '.', '-', or a port outside 1..65535.
bool NetParseAddress(const std::string& text, std::string& host, WORD& port);
