// The battle's popups from the view's side: which dialog shows what, how the
// battle clock waits while one is up, and the army messages and the pause
// that open them.
#include <strings.h>

#include <algorithm>

#include "Animate/PortraitNames.h"
#include "Animate/DialogPictureNames.h"
#include "army/Army.h"
#include "core/WorldNames.h"
#include "platform/win/Win.h"
#include "shell/OrvaneView.h"
#include "ui/MessageDlg.h"
#include "ui/PopupMessageDlg.h"
#include "ui/YesNoDlg.h"
#include "ui/YesNoImageDlg.h"
#include "world/Person.h"

namespace {
const int kPauseMessage = 13;
const UINT_PTR kPopupTimer = 4;
const int kAutoCloseSeconds = 5;
const int kPauseKey = VK_PAUSE;
}  // namespace

CString COrvaneView::GetPicturesFolder() const {
    const COrvaneDoc* doc = GetDocument();
    return doc ? doc->GetPicturesPath() : PicturesFolder;
}

CString COrvaneView::BattleClanName(int side) const {
    int clan = BattleClans[side & 3];
    return clan >= 1 && clan <= 13 ? CString(kClanNames[clan]) : CString();
}

void COrvaneView::DoMessagePopup(const char* name) {
    CMessageDlg dlg(GetPicturesFolder() + name + ".giz", m_nColourDepth, nullptr, nullptr, FALSE, kAutoCloseSeconds, kPopupTimer);
    if (dlg.Run()) dlg.DoModal();
}

BOOL COrvaneView::DoChoicePopup(const char* name) {
    bool networked = IsConnected();
    bool hold = Channels[0].Active && !networked;
    if (hold) SetTimerInterval1(0);
    const COrvaneDoc* doc = GetDocument();
    CString buttons = doc ? doc->GetCmbPath() : GetPicturesFolder() + "Cmb\\";
    CYesNoImageDlg dlg(GetPicturesFolder() + name + ".giz", buttons, m_nColourDepth, nullptr, nullptr, FALSE,
                       kAutoCloseSeconds, 0, kPopupTimer);
    dlg.InitButtons();
    const DWORD outerPopup = WatchBattlePopup(dlg);
    if (networked) NetworkPopup = 1;
    PopupOpen = 1;
    INT_PTR answer = dlg.DoModal();
    PopupOpen = 0;
    EndBattlePopup(outerPopup);
    if (hold) SetTimerInterval1(-1);
    return answer == CYesNoImageDlg::kYes;
}

BOOL COrvaneView::DoConfirmPopup(const char* name, CPerson* general) {
    bool networked = IsConnected();
    bool hold = Channels[0].Active && !networked;
    if (hold) SetTimerInterval1(0);
    const COrvaneDoc* doc = GetDocument();
    CString buttons = doc ? doc->GetCmbPath() : GetPicturesFolder() + "Cmb\\";
    // The division's worth is what disbanding it gives back: its men,
    // horses and rifles at the prices of the player's clan.
    int cost = 0;
    if (general) {
        const int32_t* price = RosterPrices[std::clamp(SideClan[LocalSide & 1], 1, 8) - 1];
        cost = price[2] * general->units / 30 + price[0] * general->horses / 30 + price[1] * general->rifles / 30;
    }
    CYesNoDlg dlg(GetPicturesFolder() + name + ".giz", GetPicturesFolder(), buttons, general, cost, m_nColourDepth,
                  nullptr, nullptr, FALSE, kAutoCloseSeconds, 0, kPopupTimer);
    dlg.InitButtons();
    const DWORD outerPopup = WatchBattlePopup(dlg);
    if (networked) NetworkPopup = 1;
    PopupOpen = 1;
    INT_PTR answer = dlg.DoModal();
    PopupOpen = 0;
    EndBattlePopup(outerPopup);
    // The dialog's letters were laid out in its own cell size.
    LoadLetterSet("Letter Set");
    if (hold) SetTimerInterval1(-1);
    return answer == CYesNoDlg::kYes;
}

DWORD COrvaneView::WatchBattlePopup(CGameDialog& dlg) {
    const DWORD outer = BattlePopupWanted;
    if (!outer) BattlePopupWanted = 1;
    dlg.m_pWatched = &BattlePopupWanted;
    dlg.m_nExpected = 1;
    return outer;
}

void COrvaneView::EndBattlePopup(DWORD outer) {
    // A popup over another gives the watch back to it; a leaving asked for
    // meanwhile closes that one too.
    if (outer) return;
    BattlePopupWanted = 0;
}

bool COrvaneView::CloseBattlePopupsForLeaving() {
    if (!BattlePopupWanted) return false;
    // Anything but 1 closes the popup that watches it.
    BattlePopupWanted = 2;
    return true;
}

void COrvaneView::DoSoldierInfoPopup(int message, int person, CArmyElement* element, int valueA, int valueB) {
    bool networked = IsConnected();
    bool pause = message == kPauseMessage;
    // A single-player battle waits; a played-back demo runs on; the pause
    // stops the clock in every case.
    bool hold = Channels[0].Active && (pause || (!networked && !DemoPlayback));
    if (hold) SetTimerInterval1(0);

    CString clan;
    if (element) clan = BattleClanName(element->m_armyId);
    CString speaker;
    if (person == -4 || person == -3) {
        speaker = CString(kGenericSoldierPortrait) + BattleClanName(person == -4 ? 1 : 0);
    } else if (person != -1) {
        const COrvaneDoc* doc = GetDocument();
        if (const CPerson* general = doc ? doc->m_persons.FindByID(person) : nullptr)
            speaker = PortraitName(doc->GetPortraitPath(), general->text3);
    }

    CString folder = GetPicturesFolder();
    BOOL autoClose = !pause && (networked || DemoPlayback);
    CPopupMessageDlg dlg(folder, message, speaker, element, clan, m_nColourDepth, nullptr, nullptr, autoClose,
                         kAutoCloseSeconds, pause ? kPauseKey : 0, kPopupTimer);
    dlg.m_nInfoLevel = valueA;
    dlg.m_nSpare = valueB;
    dlg.m_bHeldByPeer = pause && PausedByPeer;
    dlg.Show();
    // The peer's pause closes when the peer's pause ends (or its battle is
    // left); every other popup when its battle is left.
    bool watched = false;
    DWORD outerPopup = 0;
    if (pause && PausedByPeer) {
        dlg.m_pWatched = &NetPauseOpen;
        dlg.m_nExpected = 1;
    } else {
        watched = true;
        outerPopup = WatchBattlePopup(dlg);
    }

    // One that only informs, and goes by itself, gives way to the battle's
    // own keys: they close it and reach the battle as if it were not there.
    if (autoClose) dlg.m_battleKeys = [this](UINT msg, UINT key) { return IsBattleKey(msg, key); };

    if (networked) NetworkPopup = 1;
    PopupOpen = 1;
    // An order waiting for its point waits on behind the popup: the popup
    // shows its own cursor, and the order's cursor and pointer are the
    // battle's again once it is gone. A band being drawn is let go.
    if (BandActive || ButtonDownOnField) {
        BandActive = 0;
        ButtonDownOnField = 0;
    }
    dlg.DoModal();
    if (watched) EndBattlePopup(outerPopup);
    // The popup drew with a letter set of its own.
    if (GetDocument()) LoadLetterSet("Letter Set");
    if (hold) SetTimerInterval1(-1);
    PopupOpen = 0;
    // A key the popup gave way to reaches the battle now that it is gone;
    // what was typed behind it follows through the queue.
    for (const MSG& later : dlg.m_laterKeys) ::PostMessage(this, later.message, later.wParam, later.lParam);
    const MSG& passed = dlg.m_passedKey;
    if (passed.message == WM_KEYDOWN)
        OnKeyDown(UINT(passed.wParam), LOWORD(passed.lParam), HIWORD(passed.lParam));
    else if (passed.message == WM_KEYUP)
        OnKeyUp(UINT(passed.wParam), LOWORD(passed.lParam), HIWORD(passed.lParam));
}

bool COrvaneView::IsBattleKey(UINT message, UINT key) const {
    if (GameMode != MODE_BATTLE) return false;
    // Every key pressed while a chat line is typed is the line's.
    if (ChatOpen) return message == WM_KEYDOWN;
    if (message == WM_KEYUP) return key == UINT(kPauseKey) && !PauseRunning;
    return message == WM_KEYDOWN && key == 'T' && CanOpenChat();
}

void COrvaneView::ShowArmyMessages() {
    // One message at a time, the local army's first, and the next only a
    // while of battle later: a burst of news does not bury the battle under
    // popups one after another. A new battle starts the count afresh.
    const int64_t now = BattleTick;
    if (ArmyMessageTick >= 0 && now >= ArmyMessageTick && now - ArmyMessageTick < kArmyMessageGap) return;
    for (int side : {LocalSide, OtherSide}) {
        CArmy* army = Armies[side & 3];
        CBattleMessage m;
        if (!army || !army->TakeBattleMessage(m)) continue;
        ArmyMessageTick = now;
        DoSoldierInfoPopup(m.messageId, m.speaker, nullptr, -1, -1);
        return;
    }
}

void COrvaneView::PauseBattle() {
    if (PauseRunning) return;
    PauseRunning = 1;
    DWORD now = GetTickCount();
    RunningTime += now - ResumeTime;
    BandActive = 0;
    ButtonDownOnField = 0;
    // The peer pauses with us, and goes on when our popup closes.
    SendNetPause(true);
    DoSoldierInfoPopup(kPauseMessage, -1, nullptr, -1, -1);
    SendNetPause(false);
    NetLastTraffic = GetTickCount();
    NetRetries = 0;
    PauseRunning = 0;
    ResumeTime = GetTickCount();
}
