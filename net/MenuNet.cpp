// The battle menu in two-player play: the host chooses and the joiner
// follows. The host's choice goes to the joiner as the pushed button (the
// battle) and then the mode with the battle's seed; the joiner's screen
// shows the other player's pointer and a banner while it waits.
#include <algorithm>
#include <ctime>

#include "core/KeepValue.h"
#include "core/Random.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "world/Campaign.h"

namespace {
constexpr const char* kWaitForBattle = "Waiting for opponent to select a battle [Push 'T' to chat]...";
}  // namespace

BOOL COrvaneView::SendNetAndWait(const BYTE* bytes, DWORD size, DWORD timeoutMs, const char* waiting) {
    if (!IsConnected()) return FALSE;
    NetSession->SendToAll(bytes, size, 1, 0);
    WaitingForAck = 1;
    return WaitForPeerAnswer(timeoutMs, waiting);
}

BOOL COrvaneView::WaitForPeerAnswer(DWORD timeoutMs, const char* waiting) {
    if (!timeoutMs) timeoutMs = NetAnswerTimeoutMs;
    // Ends on the answer, a loss of the session, a change of mode or the
    // time-out, after which the game against the silent peer is given up.
    const int32_t from = GameMode;
    const DWORD start = GetTickCount();
    // A wait with a sign is one where the players wait for each other: T
    // opens the chat line there, and the wait runs on while it is typed.
    CKeepValue<BYTE> chat(ChatAllowed, waiting ? BYTE(1) : ChatAllowed);
    CKeepValue<CPeerWaitMark> mark(PeerWaitMark, MarkPeerWait(&WaitingForAck));
    if (waiting) DrawWaitingBanner(waiting);
    MSG msg;
    while (WaitingForAck && IsConnected() && GameMode == from) {
        if (GetTickCount() - start > timeoutMs) {
            if (waiting) WaitingBannerText.Empty();
            PeerWaitMark = {};
            GiveUpSilentPeer(timeoutMs);
            return FALSE;
        }
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The answer comes through the link: it is read here, between
            // short waits for the window's own messages.
            PumpNetSession();
            ProcessNetMessages();
            if (WaitingForAck) WaitMessageTimeout(10);
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (IsEscapeRepeat(msg)) continue;
        // Clicks made meanwhile are dropped: the screen waits for the peer.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MBUTTONDBLCLK && msg.message != WM_MOUSEMOVE) continue;
        DispatchMessage(&msg);
    }
    if (waiting) WaitingBannerText.Empty();
    return IsConnected() && GameMode == from && !WaitingForAck;
}

void COrvaneView::GiveUpSilentPeer(DWORD timeoutMs) {
    WaitingForAck = 0;
    LeaveNetGame();
    CString text;
    text.Format("ERROR: The other player did not answer within %u seconds; the game against them is closed.",
                unsigned(timeoutMs / 1000));
    AfxMessageBox(text);
    NetReturnToLobby = 1;
    WakeLoopForNetMode();
}

BOOL COrvaneView::SendNetModeAndWait(int32_t mode, const char* label, uint32_t seed) {
    NetBytes m = BuildModeSwitch(uint32_t(mode), label, seed);
    return SendNetAndWait(m.data(), DWORD(m.size()));
}

BOOL COrvaneView::SendBattleChoice(int32_t battle) {
    BattleNumber = battle;
    BattleMap = CCampaign::getHostileATtackID(battle);
    NetBytes pushed = BuildButtonBattle(uint32_t(battle));
    if (!SendNetAndWait(pushed.data(), DWORD(pushed.size()))) return FALSE;
    const uint32_t seed = uint32_t(std::time(nullptr));
    BattleSeed = seed;
    if (!SendNetModeAndWait(MODE_SINGLE_BATTLE, "change to SINGLE_BATTLE_MODE", seed)) return FALSE;
    GameSrand(seed);
    RandCallCount = 0;
    ChangeMode(MODE_SINGLE_BATTLE);
    return TRUE;
}

void COrvaneView::DrawWaitingBanner(const char* text) {
    // The sign stands whole in the screen's notice area, clear of its
    // frames and buttons; what it covered before comes back first.
    CRect old = WaitingBannerRect;
    if (!old.IsRectEmpty()) RedrawRect(&old, &GetIcons());
    WaitingBannerRect = DrawNotice(text);
    old.UnionRect(&old, &WaitingBannerRect);
    Render(&old);
    WaitingBannerText = text;
}

void COrvaneView::StepNetBattleMenu(int channel) {
    if (channel != 3 || !IsConnected()) return;
    UpdateGhostCursors();
    if (!NetSession->m_bIsHost && !WaitingBannerShown && GameMode == MODE_SBTTL_MENU) DrawWaitingBanner(kWaitForBattle);
}

bool COrvaneView::IsMenuClient() const { return IsConnected() && !NetSession->m_bIsHost; }
