// The tick routine: the body of the game loop, run by the due channels.
#include <algorithm>
#include <utility>

#include "platform/win/Dialog.h"
#include "shell/OrvaneView.h"

void COrvaneView::OnTimerStep(int channel) {
    // Overlays are drawn before the guard, so they stay up to date even
    // while a nested call holds it.
    if (ScreenshotRequest) {
        ScreenshotRequest = 0;
        SaveScreenshot(0, 1);
    }
    if (GameMode != MODE_BATTLE && LogChanged) DrawMessages();
    DrawNetStatistics();

    // The link to the peer is kept (written, read, kept alive) on every
    // pass, also inside a dialog or a wait that holds the guard.
    ServiceNetLink();
    // A chat line the session's loss cut off closes unsent.
    if (ChatOpen && !IsConnected()) EndChatLine(false);
    // While the peer's pause holds a popup up inside the dispatcher, its
    // end can only come through here.
    if (NetPauseOpen && PausedByPeer && TickGuard) {
        PumpNetSession();
        if (GameMode == MODE_BATTLE)
            ProcessBattleMessages();
        else
            ProcessNetMessages();
    }
    // A battle about to be left (the peer gone, its end, a mode the peer
    // asked for) takes its popups with it first: the pause box never stands
    // over the next screen, which is drawn once the box is gone, with the
    // game's own letters.
    if ((NetReturnToLobby || PendingNetMode >= 0 || NetNextMode != -1 || DemoOver) && CloseBattlePopupsForLeaving())
        return;
    // Any other dialog or box of the screen being left goes the same way,
    // before the next screen is drawn: one left open would stand over it,
    // or come back on it once its loop runs again. Each box that says why
    // the screen is left has been answered before the leaving is owed.
    if ((NetReturnToLobby || PendingNetMode >= 0 || NetNextMode != -1) && AfxEndModalDialogs(IDCANCEL) > 0) return;
    // A box the player opened over a wait for the other game goes once
    // the wait's answer has come: what the wait owes the other game then
    // (an answer, the next call) goes out when due, and both games go on.
    if (EndBoxesOverAnsweredWait()) return;
    // The lobby's status line goes on behind a box its step holds up (the
    // session's loss: the line says the same as the box).
    if (TickGuard && GameMode == MODE_DUAL && LobbyHitGrid && (channel == 1 || channel == 3)) {
        DrawLobbyStatusLine();
        Render(&StatusRect);
    }
    if (TickGuard) return;
    TickGuard = 1;
    if (DemoOver) {
        if (GameMode == MODE_BATTLE && DemoPlayback) LeaveDemoPlayback(TRUE);
        DemoOver = 0;
    }
    if (NetReturnToLobby) {
        NetReturnToLobby = 0;
        // Already there, the lobby goes back to its first screen.
        if (GameMode == MODE_DUAL) ResetLobby();
        else ChangeMode(MODE_DUAL);
    }
    // A mode the peer asked for is taken here, at the top of the loop,
    // never inside the pump that brought it.
    TakePendingNetMode();
    // In the battle the lockstep reads the peer's messages, with its
    // resends and the mode changes they ask for; elsewhere the dispatcher.
    if (GameMode == MODE_BATTLE) {
        if (IsConnected()) PumpNetSession();
        StepBattleNetwork();
    } else if (IsConnected() && channel == 3) {
        PumpNetSession();
        ProcessNetMessages();
    }
    // The timed work of the screens that have it (the battle-select menu,
    // the world map, the lobby and the battle) runs here by mode, with the
    // channel.
    if (GameMode == MODE_SBTTL_MENU) DrawWaitForBattle(channel);
    if (GameMode == MODE_WORLD_MAP) StepWorldAnimation(channel);
    if (GameMode == MODE_DUAL && (channel == 1 || channel == 3)) StepDualLobby(channel);
    if (GameMode == MODE_BATTLE && Channels[0].Active) {
        BattleStep();
        DrawBattleScene();
    }
    TickGuard = 0;
    // What the armies have to tell the player, once the step has run and
    // the guard is down: against a peer the battle (and the link) go on
    // behind the popup. One popup at a time.
    if (GameMode == MODE_BATTLE && !PopupOpen) ShowArmyMessages();
    // An order waiting for its point keeps its cursor, whatever was shown
    // meanwhile (another window's, a popup's once it is gone).
    if (HCURSOR battle = BattleScreenCursor(); battle && !PopupOpen) ::SetCursor(battle);
}

COrvaneView::CPeerWaitMark COrvaneView::MarkPeerWait(const BYTE* flag) {
    const size_t open = AfxGetModals().size();
    return {flag, nullptr, open, open};
}

COrvaneView::CPeerWaitMark COrvaneView::MarkPeerWait(std::function<bool()> answered) {
    const size_t open = AfxGetModals().size();
    return {nullptr, std::move(answered), open, open};
}

bool COrvaneView::EndBoxesOverAnsweredWait() {
    CPeerWaitMark& wait = PeerWaitMark;
    if (!wait.flag && !wait.answered) return false;
    const size_t open = AfxGetModals().size();
    // With no box over it, the wait's own loop reads its answer.
    if (open <= wait.below) {
        wait.seen = open;
        return false;
    }
    // Only a box seen open while the wait still waited is the player's
    // (the options, a keyword's box): one raised after the answer says
    // something of its own and stays until it is read.
    if (wait.answered ? !wait.answered() : *wait.flag != 0) {
        wait.seen = open;
        return false;
    }
    return AfxEndModalDialogs(IDCANCEL, wait.below, std::min(wait.seen, open)) > 0;
}
