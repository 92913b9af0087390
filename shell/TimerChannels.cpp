// The three timer channels, the idle entry, the wait pump and the on-screen
// text entry.
#include <algorithm>
#include <cstring>

#include "core/GameTables.h"
#include "core/KeepValue.h"
#include "net/NetSession.h"
#include "shell/OrvaneApp.h"
#include "shell/OrvaneView.h"

void COrvaneView::SetTimerInterval1(int interval) { SetTimerInterval(0, interval); }
void COrvaneView::SetTimerInterval2(int interval) { SetTimerInterval(1, interval); }
void COrvaneView::SetTimerInterval3(int interval) { SetTimerInterval(2, interval); }

void COrvaneView::SetTimerInterval(int channel, int interval) {
    if (TimerHandle) {
        KillTimer(1);
        TimerHandle = 0;
    }
    COrvaneApp* app = GetOrvaneApp();
    if (app && app->GetIdleView() == this) app->SetIdleView(nullptr);

    CTimerChannel& c = Channels[channel];
    c.PrevInterval = c.Interval;
    c.Interval = interval;
    c.Active = interval != 0 ? 1 : 0;

    int shortest = 0;
    bool idle = false;
    for (const CTimerChannel& ch : Channels) {
        if (ch.Interval < 0) idle = true;
        if (ch.Interval > 0 && (shortest == 0 || ch.Interval < shortest)) shortest = ch.Interval;
    }
    if (idle && app) app->SetIdleView(this);
    if (shortest > 0 && m_hWnd) TimerHandle = SetTimer(1, UINT(shortest));
}

void COrvaneView::HoldTimers() {
    // Held already, the channels stand at 0: the periods to put back are
    // those saved by the first hold.
    if (!GamePaused)
        for (int i = 0; i < 3; ++i) SavedIntervals[i] = Channels[i].Interval;
    SetTimerInterval1(0);
    SetTimerInterval2(0);
    SetTimerInterval3(0);
    GamePaused = 1;
}

void COrvaneView::ReleaseTimers() {
    GamePaused = 0;
    SetTimerInterval1(SavedIntervals[0]);
    SetTimerInterval2(SavedIntervals[1]);
    SetTimerInterval3(SavedIntervals[2]);
}

void COrvaneView::ResumeTimers() {
    if (!GamePaused || IsConnected()) return;
    ReleaseTimers();
}

void COrvaneView::OnTimer(UINT_PTR id) {
    if (id == kLogTimerId) {
        // The battle draws its log with the field; while a popup holds the
        // battle up, the log is drawn by itself (a picture kept over the
        // popup says where it went).
        if (!LogChanged) return;
        if (GameMode != MODE_BATTLE) DrawMessages();
        else if (PopupOpen) DrawBattleOverlays(false);
        return;
    }
    DWORD now = GetTickCount();
    for (int n = 0; n < 3; ++n) {
        CTimerChannel& c = Channels[n];
        // The difference is signed, so a wrap of the clock does not stop a
        // channel; a negative interval is due on every call.
        if (c.Interval != 0 && int32_t(now - c.LastRun) > c.Interval) {
            OnTimerStep(n + 1);
            Channels[n].LastRun = now;
        }
    }
}

void COrvaneView::OnIdle() {
    if (!TickGuard) OnTimer(1);
}

DWORD COrvaneView::IdleWaitMs(std::vector<pollfd>& handles) const {
    // The battle is the one screen run by idle passes. What it does only
    // by the clock and is not foreseen here (a notice's end, the chat's and
    // the statistics' redraw) comes at most this late.
    constexpr DWORD kLongestIdleWaitMs = 10;
    if (GameMode != MODE_BATTLE || !Battle || TickGuard) return 0;
    // Work left for the next pass.
    if (ScreenshotRequest || NetReturnToLobby || PendingNetMode >= 0 || NetNextMode != -1 || EntryRedraw ||
        !GetDirtyRects().empty())
        return 0;
    const DWORD now = GetTickCount();
    DWORD wait = kLongestIdleWaitMs;
    auto dueAt = [&](DWORD when) { wait = std::min(wait, DWORD(std::max<int32_t>(int32_t(when - now), 0))); };
    const bool connected = IsConnected();
    const bool held = connected && (NetBattleEnd || WaitingForTick || WaitingForAck);
    if (Channels[0].Active && !held && (connected || !Scrolling)) dueAt(LastBattleStep + BattleStepPeriod());
    if (Scrolling) dueAt(LastScrollStep + ScrollStepPeriod());
    if (connected) {
        if (NetSession->m_incoming.GetCount() > 0) return 0;
        if (WaitingForTick) dueAt(NetLastTraffic + DWORD(ResendTimeout * 1000.0) + 1);
        if (NetBattleEnd) dueAt(NetBattleEndTime + NetBattleEndTimeout + 1);
        if (const IDirectPlay3A* link = NetSession->GetDirectPlay()) link->GetWaitHandles(handles, wait);
    }
    return wait;
}

bool COrvaneView::WaitWhileFlag(BYTE* flag, int timeoutSeconds, int cancelButton) {
    DWORD start = GetTickCount();
    int mode = GameMode;
    WaitCancelled = 0;
    CancelHeld = 0;
    if (!*flag) return true;
    // Every wait but the modal text entry's own is one for the other game.
    CKeepValue<CPeerWaitMark> mark(PeerWaitMark, flag == &TextEntryActive ? PeerWaitMark : MarkPeerWait(flag));
    while (*flag) {
        if (timeoutSeconds >= 0 && int32_t(GetTickCount() - start) > timeoutSeconds * 1000) break;
        if (!IsConnected() && !TextEntryActive) break;
        if (GameMode != mode) break;
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Whatever clears the flag (or ends the wait: a lost link, a
            // mode change) comes with a message or a timer, which ends the
            // wait at once; it never goes past the time-out. On the tests'
            // virtual clock it moves on in short steps, as it always has.
            const int32_t longest = AfxWaitsInRealTime() ? 1000 : 10;
            int32_t wait = longest;
            if (timeoutSeconds >= 0)
                wait = std::clamp<int32_t>(timeoutSeconds * 1000 + 1 - int32_t(GetTickCount() - start), 1, longest);
            WaitMessageTimeout(DWORD(wait));
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The program is ending: stop waiting and leave the quit to the
            // outer loop.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (IsEscapeRepeat(msg)) continue;
        if (cancelButton && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && !TextEntryActive) {
            WaitCancelled = 1;
            break;
        }
        // Clicks made while waiting are lost, but for the wait's own
        // Cancel; keys and timers go through.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MBUTTONDBLCLK &&
            !(msg.message == WM_MOUSEMOVE && GameMode == MODE_SBTTL_MENU)) {
            if (cancelButton && TakeCancelClick(msg, cancelButton)) {
                WaitCancelled = 2;
                break;
            }
            continue;
        }
        DispatchMessage(&msg);
    }
    if (CancelHeld) SetButtonState(cancelButton, TRUE, FALSE, TRUE);
    CancelHeld = 0;
    return !*flag;
}

bool COrvaneView::TakeCancelClick(const MSG& msg, int id) {
    const int x = int16_t(LOWORD(msg.lParam)), y = int16_t(HIWORD(msg.lParam));
    const bool over = GetButtons().HitTestId(x, y, TRUE) == id;
    if (msg.message == WM_LBUTTONDOWN && over) {
        CancelHeld = 1;
        SetButtonState(id, FALSE, FALSE, TRUE);
    } else if (msg.message == WM_LBUTTONUP && CancelHeld) {
        CancelHeld = 0;
        SetButtonState(id, TRUE, FALSE, TRUE);
        return over;
    }
    return false;
}

bool COrvaneView::DrawsOnField() const { return GameMode == MODE_BATTLE && !m_bFullWindow; }

CPoint COrvaneView::WindowToBuffer(CPoint p) const {
    if (DrawsOnField()) ScreenToField(p);
    return p;
}

CRect COrvaneView::RestoreWindowRect(const CRect& r) {
    if (!DrawsOnField()) {
        RedrawRect(&r, &GetIcons());
        return r;
    }
    const CRect onField = r & m_rcFieldArea;
    if (!onField.IsRectEmpty()) RedrawRect(&onField, &GetVisibleIcons(), FALSE, FALSE);
    return onField;
}

void COrvaneView::ShowWindowRect(const CRect& r) {
    if (r.IsRectEmpty()) return;
    if (!DrawsOnField()) {
        Render(&r);
        return;
    }
    // The open panels stand over whatever is drawn on the field.
    if (OverlayFlags) RefreshOverlayIcons();
    RenderFieldRect(r);
}

void COrvaneView::RedrawWindowRect(const CRect& r) { ShowWindowRect(RestoreWindowRect(r)); }

void COrvaneView::RedrawScreenRect(const CRect& r) {
    CRect shown = RestoreWindowRect(r);
    if (!DrawsOnField() && !shown.IsRectEmpty()) {
        SetButtonState(-1, TRUE, FALSE, FALSE);
        CRect both;
        if (!WaitingBannerText.IsEmpty() && both.IntersectRect(&shown, &WaitingBannerRect)) {
            WaitingBannerRect = DrawNotice(WaitingBannerText);
            shown |= WaitingBannerRect;
        }
        if (!TransferSignText.IsEmpty() && both.IntersectRect(&shown, &TransferSignRect)) shown |= DrawTransferSign();
        const CRect texts = RedrawScreenTextsUnder(shown);
        if (!texts.IsRectEmpty()) shown |= texts;
    }
    ShowWindowRect(shown);
}

int COrvaneView::EntryFirstShown() const {
    // The text and its caret: what passes the line's letters moves it on.
    if (EntryColumns <= 0) return 0;
    return std::max(0, EntryText.GetLength() + 1 - EntryColumns);
}

void COrvaneView::DrawTextEntry() {
    int lw = GetLetterWidth(), lh = GetLetterHeight();
    // The line's own extent: its longest text and the caret, or the
    // letters it shows, no further, so that what stands beside it is left
    // alone.
    const int letters = EntryColumns > 0 ? std::min(EntryColumns, EntryMaximum + 1) : EntryMaximum + 1;
    const int right = std::min<int>(m_nScreenWidth, EntryX + letters * lw);
    const CRect line = RestoreWindowRect(CRect(EntryX, EntryY, right, EntryY + lh));
    if (line.IsRectEmpty()) return;
    const CPoint at = WindowToBuffer(CPoint(EntryX, EntryY));
    EntryDrawnOver = m_rcVisible;
    const int first = EntryFirstShown();
    CString shown = EntryText.Mid(first) + " ";
    DrawLetterText(shown, at.x, at.y);
    int caretX = at.x + (EntryText.GetLength() - first) * lw;
    // The caret: a gold block one letter wide.
    FillRect(caretX, at.y, caretX + lw, at.y + lh, 0xE0DD00, FALSE);
    ShowWindowRect(line);
}

void COrvaneView::DrawBattleTextEntry(bool fieldDrawn) {
    if (!TextEntryActive || !ChatOpen || !IsConnected() || !DrawsOnField()) return;
    // The line was drawn into the field: whatever the field drew again may
    // have covered it, and a scroll has.
    if (!EntryRedraw && !fieldDrawn && EntryDrawnOver == m_rcVisible) return;
    EntryRedraw = 0;
    DrawTextEntry();
}

bool COrvaneView::OpenTextEntry(const CString& text, int x, int y, int maximum, int minimum, int columns) {
    if (TextEntryActive) return false;
    TextEntryActive = 1;
    EntryColumns = std::max(0, columns);
    EntryText = text;
    EntryX = x;
    EntryY = y;
    EntryMaximum = maximum;
    EntryMinimum = minimum;
    EntryChanged = 0;
    EntryRedraw = 0;
    return true;
}

bool COrvaneView::EditTextOnScreen(CString& text, int x, int y, int maximum, int minimum, int columns) {
    // An open chat line steps aside for the entry asked for, which takes
    // the keys: what is typed there is the entry's, never the line's. The
    // line comes back afterwards as it was typed, where the screen the game
    // is then on puts it (or closes unsent with the session).
    const bool chatAside = ChatOpen != 0;
    const CString chatTyped = EntryText;
    const BYTE chatChanged = EntryChanged;
    if (chatAside) EndChatLine(false);

    bool taken = false;
    if (OpenTextEntry(text, x, y, maximum, minimum, columns)) {
        while (ShowCursor(FALSE) >= 0) {
        }
        DrawTextEntry();

        int mode = GameMode;
        WaitWhileFlag(&TextEntryActive, -1);
        bool completed = !TextEntryActive;
        // An entry abandoned by a mode change or a lost session is closed
        // here, or every later entry would refuse to open.
        TextEntryActive = 0;

        if (completed && GameMode == mode && IsConnected()) {
            int lw = GetLetterWidth();
            int caretX = EntryX + (EntryText.GetLength() - EntryFirstShown()) * lw;
            RedrawWindowRect(CRect(caretX, EntryY, caretX + lw, EntryY + GetLetterHeight()));
            text = EntryText;
            taken = true;
        }
        while (ShowCursor(TRUE) < 0) {
        }
    }

    if (chatAside) {
        ChatOpen = 1;
        EntryText = chatTyped;
        EntryChanged = chatChanged;
        CarryChatLine();
    }
    return taken;
}

bool COrvaneView::OnTextEntryKey(int character) {
    if (!TextEntryActive) return false;
    static const char kAccepted[] = "/.,;:'*\"?!% -()[]@\\";
    bool letterOrDigit = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                         (character >= '0' && character <= '9');
    bool mark = character > 0 && character < 128 && std::strchr(kAccepted, character) != nullptr;
    if (letterOrDigit || mark) {
        if (EntryText.GetLength() < EntryMaximum) {
            EntryText += char(character);
            if (character != ' ') EntryChanged = 1;
        }
    } else if (character == 8) {
        if (EntryText.GetLength() > EntryMinimum) {
            EntryText = EntryText.Left(EntryText.GetLength() - 1);
            if (EntryText.GetLength() == EntryMinimum) EntryChanged = 0;
        }
    } else if (character == 13) {
        if (EntryText.GetLength() >= EntryMinimum) TextEntryActive = 0;
        // The chat line has no loop of its own to end: it goes now.
        if (!TextEntryActive && ChatOpen) {
            EndChatLine(true);
            return true;
        }
    }
    // On the battle screen the battle's drawing pass shows the line.
    if (GameMode == MODE_BATTLE)
        EntryRedraw = 1;
    else if (TextEntryActive)
        DrawTextEntry();
    return true;
}
