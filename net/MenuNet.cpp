// The battle menu in two-player play: the host chooses and the joiner
// follows. The host's choice goes to the joiner as the pushed button (the
// battle) and then the mode with the battle's seed; the joiner's screen
// shows the other player's pointer and a banner while it waits.
#include <ctime>

#include "core/Random.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "world/Campaign.h"

namespace {
// Where the waiting banners stand: a left margin and a margin above the
// screen's bottom edge.
constexpr int kBannerLeft = 20, kBannerBottom = 40;
constexpr const char* kWaitForBattle = "Waiting for opponent to select a battle [Push 'T' to chat]...";
}  // namespace

BOOL COrvaneView::SendNetAndWait(const BYTE* bytes, DWORD size) {
    if (!IsConnected()) return FALSE;
    NetSession->SendToAll(bytes, size, 1, 0);
    WaitingForAck = 1;
    // Ends on the acknowledgement, a loss of the session or a change of
    // mode; no time-out, as the peer may be reading a dialog.
    const int32_t from = GameMode;
    MSG msg;
    while (WaitingForAck && IsConnected() && GameMode == from) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // Clicks made meanwhile are dropped: the screen waits for the peer.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MBUTTONDBLCLK && msg.message != WM_MOUSEMOVE) continue;
        DispatchMessage(&msg);
        if (IsConnected()) {
            PumpNetSession();
            ProcessNetMessages();
        }
    }
    return IsConnected() && GameMode == from && !WaitingForAck;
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
    const int y = m_nScreenHeight - kBannerBottom;
    CRect line(kBannerLeft, y, m_nScreenWidth, y + GetLetterHeight());
    RedrawRect(&line, &GetIcons());
    DrawLetterText(text, kBannerLeft, y);
    Render(&line);
}

void COrvaneView::StepNetBattleMenu(int channel) {
    if (channel != 3 || !IsConnected()) return;
    UpdateGhostCursors();
    if (!NetSession->m_bIsHost && !WaitingBannerShown && GameMode == MODE_SBTTL_MENU) DrawWaitingBanner(kWaitForBattle);
}

bool COrvaneView::IsMenuClient() const { return IsConnected() && !NetSession->m_bIsHost; }
