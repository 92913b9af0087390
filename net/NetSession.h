// CNetSession: the game's one connection to the other player, a session of
// exactly two players (the host, whose player is 1, and the joiner) over
// the TCP session service of platform/net. The view makes it in its
// constructor and keeps it for the life of the window.
//
// It keeps the connections to try (the TCP/IP one, with a given address at
// the head), the battles found, the lobby's lists, the players, the chat
// lines and the traffic counts; it hosts or joins; it sends (keeping the
// last tick or receipt for a resend) and it is polled: Pump services the
// sockets, turns the session's system messages into the game's events and
// queues the application messages for the view's dispatcher. Nothing here
// blocks but Join and Host, for the length of a handshake; BeginJoin
// and StepJoin join without blocking.
//
// What the session needs of the view goes through INetSessionView, so the
// session can be driven alone (two of them in one test, or a child process).
#pragma once

#include <cstdint>

#include "net/PtrQueue.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/net/DirectPlay.h"

// What the session asks of the view that owns it.
class INetSessionView {
public:
    virtual ~INetSessionView() = default;
    // The document's player name becomes `name` (on hosting and joining).
    virtual void SetNetPlayerName(const CString& name) = 0;
    // A player joined; `row` is its index in the lobby's player list.
    virtual void OnNetPlayerJoined(int row) = 0;
    // A player left: no lobby row stays selected.
    virtual void OnNetPlayerLeft() = 0;
    // The session is gone (the peer vanished or was silent too long): the
    // view closes it, says so and returns to the lobby.
    virtual void OnNetSessionLost() = 0;
    // Something arrived from the peer (the lockstep's resend clock).
    virtual void OnNetTraffic() = 0;
    // A chat line arrived (a recorded demo keeps it).
    virtual void OnNetChat(const CString& text) = 0;
    // How many chat lines fit on the screen now.
    virtual int GetChatCapacity() = 0;
    // Shows the chat: every line and the lines still alive, newest first;
    // `noneLeft` when the last line has just gone.
    virtual void DrawChatLines(const CString& all, const CString& visible, bool noneLeft) = 0;
    // The end of every pump pass (the view dispatches here while a pause
    // popup holds the game).
    virtual void AfterNetPump() = 0;
    // A failure the player should read ("ERROR: ...").
    virtual void ReportNetError(const CString& text) = 0;
};

struct CNetPlayer {
    DPID id = 0;
    CString name;
};

struct CNetConnection {
    GUID guidSP;
    BYTE* pData = nullptr;  // owned
    DWORD size = 0;
    CString shortName;
    CString longName;
    ~CNetConnection() { delete[] pData; }
};

struct CNetSessionEntry {
    GUID guidInstance;
    GUID guidApplication;
    CString name;
    BYTE atAddress = 0;  // it answered at the address given, not only on the local network
};

// One row of a lobby list: a battle found (id 1, its instance id and entry)
// or a player in the session (its id).
struct CNetListEntry {
    CString text;
    CString name;
    DWORD id = 0;
    GUID guid;
    CNetSessionEntry* pEntry = nullptr;  // not owned: the session list's
};

// An application message waiting for the dispatcher. It owns its bytes
// until someone takes them (owns = 0, e.g. a file chunk kept for later).
struct NetQueuedMessage {
    DPID from = 0;
    DPID to = 0;
    BYTE* pBytes = nullptr;
    DWORD size = 0;
    BYTE owns = 1;
    ~NetQueuedMessage() {
        if (owns) delete[] pBytes;
    }
};

// The most chat lines kept (more than any screen shows), and the most the
// peer's may add in one second; the peer's surplus is dropped.
constexpr int kNetMaxChatLines = 64;
constexpr int kNetMaxChatPerSecond = 20;

struct CNetChatLine {
    int32_t lifetime = 4000;  // ms left
    DWORD stamp = 0;          // GetTickCount when last aged
    CString text;             // always ends in a line feed
};

// The game's application id: both games must carry the same.
extern const GUID VELMOR_APPLICATION_GUID;

class CNetSession : public CObject {
public:
    CNetSession(INetSessionView* view, const int32_t* mode);
    ~CNetSession() override;
    CNetSession(const CNetSession&) = delete;
    CNetSession& operator=(const CNetSession&) = delete;

    // Back to unconnected: lists and counts since the last reset emptied,
    // a fresh session object, the connections enumerated (if none are
    // kept) and initialised. FALSE when no connection can be had.
    BOOL Reset();
    BOOL InitConnections();
    // Puts a connection to `host` ("name" or "name:port") at the head of
    // the list. FALSE for a text that is no address.
    BOOL AddCustomAddress(const char* host);
    BOOL EnumSessions();
    // Looks for battles and rebuilds the session display list (newest
    // first). FALSE when the search could not run.
    BOOL Refresh();
    // 1 hosting, 0 failed (everything closed), -2 with no connection.
    int Host(const char* sessionName, const char* playerName);
    // Joins the battle found under `instance` and makes our player in it,
    // waiting for the host's answer (a host in this process is answered
    // meanwhile).
    BOOL Join(const GUID& instance, const char* playerName);
    // The same without waiting, for a window that goes on drawing: TRUE
    // when the join started (or is already done); StepJoin then takes it a
    // step on each call: 1 joined, 0 still under way, -1 failed (the reason
    // in GetLastError). CancelJoin gives it up; the search goes on.
    BOOL BeginJoin(const GUID& instance, const char* playerName);
    int StepJoin();
    BOOL IsJoining() const;
    void CancelJoin();
    void Close();
    void Stop();
    void SetPlayerName(const char* name);
    // Closes the hosted session to further joiners.
    void SetSessionDesc();

    // One waiting message into the last-received buffer; FALSE with none.
    BOOL Receive();
    // Sends to every other player (the host's way) or to the host (the
    // joiner's). Null bytes resend the kept tick or receipt with bit 31 of
    // its size word set to `resent`. Only ticks and receipts are kept, in a
    // slot of their own, so a control message or a cursor sent after a tick
    // never takes its place and a resent control message never carries the
    // bit. FALSE on the host for SendToPeer, and with nothing to resend.
    BOOL SendToAll(const BYTE* bytes, DWORD size, DWORD flags, BYTE resent);
    BOOL SendToPeer(const BYTE* bytes, DWORD size, DWORD flags, BYTE resent);
    BOOL SendRaw(const BYTE* bytes, DWORD size, DPID to, DWORD flags);
    // One pass: sockets serviced, messages received and handled. 7, or -1
    // when receiving is off.
    int Pump();

    // Appends a line (a line feed added when missing); past
    // kNetMaxChatLines the oldest goes.
    void AddChatLine(const char* text);
    BOOL SendChat(const char* text);
    void UpdateChatLines();
    void AgeChatLines();

    const char* GetStatsText();
    const char* GetStatsTextLocal();

    // Where the kit whose digest the handshake carries lives (the working
    // folder; tests point two sessions at different kits).
    void SetKitFolder(const CString& folder) { m_kitFolder = folder; }
    // Why the last host, join or link failed ("ERROR: ..."), or empty.
    const CString& GetLastError() const { return m_lastError; }
    IDirectPlay3A* GetDirectPlay() const { return m_pDirectPlay; }
    // True once the address given (AddCustomAddress) was asked and holds
    // no battle: nothing answers there, or nothing is hosted.
    bool AddressHasNoBattle() const { return m_pDirectPlay && m_pDirectPlay->AddressHasNoSession(); }
    // Why the link to the other game ended (it left, it closed, it fell
    // silent, it sent something malformed); empty when nothing says.
    CString GetLossReason() const;
    // The kept tick or receipt (null when none).
    const BYTE* GetResendBytes() const { return m_pResend; }
    DWORD GetResendSize() const { return m_resendSize; }
    // Empties the kept tick or receipt: a new battle or a new session
    // never resends what an earlier one sent.
    void ForgetResend();
    // Keepalive and loss times for every session object made from now on
    // (tests; the game keeps 1 s and 20 s).
    void SetLinkTimes(DWORD keepaliveMs, DWORD lostMs);

    IDirectPlay3A* m_pDirectPlay = nullptr;
    DPSESSIONDESC2 m_desc;
    CString m_descName;  // the stored description's session name
    CEvent m_receiveEvent;
    CNetPlayer m_local;
    CNetPlayer m_remote;
    DPID m_lastFrom = 0;
    DPID m_lastTo = 0;
    BYTE* m_pLastMessage = nullptr;  // owned
    DWORD m_lastSize = 0;
    BYTE m_bConnected = 0;
    BYTE m_bReceiving = 1;
    BYTE m_bConnectionInitialised = 0;
    BYTE m_bConnectionReady = 0;
    BYTE m_bIsHost = 0;
    BYTE m_bLocalPlayerCreated = 0;
    const int32_t* m_pMode = nullptr;
    DWORD m_seed = 0;
    INetSessionView* m_pView = nullptr;
    BYTE* m_pResend = nullptr;  // owned
    DWORD m_resendSize = 0;

    CPtrQueue<CNetListEntry> m_sessionList;
    CPtrQueue<CNetListEntry> m_playerList;
    CPtrQueue<NetQueuedMessage> m_incoming;
    CPtrQueue<CNetPlayer> m_players;
    CPtrQueue<CNetChatLine> m_chatLines;
    CPtrQueue<CNetConnection> m_connections;
    CPtrQueue<CNetSessionEntry> m_sessions;

    int32_t m_bytesSent = 0, m_bytesReceived = 0, m_packetsSent = 0, m_packetsReceived = 0;
    int32_t m_totalBytesSent = 0, m_totalBytesReceived = 0, m_totalPacketsSent = 0, m_totalPacketsReceived = 0;
    DWORD m_startTime = 0;       // seconds; since the last reset or join
    DWORD m_totalStartTime = 0;  // seconds; since construction

private:
    void HandleSystemMessage();
    void LoseSession();
    BOOL Send(const BYTE* bytes, DWORD size, DPID to, DWORD flags, BYTE resent);
    // The statistics text of four counts (bytes sent, received, packets
    // sent, received) and a start time; "---:--:--" unless running.
    void FormatStats(DWORD startTime, bool running, const int32_t counts[4]);
    void CountSent(DWORD bytes);
    void SetIdentity();
    // The end of a join: our player made in the session, or the failure
    // said.
    BOOL EnterJoinedSession();
    BOOL FailJoin();
    void FreeLastMessage();
    DPSESSIONDESC2 m_joinDesc;
    CString m_joinName;
    CString m_kitFolder = ".";
    CString m_lastError;
    CString m_statsTime, m_statsText;
    DWORD m_chatWindowStart = 0;  // the peer's chat counted per second
    int m_chatWindowCount = 0;
    BYTE m_chatFloodSaid = 0;
    DWORD m_keepaliveMs = kNetKeepaliveMs;
    DWORD m_lostMs = kNetLostMs;
};
