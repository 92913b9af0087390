// Walks through every screen in one screen layout, as a player takes them,
// one road a test:
// - battle: the introduction, the main menu, the demos' list, the options
//   dialog with each of its pages and help topics, a message box, the
//   volume screen, the historical battle map with a spot's picture, the
//   deployment with the generals' names under the pointer, the formation
//   card turned and the division dialog giving the commander spears, the
//   battle with its panels, a
//   popup of each kind, the options and the retreat's question over it,
//   the results (a division's figures under the mouse, the strength panel
//   opened and closed) and the credits;
// - campaign: the setting screen (a choice, and again after Cancel), the
//   title, the world map with every picture the campaign puts up, a clan's
//   panel and its region, the options' save page and the load dialog, the
//   battle's picture, its deployment, the battle and its results;
// - clans: the random battle's and the new player's choice of a clan, and
//   the tournament's OK before a clan is chosen;
// - menus: the tournament dialog, its battle's deployment and results with
//   the player's performance, the dialog again after the battle, the army
//   roster with the two-player waiting banner and log, the battle menu
//   likewise, the two-player lobby with its player list, and a joiner back
//   in it still joined, with the question its Join asks;
// - bars: a battle's strength bars, whole and after losses;
// - demos: the demos' list with the player's demo00 beside the kit's, two
//   demos of one battle and a demo cut in its description, the damaged one
//   chosen, the box that says why it is not played (at once and seconds
//   later, its figures) and the main menu once it is answered;
// - formations: a battle's division in each of the target panel's twelve
//   shapes, the commander in the headquarters' two;
// - peer: a game hosting against a bare session: the chat line on the
//   battle map over a wait's sign and the line once said, the link's
//   statistics on the battle map, the deployment and the roster, the
//   host's Back and call waits with the note of an Escape, and the
//   statistics from the battle on the results, beside a division's table,
//   and gone again.
// Each screen is written as a PNG picture "<width>-<road>-<nn>-<name>.png"
// into the folder VELMOR_TOUR names, for a person to look at
// (scripts/screen-tour lays each road out on its own pages); without it the
// walk is skipped, so a plain test run costs nothing.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Animate/LobbyPictureNames.h"
#include "Animate/RosterPictureNames.h"
#include "net/DemoScript.h"
#include "net/NetSession.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Time.h"
#include "platform/win/MessageBoxDlg.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/PeerBattle.h"
#include "tests/support/BattleGame.h"
#include "tests/support/CampaignWay.h"
#include "tests/support/ChosenBattle.h"
#include "tests/support/DemoViewer.h"
#include "tests/support/DivisionShape.h"
#include "tests/support/FreshDivision.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/TestFolders.h"
#include "platform/afx/PathResolver.h"
#include "ui/DemoSelectDlg.h"
#include "ui/PictureDlg.h"
#include "ui/TacticScreen.h"
#include "ui/TournamentDlg.h"
#include "world/Campaign.h"
#include "world/Person.h"
#include "world/PlayerRecord.h"

namespace {

class ScreenTour : public ::testing::TestWithParam<CScreenLayout> {
protected:
    void SetUp() override {
        const char* folder = std::getenv("VELMOR_TOUR");
        if (!folder || !*folder) {
            GTEST_SKIP() << "VELMOR_TOUR names no folder";
        }
        m_folder = folder;
    }

    // Writes the screen as it stands as "<width>-<road>-<nn>-<name>.png".
    void Shot(const std::string& name) {
        CPixelSurface& screen = const_cast<CPixelSurface&>(AfxGetScreen());
        const int w = screen.GetWidth(), h = screen.GetHeight();
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        for (int y = 0; y < h; ++y) std::memcpy(data + size_t(y) * size_t(stride), screen.GetRow(y), size_t(w) * 4);
        cairo_surface_mark_dirty(picture);
        char number[16];
        std::snprintf(number, sizeof number, "%02d", ++m_count);
        const std::string path =
            m_folder + "/" + std::to_string(w) + "-" + m_road + "-" + number + "-" + name + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(picture, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
        cairo_surface_destroy(picture);
    }

    // Runs `steps` one every 60 ms from 60 ms on, while `open` runs the
    // modal dialog they act in; a dialog left open is ended.
    void InDialog(CGameRun& run, std::vector<std::function<void()>> steps, const std::function<void()>& open) {
        DWORD at = 60;
        for (auto& step : steps) {
            run.Display().After(at, step);
            at += 60;
        }
        run.Display().After(at + 400, [] {
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) dlg->EndDialog(-99);
        });
        open();
        run.Run(at + 500);
    }
    std::function<void()> ShotOf(const std::string& name) {
        return [this, name] { Shot(name); };
    }
    // A click at a point of the innermost dialog.
    static std::function<void()> At(int x, int y) {
        return [x, y] {
            CWnd* dlg = AfxGetModal();
            if (!dlg) return;
            CRect r;
            dlg->GetWindowRect(&r);
            AfxInputMouseButton(0, true, r.left + x, r.top + y);
            AfxInputMouseButton(0, false, r.left + x, r.top + y);
        };
    }
    // A click on the button `id` of the innermost dialog.
    static std::function<void()> Button(int id) {
        return [id] {
            auto* dlg = dynamic_cast<CGameDialog*>(AfxGetModal());
            CCommandButton* b = dlg ? dlg->GetButtons().FindById(id) : nullptr;
            if (!b) return;
            CRect r;
            dlg->GetWindowRect(&r);
            const CPoint at = b->GetRect().CenterPoint();
            AfxInputMouseButton(0, true, r.left + at.x, r.top + at.y);
            AfxInputMouseButton(0, false, r.left + at.x, r.top + at.y);
        };
    }
    static std::function<void()> Key(UINT key) {
        return [key] { AfxInputKey(key, true), AfxInputKey(key, false); };
    }

    // On the results: a division's figures under the mouse, the strength
    // panel, and the screen again once the panel is closed.
    void ResultsDetails(CGameRun& run, const std::string& prefix) {
        COrvaneView* view = run.View();
        // Counts of two figures, as a long battle gives them: the figures
        // under the commander's name stay apart.
        for (CSideResultEntry* e : view->SideResults[view->LocalSide & 1].slots)
            if (e) {
                e->battalion[0].flagsTaken = 10;
                e->battalion[0].headsTaken[0] = 12;
                break;
            }
        if (CIcon* portrait = view->GetIcons().FindById(kFirstResultPortrait)) {
            const CPoint at = portrait->GetRect().CenterPoint();
            run.MoveMouse(at.x, at.y);
            run.Run(300);
            Shot(prefix + "results-division-hover");
            run.MoveMouse(2, 2);
            run.Run(300);
        }
        CCommandButton* strength = view->GetButtons().FindById(2);
        if (!strength) return;
        const CPoint s = strength->GetRect().CenterPoint();
        run.Click(s.x, s.y);
        run.Run(300);
        Shot(prefix + "results-strength");
        run.Click(s.x, s.y);
        run.Run(300);
        Shot(prefix + "results-strength-closed");
    }
    static constexpr int kFirstResultPortrait = 400;

    // The strength bars under the portraits, whole and then after losses:
    // the player's five divisions keep all their men, three in four, half,
    // a quarter and two men; each bar as long as the men standing, coloured
    // by the share of them left.
    void StrengthBarsAfterLosses() {
        m_road = "bars";
        CBattleChoice choice;
        choice.divisions = 5;
        CBattleGame game(GetParam(), choice);
        ASSERT_TRUE(game.Enter());
        COrvaneView& view = *game.view;
        game.run.Run(1000);
        Shot("strength-bars-whole");
        const int kept[] = {4, 3, 2, 1, 0};
        int i = 0;
        for (POSITION pos = view.Armies[view.LocalSide & 1]->m_divisions.GetHeadPosition(); pos; ++i) {
            const CDivision* d = view.Armies[view.LocalSide & 1]->m_divisions.GetDivision(pos);
            const int share = kept[i % 5], standing = int(StandingUnits(d).size());
            StrikeDownUnits(d, share ? standing * share / 4 : 2);
        }
        game.run.Run(1000);
        Shot("strength-bars-after-losses");
    }

    // The results of the battle as an army of twelve divisions would leave
    // them, the longest row a battlefield lets the player deploy: each led
    // by a general of the world and its battalions those of the battle's
    // first division, every fourth lost to the last man; the enemy's as
    // the battle left them. The screen is left and entered again with them.
    void TwelveDivisionResults(CGameRun& run) {
        COrvaneView* view = run.View();
        struct Kept {
            int32_t score = 0;
            uint8_t won = 0;
            std::vector<CSideResultEntry> divisions;
        } kept[2];
        for (int side = 0; side < 2; ++side) {
            const CSideResult& r = view->SideResults[side];
            kept[side].score = r.score;
            kept[side].won = r.won;
            for (const CSideResultEntry* e : r.slots)
                if (e) kept[side].divisions.push_back(*e);
        }
        const int own = view->LocalSide & 1;
        if (kept[own].divisions.empty()) return;
        const CSideResultEntry model = kept[own].divisions.front();
        kept[own].divisions.clear();
        POSITION general = view->GetDocument()->m_persons.GetHeadPosition();
        for (int i = 0; i < 12 && general; ++i) {
            kept[own].divisions.push_back(model);
            kept[own].divisions.back().commander =
                static_cast<CPerson*>(view->GetDocument()->m_persons.GetNext(general));
            // A lost one lost every man, as its figures and table say.
            CSideResultEntry& e = kept[own].divisions.back();
            e.lost = i % 4 == 3;
            for (int b = 0; e.lost && b < e.battalions && b < 4; ++b) {
                CBattalionResult& r = e.battalion[b];
                r.lost = r.leaderLost = 1;
                r.runs[1] += r.runs[0];
                r.runs[0] = 0;
            }
        }
        view->ChangeMode(MODE_MAIN_MENU);
        for (int side = 0; side < 2; ++side) {
            CSideResult& r = view->SideResults[side];
            r.Clear();
            r.score = kept[side].score;
            r.won = kept[side].won;
            for (size_t i = 0; i < kept[side].divisions.size() && i < size_t(CSideResult::kSlots); ++i)
                r.slots[i] = new CSideResultEntry(kept[side].divisions[i]);
            r.filled = 1;
        }
        view->ChangeMode(MODE_AFTER_BATTLE);
        run.Run(1500);
        Shot("results-twelve-divisions");
    }

    // The game started in the layout, on the introduction.
    std::unique_ptr<CGameRun> Start(const char* road) {
        m_road = road;
        const CScreenLayout& layout = GetParam();
        auto run = std::make_unique<CGameRun>(layout.desktop);
        AfxSetWallClock([] { return kFixedWallClock; });
        if (layout.width == 1280) {
            EXPECT_TRUE(ChooseLargeLayout());
        }
        EXPECT_TRUE(run->Start());
        // Message boxes are drawn as on the real screen.
        AfxSetMessageBoxHandler(AfxShowMessageBoxDialog);
        run->Run(1500);
        return run;
    }
    // Start, then the main menu's way to the single-battle menu.
    std::unique_ptr<CGameRun> StartAtTheBattleMenu(const char* road, CHistoricalBattleWay& way) {
        std::unique_ptr<CGameRun> run = Start(road);
        EXPECT_TRUE(way.ToMenu(*run));
        run->Run(300);
        return run;
    }
    // The centre of the battle menu's button `id`, the game standing there.
    static CPoint BattleMenuButton(CGameRun& run, int id) {
        COrvaneView* view = run.View();
        EXPECT_TRUE(view && view->GameMode == MODE_SBTTL_MENU) << "not on the battle menu";
        CCommandButton* b = view ? view->GetButtons().FindById(id) : nullptr;
        EXPECT_NE(b, nullptr) << "no button " << id;
        return b ? b->GetRect().CenterPoint() : CPoint(-1, -1);
    }
    void TearDown() override {
        AfxSetMessageBoxHandler(nullptr);
        AfxSetWallClock(nullptr);
    }

    std::string m_folder, m_road;
    int m_count = 0;
};

TEST_P(ScreenTour, EveryScreenOfTheSingleBattle) {
    const CScreenLayout& layout = GetParam();
    std::unique_ptr<CGameRun> game = Start("battle");
    CGameRun& run = *game;
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    Shot("introduction");

    CHistoricalBattleWay::ChoosePlayer(*view);
    run.Click(500, 500);
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    run.Run(500);
    Shot("main-menu");

    // The demos' list, its first demo chosen.
    if (CCommandButton* demos = view->GetButtons().FindById(2)) {
        const CPoint at = demos->GetRect().CenterPoint();
        InDialog(run, {ShotOf("demo-list"), Key(VK_ESCAPE)}, [&] { run.Click(at.x, at.y); });
        ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
        run.Run(300);
    }

    // The options dialog, page by page, and the help's topics.
    const auto ok = At(452, 430), contents = At(86, 431), back = At(86, 401);
    auto topic = [&](int k) { return At(86, 93 + 30 * k); };
    InDialog(run,
             {ShotOf("options"), At(27, 27), ShotOf("options-graphic"), ok, At(409, 5), ShotOf("options-sound"),
              ok, At(307, 319), ShotOf("help-contents"), At(86, 62), ShotOf("help-about"), contents, At(86, 102),
              ShotOf("help-getting-ready"), topic(0), ShotOf("help-placing-generals"), back, topic(1),
              ShotOf("help-division-types"), back, topic(2), ShotOf("help-army-formations"), contents,
              At(86, 142), ShotOf("help-control"), topic(0), ShotOf("help-unit-types"), back, topic(3),
              ShotOf("help-selecting"), back, topic(4), ShotOf("help-destinations"), back, topic(5),
              ShotOf("help-division-orders"), back, topic(6), ShotOf("help-army-orders"), contents, At(86, 182),
              ShotOf("help-tactics"), topic(5), ShotOf("help-attacking-a-castle"), ok,
              ShotOf("options-after-help"), At(25, 325), ShotOf("message-box"), Key(VK_RETURN), At(200, 440)},
             [&] { view->RunOptionsDialog(FALSE, FALSE); });
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);

    view->ChangeMode(MODE_OPTIONS);
    run.Run(300);
    Shot("volume-screen");
    view->ChangeMode(MODE_MAIN_MENU);
    run.Run(300);

    // The historical battle map, a spot under the mouse, the deployment.
    CHistoricalBattleWay way;
    const bool small = layout.width <= 1024;
    const CPoint menuButton = small ? CPoint(360, 485) : CPoint(450, 645);
    run.Click(menuButton.x, menuButton.y);
    ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
    run.Run(500);
    Shot("battle-map");
    const MenuPictures::SpotRect& r = small ? MenuPictures::kSpots1024[0] : MenuPictures::kSpotsLarge[0];
    run.MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    run.Run(300);
    Shot("battle-map-spot");
    ASSERT_TRUE(way.ToDeployment(run));
    run.Run(500);
    Shot("deployment");
    if (CCommandButton* ok = view->GetButtons().FindById(kTacticOK)) {
        const CPoint at = ok->GetRect().CenterPoint();
        InDialog(run, {ShotOf("deployment-ok-without-commander")}, [&] {
            run.Run(1000);
            run.Click(at.x, at.y);
        });
        run.Run(300);
        Shot("deployment-after-refusal");
        // A click on the open ground takes the notice down.
        run.Click(AfxGetScreen().GetWidth() * 68 / 100, AfxGetScreen().GetHeight() - 20);
        run.Run(300);
        Shot("deployment-notice-taken-down");
    }
    // The names of the generals under the pointer: the commander in his
    // frame, then one of the gallery.
    const CTacticState& deployment = view->GetTacticState();
    auto restOn = [&](int general, const char* name) {
        if (CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + general)) {
            const CPoint at = portrait->GetRect().CenterPoint();
            run.MoveMouse(at.x, at.y);
            run.Run(200);
            Shot(name);
        }
    };
    restOn(deployment.commanderId, "deployment-commander-named");
    ASSERT_TRUE(way.PlaceCommander(run));
    run.Run(300);
    Shot("deployment-commander");
    if (!deployment.pageGenerals.empty()) restOn(deployment.pageGenerals[0], "deployment-general-named");
    // The formation card turned, then the commander given spears.
    if (CIcon* card = view->GetIcons().FindById(kTacticFormationIcon)) {
        run.Run(1000);
        const CPoint at = card->GetRect().CenterPoint();
        run.Click(at.x, at.y);
        run.Run(300);
        Shot("deployment-formation-turned");
    }
    // The commander's card as a few battles leave it: a merit of two
    // figures below nought (19 men lost) beside his losses.
    if (CPerson* commander = view->GetDocument()->m_persons.FindByID(deployment.commanderId))
        commander->record.c13 += 19;
    InDialog(run, {ShotOf("division-dialog"), Button(5), ShotOf("division-dialog-spears"), Button(1)}, [&] {
        run.Display().After(1, [&] {
            AfxInputMouseButton(1, true, way.firstSlot.x, way.firstSlot.y);
            AfxInputMouseButton(1, false, way.firstSlot.x, way.firstSlot.y);
        });
        run.Run(30);
    });
    run.Run(300);
    Shot("deployment-after-division-dialog");

    // The battle, its panels, the options over it, the retreat's question.
    ASSERT_TRUE(way.StartBattle(run));
    run.Run(4000);
    Shot("battle");
    Key('A')();
    run.Run(100);
    Key(0x5D)();  // the Menu key: the panel of the division nearest the middle
    run.Run(300);
    Shot("battle-division-panel");
    Key(0x5D)();
    run.Run(200);
    if (CCommandButton* formation = view->GetButtons().FindById(33)) {
        const CPoint at = formation->GetRect().CenterPoint();
        run.Click(at.x, at.y);
        run.Run(300);
        Shot("battle-army-formations");
        run.Click(at.x, at.y);
    }
    run.Run(3000);
    Shot("battle-later");
    // A notice of the log at the foot of the field, as wide as one line
    // on its plate holds (78 letters at 1024, 97 at 1280): one line.
    view->AddMessage(small ? "The other side's orders came late: the battle waits for them to come in again."
                           : "Your opponent's orders came late: the battle waits for them, and both games go on when they come.");
    run.Run(200);
    Shot("battle-log-line");
    // A speed key says the pace it leaves the battle at.
    view->OnTypedKey('+', 1, 0);
    run.Run(200);
    Shot("battle-speed-key");
    // Fog banks brought over the men, as a misty morning shows them.
    view->Weather.visibility = 0.8;
    view->Weather.fogSpriteCount = 8;
    view->Weather.cloudDx = view->Weather.cloudDy = 0;
    for (int i = 0; i < 80; ++i) view->AddFogSprite();
    const CRect seen = view->m_rcVisible;
    int k = 0;
    for (POSITION pos = view->FogIcons.GetHeadPosition(); pos; ++k) {
        auto* bank = static_cast<CIcon*>(view->FogIcons.GetNext(pos));
        bank->SetPosition(seen.left + (k % 4) * seen.Width() / 4 - 60, seen.top + (k / 4) * seen.Height() / 3 + 40,
                          FALSE);
    }
    view->RedrawBattleField();
    run.Run(100);
    Shot("battle-fog");
    InDialog(run, {ShotOf("battle-options"), Key(VK_ESCAPE)}, [&] {
        run.Display().After(1, Key(VK_ESCAPE));
        run.Run(30);
    });
    // One popup of each background over the battle, each closed by a click:
    // three army messages and the information on a unit of each side.
    const struct {
        int message, person;
        const char* name;
    } popups[] = {{3, -4, "popup-detachment"}, {13, -1, "popup-paused"}, {25, -3, "popup-battle-status"}};
    for (const auto& p : popups)
        InDialog(run, {ShotOf(p.name), At(20, 20)}, [&] {
            run.Display().After(1, [&] { view->DoSoldierInfoPopup(p.message, p.person, nullptr, -1, -1); });
            run.Run(30);
        });
    // F3 and F4 over a popup keep their pictures, and the log says where.
    InDialog(run, {Key(VK_F1 + 2), Key(VK_F1 + 3), [] {}, ShotOf("popup-pictures-kept"), At(20, 20)}, [&] {
        run.Display().After(1, [&] { view->DoSoldierInfoPopup(25, -3, nullptr, -1, -1); });
        run.Run(30);
    });
    // The popup gone, the log tells each picture's path as it is spelled.
    run.Run(100);
    Shot("battle-pictures-told");
    for (int side : {view->LocalSide & 1, view->OtherSide & 1}) {
        CDivision* first = view->Armies[side] ? view->Armies[side]->GetDivision(0, FALSE) : nullptr;
        CUnit* unit = first ? first->GetLeadUnit() : nullptr;
        if (!unit) continue;
        InDialog(run, {ShotOf(side == (view->LocalSide & 1) ? "popup-own-unit" : "popup-enemy-unit"), At(20, 20)},
                 [&] {
                     run.Display().After(1, [&] { view->ShowUnitInfo(unit); });
                     run.Run(30);
                 });
    }
    CCommandButton* retreat = view->GetButtons().FindById(32);
    ASSERT_NE(retreat, nullptr);
    const CPoint at = retreat->GetRect().CenterPoint();
    InDialog(run, {ShotOf("retreat-question"), Key('Y')}, [&] { run.Click(at.x, at.y); });
    for (int s = 0; s < 300 && view->GameMode == MODE_BATTLE; ++s) run.Run(1000);
    ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
    run.Run(1500);
    Shot("results");
    ResultsDetails(run, "");
    TwelveDivisionResults(run);

    view->ChangeMode(MODE_CREDITS);
    run.Run(1500);
    Shot("credits");
}

TEST_P(ScreenTour, EveryScreenOfTheCampaign) {
    std::unique_ptr<CGameRun> game = Start("campaign");
    CGameRun& run = *game;
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    CCampaignWay way(run);
    ASSERT_TRUE(way.ToSetting());
    run.Run(300);
    Shot("setting");
    way.ClickAt(way.ButtonCentre(257));
    run.Run(300);
    Shot("setting-second");
    way.ClickAt(way.ButtonCentre(258));
    way.ClickAt(way.ButtonCentre(263));
    run.Run(300);
    Shot("setting-third-hard");
    way.ClickAt(way.ButtonCentre(2));
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    way.ClickAt(way.ButtonCentre(1));
    ASSERT_EQ(view->GameMode, MODE_CAMPAIGN_SETTING);
    run.Run(300);
    Shot("setting-after-cancel");

    // The title, then the map: every picture the campaign puts up is kept
    // as it stands in place, then clicked away (a question answered yes).
    ASSERT_TRUE(way.ToWorldMap());
    auto pictures = std::make_shared<int>(0);
    std::function<void()> watch = [&, pictures] {
        if (view->PopupOpen)
            if (auto* popup = dynamic_cast<CPictureDlg*>(CWnd::GetCapture())) {
                std::string name = view->LastPicture.GetString();
                const size_t slash = name.find_last_of("\\/");
                if (slash != std::string::npos) name = name.substr(slash + 1);
                if ((*pictures)++ < 12) Shot("picture-" + name.substr(0, name.find('.')));
                CRect r;
                popup->GetWindowRect(&r);
                AfxInputMouseButton(0, true, r.left + 4, r.top + 4);
                AfxInputMouseButton(0, false, r.left + 4, r.top + 4);
            }
        run.Display().After(200, watch);
    };
    run.Display().After(200, watch);
    const CPoint middle(AfxGetScreen().GetWidth() / 2, AfxGetScreen().GetHeight() / 2);
    int shown = 0;
    for (int guard = 0; guard < 200 && view->GameMode == MODE_WORLD_MAP; ++guard) {
        run.Run(100);
        if (view->stageIntro != 0) {
            if (!view->stageIntroSettled) {
                // It slides in at its own pace, 4 pixels every 80 ms.
                for (int wait = 0; wait < 300 && !view->stageIntroSettled; ++wait) run.Run(100);
                if (shown++ < 20) Shot("stage-intro-" + std::to_string(view->stageIntro));
            }
            run.Click(middle.x, middle.y);
        } else if (view->eventResultShown) {
            if (shown++ < 20) Shot("event-result");
            run.Click(middle.x, middle.y);
        } else if (view->currentEvent.eventNumber != 0) {
            for (int wait = 0; wait < 300 && view->Channels[0].Active; ++wait) run.Run(100);
            const int event = view->currentEvent.eventNumber;
            if (shown++ < 20) Shot("event-" + std::to_string(event));
            CCommandButton* yes = view->GetButtons().FindById(1);
            if (view->currentEvent.GetFlag() && yes && yes->m_bEnabled) {
                run.Click(yes->GetRect().CenterPoint().x, yes->GetRect().CenterPoint().y);
            } else {
                run.Click(middle.x, middle.y);
            }
        } else {
            break;
        }
    }
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    run.Run(500);
    Shot("world-map");
    // The pointer resting on each turn button: what it does.
    for (const auto& [id, name] : {std::pair<int, const char*>{204, "helmet"}, {205, "fan"}, {206, "coin"}}) {
        const CPoint at = way.ButtonCentre(id);
        run.MoveMouse(at.x, at.y);
        run.Run(200);
        Shot(std::string("world-map-hint-") + name);
    }
    run.MoveMouse(middle.x, middle.y);
    run.Run(200);

    // A clan's panel, and its region.
    const CPoint logo = view->GetIcons().FindById(4)->GetRect().CenterPoint();
    run.Click(logo.x, logo.y);
    run.Run(300);
    Shot("clan-panel");
    // A notice over the open panel; the log goes before the next screens.
    view->PrintMessage("The roads of the Velmor are quiet.");
    run.Run(300);
    Shot("clan-panel-notice");
    run.Run(4500);
    run.Click(logo.x, logo.y);
    run.Run(300);
    if (CIcon* panel = view->GetIcons().FindById(16)) {
        const CPoint at = panel->GetRect().CenterPoint();
        run.Click(at.x, at.y);
        run.Run(500);
        if (view->GameMode == MODE_REGION) {
            Shot("region");
            // Each page after the lands, chosen in turn.
            const char* pages[5] = {"castles", "lord", "army", "crest", "story"};
            for (int k = 0; k < 5; ++k)
                if (CIcon* page = view->GetIcons().FindById(207 + k)) {
                    run.Click(page->GetRect().CenterPoint().x, page->GetRect().CenterPoint().y);
                    run.Run(300);
                    Shot(std::string("region-") + pages[k]);
                }
            run.Click(5, 5);
            run.Run(500);
        }
    }
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);

    // The money button: the options, their save page, a game saved into
    // the second slot, the options closed with Enter; then again, to see
    // the slot's label.
    const CPoint money = way.ButtonCentre(206);
    const auto pressMoney = [&] {
        run.Display().After(1, [money] {
            AfxInputMouseButton(0, true, money.x, money.y);
            AfxInputMouseButton(0, false, money.x, money.y);
        });
        run.Run(30);
    };
    InDialog(run, {ShotOf("options"), At(25, 325), ShotOf("options-save"), At(300, 150), ShotOf("options-save-slot"),
                   At(213, 438), ShotOf("options-after-save"), Key(VK_RETURN)},
             pressMoney);
    run.Run(300);
    InDialog(run, {At(25, 325), ShotOf("options-save-saved"), At(390, 438), Key(VK_RETURN)},
             pressMoney);
    run.Run(300);
    // The help's page on the campaign's map, from its contents.
    InDialog(run, {At(307, 319), ShotOf("help-contents"), At(86, 222), ShotOf("help-campaign"), Key(VK_ESCAPE)},
             pressMoney);
    run.Run(300);
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    Shot("world-map-after-options");

    // The helmet: the battle's picture, the deployment, the battle, its
    // results.
    ASSERT_TRUE(way.ToDeployment());
    run.Run(500);
    Shot("deployment");
    CHistoricalBattleWay battle;
    const CTacticState& tactic = view->GetTacticState();
    if (tactic.slotGenerals[0] == tactic.commanderId || battle.PlaceCommander(run)) {
        run.Run(300);
        Shot("deployment-commander");
        if (battle.StartBattle(run)) {
            run.Run(4000);
            Shot("battle");
            if (CCommandButton* retreat = view->GetButtons().FindById(32)) {
                const CPoint at = retreat->GetRect().CenterPoint();
                InDialog(run, {Key('Y')}, [&] { run.Click(at.x, at.y); });
                for (int s = 0; s < 300 && view->GameMode == MODE_BATTLE; ++s) run.Run(1000);
                run.Run(1500);
                Shot("results");
                ResultsDetails(run, "");
            }
        }
    }

    // The load dialog from the main menu.
    view->ChangeMode(MODE_MAIN_MENU);
    run.Run(300);
    const CPoint load = way.ButtonCentre(4);
    InDialog(run, {ShotOf("load-dialog"), Key(VK_ESCAPE)}, [&] { run.Click(load.x, load.y); });

    // A later campaign, "The Road to Kyoto": the Velmor's region tells of
    // its castles, its lord and its army in that campaign's year.
    way.ClickAt(way.ButtonCentre(1));
    ASSERT_EQ(view->GameMode, MODE_CAMPAIGN_SETTING);
    way.campaign = 5;
    ASSERT_TRUE(way.ToWorldMap());
    ASSERT_TRUE(way.SettleMap());
    if (CIcon* panel = view->GetIcons().FindById(16)) {
        run.Click(panel->GetRect().CenterPoint().x, panel->GetRect().CenterPoint().y);
        run.Run(500);
        const char* pages[3] = {"castles", "lord", "army"};
        for (int k = 0; k < 3 && view->GameMode == MODE_REGION; ++k)
            if (CIcon* page = view->GetIcons().FindById(207 + k)) {
                run.Click(page->GetRect().CenterPoint().x, page->GetRect().CenterPoint().y);
                run.Run(300);
                Shot(std::string("later-region-") + pages[k]);
            }
    }
}

TEST_P(ScreenTour, EveryScreenOfTheMenus) {
    CHistoricalBattleWay way;
    std::unique_ptr<CGameRun> game = StartAtTheBattleMenu("menus", way);
    CGameRun& run = *game;
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
    Shot("battle-menu");

    // The tournament: a clan of the player's, an opponent, OK: its deployment.
    CCommandButton* tournament = view->GetButtons().FindById(255);
    ASSERT_NE(tournament, nullptr);
    const CPoint t = tournament->GetRect().CenterPoint();
    // On the way the player's own clan is pressed again, which drops the
    // opponent, and OK says what is missing before the opponent is chosen.
    InDialog(run, {ShotOf("tournament"), Button(4), ShotOf("tournament-own-clan"), Button(3),
                   ShotOf("tournament-opponent"), Button(4), Button(CTournamentDlg::kOk),
                   ShotOf("tournament-ok-without-opponent"), Button(3), Button(CTournamentDlg::kOk)},
             [&] { run.Click(t.x, t.y); });
    run.Run(500);
    Shot("tournament-deployment");
    // A general of the gallery named under the pointer, in the screen's
    // letters though the dialog before wrote in its own.
    if (!view->GetTacticState().pageGenerals.empty())
        if (CIcon* p = view->GetIcons().FindById(kPortraitIconBase + view->GetTacticState().pageGenerals.back())) {
            run.MoveMouse(p->GetRect().CenterPoint().x, p->GetRect().CenterPoint().y);
            run.Run(200);
            Shot("tournament-deployment-general-named");
            run.MoveMouse(2, 2);
            run.Run(200);
        }
    view->DrawWaitingBanner("Waiting for opponent to select generals [Push 'T' to chat]... [Escape: cancel]");
    Shot("tournament-deployment-waiting");
    // The two-player chat in its band, with the lines said, over the wait
    // for the answer to the host's call.
    view->DrawWaitingBanner("Waiting for opponent to enter the battle [Push 'T' to chat]...");
    view->DrawChatBandLines("Bob: my cavalry waits behind the hill; bring your archers up\nAki: ready when you are");
    Shot("tournament-deployment-chat");
    view->DrawChatBandLines("");
    view->ClearWaitingBanner();

    // The tournament's battle, given up at once: its results with the
    // player's performance, then the dialog as the battle left the clans.
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    run.Run(2000);
    if (CCommandButton* retreat = view->GetButtons().FindById(32)) {
        const CPoint at = retreat->GetRect().CenterPoint();
        InDialog(run, {Key('Y')}, [&] { run.Click(at.x, at.y); });
        for (int s = 0; s < 300 && view->GameMode == MODE_BATTLE; ++s) run.Run(1000);
        run.Run(1500);
        Shot("tournament-results");
        view->DrawWaitingBanner("Waiting for the opponent to leave the results [Push 'T' to chat]...");
        Shot("tournament-results-waiting");
        view->DrawChatBandLines("Bob: a good fight; the river held us up longer than I thought\nAki: again?");
        Shot("tournament-results-chat");
        view->DrawChatBandLines("");
        view->WaitingBannerText.Empty();
        view->RedrawRect(&view->WaitingBannerRect, &view->GetIcons());
        view->Render(&view->WaitingBannerRect);
        ResultsDetails(run, "tournament-");
        if (CCommandButton* ok = view->GetButtons().FindById(1)) {
            run.Click(ok->GetRect().CenterPoint().x, ok->GetRect().CenterPoint().y);
            run.Run(500);
        }
    }
    if (view->GameMode == MODE_SBTTL_MENU)
        if (CCommandButton* again = view->GetButtons().FindById(255)) {
            const CPoint a = again->GetRect().CenterPoint();
            InDialog(run, {ShotOf("tournament-after-battle"), Button(CTournamentDlg::kCancel)}, [&] { run.Click(a.x, a.y); });
        }

    // The army roster, where each of two players builds his army: this game
    // hosts a session on a free port of its own.
    {
        CScopedEnv port("VELMOR_NET_PORT", "0");
        view->ChangeMode(MODE_SBTTL_MENU);
        run.Run(300);
        if (view->NetSession->Host("Aki", "Aki") == 1) {
            view->BattleNumber = 9;
            view->BattleMap = CCampaign::getHostileATtackID(9);
            view->ChangeMode(MODE_SINGLE_BATTLE);
            run.Run(800);
            Shot("army-roster");
            // An army made and recruited to its last point: archers in the
            // last row; a Plus the points do not pay for says why.
            const RosterPictures::Layout& lay = RosterPictures::LayoutFor(view->m_nScreenWidth);
            auto plus = [&](int row) {
                run.Click(lay.plusX + 20, RosterPictures::RowButtonY(lay, row) + 20);
                run.Run(100);
            };
            InDialog(run, {Key('K'), Key('E'), Key('N'), Key(VK_RETURN)}, [&] { run.Click(lay.newX + 10, lay.newY + 10); });
            for (int row : {4, 0, 3, 2}) plus(row);
            Shot("army-roster-army");
            plus(0);
            run.Run(200);
            Shot("army-roster-no-points");
            // The chat's line, typed: the rows stay as they are under it.
            InDialog(run, {Key('H'), Key('I'), ShotOf("army-roster-chat"), Key(VK_RETURN)}, [&] {
                AfxInputKey('T', true);
                AfxInputKey('T', false);
                run.Run(20);
            });
            // The lines said stand in the same band, the newest first.
            view->NetSession->AddChatLine("Bob: my cavalry waits behind the hill; bring your archers up to the river");
            view->NetSession->UpdateChatLines();  // as the session's pump does
            run.Run(100);
            Shot("army-roster-chat-said");
            run.Run(4500);
            // The army offered to the other player, with its way out.
            view->DrawTransferProgress(0, "Offering your army Ken to the other player...");
            Shot("army-roster-offer");
            view->DrawTransferProgress(-1);
            // What the two-player screens write over themselves: the wait
            // for the other player with its chat hint and way out, the
            // log's notice of a recording that ended.
            view->DrawWaitingBanner("Waiting for opponent to select an army [Push 'T' to chat]... [Escape: cancel]");
            run.Run(100);
            Shot("army-roster-waiting");
            view->AddMessage("Recording cancelled");
            run.Run(300);
            Shot("army-roster-recording-cancelled");
            view->ChangeMode(MODE_SBTTL_MENU);
            run.Run(500);
            view->DrawWaitingBanner("Waiting for opponent to select a battle [Push 'T' to chat]...");
            view->AddMessage("Recording stopped");
            run.Run(300);
            Shot("battle-menu-waiting");
        }
        view->NetSession->Stop();
        view->ChangeMode(MODE_MAIN_MENU);
        run.Run(300);
    }

    // The two-player lobby and its player list.
    view->ChangeMode(MODE_MAIN_MENU);
    run.Run(300);
    view->ChangeMode(MODE_DUAL);
    run.Run(800);
    Shot("lobby");
    // The longest rank titles in both record panels: the player a
    // mercenary, the other player a supreme being.
    if (CPlayerRecord* player = view->GetDocument()->GetRoster().GetCurrent()) {
        const int32_t rating = player->Rating;
        player->Rating = 960;
        view->DrawDualPlayerEntry(0, 0);
        CPlayerRecord other = *player;
        other.Name = "Bertram";
        other.Rating = 1300;
        CString identity;
        other.GetIdentityString(identity);
        view->DumpPlayerRecord(identity, 0, 0);
        Shot("lobby-ranks");
        player->Rating = rating;
        view->DrawDualPlayerEntry(0, 0);
        view->DumpPlayerRecord("", 0, 1);
    }
    InDialog(run, {ShotOf("lobby-player-list"), At(60, 60), ShotOf("lobby-player-list-chosen"), Key(VK_ESCAPE)},
             [&] { view->RunPlayerRosterDialog(""); });
    run.Run(300);
    Shot("lobby-after-player-list");

    // A joiner back in the lobby from the battle map, still joined to its
    // host: the status line says to whom, and Join asks before it leaves him.
    {
        CScopedEnv port("VELMOR_NET_PORT", "0");
        CNetEnd host;
        CPlayerRecord other;
        other.Name = "Bertram";
        other.Clan = 2;
        other.Rating = 1085;
        CString otherIdentity, ownIdentity;
        other.GetIdentityString(otherIdentity);
        const WORD p = HostOnFreePort(host.session, otherIdentity);
        const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(view->m_nScreenWidth);
        const CPoint join(lay.join.left + 40, lay.join.top + 40);
        run.Click(join.x, join.y);
        CNetListEntry* battle = FindBattle(*view->NetSession, p, {&host.session});
        if (CPlayerRecord* own = view->GetDocument()->GetRoster().GetCurrent()) own->GetIdentityString(ownIdentity);
        if (battle && view->NetSession->Join(battle->guid, ownIdentity) &&
            PumpUntil({&host.session, view->NetSession.get()}, [&] { return view->IsConnected(); })) {
            view->ChangeMode(MODE_SBTTL_MENU);
            run.Run(300);
            view->ChangeMode(MODE_DUAL);
            // The status line at the start of its text.
            for (int t = 0; t < 1500 && view->LobbyStatus.Find("Joined") != 0; t += 20) {
                run.Run(20);
                host.session.Pump();
            }
            run.Run(200);
            Shot("lobby-joined-again");
            AfxSetMessageBoxHandler(AfxShowMessageBoxDialog);
            InDialog(run, {ShotOf("lobby-leave-question"), Key(VK_RETURN)}, [&] { run.Click(join.x, join.y); });
            AfxSetMessageBoxHandler(nullptr);
        }
        view->CloseNetSession();
        host.session.Stop();
    }
}

// Where a player chooses his clan: the random battle's dialog from the
// battle menu, another clan chosen, and a new player's dialog from the list
// of players, before and after a clan is chosen.
TEST_P(ScreenTour, EveryChoiceOfAClan) {
    CHistoricalBattleWay way;
    std::unique_ptr<CGameRun> game = StartAtTheBattleMenu("clans", way);
    CGameRun& run = *game;
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    const CPoint r = BattleMenuButton(run, 254);
    InDialog(run, {ShotOf("random-battle"), Button(6), ShotOf("random-battle-lask"), Button(2)},
             [&] { run.Click(r.x, r.y); });
    ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
    view->ChangeMode(MODE_MAIN_MENU);
    run.Run(300);
    // The last place of the list is empty: its New button.
    InDialog(run, {At(359 + 45, 20 + 44 * 9 + 12), ShotOf("new-player"), Button(6), ShotOf("new-player-lask"),
                   Button(4), ShotOf("new-player-karsin"), Button(2), Key(VK_ESCAPE)},
             [&] { view->RunPlayerRosterDialog(""); });
}

// The tournament's OK pressed before the player holds a clan, in a new
// tournament and again after Resign: the dialog stays and asks for one
// beside OK.
TEST_P(ScreenTour, TheTournamentsOkWithoutAClan) {
    CHistoricalBattleWay way;
    std::unique_ptr<CGameRun> game = StartAtTheBattleMenu("clans", way);
    CGameRun& run = *game;
    const CPoint t = BattleMenuButton(run, 255);
    InDialog(run, {Button(CTournamentDlg::kOk), ShotOf("tournament-ok-without-clan"), Button(4), Button(3),
                   Button(CTournamentDlg::kResign), Button(1) /* yes, on the question */, Button(CTournamentDlg::kOk),
                   ShotOf("tournament-ok-after-resign"), Button(CTournamentDlg::kCancel)},
             [&] { run.Click(t.x, t.y); });
}

// The player's demos of the demos' road: his demo00, of the battle of the
// kit's demo00; two battles of one session recorded (demo01, demo02); and
// demo05, cut in its description, whose box shows its figures.
void PlaceTheToursDemos(COrvaneView& view) {
    namespace fs = std::filesystem;
    const fs::path own = AfxResolvePathForWrite(view.GetDemoFolder() + "demo00.dat");
    fs::create_directories(own.parent_path());
    fs::copy_file(AfxResolvePath(view.GetKitDemoFolder() + "demo00.dat"), own);
    const CDemoScript script;
    for (int i = 0; i < 2; ++i) {
        CString error;
        ASSERT_TRUE(StartScriptedDemo(view, script, error)) << error.GetString();
        for (int step = 0; step < 3 && view.GameMode == MODE_BATTLE; ++step) {
            GiveScriptedOrders(view, script);
            view.LastBattleStep = GetTickCount() - COrvaneView::kFastestStep;
            view.BattleStep();
        }
        view.ChangeMode(MODE_MAIN_MENU);
    }
    std::ifstream whole(own, std::ios::binary);
    char head[10] = {};
    whole.read(head, sizeof head);
    std::ofstream(own.parent_path() / "demo05.dat", std::ios::binary).write(head, sizeof head);
    const CDemoCuts cuts(view);
    cuts.Write("demo07.dat", cuts.BattleSpoilt());
}

// The demos' list as a player finds it: his demo00 beside the kit's, two
// battles of one session, a demo cut in its description and one whose
// battle does not load; the damaged one chosen and OK pressed: the box that
// says why, as it comes up and seconds later, and the main menu once it is
// answered; then the one whose battle does not load: its one box, over the
// menu with the menu's buttons away, and the menu after it.
TEST_P(ScreenTour, EveryScreenOfTheDemos) {
    std::unique_ptr<CGameRun> game = Start("demos");
    CGameRun& run = *game;
    ASSERT_TRUE(CHistoricalBattleWay::ToMainMenu(run));
    COrvaneView* view = run.View();
    view->GetDocument()->GetRoster().SpeedValue = 0;
    PlaceTheToursDemos(*view);
    run.Run(500);
    CCommandButton* demos = view->GetButtons().FindById(2);
    ASSERT_NE(demos, nullptr);
    // A click on the row of the list whose entry is `which`.
    const auto chooseRow = [](std::function<bool(const CDemoEntry&)> which) {
        return [which] {
            auto* dlg = dynamic_cast<CDemoSelectDlg*>(AfxGetModal());
            if (!dlg) return;
            for (size_t i = 0; i < dlg->Entries.size(); ++i)
                if (which(dlg->Entries[i])) At(100, dlg->RowTextAt(int(i) - dlg->TopRow).y + 4)();
        };
    };
    // The damaged file's row, found by what it is.
    const auto chooseDamaged = chooseRow([](const CDemoEntry& e) { return e.Damaged(); });
    run.Display().After(60, ShotOf("demo-list"));
    run.Display().After(120, chooseDamaged);
    run.Display().After(180, ShotOf("demo-list-damaged-chosen"));
    run.Display().After(240, Button(CDemoSelectDlg::kOk));
    run.Display().After(1300, ShotOf("demo-error"));
    run.Display().After(7300, ShotOf("demo-error-later"));
    run.Display().After(7360, Key(VK_RETURN));
    run.Display().After(8000, [] {
        if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) dlg->EndDialog(-99);
    });
    const CPoint at = demos->GetRect().CenterPoint();
    run.Click(at.x, at.y);
    run.Run(8100);
    EXPECT_EQ(AfxGetModal(), nullptr);
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    Shot("demo-error-answered");

    const auto chooseSpoilt = chooseRow([](const CDemoEntry& e) { return e.file.Find("demo07") >= 0; });
    bool one = true;
    run.Display().After(60, chooseSpoilt);
    run.Display().After(120, ShotOf("demo-list-spoilt-chosen"));
    run.Display().After(180, Button(CDemoSelectDlg::kOk));
    run.Display().After(1200, ShotOf("demo-battle-error"));
    run.Display().After(1260, Key(VK_RETURN));
    run.Display().After(1900, [&one] {
        one = dynamic_cast<CMessageBoxDlg*>(AfxGetModal()) == nullptr;
        if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) dlg->EndDialog(-99);
    });
    run.Click(at.x, at.y);
    run.Run(2000);
    EXPECT_TRUE(one) << "a second box after the first";
    EXPECT_EQ(AfxGetModal(), nullptr);
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    Shot("demo-battle-error-answered");
}

TEST_P(ScreenTour, TheStrengthBarsAfterLosses) { StrengthBarsAfterLosses(); }

// The target panel's twelve formations in a battle: a division of four
// battalions, on open ground away from woods, water and the enemy, given
// each button's shape, the view on it once every battalion stands at its
// place with its men formed; the headquarters' two on the commander's
// division as well, given captains of its own.
TEST_P(ScreenTour, EveryTargetFormationOfTheBattle) {
    CHistoricalBattleWay way;
    std::unique_ptr<CGameRun> game = StartAtTheBattleMenu("formations", way);
    CGameRun& run = *game;
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(way.ToDeployment(run));
    // The first general of the gallery, in the second slot, and the
    // commander are each given the men and three captains of their arm
    // that a division of four battalions needs (the battle's own generals
    // lead one or two; the commander's troops fill three).
    CTacticState& t = view->GetTacticState();
    CPersonList& persons = view->GetDocument()->m_persons;
    ASSERT_FALSE(t.pageGenerals.empty());
    const int best = t.pageGenerals[0];
    CPerson* general = persons.FindByID(best);
    CPerson* commander = persons.FindByID(t.commanderId);
    ASSERT_NE(general, nullptr);
    ASSERT_NE(commander, nullptr);
    for (CPerson* leader : {general, commander}) {
        leader->units = leader->horses = leader->rifles = 45;
        const int arm = leader->state >= 0 && leader->state <= 4 ? leader->state : 0;
        const int lastKind[5] = {3, 1, 3, 2, 3};
        int given = 0;
        for (POSITION pos = persons.GetHeadPosition(); pos && given < 3;) {
            CPerson* p = persons.GetPerson(pos);
            if (p == general || p == commander || !p->alive || p->assigned) continue;
            if (p->commanderId == best || p->commanderId == t.commanderId) continue;
            if (std::find(t.pageGenerals.begin(), t.pageGenerals.end(), p->id) != t.pageGenerals.end()) continue;
            ++given;
            p->commanderId = leader->id;
            p->merit = 150;
            p->state = given < 3 ? arm : lastKind[arm];
        }
        // The commander's troops make three of them.
        ASSERT_GE(FreshBattalions(persons, leader), leader == general ? 4 : 3) << leader->id;
    }
    ASSERT_TRUE(way.PlaceCommander(run));
    CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + best);
    ASSERT_NE(portrait, nullptr);
    run.Run(300);
    run.Drag(portrait->GetRect().CenterPoint(), t.slotRects[1].CenterPoint());
    ASSERT_TRUE(way.StartBattle(run));
    // The other army is left without its commander's thoughts, and each of
    // its divisions holds where it stands, so that it keeps its ground
    // while the shapes are shown.
    CArmy* other = view->Armies[(view->LocalSide & 1) ^ 1];
    ASSERT_NE(other, nullptr);
    other->m_humanControlled = 1;
    for (POSITION pos = other->m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = other->m_divisions.GetDivision(pos);
        if (d->m_formation)
            other->SendOrder(d, new CObjective(128, d->m_x, d->m_y, d->m_formation->GetNumber(), d->m_facing), TRUE, 1);
    }
    // The shapes are shown at the battle's opening hour: the clock is set
    // back to it as each is given, so that none is seen in the dark.
    const CGameTime opening = view->Weather.clock;
    // An army's message may pop up at any step: each is closed.
    Fight(run, 1000);
    CArmy* army = view->Armies[view->LocalSide & 1];
    ASSERT_NE(army, nullptr);
    ASSERT_NE(army->m_grid, nullptr);

    CDivision* four = nullptr;
    for (POSITION pos = army->m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = army->m_divisions.GetDivision(pos);
        if (d->m_number > 0 && d->m_number < 12 &&
            (!four || d->m_battalions.GetCount() > four->m_battalions.GetCount()))
            four = d;
    }
    ASSERT_NE(four, nullptr);
    CDivision* head = army->GetDivision(0, FALSE);
    ASSERT_NE(head, nullptr);
    // The open ground where a shape fits whole, away from woods, water,
    // the enemy and the army's other divisions.
    auto groundFor = [&](const CDivision* d, int formation, int clearOfHome = 0) {
        OpenGroundAsk ask;
        ask.bare = true;
        ask.clearOfHome = clearOfHome;
        ask.clearOfEnemy = 600;
        ask.only = {formation};
        ask.self = d;
        ask.clearOfOwn = 500;
        return OpenGround(*army->m_grid, *army, army->m_facing, ask);
    };
    // Each division first leaves the start's crowd for open ground in the
    // formation it holds; one held up on the way (it then stops where it
    // is) is sent on again, as a player would.
    for (CDivision* d : {four, head}) {
        const CPoint to = groundFor(d, d->m_formation->GetNumber());
        for (int tries = 0; tries < 3 && !(Settled(d) && PointDistance(d->m_action.GetPoint(), to) < 50); ++tries) {
            army->SendOrder(d, new CObjective(16, to.x, to.y, d->m_formation->GetNumber(), army->m_facing), TRUE, 1);
            for (int k = 0; k < 150 && !(k > 1 && Settled(d)); ++k) Fight(run, 1000);
        }
        EXPECT_LT(PointDistance(d->m_action.GetPoint(), to), 50) << "division " << d->m_number;
    }
    const char* names[12] = {"spear",    "half-moon", "inner-moon", "line",       "square", "spear-ii",
                             "cross-ii", "cross",     "column",     "hq-standby", "hq-arc", "box"};
    for (int button = 17; button <= 28; ++button) {
        std::vector<CDivision*> divisions = {four};
        if (button == 26 || button == 27) divisions.push_back(head);
        for (CDivision* d : divisions) {
            view->Weather.clock = opening;
            const int formation = COrvaneView::TargetButtonFormation(button);
            const std::string what = std::string(names[button - 17]) + " division " + std::to_string(d->m_number);
            // The button, then a click on open ground where the shape fits
            // whole; until it stands whole: every battalion at its place and
            // its men at theirs (a straggler or two may be still on his way).
            // A division held up on its way stops where it is: the player
            // gives the shape once more, away from the headquarters' flags.
            for (int tries = 0; tries < 2 && !StandsWhole(d, formation, 2.0 / 3); ++tries) {
                ASSERT_TRUE(view->QueueDivisionAction(d->m_number, button)) << what;
                Fight(run, 100);
                const CPoint click = groundFor(d, formation, tries ? 400 : 0);
                view->Command.targetX = click.x;
                view->Command.targetY = click.y;
                view->SelectedDivisions.RemoveAll();
                view->SelectedDivisions.AddTail(d);
                view->CompletePendingCommand();
                view->SelectedDivisions.RemoveAll();
                for (int k = 0; k < 150 && !StandsWhole(d, formation, k < 30 ? 0.8 : 2.0 / 3); ++k) Fight(run, 1000);
            }
            EXPECT_TRUE(StandsWhole(d, formation, 2.0 / 3)) << what;
            // The division chosen, the view on the middle of its shape.
            view->FocusDivision(view->DivisionIndexOf(d->m_number));
            view->LookAtField(d->m_action.m_x, d->m_action.m_y);
            Fight(run, 200);
            Shot(std::string("target-") + names[button - 17] + "-division-" + std::to_string(d->m_number));
        }
    }
}

// What two players' games write over their screens while one waits for
// the other, the game hosting a battle of the kit against a bare session of
// this process: the chat line typed on the battle map and the line said;
// the link's statistics (F2), both blocks, on the battle map, the
// deployment and the roster; on the deployment the host's Back and its call
// into the battle, each wait's sign with the note of an Escape pressed in
// it; the statistics turned on in the battle, on the results with their
// second block, and the results once F2 has hidden them.
TEST_P(ScreenTour, WhatTwoPlayersSeeOverTheirScreens) {
    std::unique_ptr<CGameRun> game = Start("peer");
    CGameRun& run = *game;
    ASSERT_TRUE(CHistoricalBattleWay::ToMainMenu(run));
    COrvaneView* view = run.View();
    CScopedEnv port("VELMOR_NET_PORT", "0");
    CNetEnd peer;
    CNetSession& session = *view->NetSession;
    const WORD p = HostOnFreePort(session, "Ann|1");
    ASSERT_NE(p, 0);
    CNetListEntry* battle = FindBattle(peer.session, p, {&session});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(peer.session.Join(battle->guid, "Bob|2"));
    ASSERT_TRUE(PumpUntil({&session, &peer.session}, [&] { return session.m_players.GetCount() == 1; }));
    view->IsHost = 1;
    view->SetTimerInterval3(50);
    // Answers and the like the peer takes are of no interest here.
    const auto drain = [&] { TakeMessages(peer.session); };
    constexpr UINT kF2 = 0x71;

    // The battle map, the chat line being typed at its foot, over the sign
    // of the joiner's wait for the host's choice.
    view->ChangeMode(MODE_SBTTL_MENU);
    run.Run(500);
    view->DrawWaitingBanner("Waiting for opponent to select a battle [Push 'T' to chat]...");
    for (UINT key : {UINT('T'), UINT('H'), UINT('I')}) Key(key)(), run.Run(50);
    Shot("battle-map-chat");
    Key(VK_RETURN)();
    run.Run(300);
    Shot("battle-map-chat-said");
    view->ClearWaitingBanner();
    run.Run(100);
    drain();
    // The link's statistics, both blocks, then gone again.
    const auto statistics = [&](const std::string& screen) {
        for (int press = 0; press < 3; ++press) {
            Key(kF2)();
            run.Run(300);
            if (press == 1) Shot(screen + "-statistics");
        }
    };
    statistics("battle-map");

    // The deployment, a gallery of two pages, the commander in his slot.
    CChosenBattle chosen;
    ASSERT_TRUE(ChooseBattle(*view, chosen));
    ASSERT_NO_FATAL_FAILURE(AddOwnGenerals(*view, 20));
    const auto deploy = [&] {
        view->ChangeMode(MODE_TACTIC);
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        CTacticState& t = view->GetTacticState();
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
        ASSERT_NE(portrait, nullptr);
        run.Drag(portrait->GetRect().CenterPoint(), t.slotRects[0].CenterPoint());
        run.Run(500);
    };
    // In a wait of the host's for its answer: the sign, then Escape's note
    // over the screen; then the answer, which ends the wait.
    const auto waitAndAnswer = [&](const char* name, CPoint button, bool echo) {
        int stage = 0;
        ClickWhile(run, button, [&] {
            NetBytes ours;
            for (CTakenMessage& m : TakeMessages(peer.session))
                if (m.type == NET_FILE_CHUNK && echo) ours = m.bytes;
            if (!ours.empty()) peer.session.SendToAll(ours.data(), DWORD(ours.size()), 1, 0);
            switch (stage) {
            case 0:
                if (view->WaitingBannerText.IsEmpty() || view->WaitingBannerText.Find("opponent to") < 0 ||
                    view->WaitingBannerText.Find("generals") >= 0)
                    return false;
                run.Run(0);
                Shot(std::string(name) + "-wait");
                Key(VK_ESCAPE)();
                stage = 1;
                return false;
            case 1:
                run.Display().After(300, [&] { stage = 3; });
                stage = 2;
                return false;
            case 2: return false;
            case 3: {
                Shot(std::string(name) + "-wait-escape");
                const NetBytes answer = BuildAck(NET_MODE_SWITCH, "switch return from <1>");
                peer.session.SendToAll(answer.data(), DWORD(answer.size()), 1, 0);
                stage = 4;
                return false;
            }
            default: return view->GameMode != MODE_TACTIC;
            }
        });
    };
    ASSERT_NO_FATAL_FAILURE(deploy());
    statistics("deployment");
    Shot("deployment-statistics-hidden");
    CCommandButton* back = view->GetButtons().FindById(kTacticCancel);
    ASSERT_NE(back, nullptr);
    waitAndAnswer("deployment-back", back->GetRect().CenterPoint(), false);
    ASSERT_EQ(view->GameMode, MODE_SINGLE_BATTLE);
    run.Run(300);
    drain();
    statistics("roster");
    // The battle chosen again, as the roster's way back leads to it.
    ASSERT_TRUE(ChooseBattle(*view, chosen));
    ASSERT_NO_FATAL_FAILURE(deploy());
    CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
    ASSERT_NE(ok, nullptr);
    waitAndAnswer("deployment-call", ok->GetRect().CenterPoint(), true);
    ASSERT_EQ(view->GameMode, MODE_BATTLE);

    // The battle, its first block of statistics turned on; the results,
    // where a further F2 adds the second and the next hides both.
    run.Run(500);
    Key(kF2)();
    run.Run(500);
    Shot("battle-statistics");
    view->ChangeMode(MODE_AFTER_BATTLE);
    run.Run(500);
    Shot("results-statistics");
    Key(kF2)();
    run.Run(500);
    Shot("results-statistics-both");
    // A division's table under the mouse beside them.
    if (CIcon* portrait = view->GetIcons().FindById(kFirstResultPortrait)) {
        run.MoveMouse(portrait->GetRect().CenterPoint().x, portrait->GetRect().CenterPoint().y);
        run.Run(300);
        Shot("results-statistics-division-hover");
        run.MoveMouse(2, 2);
        run.Run(300);
    }
    Key(kF2)();
    run.Run(500);
    Shot("results-statistics-hidden");
    view->CloseNetSession();
    peer.session.Stop();
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenTour, ::testing::ValuesIn(kScreenLayouts));

}  // namespace
