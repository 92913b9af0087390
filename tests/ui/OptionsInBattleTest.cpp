// Every way out of the options in a tournament battle and in a campaign
// battle, on the real game headless: Escape opens them over the battle and
// each road closes them again (OK, Escape, Enter, the save button
// with its notice, the sound and the graphics pages, Exit answered No).
// The battle goes on after each as it was: no side has left it, no result
// is gathered and the results screen never shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "army/Army.h"
#include "tests/support/CampaignWay.h"
#include "tests/support/HistoricalBattle.h"
#include "ui/OptionsDlg.h"
#include "ui/TournamentDlg.h"

namespace options_in_battle_test {

namespace {

// The options dialog's buttons on its main page, and the button that leads
// back from a page.
constexpr int kGraphicPage = 1, kSoundPage = 2, kSave = 4, kExit = 5, kOk = 6, kBack = 6;

// One step on the dialog that holds the mouse: a click on a button of the
// page shown, or a key.
using Step = std::function<void()>;
Step Press(int id) {
    return [id] {
        auto* options = dynamic_cast<COptionsDlg*>(AfxGetModal());
        ASSERT_NE(options, nullptr) << "the options are not up for button " << id;
        CCommandButton* b = options->GetButtons().FindById(id);
        ASSERT_NE(b, nullptr) << "no button " << id;
        CRect r;
        options->GetWindowRect(&r);
        const CPoint at = b->GetRect().CenterPoint();
        AfxInputMouseButton(0, true, r.left + at.x, r.top + at.y);
        AfxInputMouseButton(0, false, r.left + at.x, r.top + at.y);
    };
}
Step Key(UINT vk) {
    return [vk] { AfxInputKey(vk, true), AfxInputKey(vk, false); };
}

struct Road {
    const char* name;
    std::vector<Step> steps;
};
const std::vector<Road>& Roads() {
    static const std::vector<Road> roads = {
        {"OK", {Press(kOk)}},
        {"Escape", {Key(VK_ESCAPE)}},
        {"Enter", {Key(VK_RETURN)}},
        {"the save button, its notice, then OK", {Press(kSave), Press(kOk)}},
        {"the sound page, back, then OK", {Press(kSoundPage), Press(kBack), Press(kOk)}},
        {"the sound page, then Escape", {Press(kSoundPage), Key(VK_ESCAPE)}},
        {"the graphics page, back, then OK", {Press(kGraphicPage), Press(kBack), Press(kOk)}},
        {"Exit answered No, then OK", {Press(kExit), Press(kOk)}},
    };
    return roads;
}

// Escape over the battle, then the road's steps one after another while the
// options are up; true when the options opened and were closed.
bool TakeRoad(CGameRun& run, const Road& road) {
    COrvaneView& view = *run.View();
    bool opened = false;
    run.Display().After(1, [] { AfxInputKey(VK_ESCAPE, true), AfxInputKey(VK_ESCAPE, false); });
    run.Display().After(200, [&] { opened = dynamic_cast<COptionsDlg*>(AfxGetModal()) != nullptr; });
    DWORD at = 300;
    for (const Step& step : road.steps) {
        run.Display().After(at, step);
        at += 200;
    }
    // A dialog the road left open is closed here, so the test fails
    // instead of waiting for ever.
    bool stuck = false;
    run.Display().After(at + 200, [&] {
        if (auto* options = dynamic_cast<COptionsDlg*>(AfxGetModal())) {
            stuck = true;
            options->EndDialog(COptionsDlg::kClosed);
        }
    });
    run.Run(at + 400);
    EXPECT_FALSE(stuck) << "the road left the options open";
    return opened && !stuck && view.GameMode == MODE_BATTLE;
}

// Every road in turn on the battle under way, each followed by a few
// seconds of battle.
void EveryRoadLeavesTheBattleGoingOn(CGameRun& run) {
    COrvaneView& view = *run.View();
    // Exit is answered No, the save button's notice OK.
    AfxSetMessageBoxHandler([](const char*, const char*, UINT type) {
        return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
    });
    const int shown = view.ResultsShown;
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.name);
        const uint32_t tick = view.BattleTick;
        EXPECT_TRUE(TakeRoad(run, road)) << "the options did not open, or the battle was left";
        Fight(run, 3000);
        ASSERT_EQ(view.GameMode, MODE_BATTLE) << "the battle ended after the options closed";
        EXPECT_GT(view.BattleTick, tick) << "the battle stands still";
        for (int side = 0; side < 2; ++side) {
            ASSERT_NE(view.Armies[side], nullptr);
            EXPECT_TRUE(view.Armies[side]->m_active) << "side " << side << " left the battle";
            EXPECT_FALSE(view.SideResults[side].filled) << "side " << side << " has results";
        }
        EXPECT_EQ(view.ResultsShown, shown);
    }
    AfxSetMessageBoxHandler(nullptr);
}

}  // namespace

TEST(OptionsInBattle, EveryWayOutOfTheOptionsInATournamentBattleLeavesItGoingOn) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneView& view = *run.View();
    // The tournament: the player's clan, an opponent, OK.
    CCommandButton* tournament = view.GetButtons().FindById(255);
    ASSERT_NE(tournament, nullptr);
    const CPoint t = tournament->GetRect().CenterPoint();
    auto pressInDialog = [&](int id, DWORD at) {
        run.Display().After(at, [id] {
            auto* dlg = dynamic_cast<CGameDialog*>(AfxGetModal());
            ASSERT_NE(dlg, nullptr);
            CRect r;
            dlg->GetWindowRect(&r);
            const CPoint p = dlg->GetButtons().FindById(id)->GetRect().CenterPoint();
            AfxInputMouseButton(0, true, r.left + p.x, r.top + p.y);
            AfxInputMouseButton(0, false, r.left + p.x, r.top + p.y);
        });
    };
    pressInDialog(4, 60);
    pressInDialog(3, 100);
    pressInDialog(CTournamentDlg::kOk, 140);
    run.Display().After(500, [] {
        if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) dlg->EndDialog(-99);
    });
    run.Click(t.x, t.y);
    run.Run(1000);
    ASSERT_EQ(view.GameMode, MODE_TACTIC);
    ASSERT_TRUE(view.TournamentResults());
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    Fight(run, 1000);
    EveryRoadLeavesTheBattleGoingOn(run);
}

TEST(OptionsInBattle, EveryWayOutOfTheOptionsInACampaignBattleLeavesItGoingOn) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CCampaignWay campaign(run);
    ASSERT_TRUE(campaign.ToSetting());
    ASSERT_TRUE(campaign.ToWorldMap());
    ASSERT_TRUE(campaign.SettleMap());
    ASSERT_TRUE(campaign.ToDeployment());
    COrvaneView& view = *run.View();
    ASSERT_EQ(view.PlayKind, 2);
    CHistoricalBattleWay battle;
    const CTacticState& tactic = view.GetTacticState();
    if (tactic.slotGenerals[0] != tactic.commanderId) ASSERT_TRUE(battle.PlaceCommander(run));
    ASSERT_TRUE(battle.StartBattle(run));
    Fight(run, 1000);
    EveryRoadLeavesTheBattleGoingOn(run);
}

}  // namespace options_in_battle_test
