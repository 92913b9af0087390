// The way a player takes into a historical battle, on a game run headless:
// a player chosen in the profile, the main menu's "Historical Battle", a
// spot of the map, the commander dragged into the first slot of the
// deployment and OK. Each step records the screen point it clicked, so the
// real window under Xvfb can be driven through the same points.
#pragma once

#include <gtest/gtest.h>

#include "Animate/GameDialog.h"
#include "Animate/MenuPictureNames.h"
#include "army/Army.h"
#include "ui/OptionsDlg.h"
#include "tests/support/GameRun.h"
#include "ui/TacticScreen.h"

struct CHistoricalBattleWay {
    // "Ann" of the Velmor becomes the profile's current player.
    static void ChoosePlayer(COrvaneView& view) {
        CPlayerRoster& roster = view.GetDocument()->GetRoster();
        roster.Players[0].Name = "Ann";
        roster.Players[0].Clan = 1;
        roster.CurrentPlayer = 0;
    }

    // From the introduction to the main menu, "Ann" the current player;
    // false (with a failed expectation) when the menu did not come.
    static bool ToMainMenu(CGameRun& run) {
        COrvaneView* view = run.View();
        if (!view) return false;
        ChoosePlayer(*view);
        run.Click(500, 500);
        EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
        return view->GameMode == MODE_MAIN_MENU;
    }

    int spot = 0;
    // The points clicked, on the screen.
    CPoint menuButton, spotCentre, commander, firstSlot, ok;

    // From the introduction to the single-battle menu, with "Ann" of the
    // Velmor as the current player. False (with a failed expectation) when
    // a screen did not come.
    bool ToMenu(CGameRun& run) {
        if (!ToMainMenu(run)) return false;
        COrvaneView* view = run.View();
        const bool small = AfxGetScreen().GetWidth() <= 1024;
        menuButton = small ? CPoint(360, 485) : CPoint(450, 645);
        run.Click(menuButton.x, menuButton.y);
        EXPECT_EQ(view->GameMode, MODE_SBTTL_MENU);
        return view->GameMode == MODE_SBTTL_MENU;
    }

    // From the single-battle menu to the deployment of the spot's battle.
    bool ToDeployment(CGameRun& run) {
        COrvaneView* view = run.View();
        const bool small = AfxGetScreen().GetWidth() <= 1024;
        const MenuPictures::SpotRect& r = small ? MenuPictures::kSpots1024[spot] : MenuPictures::kSpotsLarge[spot];
        spotCentre = CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        run.Click(spotCentre.x, spotCentre.y);
        EXPECT_EQ(view->GameMode, MODE_TACTIC);
        return view->GameMode == MODE_TACTIC;
    }

    // The commander dragged from the list into the first slot.
    bool PlaceCommander(CGameRun& run) {
        COrvaneView* view = run.View();
        CTacticState& t = view->GetTacticState();
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
        EXPECT_NE(portrait, nullptr) << "no portrait of the commander";
        if (!portrait) return false;
        commander = portrait->GetRect().CenterPoint();
        firstSlot = t.slotRects[0].CenterPoint();
        run.Drag(commander, firstSlot);
        EXPECT_EQ(t.slotGenerals[0], t.commanderId);
        return t.slotGenerals[0] == t.commanderId;
    }

    // OK on the deployment: the battle begins.
    bool StartBattle(CGameRun& run) {
        COrvaneView* view = run.View();
        CCommandButton* button = view->GetButtons().FindById(kTacticOK);
        EXPECT_NE(button, nullptr);
        if (!button) return false;
        ok = button->GetRect().CenterPoint();
        // Far enough in time from the click before to stay a single click.
        run.Run(1000);
        run.Click(ok.x, ok.y);
        EXPECT_EQ(view->GameMode, MODE_BATTLE);
        return view->GameMode == MODE_BATTLE;
    }

    // The whole way, from the introduction into the battle.
    bool ToBattle(CGameRun& run) {
        return ToMenu(run) && ToDeployment(run) && PlaceCommander(run) && StartBattle(run);
    }
};

// Closes, by a click on it, every game popup that is up during the next
// `ms` milliseconds (an army's message may come at any step), checking
// every 100 ms to the window's end and on past it while a popup is still
// up: one that comes in the window's last moments would otherwise hold the
// run inside its modal loop for good.
inline void DismissPopupsFor(CGameRun& run, DWORD ms) {
    struct Dismisser {
        static void Arm(CHeadlessDisplay& display, DWORD end) {
            display.After(100, [&display, end] {
                auto* popup = dynamic_cast<CGameDialog*>(CWnd::GetCapture());
                if (popup) {
                    CRect r;
                    popup->GetWindowRect(&r);
                    AfxInputMouseButton(0, true, r.CenterPoint().x, r.CenterPoint().y);
                    AfxInputMouseButton(0, false, r.CenterPoint().x, r.CenterPoint().y);
                }
                if (popup || int32_t(display.Now() - end) < 0) Arm(display, end);
            });
        }
    };
    Dismisser::Arm(run.Display(), run.Display().Now() + ms);
}

// Runs the battle for `ms`, dismissing the popups it brings.
inline void Fight(CGameRun& run, DWORD ms) {
    DismissPopupsFor(run, ms);
    run.Run(ms);
}

// Ends the battle with `side`'s army off the field: the next step of the
// battle (made here, as the open panel holds the clock) leads to the
// results.
inline void EndBattleLostBy(CGameRun& run, int side) {
    COrvaneView& view = *run.View();
    view.Armies[side]->m_active = 0;
    for (int i = 0; i < 20 && view.GameMode == MODE_BATTLE; ++i) {
        Fight(run, 200);
        if (view.GameMode == MODE_BATTLE) {
            view.LastBattleStep = GetTickCount() - COrvaneView::kFastestStep;
            view.BattleStep();
        }
    }
    ASSERT_EQ(view.GameMode, MODE_AFTER_BATTLE);
}

// Escape in a battle, then the options' Exit: the way a player gives a
// battle up. False when the options never opened.
inline bool LeaveThroughTheOptions(CGameRun& run) {
    bool exited = false;
    run.Display().After(300, [&] {
        auto* options = dynamic_cast<COptionsDlg*>(CWnd::GetCapture());
        if (!options) return;
        CRect r;
        options->GetWindowRect(&r);
        CPoint exit = options->GetButtons().FindById(5)->GetRect().CenterPoint();
        AfxInputMouseButton(0, true, r.left + exit.x, r.top + exit.y);
        AfxInputMouseButton(0, false, r.left + exit.x, r.top + exit.y);
        exited = true;
    });
    run.Display().After(1, [] { AfxInputKey(VK_ESCAPE, true), AfxInputKey(VK_ESCAPE, false); });
    run.Run(1000);
    return exited;
}
