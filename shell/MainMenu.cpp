// The main menu's buttons, and the mouse and key routing of the view.
#include "core/GameTables.h"
#include "shell/OrvaneView.h"

// While set, the timers of modal popups also process the game's network
// messages; a click on the logo sets it.
BYTE ModalMessageFlag = 0;

namespace {
// The id is what OnLButtonDownMainMenu switches on; the picture name and the x1024/y1024 position
// are used when the screen is at most 1024 wide, and the x1280/y1280 position otherwise.
struct MenuButton {
    int id;
    const char* picture;
    int x1024, y1024, x1280, y1280;
};
// LoadMainMenuButtons and ShowMainMenuButtons both walk this table, so a row added here is loaded,
// shown and hidden with the rest; its id still needs a case in OnLButtonDownMainMenu.
const MenuButton kMenuButtons[] = {
    {1, "Cmb New Campaign", 365, 396, 458, 529},  {4, "Cmb Load Campaign", 356, 433, 447, 579},
    {5, "Cmb Historical Battle", 319, 471, 399, 629}, {3, "Cmb Head to Head", 310, 508, 389, 679},
    {6, "Cmb Option", 427, 546, 536, 729},        {7, "Cmb Credits", 430, 583, 538, 779},
    {8, "Cmb Exit", 470, 621, 589, 830},          {2, "Cmb Demo", 270, 681, 339, 909},
};
// Menu buttons stand above everything else of the screen.
const int kMenuButtonDepth = 32766;

}  // namespace

// Every button is deleted and the hover id is cleared first, so OnMouseMove never restores a
// button id left over from another screen. Example: on a 1024-wide screen Exit loads "1024Cmb
// Exit" at (470,621); on a wider one, "Cmb Exit" at (589,830).
void COrvaneView::LoadMainMenuButtons() {
    GetButtons().DeleteAll();
    HoverButton = 0;
    bool small = m_nScreenWidth <= 1024;
    for (const MenuButton& b : kMenuButtons) {
        CString name = CString(small ? "1024" : "") + b.picture;
        AddCommandButton(b.id, name, small ? b.x1024 : b.x1280, small ? b.y1024 : b.y1280, TRUE, kMenuButtonDepth);
    }
    COrvaneDoc* doc = GetDocument();
    // Pictures are loaded only after all buttons are added; without a document the fixed path is
    // used.
    GetButtons().LoadAll(doc ? doc->GetCmbPath() : CString("Pictures\\Cmb\\"), m_nColourDepth, nullptr);
}

// An id missing from the button list is skipped. Each button's area is redrawn from the
// background, and the button is drawn over it only when shown, then rendered, so hiding leaves the
// background visible.
void COrvaneView::ShowMainMenuButtons(BOOL shown) {
    for (const MenuButton& mb : kMenuButtons) {
        CCommandButton* b = GetButtons().FindById(mb.id);
        if (!b) continue;
        b->m_bEnabled = shown;
        const CRect r = b->GetRect();
        RedrawRect(&r, &GetIcons());
        if (shown) b->Draw(GetBackBuffer(), TRUE);
        Render(&r, FALSE);
    }
}

void COrvaneView::OnLButtonDownMainMenu(UINT, CPoint point) {
    // A click that hits no button, or hits an id not listed here, does nothing.
    switch (GetButtons().HitTestId(point.x, point.y, FALSE)) {
    case 1: ChangeMode(MODE_CAMPAIGN_SETTING); break;
    case 4: LoadCampaignFromMenu(); break;
    case 5: ChangeMode(MODE_SBTTL_MENU); break;
    case 3: ChangeMode(MODE_DUAL); break;
    case 6: RunOptionsDialog(FALSE, FALSE); break;
    case 7: ChangeMode(MODE_CREDITS); break;
    case 8: ChangeMode(MODE_CLOSING_CREDITS); break;
    case 2: {
        // The list, and the box that says why its choice is not played,
        // stand over the menu with its buttons away, as every dialog of
        // the menu does; they come back once both have closed on the menu.
        const CMainMenuButtonsAway away(*this);
        // A demo picked at random starts the loop of demos.
        if (const char* file = DoDemoSelectPopup()) {
            // DemoLoop takes RandomDemo's value before playback and drops back to 0 when playback
            // fails, so a failed start leaves no loop running.
            DemoLoop = RandomDemo;
            if (!(RandomDemo ? PlayRandomDemo() : PlayDemo(file))) DemoLoop = 0;
        }
        break;
    }
    default: break;
    }
}

void COrvaneView::OnLButtonDown(UINT flags, CPoint point) {
    // A disabled window or frame is re-enabled before any mode sees the click.
    if (!IsWindowEnabled()) EnableFrameAndView();
    switch (GameMode) {
    case MODE_LOGO: ModalMessageFlag = 1; break;
    case MODE_INTRO: ChangeMode(MODE_MAIN_MENU); break;
    case MODE_DEMO_INTRO:
        BattleNumber = 18;
        DemoBattle = 9;
        ChangeMode(MODE_MAIN_MENU);
        break;
    case MODE_MAIN_MENU: OnLButtonDownMainMenu(flags, point); break;
    case MODE_CAMPAIGN_SETTING: OnMenuLButtonDown(flags, point.x, point.y); break;
    case MODE_NEW_CAMPAIGN: ChangeMode(MODE_WORLD_MAP); break;
    case MODE_WORLD_MAP: OnLButtonDownWorld(flags, point); break;
    case MODE_REGION: OnLButtonDownRegion(flags, point); break;
    case MODE_TACTIC: OnLButtonDownTactic(flags, point); break;
    case MODE_OPTIONS: OnVolumeSliderDown(point); break;
    case MODE_SBTTL_MENU: OnLButtonDownSbttlMenu(flags, point); break;
    case MODE_SINGLE_BATTLE:
        // Roster clicks count only when connected or when SinglePlayRoster is set.
        if (IsConnected() || SinglePlayRoster) OnCmbClicked(point.x, point.y, TRUE);
        break;
    case MODE_DUAL: OnDualLobbyLButtonDown(flags, point.x, point.y); break;
    case MODE_AFTER_BATTLE: OnLButtonDownAfterBattle(flags, point); break;
    case MODE_CREDITS: ChangeMode(MODE_MAIN_MENU); break;
    case MODE_END_SCREENS: {
        MSG msg;
        // Queued system-key messages are removed before the menu opens.
        while (PeekMessage(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYUP, PM_REMOVE)) {
        }
        ChangeMode(MODE_MAIN_MENU);
        break;
    }
    case MODE_BATTLE:
        // The battle takes clicks only once it is ready and not replaying a demo; during playback,
        // only clicks on the minimap are used.
        if (BattleReady && !DemoPlayback) {
            OnLButtonDownBattle(flags, point);
        } else if (DemoPlayback && MinimapWindowRect().PtInRect(point)) {
            // The watcher looks where he clicked; the recorded camera
            // leads again a while later.
            const CPoint at = MinimapToField(point);
            LookAtField(at.x, at.y);
        }
        break;
    case MODE_CLOSING_CREDITS:
        // WM_CLOSE is posted rather than sent, so the frame closes after this handler returns.
        if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
        break;
    default: break;
    }
}

// A double click counts as a second press.
void COrvaneView::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void COrvaneView::OnLButtonUp(UINT flags, CPoint point) {
    if (!IsWindowEnabled()) EnableFrameAndView();
    switch (GameMode) {
    case MODE_TACTIC: OnLButtonUpTactic(flags, point); break;
    case MODE_OPTIONS: OnVolumeSliderUp(point); break;
    case MODE_BATTLE:
        if (BattleReady && !DemoPlayback) OnLButtonUpBattle(flags, point);
        break;
    case MODE_SBTTL_MENU: OnLButtonUpSbttlMenu(flags, point); break;
    case MODE_SINGLE_BATTLE: OnLButtonUpRoster(flags, point.x, point.y); break;
    case MODE_DUAL: OnDualLobbyLButtonUp(flags, point.x, point.y); break;
    case MODE_AFTER_BATTLE: OnLButtonUpAfterBattle(flags, point); break;
    case MODE_WORLD_MAP: OnLButtonUpWorld(flags, point); break;
    default: break;
    }
}

void COrvaneView::OnRButtonDown(UINT flags, CPoint point) {
    if (GameMode == MODE_TACTIC) OnRButtonDownTactic(flags, point);
    else if (GameMode == MODE_BATTLE && BattleReady) OnRButtonDownBattle(flags, point);
    else if (GameMode == MODE_SBTTL_MENU) OnRButtonDownSbttlMenu(flags, point);
}

void COrvaneView::OnRButtonDblClk(UINT flags, CPoint point) {
    // Only these three modes forward the second press; OnRButtonDown still checks BattleReady for
    // the battle.
    if (GameMode == MODE_SBTTL_MENU || GameMode == MODE_TACTIC || GameMode == MODE_BATTLE) OnRButtonDown(flags, point);
}

void COrvaneView::OnRButtonUp(UINT flags, CPoint point) {
    // A pressed order button (id above 0) is set back with TRUE, and -1 then marks that none is
    // pressed, before the base class sees the release.
    if (GameMode == MODE_BATTLE && !DemoPlayback && BattleReady && PressedOrderButton > 0) {
        SetButtonState(PressedOrderButton, TRUE, FALSE, TRUE);
        PressedOrderButton = -1;
    }
    COrvaneViewBase::OnRButtonUp(flags, point);
}

void COrvaneView::OnMouseMove(UINT flags, CPoint point) {
    if (GameMode == MODE_TACTIC) OnMouseMoveTactic(flags, point);
    if (GameMode == MODE_MAIN_MENU) {
        // Example: moving from Exit (8) to Credits (7) sets 8 back with TRUE, sets 7 with FALSE,
        // and stores 7. Moving off every button gives 0, so only the old one is set back.
        int hit = GetButtons().HitTestId(point.x, point.y, FALSE);
        if (hit != HoverButton) {
            if (HoverButton != 0) SetButtonState(HoverButton, TRUE, FALSE, TRUE);
            if (hit != 0) SetButtonState(hit, FALSE, FALSE, TRUE);
            HoverButton = hit;
        }
    } else if (GameMode == MODE_OPTIONS) {
        if (MusicDrag || EffectsDrag) OnVolumeSliderDrag(point, TRUE);
    } else if (GameMode == MODE_BATTLE && BattleReady) {
        OnMouseMoveBattle(flags, point);
    } else if (GameMode == MODE_WORLD_MAP) {
        OnMouseMoveWorld(point);
    }
    // These checks stand outside the else chain above, and the base handler runs in every mode.
    if (GameMode == MODE_SBTTL_MENU) OnMouseMoveSbttlMenu(flags, point);
    if (GameMode == MODE_SINGLE_BATTLE && (IsConnected() || SinglePlayRoster)) OnMouseMoveRoster(point);
    if (GameMode == MODE_AFTER_BATTLE) OnMouseMoveAfterBattle(flags, point);
    COrvaneViewBase::OnMouseMove(flags, point);
}

void COrvaneView::OnMouseLeave() {
    // The battle is told about the mouse leaving only once it is ready.
    if (GameMode == MODE_BATTLE && BattleReady) OnMouseLeaveBattle();
    COrvaneViewBase::OnMouseLeave();
}
