/*
 * Runs one two-player session through a DirectPlay object. It finds TCP connections, lists
 * sessions, then hosts or joins one, sends and receives raw messages, and handles system messages
 * and chat. Reset builds the object and initialises connections, EnumSessions and Refresh list
 * sessions, Host or Join, BeginJoin and StepJoin open a session and create the local player, and
 * Pump then services the link. Pump queues application messages in m_incoming and hands system
 * messages to HandleSystemMessage. The host passes its seed as its player's long name, and both
 * sides reseed the game's random generator from it.
 */
#include "net/NetSession.h"

#include <cstdlib>
#include <cstring>

#include "core/Random.h"
#include "net/KitDigest.h"
#include "net/NetMessages.h"
#include "platform/afx/Bytes.h"
#include "platform/afx/Time.h"

// The application id passed to EnumConnections, EnumSessions, Host and SetIdentity, so only this
// game's sessions are found and joined.
const GUID VELMOR_APPLICATION_GUID = {0x7A3C9E51, 0x1B64, 0x4D2F, {0x8E, 0x07, 0x5C, 0x91, 0xA2, 0x36, 0xF0, 0x4B}};

namespace {

// Wall-clock seconds cut to a DWORD; used for start times and the host's seed.
DWORD NowSeconds() { return DWORD(CTime::GetCurrentTime().GetTime()); }

// The context SessionCallback appends each found session to.
struct SessionsFound {
    CPtrQueue<CNetSessionEntry>* list;
};

// Keeps only connections whose short name contains "TCP". Each kept one gets its own copy of the
// connection data (one zeroed byte when size is 0) and goes to the tail of the list. Returning
// TRUE for every connection, kept or not, lets the enumeration run through all of them.
BOOL EnumConnectionsCallback(const GUID* sp, const void* connection, DWORD size, const DPNAME* name, DWORD, void* context) {
    auto* list = static_cast<CPtrQueue<CNetConnection>*>(context);
    if (!name || !name->lpszShortNameA || !std::strstr(name->lpszShortNameA, "TCP")) return TRUE;
    auto* c = new CNetConnection;
    c->guidSP = *sp;
    c->pData = new BYTE[size ? size : 1]();
    if (size) std::memcpy(c->pData, connection, size);
    c->size = size;
    c->shortName = name->lpszShortNameA;
    c->longName = name->lpszLongNameA ? name->lpszLongNameA : "";
    list->AddTail(c);
    return TRUE;
}

// A timed-out call ends the enumeration. Otherwise each session is appended with its ids, its name
// (empty when absent) and an at-address flag.
BOOL SessionCallback(const DPSESSIONDESC2* desc, DWORD*, DWORD flags, void* context) {
    if (flags & DPESC_TIMEDOUT) return FALSE;
    auto* found = static_cast<SessionsFound*>(context);
    auto* e = new CNetSessionEntry;
    e->guidInstance = desc->guidInstance;
    e->guidApplication = desc->guidApplication;
    e->name = desc->lpszSessionNameA ? desc->lpszSessionNameA : "";
    e->atAddress = (flags & DPESC_ATADDRESS) ? 1 : 0;
    found->list->AddTail(e);
    return TRUE;
}

// A long name holding a seed: the decimal text of a 32-bit number; -1 (no
// seed) and anything that is not such a number give false.
bool ReadSeed(const CString& text, DWORD& seed) {
    const char* s = text.GetString();
    if (!*s) return false;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    // The host formats its seed as a signed long, so a seed above 0x7FFFFFFF arrives negative and
    // the lower bound keeps it: "-5" becomes 0xFFFFFFFB. An empty text, trailing characters and
    // "-1" all fail.
    if (*end != '\0' || v < -2147483648LL || v > 4294967295LL || v == -1) return false;
    seed = DWORD(v);
    return true;
}

}  // namespace

// The session start time and the lifetime start time both begin now; Reset then builds the session
// object.
CNetSession::CNetSession(INetSessionView* view, const int32_t* mode) : m_pMode(mode), m_pView(view) {
    m_startTime = m_totalStartTime = NowSeconds();
    Reset();
}

CNetSession::~CNetSession() {
    Close();
    ForgetResend();
}

void CNetSession::ForgetResend() {
    delete[] m_pResend;
    m_pResend = nullptr;
    m_resendSize = 0;
}

void CNetSession::FreeLastMessage() {
    delete[] m_pLastMessage;
    m_pLastMessage = nullptr;
    m_lastSize = 0;
}

// Stored so that Reset can apply them to each new object, and applied at once if an object exists.
void CNetSession::SetLinkTimes(DWORD keepaliveMs, DWORD lostMs) {
    m_keepaliveMs = keepaliveMs;
    m_lostMs = lostMs;
    if (m_pDirectPlay) m_pDirectPlay->SetLinkTimes(keepaliveMs, lostMs);
}

// Returns the session to an unconnected state and builds a fresh object. Connections found earlier
// are kept, so they are enumerated again only when the list is empty. The result tells whether at
// least one connection initialised.
BOOL CNetSession::Reset() {
    m_bReceiving = 1;
    FreeLastMessage();
    m_bConnectionReady = 0;
    m_bConnected = m_bConnectionInitialised = m_bIsHost = 0;
    m_chatLines.RemoveAll();
    m_chatFloodSaid = 0;
    m_chatWindowCount = 0;
    m_sessionList.RemoveAll();
    m_playerList.RemoveAll();
    m_incoming.RemoveAll();
    m_players.RemoveAll();
    m_bytesSent = m_bytesReceived = m_packetsSent = m_packetsReceived = 0;
    m_startTime = NowSeconds();
    ForgetResend();
    // A session object left from before goes first (its connections stay).
    if (m_pDirectPlay) {
        if (m_bLocalPlayerCreated) m_pDirectPlay->DestroyPlayer(m_local.id);
        m_bLocalPlayerCreated = 0;
        m_pDirectPlay->Close();
        m_pDirectPlay->Release();
        m_pDirectPlay = nullptr;
    }
    void* object = nullptr;
    // A failed creation leaves m_pDirectPlay null, so the other methods that test it do nothing.
    if (CoCreateInstance(CLSID_DirectPlay, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay3A, &object) != DP_OK || !object)
        return FALSE;
    m_pDirectPlay = static_cast<IDirectPlay3A*>(object);
    m_pDirectPlay->SetLinkTimes(m_keepaliveMs, m_lostMs);
    if (m_connections.IsEmpty()) {
        if (m_pDirectPlay->EnumConnections(&VELMOR_APPLICATION_GUID, EnumConnectionsCallback, &m_connections, 0) != DP_OK)
            return FALSE;
        // A successful enumeration that finds no TCP connection is also a failure.
        if (m_connections.IsEmpty()) return FALSE;
    }
    return InitConnections();
}

// Tries every connection. One that succeeds or was already initialised is enough for TRUE, which
// also sets m_bConnectionReady.
BOOL CNetSession::InitConnections() {
    BOOL ok = FALSE;
    for (const auto& c : m_connections) {
        HRESULT hr = m_pDirectPlay ? m_pDirectPlay->InitializeConnection(c->pData, 0) : DPERR_UNINITIALIZED;
        if (hr == DP_OK || hr == DPERR_ALREADYINITIALIZED) ok = TRUE;
    }
    m_bConnectionInitialised = BYTE(ok);
    if (ok) m_bConnectionReady = 1;
    return ok;
}

// Builds a TCP/IP address for the given host through a lobby object and adds it to the head of
// m_connections, ahead of the enumerated ones.
BOOL CNetSession::AddCustomAddress(const char* host) {
    void* object = nullptr;
    if (CoCreateInstance(CLSID_DirectPlayLobby, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlayLobby2A, &object) != DP_OK)
        return FALSE;
    auto* lobby = static_cast<IDirectPlayLobby2A*>(object);
    const char* text = host ? host : "";
    DWORD size = 80;
    BYTE* buffer = new BYTE[size];
    HRESULT hr = DPERR_GENERIC;
    // A few tries: a too-small buffer grows once; other errors are tried
    // again a bounded number of times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        hr = lobby->CreateAddress(DPSPGUID_TCPIP, DPAID_INet, text, DWORD(std::strlen(text) + 1), buffer, &size);
        // The call reports the size it needs in `size`, so the buffer is replaced with one of that
        // size before the next try.
        if (hr == DPERR_BUFFERTOOSMALL) {
            delete[] buffer;
            buffer = new BYTE[size];
            continue;
        }
        // E_INVALIDARG is not retried, since the host text itself is refused.
        if (hr == DP_OK || hr == E_INVALIDARG) break;
    }
    lobby->Release();
    // On failure the buffer is freed, and the reason is kept in m_lastError and shown.
    if (hr != DP_OK) {
        delete[] buffer;
        m_lastError.Format("ERROR: \"%s\" is not an address to join.", text);
        if (m_pView) m_pView->ReportNetError(m_lastError);
        return FALSE;
    }
    auto* c = new CNetConnection;
    c->guidSP = DPSPGUID_TCPIP;
    // The new connection takes ownership of the buffer, and its size is the length the call
    // reported.
    c->pData = buffer;
    c->size = size;
    c->shortName = "TCP/IP Connection to Custom Address";
    c->longName = "";
    m_connections.AddHead(c);
    return TRUE;
}

BOOL CNetSession::EnumSessions() {
    // With no object, or while connected, the session is closed and rebuilt first; a failed
    // rebuild gives FALSE.
    if (!m_pDirectPlay || m_bConnected) {
        Close();
        if (!Reset()) return FALSE;
    }
    m_sessions.RemoveAll();
    DPSESSIONDESC2 desc;
    desc.guidApplication = VELMOR_APPLICATION_GUID;
    SessionsFound found{&m_sessions};
    HRESULT hr;
    int guard = 0;
    do {
        hr = m_pDirectPlay->EnumSessions(&desc, 0, SessionCallback, &found, DPENUMSESSIONS_AVAILABLE | DPENUMSESSIONS_ASYNC);
    } while (hr == DPERR_CONNECTING && ++guard < 100);
    return hr == DP_OK;
}

// Rebuilds the list the screen shows from m_sessions; each entry's pEntry points at a session held
// there. AddHead puts the last session found first.
BOOL CNetSession::Refresh() {
    if (!EnumSessions()) return FALSE;
    m_sessionList.RemoveAll();
    for (const auto& e : m_sessions) {
        auto* entry = new CNetListEntry;
        entry->text = e->name;
        entry->name = e->name;
        entry->id = 1;
        entry->guid = e->guidInstance;
        entry->pEntry = e.get();
        m_sessionList.AddHead(entry);
    }
    return TRUE;
}

// A digest of m_kitFolder goes with the application id before each open, hosting and joining
// alike.
void CNetSession::SetIdentity() {
    uint8_t digest[kNetDigestBytes];
    ComputeKitDigest(m_kitFolder, digest);
    m_pDirectPlay->SetIdentity(VELMOR_APPLICATION_GUID, digest);
}

// Returns -2 without an initialised connection, and 0 when the open or the server player fails,
// after reporting and closing. Returns 1 on success.
int CNetSession::Host(const char* sessionName, const char* playerName) {
    if (!m_bConnectionInitialised || !m_pDirectPlay) return -2;
    m_playerList.RemoveAll();
    m_desc = DPSESSIONDESC2();
    m_desc.dwFlags = DPSESSION_KEEPALIVE;
    m_desc.guidApplication = VELMOR_APPLICATION_GUID;
    m_desc.dwMaxPlayers = 2;
    m_descName = sessionName ? sessionName : "";
    // The name points into m_descName, which stays a member so the pointer remains valid while
    // m_desc is in use.
    m_desc.lpszSessionNameA = m_descName.GetString();
    SetIdentity();
    DPNAME name;
    name.lpszShortNameA = playerName;
    if (m_pDirectPlay->Open(&m_desc, DPOPEN_CREATE) != DP_OK ||
        m_pDirectPlay->CreatePlayer(&m_local.id, &name, &m_receiveEvent, nullptr, 0, DPPLAYER_SERVERPLAYER) != DP_OK) {
        m_lastError = m_pDirectPlay->GetLastError().c_str();
        if (m_pView && !m_lastError.IsEmpty()) m_pView->ReportNetError(m_lastError);
        Close();
        return 0;
    }
    m_bLocalPlayerCreated = 1;
    m_local.name = playerName ? playerName : "";
    if (m_pView) m_pView->SetNetPlayerName(m_local.name);
    m_bConnected = 1;
    m_bIsHost = 1;
    // The host's seed is the current time; it is sent when the joiner's player appears.
    m_seed = NowSeconds();
    m_lastError.Empty();
    return 1;
}

// The blocking join. A failed open reports the error; a successful one creates the local player.
BOOL CNetSession::Join(const GUID& instance, const char* playerName) {
    if (!m_pDirectPlay) return FALSE;
    DPSESSIONDESC2 desc;
    desc.guidInstance = instance;
    SetIdentity();
    m_joinName = playerName ? playerName : "";
    if (m_pDirectPlay->Open(&desc, DPOPEN_JOIN) != DP_OK) return FailJoin();
    return EnterJoinedSession();
}

// Starts a join that may still be in progress. DPERR_CONNECTING gives TRUE, and StepJoin must then
// be called until it resolves. An immediate DP_OK enters the session at once.
BOOL CNetSession::BeginJoin(const GUID& instance, const char* playerName) {
    if (!m_pDirectPlay || m_bConnected || m_pDirectPlay->IsJoining()) return FALSE;
    m_joinDesc = DPSESSIONDESC2();
    m_joinDesc.guidInstance = instance;
    m_joinName = playerName ? playerName : "";
    SetIdentity();
    const HRESULT hr = m_pDirectPlay->Open(&m_joinDesc, DPOPEN_JOIN | DPOPEN_RETURNSTATUS);
    if (hr == DPERR_CONNECTING) return TRUE;
    if (hr == DP_OK) return EnterJoinedSession();
    return FailJoin();
}

// Returns 1 when connected, 0 while still connecting, and -1 when no join is under way or it
// failed. Each call repeats the same open with the kept m_joinDesc.
int CNetSession::StepJoin() {
    if (m_bConnected) return 1;
    if (!m_pDirectPlay || !m_pDirectPlay->IsJoining()) return -1;
    const HRESULT hr = m_pDirectPlay->Open(&m_joinDesc, DPOPEN_JOIN | DPOPEN_RETURNSTATUS);
    if (hr == DPERR_CONNECTING) return 0;
    if (hr == DP_OK) return EnterJoinedSession() ? 1 : -1;
    FailJoin();
    return -1;
}

BOOL CNetSession::IsJoining() const { return m_pDirectPlay && m_pDirectPlay->IsJoining(); }

void CNetSession::CancelJoin() {
    // The host sees the connection close; the battles found stay listed
    // and the search goes on.
    if (IsJoining()) m_pDirectPlay->Close();
}

// Always FALSE. The object's last error is shown when there is one.
BOOL CNetSession::FailJoin() {
    m_lastError = m_pDirectPlay ? m_pDirectPlay->GetLastError().c_str() : "";
    if (m_pView && !m_lastError.IsEmpty()) m_pView->ReportNetError(m_lastError);
    return FALSE;
}

// Creates the joiner's player (not a server player) under the name Join or BeginJoin kept. A
// failure closes the whole session.
BOOL CNetSession::EnterJoinedSession() {
    m_local.name = m_joinName;
    DPNAME name;
    name.lpszShortNameA = m_joinName.GetString();
    if (m_pDirectPlay->CreatePlayer(&m_local.id, &name, &m_receiveEvent, nullptr, 0, 0) != DP_OK) {
        m_lastError = "ERROR: The session ended before our player could join it.";
        if (m_pView) m_pView->ReportNetError(m_lastError);
        Close();
        return FALSE;
    }
    m_bLocalPlayerCreated = 1;
    if (m_pView) m_pView->SetNetPlayerName(m_local.name);
    m_bConnected = 1;
    m_bIsHost = 0;
    // The joiner's session timer starts here; the host restarts its own when a player joins.
    m_startTime = NowSeconds();
    m_lastError.Empty();
    return TRUE;
}

// Drops everything, connections included, so the next Reset enumerates them again.
void CNetSession::Close() {
    if (m_pDirectPlay) {
        if (m_bLocalPlayerCreated) m_pDirectPlay->DestroyPlayer(m_local.id);
        m_bLocalPlayerCreated = 0;
        m_pDirectPlay->Close();
        m_pDirectPlay->Release();
        m_pDirectPlay = nullptr;
    }
    m_connections.RemoveAll();
    m_sessions.RemoveAll();
    m_sessionList.RemoveAll();
    m_playerList.RemoveAll();
    m_incoming.RemoveAll();
    m_players.RemoveAll();
    m_bConnected = m_bConnectionInitialised = m_bIsHost = 0;
    m_desc = DPSESSIONDESC2();
    FreeLastMessage();
    ForgetResend();
}

void CNetSession::Stop() {
    m_bConnected = 0;
    m_bReceiving = 0;
    // Setting the receive event releases any wait on it before the session is closed.
    m_receiveEvent.SetEvent();
    Close();
}

void CNetSession::SetPlayerName(const char* name) {
    if (m_pDirectPlay) {
        DPNAME n;
        n.lpszShortNameA = name;
        // "-1" is the no-seed value, so a peer passing it to ReadSeed keeps its current seed.
        n.lpszLongNameA = "-1";
        m_pDirectPlay->SetPlayerName(m_local.id, &n, 0);
    }
    m_local.name = name ? name : "";
}

void CNetSession::SetSessionDesc() {
    // Closes the session to further joins and hands the updated description to the object.
    m_desc.dwFlags |= DPSESSION_JOINDISABLED;
    if (m_pDirectPlay) m_pDirectPlay->SetSessionDesc(&m_desc, 0);
}

// The previous message is freed first, so m_pLastMessage is valid only until the next call unless
// Pump takes it. Starts with 64 bytes and makes at most three tries while the buffer is too small,
// each with the size the last call reported.
BOOL CNetSession::Receive() {
    FreeLastMessage();
    if (!m_pDirectPlay) return FALSE;
    DWORD count = 0;
    if (m_pDirectPlay->GetMessageCount(m_local.id, &count) != DP_OK || count == 0) return FALSE;
    DWORD size = 64;
    BYTE* buffer = nullptr;
    HRESULT hr = DPERR_BUFFERTOOSMALL;
    for (int attempt = 0; attempt < 3 && hr == DPERR_BUFFERTOOSMALL; ++attempt) {
        delete[] buffer;
        buffer = new BYTE[size ? size : 1]();
        hr = m_pDirectPlay->Receive(&m_lastFrom, &m_lastTo, DPRECEIVE_ALL, buffer, &size);
    }
    if (hr != DP_OK) {
        delete[] buffer;
        return FALSE;
    }
    m_pLastMessage = buffer;
    m_lastSize = size;
    // Both the session counters and the lifetime counters grow with every message received.
    m_bytesReceived += int32_t(size);
    m_totalBytesReceived += int32_t(size);
    ++m_packetsReceived;
    ++m_totalPacketsReceived;
    return TRUE;
}

void CNetSession::CountSent(DWORD bytes) {
    m_bytesSent += int32_t(bytes);
    m_totalBytesSent += int32_t(bytes);
    ++m_packetsSent;
    ++m_totalPacketsSent;
}

BOOL CNetSession::Send(const BYTE* bytes, DWORD size, DPID to, DWORD flags, BYTE resent) {
    if (!m_pDirectPlay) return FALSE;
    if (!bytes) {
        // A resend: the kept tick or receipt, with its resent bit as asked.
        if (!m_pResend) return FALSE;
        // The bit is cleared and then set only when asked, in the kept copy itself, so that copy
        // keeps the state of its last send.
        DWORD word = AfxGetLE32(m_pResend + 4) & ~kNetResentBit;
        if (resent) word |= kNetResentBit;
        m_pResend[4] = BYTE(word);
        m_pResend[5] = BYTE(word >> 8);
        m_pResend[6] = BYTE(word >> 16);
        m_pResend[7] = BYTE(word >> 24);
        bytes = m_pResend;
        size = m_resendSize;
    }
    if (m_pDirectPlay->Send(m_local.id, to, flags, bytes, size) != DP_OK) return FALSE;
    const uint32_t type = NetMessageTypeOf(bytes, size);
    // The bytes != m_pResend test keeps a resend from freeing the very buffer it would copy from;
    // anything shorter than a tick header is not kept.
    if (bytes != m_pResend && (type == NET_TICK || type == NET_TICK_RECEIPT) && size >= kNetTickHeaderSize) {
        // Only ticks and receipts are kept for a resend, in their own slot.
        delete[] m_pResend;
        m_pResend = new BYTE[size];
        std::memcpy(m_pResend, bytes, size);
        m_resendSize = size;
    }
    // Only a successful send is counted.
    CountSent(size);
    return TRUE;
}

BOOL CNetSession::SendToAll(const BYTE* bytes, DWORD size, DWORD flags, BYTE resent) {
    return Send(bytes, size, DPID_ALLPLAYERS, flags, resent);
}

// A host gets FALSE. A joiner sends to the remote id, or to the host player while no remote id is
// known.
BOOL CNetSession::SendToPeer(const BYTE* bytes, DWORD size, DWORD flags, BYTE resent) {
    if (m_bIsHost) return FALSE;
    return Send(bytes, size, m_remote.id ? m_remote.id : DPID_HOSTPLAYER, flags, resent);
}

// Sends any bytes as they are, without keeping a resend copy and without a resent bit.
BOOL CNetSession::SendRaw(const BYTE* bytes, DWORD size, DPID to, DWORD flags) {
    if (!m_pDirectPlay || !bytes) return FALSE;
    if (m_pDirectPlay->Send(m_local.id, to, flags, bytes, size) != DP_OK) return FALSE;
    CountSent(size);
    return TRUE;
}

int CNetSession::Pump() {
    // Returns 7 when nothing is connected and after a normal pump, and -1 when receiving is off.
    if (!m_pDirectPlay || !m_bConnected) return 7;
    m_pDirectPlay->Service();
    if (!m_bReceiving) return -1;
    // Messages are drained only when the receive event is signalled, and then every waiting one is
    // read.
    if (m_receiveEvent.Lock(0)) {
        while (Receive()) {
            if (m_lastFrom == DPID_SYSMSG) {
                HandleSystemMessage();
                continue;
            }
            auto* q = new NetQueuedMessage;
            q->from = m_lastFrom;
            q->to = m_lastTo;
            q->pBytes = m_pLastMessage;
            q->size = m_lastSize;
            q->owns = 1;
            m_pLastMessage = nullptr;  // the queue owns it now
            m_lastSize = 0;
            m_incoming.AddTail(q);
        }
    }
    // Chat lines are aged and drawn in every mode but 15.
    if (!m_chatLines.IsEmpty() && (!m_pMode || *m_pMode != 15)) UpdateChatLines();
    if (m_pView) m_pView->AfterNetPump();
    return 7;
}

CString CNetSession::GetLossReason() const {
    return m_pDirectPlay ? CString(m_pDirectPlay->GetLastError().c_str()) : CString();
}

void CNetSession::LoseSession() {
    if (m_pView) m_pView->OnNetSessionLost();
}

void CNetSession::HandleSystemMessage() {
    DPSYSMSG msg;
    // A system message that cannot be read is ignored.
    if (!DPReadSystemMessage(m_pLastMessage, m_lastSize, msg)) return;
    switch (msg.dwType) {
    // A joined player is listed with a joined text, becomes the remote peer and gets a record in
    // m_players.
    case DPSYS_CREATEPLAYERORGROUP: {
        auto* entry = new CNetListEntry;
        entry->text.Format("%s has joined the battle", msg.shortName.c_str());
        entry->name = msg.shortName.c_str();
        entry->id = msg.dpId;
        m_playerList.AddTail(entry);
        if (m_pView) m_pView->OnNetPlayerJoined(m_playerList.GetCount() - 1);
        if (m_bIsHost) {
            // The seed travels to the joiner as our player's long name.
            CString seed;
            seed.Format("%ld", long(int32_t(m_seed)));
            DPNAME name;
            name.lpszShortNameA = m_local.name.GetString();
            name.lpszLongNameA = seed.GetString();
            m_pDirectPlay->SetPlayerName(m_local.id, &name, 0);
            // The host reseeds its own generator with the same seed and zeroes the call count, as
            // the joiner does when the seed reaches it.
            GameSrand(m_seed);
            RandCallCount = 0;
            m_startTime = NowSeconds();
        }
        m_remote.id = msg.dpId;
        m_remote.name = msg.shortName.c_str();
        auto* player = new CNetPlayer;
        player->id = msg.dpId;
        player->name = msg.shortName.c_str();
        m_players.AddTail(player);
        break;
    }
    case DPSYS_DESTROYPLAYERORGROUP: {
        // The list entry is matched by exact name, and the player record by id and by name without
        // regard to case; only the first match of each is removed.
        for (int i = 0; i < m_playerList.GetCount(); ++i)
            if (m_playerList.GetAt(i)->name == msg.shortName.c_str()) {
                m_playerList.RemoveAt(i);
                break;
            }
        for (int i = 0; i < m_players.GetCount(); ++i) {
            CNetPlayer* p = m_players.GetAt(i);
            if (p->id == msg.dpId && p->name.CompareNoCase(msg.shortName.c_str()) == 0) {
                m_players.RemoveAt(i);
                break;
            }
        }
        // The next player to join is sent this new seed.
        m_seed = NowSeconds();
        if (m_pView) m_pView->OnNetPlayerLeft();
        // The session counts as lost once no player records are left.
        if (m_players.IsEmpty()) LoseSession();
        break;
    }
    case DPSYS_SESSIONLOST:
        LoseSession();
        break;
    case DPSYS_SETPLAYERORGROUPNAME:
        // A rename from the host player carries the seed in its long name; a valid seed reseeds
        // the game and zeroes RandCallCount.
        if (msg.dpId == DPID_HOSTPLAYER) {
            m_remote.id = DPID_HOSTPLAYER;
            m_remote.name = msg.shortName.c_str();
            DWORD seed;
            if (ReadSeed(msg.longName.c_str(), seed)) {
                m_seed = seed;
                GameSrand(seed);
                RandCallCount = 0;
            }
        } else {
            for (const auto& e : m_playerList)
                if (e->id == msg.dpId) e->name = msg.shortName.c_str();
            // The player's record follows its name, or its leaving (told
            // by its last name) would never find it.
            for (const auto& p : m_players)
                if (p->id == msg.dpId) p->name = msg.shortName.c_str();
        }
        break;
    case DPSYS_CHAT: {
        // A peer that talks faster than anyone reads is flooding: the
        // surplus is dropped here, before it is shown or recorded, and the
        // player hears of it once a session.
        const DWORD now = GetTickCount();
        // A window of one second; the unsigned subtraction still gives the right gap when
        // GetTickCount wraps around.
        if (now - m_chatWindowStart >= 1000) {
            m_chatWindowStart = now;
            m_chatWindowCount = 0;
        }
        // The line that takes the count past kNetMaxChatPerSecond is dropped, and so is every
        // later line in the same window.
        if (++m_chatWindowCount > kNetMaxChatPerSecond) {
            if (!m_chatFloodSaid && m_pView)
                m_pView->ReportNetError("ERROR: The other player sends chat faster than it can be read; lines were "
                                        "dropped.");
            m_chatFloodSaid = 1;
            break;
        }
        AddChatLine(msg.text.c_str());
        if (m_pView) {
            m_pView->OnNetTraffic();
            m_pView->OnNetChat(msg.text.c_str());
        }
        break;
    }
    default:
        break;
    }
}

void CNetSession::AddChatLine(const char* text) {
    auto* line = new CNetChatLine;
    line->stamp = GetTickCount();
    line->text = text ? text : "";
    // Every stored line ends in a newline; one is added when missing, even to an empty text.
    if (line->text.IsEmpty() || line->text[line->text.GetLength() - 1] != '\n') line->text += "\n";
    m_chatLines.AddTail(line);
    // No screen shows more; the oldest go first.
    while (m_chatLines.GetCount() > kNetMaxChatLines) m_chatLines.RemoveHead();
}

// The line is recorded locally before sending, so it is shown even when the send fails. The byte
// counters add 12 to the text length for each chat.
BOOL CNetSession::SendChat(const char* text) {
    if (!m_pDirectPlay || !m_bConnected) return FALSE;
    CString line;
    line.Format("%s", text ? text : "");
    AddChatLine(line);
    DPCHAT chat;
    chat.lpszMessageA = line.GetString();
    if (m_pDirectPlay->SendChatMessage(m_local.id, 0, 0, &chat) != DP_OK) return FALSE;
    if (m_pView) m_pView->OnNetTraffic();
    m_bytesSent += line.GetLength() + 12;
    m_totalBytesSent += line.GetLength() + 12;
    ++m_packetsSent;
    ++m_totalPacketsSent;
    return TRUE;
}

void CNetSession::UpdateChatLines() {
    const int capacity = m_pView ? m_pView->GetChatCapacity() : 0;
    const DWORD now = GetTickCount();
    CString all, visible;
    int added = 0;
    // Walks from newest to oldest, subtracting the time since each line's stamp from its lifetime.
    // Every line goes into `all`, and live lines go into `visible` up to the view's capacity (0
    // without a view), both newest first.
    for (int i = m_chatLines.GetCount() - 1; i >= 0; --i) {
        CNetChatLine* line = m_chatLines.GetAt(i);
        line->lifetime -= int32_t(now - line->stamp);
        line->stamp = now;
        all += line->text;
        if (line->lifetime >= 1 && added < capacity) {
            visible += line->text;
            ++added;
        }
    }
    while (!m_chatLines.IsEmpty() && m_chatLines.GetHead()->lifetime <= 0) m_chatLines.RemoveHead();
    if (m_pView) m_pView->DrawChatLines(all, visible, m_chatLines.IsEmpty());
}

// The same ageing and removal as UpdateChatLines, without drawing.
void CNetSession::AgeChatLines() {
    const DWORD now = GetTickCount();
    for (const auto& line : m_chatLines) {
        line->lifetime -= int32_t(now - line->stamp);
        line->stamp = now;
    }
    while (!m_chatLines.IsEmpty() && m_chatLines.GetHead()->lifetime <= 0) m_chatLines.RemoveHead();
}

void CNetSession::FormatStats(DWORD startTime, bool running, const int32_t counts[4]) {
    if (running) {
        DWORD elapsed = NowSeconds() - startTime;
        // Hours in at least three digits, then minutes and seconds: 3725 seconds gives
        // "001:02:05".
        m_statsTime.Format("%0*d:%0*d:%0*d", 3, int(elapsed / 3600), 2, int(elapsed / 60 % 60), 2, int(elapsed % 60));
    } else {
        m_statsTime = "---:--:--";
    }
    // A width of -10 left-aligns each count in ten columns.
    m_statsText.Format(
        "Bytes sent:       %*ld\nBytes received:   %*ld\nPackets sent:     %*ld\nPackets received: %*ld\nTime:     %s",
        -10, long(counts[0]), -10, long(counts[1]), -10, long(counts[2]), -10, long(counts[3]), m_statsTime.GetString());
}

const char* CNetSession::GetStatsText() {
    const int32_t counts[4] = {m_bytesSent, m_bytesReceived, m_packetsSent, m_packetsReceived};
    // This session's counters; the time shows dashes while not connected.
    FormatStats(m_startTime, m_bConnected != 0, counts);
    return m_statsText.GetString();
}

const char* CNetSession::GetStatsTextLocal() {
    const int32_t counts[4] = {m_totalBytesSent, m_totalBytesReceived, m_totalPacketsSent, m_totalPacketsReceived};
    // The lifetime counters, timed from construction and always running.
    FormatStats(m_totalStartTime, true, counts);
    return m_statsText.GetString();
}
