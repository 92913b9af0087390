// The campaign's loop on the real game, headless on the kit: from the main
// menu through its battles (each fought briefly: one side leaves the
// field), their results and back to the world map, where the world, the
// story event and the next battle must be what the campaign's rules alone
// make of the battle; to its ending and back to the menu. And its saved
// games: saved from the options, loaded from the menu's "Load Campaign",
// the autosave, and a damaged file refused with nothing lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "army/Army.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "world/Nation.h"
#include "world/Person.h"
#include "core/Random.h"
#include "platform/afx/MessageBox.h"
#include "tests/support/CampaignDriver.h"
#include "tests/support/CampaignWay.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/LogReading.h"
#include "tests/support/ScreenShot.h"
#include "ui/LoadGameDlg.h"
#include "ui/OptionsDlg.h"
#include "world/SaveGameInfo.h"
#include "Animate/CampaignPictureNames.h"

namespace {
namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The world and campaign of `doc` as a saved game stores them.
std::string WorldBytes(COrvaneDoc& doc, const fs::path& folder, const char* name) {
    EXPECT_TRUE(doc.SerializeGameFile(name, true));
    return FileBytes(folder / name);
}

// Every pixel of the screen, row by row.
std::vector<uint32_t> ScreenPixels(const CGameRun& run) {
    std::vector<uint32_t> all;
    const int w = AfxGetScreen().GetWidth(), h = AfxGetScreen().GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) all.push_back(run.ScreenPixel(x, y));
    return all;
}

class CampaignLoop : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetWallClock([] { return kFixedWallClock; });
        run = std::make_unique<CGameRun>();
        ASSERT_TRUE(run->Start());
        view = run->View();
        ASSERT_NE(view, nullptr);
        way = std::make_unique<CCampaignWay>(*run);
    }
    void TearDown() override {
        way.reset();
        run.reset();
        AfxSetWallClock(nullptr);
    }
    COrvaneDoc& Doc() { return *view->GetDocument(); }
    CCampaign& Campaign() { return Doc().m_campaign; }
    std::string Bytes(const char* name) { return WorldBytes(Doc(), run->SavedDataFolder(), name); }

    // From the menu into the campaign `way` names, its map settled, the
    // helmet, the commander placed and OK: its first battle begins.
    bool IntoTheFirstBattle() {
        if (!way->ToSetting() || !way->ToWorldMap() || !way->SettleMap() || !way->ToDeployment()) return false;
        CHistoricalBattleWay battle;
        return battle.PlaceCommander(*run) && battle.StartBattle(*run);
    }

    // The results' OK, and the map's pictures clicked away until it waits
    // for the player.
    bool BackToTheMap() {
        const CPoint ok = view->GetButtons().FindById(1)->GetRect().CenterPoint();
        run->Run(300);
        run->Click(ok.x, ok.y);
        run->Run(1000);
        return way->SettleMap() && view->GameMode == MODE_WORLD_MAP;
    }

    // The deployment's commander placed, OK, and the battle ended at once
    // by the loser's army leaving the field; the results show.
    void FightBattle(bool win) {
        CHistoricalBattleWay battle;
        ASSERT_TRUE(battle.PlaceCommander(*run) && battle.StartBattle(*run));
        view->Armies[win ? view->OtherSide : view->LocalSide]->m_active = 0;
        for (int i = 0; i < 20 && view->GameMode == MODE_BATTLE; ++i) run->Run(100);
        ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
        EXPECT_EQ(view->SideResults[view->LocalSide].won != 0, win);
    }

    // A click at the centre of button `id` of the modal dialog on screen.
    void ClickDialogButton(int id, DWORD at) { way->ClickDialogButton(id, at); }
    void LoadFromMenu(std::vector<int> clicks) { way->LoadFromMenu(clicks); }

    struct Refusal {
        int slot;
        const char* told;
    };
    // Each slot loaded from the menu is refused with the message that
    // starts with `told`: the game stays on the menu and the autosave,
    // `autosaved` in `saved`, is not written again.
    void ExpectEachRefused(std::initializer_list<Refusal> cases, const fs::path& saved, const std::string& autosaved) {
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.slot);
            AfxClearShownMessages();
            LoadFromMenu({c.slot + 1, CLoadGameDlg::kOkButton});
            EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
            bool told = false;
            for (const std::string& m : AfxGetShownMessages()) told = told || m.rfind(c.told, 0) == 0;
            EXPECT_TRUE(told);
            EXPECT_EQ(FileBytes(saved / "Autosave.sav"), autosaved);
        }
    }

    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
    std::unique_ptr<CCampaignWay> way;
};

// What the world map shows, as the turn's screen would name it.
CCampaignTurn::Show ShownOnMap(COrvaneView& view) {
    using Show = CCampaignTurn::Show;
    if (view.GameMode == MODE_END_SCREENS || view.GameMode == MODE_MAIN_MENU) return Show::EndScreens;
    if (view.GameMode == MODE_TACTIC) return Show::Battle;
    if (view.stageIntro) return Show::StageIntro;
    if (view.eventResultShown) return Show::EventResult;
    if (view.currentEvent.eventNumber) return Show::StoryEvent;
    return Show::Waiting;
}

// A campaign played from the menu: Shinano lost and won, the years rested
// away until the enemy comes to Kai, the attack lost, then the battles as
// they come, until the campaign ends. After every battle the world map
// shows what the campaign's rules make of it on their own, from the same
// world and the same draws: the same world to the byte, the same story
// event, stage or battle next.
TEST_F(CampaignLoop, FromTheMenuThroughItsBattlesToAnEnding) {
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    const std::string script = "LWRRRRRRRRRRRRLWWWWWWWWWWW";
    int wins = 0, losses = 0, attacks = 0, rests = 0;
    std::string log;  // what the campaign went through, for the failures
    const int firstYear = Campaign().m_nYear;
    int lastYear = firstYear;
    size_t next = 0;
    for (int guard = 0; guard < 30 && view->GameMode != MODE_END_SCREENS; ++guard) {
        ASSERT_LT(next, script.size()) << "the campaign never ended";
        lastYear = Campaign().m_nYear;
        const char move = script[next++];
        if (view->GameMode == MODE_WORLD_MAP && move == 'R') {
            way->Rest();
            ++rests;
            log += "rest; ";
            ASSERT_TRUE(way->SettleMap());
            continue;
        }
        if (view->GameMode == MODE_WORLD_MAP) {
            // The helmet leads to the battle the rules name next.
            CNextEvent expected;
            Campaign().GetNextEvent(expected, TRUE);
            ASSERT_TRUE(way->ToDeployment());
            EXPECT_EQ(Campaign().m_nBattleStage, expected.stage);
            EXPECT_EQ(Campaign().m_nBattle, expected.battle);
        }
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        const bool attack = Campaign().IsEnemyAttackStage(Campaign().m_nBattleStage, Campaign().m_nBattle);
        const int stage = Campaign().m_nBattleStage, battle = Campaign().m_nBattle;
        const bool win = move == 'W';
        const int fought = int(Campaign().m_lstHistory.GetCount());
        FightBattle(win);
        (win ? wins : losses) += 1;
        attacks += attack;
        log += std::to_string(stage) + "/" + std::to_string(battle) + (win ? " won " : " lost ") +
               std::to_string(Campaign().m_nYear) + "; ";
        // The results have entered the campaign.
        ASSERT_EQ(int(Campaign().m_lstHistory.GetCount()), fought + 1);
        const CBattle* last = static_cast<const CBattle*>(Campaign().m_lstHistory.GetTail());
        EXPECT_EQ(last->stage, stage);
        EXPECT_EQ(last->battleId, battle);
        EXPECT_EQ(last->flagB != 0, win);

        // The rules alone, from the world the results leave and the same
        // draws.
        const std::string before = Bytes("Before the step.sav");
        CCampaignDriver rules(2);
        ASSERT_TRUE(rules.Doc().SerializeGameFile("Before the step.sav", false));
        rules.Doc().m_campaign.m_nLevel = Campaign().m_nLevel;
        GameSrand(4242);
        if (!rules.Turn().CloseBattle()) rules.Turn().RunStep();
        const CCampaignTurn::Screen expected = rules.Turn().GetScreen();
        const std::string ruled = WorldBytes(rules.Doc(), run->SavedDataFolder(), "The rules.sav");

        GameSrand(4242);
        const CPoint ok = view->GetButtons().FindById(1)->GetRect().CenterPoint();
        run->Run(300);
        run->Click(ok.x, ok.y);
        run->Run(1000);
        EXPECT_EQ(ShownOnMap(*view), expected.show) << "after battle " << stage << "/" << battle;
        if (expected.show == CCampaignTurn::Show::StoryEvent)
            EXPECT_EQ(view->currentEvent.eventNumber, expected.event);
        if (expected.show == CCampaignTurn::Show::StageIntro) EXPECT_EQ(view->stageIntro, expected.stage);
        if (expected.show == CCampaignTurn::Show::Battle) EXPECT_EQ(view->BattleNumber, expected.battle->battleId);
        if (expected.show == CCampaignTurn::Show::EndScreens) break;
        EXPECT_TRUE(Bytes("The game.sav") == ruled) << "the world after battle " << stage << "/" << battle;
        // The castles on the map are the world's.
        ASSERT_TRUE(way->SettleMap());
    }
    ASSERT_EQ(view->GameMode, MODE_END_SCREENS) << log;
    EXPECT_GE(wins, 2);
    EXPECT_GE(losses, 2);
    EXPECT_GE(attacks, 1) << "no enemy attack: " << log;
    EXPECT_GT(rests, 0);
    EXPECT_GT(lastYear, firstYear);
    // The ending was shown, the campaign is reset; a click leads to the
    // menu.
    EXPECT_EQ(Campaign().m_nStage, 0);
    run->Click(100, 100);
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
}

// The campaign saved from the options' save page into a slot, the game
// quit to the menu and the slot loaded from "Load Campaign": the same
// campaign to the byte. The autosave loads the same way; a damaged file is
// refused, and neither it nor the campaign on hand is lost.
TEST_F(CampaignLoop, SavedFromTheOptionsAndLoadedFromTheMenu) {
    const fs::path saved = run->SavedDataFolder();
    // Nothing saved yet: no slot can be chosen, OK asks for one, Cancel
    // leaves the menu as it was.
    run->Click(500, 500);
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    AfxClearShownMessages();
    LoadFromMenu({3, CLoadGameDlg::kOkButton, CLoadGameDlg::kCancelButton});
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    EXPECT_EQ(AfxGetShownMessages(), std::vector<std::string>{"Please select a game to load."});

    // Into the second campaign (a saved game of the kit), a year rested:
    // the autosave is written.
    way->ClickAt(way->ButtonCentre(1), "new campaign");
    ASSERT_EQ(view->GameMode, MODE_CAMPAIGN_SETTING);
    way->campaign = 2;
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    way->Rest();
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    const std::string autosaved = FileBytes(saved / "Autosave.sav");
    ASSERT_GT(autosaved.size(), 12u);

    // The money button's options: the save page, the second save, OK;
    // then Exit to the menu.
    const std::string before = Bytes("Before.sav");
    const std::string title = std::to_string(Campaign().m_nYear) + " - " +
                              CCampaign::GetStageName(Campaign().m_nStage).GetString() + "\n";
    auto toMenu = [&](std::vector<int> clicks) {
        DWORD at = 100;
        for (int id : clicks) ClickDialogButton(id, at += 150);
        ClickDialogButton(5, at + 150);
        way->ClickAt(way->ButtonCentre(206), "money");
        run->Run(at + 500);
        ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    };
    toMenu({4, 18, 6});
    ASSERT_TRUE(fs::exists(saved / "Saved Game 2.sav"));
    const CLoadGameDlg slots(Doc().GetPicturesPath(), Doc().GetSavedDataPath(), 24, nullptr);
    EXPECT_EQ(std::string(slots.GetSlotText(1)), "Autosave");
    EXPECT_EQ(std::string(slots.GetSlotText(2)), "Empty");
    EXPECT_EQ(std::string(slots.GetSlotText(3)).substr(0, title.size()), title);
    // The time of saving is the player's own: the slot's moment on the
    // clock of each zone (UTC, nine hours ahead, three and a half behind).
    CSaveGameInfo header;
    {
        CFile slot;
        ASSERT_TRUE(slot.Open((Doc().GetSavedDataPath() + "Saved Game 2.sav").GetString(), CFile::modeRead));
        ASSERT_TRUE(header.Read(slot));
    }
    const char* oldZone = std::getenv("TZ");
    const std::string keptZone = oldZone ? oldZone : "";
    for (const auto& [zone, offset] : std::vector<std::pair<const char*, int>>{
             {"UTC0", 0}, {"JST-9", 9 * 3600}, {"NST3:30", -(3 * 3600 + 1800)}}) {
        setenv("TZ", zone, 1);
        const time_t shifted = time_t(uint32_t(header.saveTime)) + offset;
        struct tm parts;
        ASSERT_NE(gmtime_r(&shifted, &parts), nullptr);
        char when[64];
        strftime(when, sizeof when, "%m/%d/%y    %H:%M:%S", &parts);
        EXPECT_EQ(std::string(slots.GetSlotText(3)), title + when) << zone;
    }
    if (oldZone) setenv("TZ", keptZone.c_str(), 1);
    else unsetenv("TZ");
    tzset();

    LoadFromMenu({3, CLoadGameDlg::kOkButton});
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    EXPECT_EQ(view->PlayKind, 2);
    EXPECT_TRUE(Bytes("Loaded.sav") == before) << "the loaded campaign differs from the saved one";

    // The autosave.
    toMenu({});
    LoadFromMenu({1, CLoadGameDlg::kOkButton});
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    EXPECT_TRUE(Bytes("Autosave loaded.sav") == autosaved.substr(12)) << "the autosave loaded differs";

    // A save cut short, and one without a whole header.
    const std::string whole = FileBytes(saved / "Saved Game 2.sav");
    std::ofstream(saved / "Saved Game 3.sav", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(saved / "Saved Game 4.sav", std::ios::binary) << whole.substr(0, 7);
    toMenu({});
    // The menu's world as stored (a first store relinks a fresh world).
    Bytes("Kept.sav");
    const std::string kept = Bytes("Kept.sav");
    // The save cut short: one box, naming the file and what is wrong with
    // it; after it the menu stands as it stood.
    run->MoveMouse(2, 2);
    run->Run(300);
    const std::vector<uint32_t> menu = ScreenPixels(*run);
    AfxClearShownMessages();
    LoadFromMenu({4, CLoadGameDlg::kOkButton});
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    const std::vector<std::string> told = AfxGetShownMessages();
    ASSERT_EQ(told.size(), 1u) << told.back();
    EXPECT_EQ(told[0].rfind("ERROR: ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("Saved Game 3.sav\": unexpected end of file"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Saved Game 3.sav cannot be loaded!"), std::string::npos) << told[0];
    run->MoveMouse(2, 2);
    run->Run(300);
    EXPECT_TRUE(ScreenPixels(*run) == menu) << "the menu does not stand after the box";
    EXPECT_TRUE(Bytes("Kept again.sav") == kept) << "a refused load changed the campaign on hand";
    EXPECT_EQ(FileBytes(saved / "Saved Game 3.sav"), whole.substr(0, whole.size() / 2));
    const CLoadGameDlg damaged(Doc().GetPicturesPath(), Doc().GetSavedDataPath(), 24, nullptr);
    EXPECT_EQ(std::string(damaged.GetSlotText(5)), "Damaged");
    AfxClearShownMessages();
    LoadFromMenu({5, CLoadGameDlg::kOkButton});
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    EXPECT_EQ(AfxGetShownMessages().size(), 1u);
    EXPECT_TRUE(Bytes("Kept once more.sav") == kept);

    // A folder in a slot's place is no empty slot: it reads "Damaged", can
    // be chosen, and loading it says what stands there, and where.
    const fs::path folder = saved / "Saved Game 5.sav";
    fs::create_directory(folder);
    const CLoadGameDlg blocked(Doc().GetPicturesPath(), Doc().GetSavedDataPath(), 24, nullptr);
    EXPECT_EQ(std::string(blocked.GetSlotText(6)), "Damaged");
    AfxClearShownMessages();
    LoadFromMenu({6, CLoadGameDlg::kOkButton});
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    bool toldFolder = false;
    for (const std::string& m : AfxGetShownMessages())
        toldFolder = toldFolder || (m.find("a folder stands in its place") != std::string::npos &&
                                    m.find(folder.string() + " cannot be loaded!") != std::string::npos);
    EXPECT_TRUE(toldFolder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(Bytes("Kept with the folder.sav") == kept);
}

// A clan's information panel says a click closes it, and a click on it
// does. The clan's panel of figures beside its logo, clicked, opens the
// clan's region: its picture, its six pages in order along the bottom and
// the flag over the first; a click on a page moves the flag there, any
// other click returns to the map, which takes no step of the campaign.
TEST_F(CampaignLoop, TheClanPanelOpensItsRegionAndAClickReturns) {
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    Bytes("Map.sav");
    const std::string before = Bytes("Map.sav");
    const CPoint logo = view->GetIcons().FindById(4)->GetRect().CenterPoint();
    way->ClickAt(logo, "logo");
    ASSERT_EQ(view->clanInfoClan, 1);
    way->ClickAt(view->GetIcons().FindById(28)->GetRect().CenterPoint(), "clan panel");
    EXPECT_EQ(view->GameMode, MODE_WORLD_MAP) << "a click on the clan panel did not close it";
    EXPECT_EQ(view->clanInfoClan, 14);
    EXPECT_EQ(view->GetIcons().FindById(28), nullptr);
    const CPoint panel = view->GetIcons().FindById(16)->GetRect().CenterPoint();
    way->ClickAt(panel, "panel");
    ASSERT_EQ(view->GameMode, MODE_REGION);
    const CNation* velmor = Doc().m_nations.FindByID(view->regionClan);
    ASSERT_NE(velmor, nullptr);
    EXPECT_EQ(std::string(velmor->name), "Velmor");
    ASSERT_EQ(velmor->texts.size(), 6u);
    for (int page = 0; page < 6; ++page) {
        const CIcon* icon = view->GetIcons().FindById(206 + page);
        ASSERT_NE(icon, nullptr) << page;
        EXPECT_EQ(icon->GetRect().left, 24 + 164 * page);
        EXPECT_LE(icon->GetRect().bottom, 768) << "the page row is on the screen";
        EXPECT_EQ(view->GetSprites().Find(200 + page), icon->m_pSprite) << page;
        const CString name = COrvaneView::GetRegionText(*velmor, page + 1);
        EXPECT_EQ(std::string(name), std::string(velmor->texts[size_t(page)])) << page;
    }
    const CIcon* picture = view->GetIcons().FindById(0);
    ASSERT_NE(picture, nullptr) << "the region's picture";
    const CRect frame = picture->GetRect();
    EXPECT_LE(frame.bottom, view->GetIcons().FindById(206)->GetRect().top) << "the picture runs into the pages";
    const CIcon* flag = view->GetIcons().FindById(212);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(view->regionPage, 0);
    EXPECT_EQ(flag->GetRect().left, view->GetIcons().FindById(206)->GetRect().left) << "the flag is not on the first page";
    // The flag goes to the page clicked, and the picture shows that page
    // between the region's title and its line.
    const auto shown = [&] {
        std::vector<uint32_t> pixels;
        for (int y = frame.top + CampaignPictures::kRegionViewTop + 10; y < frame.top + CampaignPictures::kRegionLineTop - 20; y += 37)
            for (int x = frame.left + 130; x < frame.right - 130; x += 41) pixels.push_back(run->ScreenPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> first = shown();
    // The title band along the picture's top and its line of text near its
    // foot, row by row: a page's picture leaves both whole.
    const auto words = [&] {
        std::vector<uint32_t> pixels;
        const int title = frame.top + CampaignPictures::kRegionTitleFoot;
        const int line = frame.top + CampaignPictures::kRegionLineTop;
        for (int row = frame.top + 4; row < frame.bottom - 4; row += 2)
            if (row < title || (row >= line && row < line + 40))
                for (int x = frame.left + 12; x < frame.right - 12; x += 3) pixels.push_back(run->ScreenPixel(x, row));
        return pixels;
    };
    const std::vector<uint32_t> titleAndLine = words();
    const uint32_t beforeFlag = run->ScreenPixel(flag->GetRect().CenterPoint().x, flag->GetRect().CenterPoint().y);
    way->ClickAt(view->GetIcons().FindById(210)->GetRect().CenterPoint(), "page");
    EXPECT_EQ(view->GameMode, MODE_REGION);
    EXPECT_EQ(view->regionPage, 4);
    EXPECT_EQ(view->GetIcons().FindById(212)->GetRect().left, view->GetIcons().FindById(210)->GetRect().left);
    EXPECT_NE(run->ScreenPixel(view->GetIcons().FindById(206)->GetRect().left + 12,
                               view->GetIcons().FindById(206)->GetRect().top + 20),
              beforeFlag) << "the flag still shows over the first page";
    const std::vector<uint32_t> fifth = shown();
    KeepScreenShot(AfxGetScreen(), "region-fifth-page");
    EXPECT_TRUE(words() == titleAndLine) << "the page's picture covers the region's title or its line";
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); ++i) differ += first[i] != fifth[i];
    EXPECT_GT(differ, first.size() / 2) << "the picture did not change with the page";
    const CIcon* page = view->GetIcons().FindById(213);
    ASSERT_NE(page, nullptr) << "no picture of the page";
    CRect inside;
    inside.IntersectRect(page->GetRect(), frame);
    EXPECT_EQ(inside, page->GetRect()) << "the page's picture leaves the region's";
    // Anywhere else: back to the map as it was.
    way->ClickAt(CPoint(500, 300), "region");
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    EXPECT_EQ(view->GetIcons().FindById(206), nullptr);
    EXPECT_NE(view->GetIcons().FindById(4), nullptr);
    EXPECT_EQ(view->currentEvent.eventNumber, 0);
    EXPECT_TRUE(Bytes("Map again.sav") == before) << "the region screen moved the campaign";
}

// A campaign battle's generals: a commander whose battalion's leader fell
// is dead in the year of the battle, the living gain merit (a little for a
// defeat) and keep the share of their men that still stands; the player's
// single-battle army slot and his record are not touched.
TEST_F(CampaignLoop, TheGeneralsCarryTheBattleIntoTheWorld) {
    ASSERT_TRUE(IntoTheFirstBattle());
    const CGameInfoRecord slotBefore = *Doc().GetCurrentPlayerSlot(0);
    const int winsBefore = Doc().GetCurrentPlayer()->Wins, ratingBefore = Doc().GetCurrentPlayer()->Rating;
    // The commander's own battalion loses its leader and half its men.
    CArmy* own = view->Armies[view->LocalSide];
    POSITION head = own->m_divisions.GetHeadPosition();
    CDivision* first = own->m_divisions.GetDivision(head);
    CPerson* fallen = first->m_general;
    ASSERT_NE(fallen, nullptr);
    POSITION firstBattalion = first->m_battalions.GetHeadPosition();
    CBattalion* led = first->m_battalions.GetBattalion(firstBattalion);
    int units = 0, dead = 0;
    for (POSITION up = led->m_units.GetHeadPosition(); up;) {
        CUnit* u = led->m_units.GetUnit(up);
        if (units++ % 2 == 0) u->m_dead = 1, u->m_active = 0, ++dead;
    }
    ASSERT_GT(dead, 0);
    const int fallenUnits = fallen->units;
    // The enemy's generals (the player's commander fights alone), with
    // their troops and merit before: they lost and lived.
    struct Before { CPerson* general; int units, merit; };
    std::vector<Before> others;
    auto add = [&](CPerson* p) {
        if (!p || p == fallen) return;
        for (const Before& b : others)
            if (b.general == p) return;
        others.push_back({p, p->units, p->merit});
    };
    CArmy* enemy = view->Armies[view->OtherSide];
    for (POSITION dp = enemy->m_divisions.GetHeadPosition(); dp;) {
        CDivision* d = enemy->m_divisions.GetDivision(dp);
        add(d->m_general);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) add(d->m_battalions.GetBattalion(bp)->m_general);
    }
    const int year = Campaign().m_nYear;
    ASSERT_FALSE(others.empty());
    view->Armies[view->OtherSide]->m_active = 0;
    for (int i = 0; i < 20 && view->GameMode == MODE_BATTLE; ++i) run->Run(100);
    ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
    EXPECT_EQ(fallen->alive, 0);
    EXPECT_EQ(fallen->value2, year);
    EXPECT_LT(fallen->units, fallenUnits) << "his men lost";
    for (const Before& b : others) {
        EXPECT_EQ(b.general->alive, 1);
        EXPECT_EQ(b.general->merit, b.merit + 2) << b.general->familyName.GetString();
        EXPECT_LE(b.general->units, b.units);
    }
    const CGameInfoRecord& slotAfter = *Doc().GetCurrentPlayerSlot(0);
    EXPECT_EQ(slotAfter.PointsB, slotBefore.PointsB);
    EXPECT_EQ(slotAfter.ValueB, slotBefore.ValueB);
    EXPECT_EQ(Doc().GetCurrentPlayer()->Wins, winsBefore);
    EXPECT_EQ(Doc().GetCurrentPlayer()->Rating, ratingBefore);

    // The Strength button shows the clan's strength panel with its
    // figures and its button picture, and hides them again.
    CIcon* panel = view->GetIcons().FindById(54);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->m_bEnabled);
    const CRect r = panel->GetRect();
    const CPoint figures(r.left + 16 + 4, r.top + 62 + 6);
    const uint32_t hidden = run->ScreenPixel(r.CenterPoint().x, r.CenterPoint().y);
    const CPoint strength = view->GetButtons().FindById(2)->GetRect().CenterPoint();
    run->Run(500);
    run->Click(strength.x, strength.y);
    EXPECT_TRUE(panel->m_bEnabled);
    EXPECT_TRUE(view->GetIcons().FindById(55)->m_bEnabled) << "the clan's button";
    int lettered = 0;
    for (int x = r.left + 10; x < r.right - 10; ++x)
        lettered += (run->ScreenPixel(x, figures.y) & 0xFFFFFF) != (run->ScreenPixel(r.left + 8, figures.y) & 0xFFFFFF);
    EXPECT_GT(lettered, 10) << "no figures on the panel";
    KeepScreenShot(AfxGetScreen(), "campaign-results-strength");
    run->Run(500);
    run->Click(strength.x, strength.y);
    EXPECT_FALSE(panel->m_bEnabled);
    EXPECT_EQ(run->ScreenPixel(r.CenterPoint().x, r.CenterPoint().y), hidden);
}

}  // namespace

// A game saved from the options' save page is on disk when its OK is
// pressed, the log says where (as the system spells it, the home folder as
// "~", read from the screen), and its slot shows it at once: a player who never closes the
// options (or is killed first) keeps it. A slot that cannot be written says
// where it is and the system's reason, and the page stays for another.
TEST_F(CampaignLoop, ASaveIsWrittenWhenItsOkIsPressed) {
    const fs::path saved = run->SavedDataFolder();
    const CHomeFolderAs home(saved.parent_path());
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    // Slot 1 cannot be written: a folder stands in its place.
    fs::create_directories(saved / "Saved Game 1.sav");
    AfxClearShownMessages();
    bool writtenWhileOpen = false;
    int pageAfterFailure = -1;
    std::string label;
    DWORD at = 100;
    for (int id : {4, 17, 6}) ClickDialogButton(id, at += 150);
    run->Display().After(at += 150, [&] {
        if (auto* dlg = dynamic_cast<COptionsDlg*>(CWnd::GetCapture())) pageAfterFailure = dlg->GetPage();
    });
    for (int id : {18, 6}) ClickDialogButton(id, at += 150);
    run->Display().After(at += 150, [&] { writtenWhileOpen = fs::is_regular_file(saved / "Saved Game 2.sav"); });
    ClickDialogButton(4, at += 150);
    run->Display().After(at += 150, [&] {
        if (auto* dlg = dynamic_cast<COptionsDlg*>(CWnd::GetCapture())) label = dlg->GetSlotLabel(2).GetString();
    });
    ClickDialogButton(7, at += 150);  // Cancel: back to the main page
    ClickDialogButton(6, at += 150);  // OK on the main page closes
    std::string logRead;
    run->Display().After(at += 200, [&] { logRead = ReadLogFromScreen(*view); });
    way->ClickAt(way->ButtonCentre(206), "money");
    run->Run(at + 500);
    EXPECT_TRUE(writtenWhileOpen) << "the save waited for the options to close";
    EXPECT_THAT(logRead, ::testing::HasSubstr("Game saved as ~/" + fs::relative(saved / "Saved Game 2.sav", saved.parent_path()).string()))
        << "no word of where it went";
    const std::string title = std::to_string(Campaign().m_nYear) + " - ";
    EXPECT_EQ(label.substr(0, title.size()), title) << label;
    EXPECT_EQ(pageAfterFailure, COptionsDlg::kSave);
    bool told = false;
    for (const std::string& m : AfxGetShownMessages())
        told = told || (m.find("ERROR: File \"" + (saved / "Saved Game 1.sav").string() +
                               "\": a folder stands in its place.") != std::string::npos &&
                        m.find((saved / "Saved Game 1.sav").string() + " cannot be created!") != std::string::npos);
    EXPECT_TRUE(told) << "the real path and the system's reason";
}

// A saved game holding a value no game writes (a flipped byte of the
// header's year, a campaign year or stage out of reach) is refused with the
// loader's message when it is loaded from the menu: the game stays on the
// menu, and no autosave is ever written from it.
TEST_F(CampaignLoop, ASaveHoldingValuesNoGameWritesIsRefused) {
    const fs::path saved = run->SavedDataFolder();
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    way->Rest();
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    const std::string autosaved = FileBytes(saved / "Autosave.sav");
    ASSERT_GT(autosaved.size(), 12u);
    CSaveGameInfo header(Campaign().m_nYear, Campaign().m_nStage, 1700000000);
    ASSERT_EQ(Doc().SerializeGameSlot(2, true, header), 1);
    std::string flipped = FileBytes(saved / "Saved Game 2.sav");
    flipped[0] = char(~flipped[0]);
    std::ofstream(saved / "Saved Game 3.sav", std::ios::binary) << flipped;
    const int32_t year = Campaign().m_nYear, stage = Campaign().m_nStage;
    Campaign().m_nYear = 1785;
    ASSERT_EQ(Doc().SerializeGameSlot(4, true, header), 1);
    Campaign().m_nYear = year;
    Campaign().m_nStage = 77;
    ASSERT_EQ(Doc().SerializeGameSlot(5, true, header), 1);
    Campaign().m_nStage = stage;
    ClickDialogButton(5, 100);
    way->ClickAt(way->ButtonCentre(206), "money");
    run->Run(400);
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);

    ExpectEachRefused(
        {
            {3, "ERROR: The saved game's header holds a year or stage no campaign reaches."},
            {4, "ERROR: The campaign record holds a year no campaign reaches."},
            {5, "ERROR: The campaign record holds a stage the campaign does not have."},
        },
        saved, autosaved);
    // The good save still loads.
    LoadFromMenu({3, CLoadGameDlg::kOkButton});
    EXPECT_EQ(view->GameMode, MODE_WORLD_MAP);
}

// A saved game whose world names a clan or castle the game never numbers,
// a castle of no clan of the world, a general of no clan or a battle of an
// unknown clan is refused whole with the loader's message when loaded from
// the menu: the game stays on the menu and no autosave is written.
TEST_F(CampaignLoop, ASaveWhoseWorldNamesNoClanOrCastleOfTheGameIsRefused) {
    const fs::path saved = run->SavedDataFolder();
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    CNation* clan = static_cast<CNation*>(Doc().m_nations.GetHead());
    CCastle* castle = static_cast<CCastle*>(Doc().m_castles.GetTail());
    CPerson* general = static_cast<CPerson*>(Doc().m_persons.GetTail());
    const int32_t clanId = clan->id, castleId = castle->id, owner = castle->owner, generalClan = general->clan;
    const int32_t clanFlags = Campaign().m_nClanFlags;
    const int pending = Campaign().m_lstPendingEvents.GetCount();
    CSaveGameInfo header(Campaign().m_nYear, Campaign().m_nStage, 1700000000);
    // Each slot stored with one change to the world, which is then undone
    // (the store relinks the clans: what that noted is undone too).
    auto store = [&](int slot, const std::function<void()>& change) {
        change();
        ASSERT_EQ(Doc().SerializeGameSlot(slot, true, header), 1);
        clan->id = clanId;
        castle->id = castleId;
        castle->owner = owner;
        general->clan = generalClan;
        Campaign().LinkNations(&Doc().m_castles, &Doc().m_nations, &Doc().m_persons);
        Campaign().m_nClanFlags = clanFlags;
        while (Campaign().m_lstPendingEvents.GetCount() > pending) Campaign().m_lstPendingEvents.RemoveTail();
    };
    store(1, [&] { clan->id = 40, castle->id = 5000; });
    store(2, [&] { castle->id = -3; });
    store(3, [&] { castle->owner = 14; });
    store(4, [&] { general->clan = 0; });
    CBattle* foreign = new CBattle;
    foreign->sideClan[1] = 20;
    Campaign().m_lstHistory.AddTail(foreign);
    store(5, [] {});
    delete Campaign().m_lstHistory.RemoveTail();
    ClickDialogButton(5, 100);
    way->ClickAt(way->ButtonCentre(206), "money");
    run->Run(400);
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    const std::string autosaved = FileBytes(saved / "Autosave.sav");
    ASSERT_GT(autosaved.size(), 12u);

    ExpectEachRefused(
        {
            {1, "ERROR: The file holds a clan whose number the game does not have."},
            {2, "ERROR: The file holds a castle whose number the game does not have."},
            {3, "ERROR: The file holds a castle owned by no clan of its world."},
            {4, "ERROR: The file holds a general of no clan of its world."},
            {5, "ERROR: The campaign record holds a battle of a clan the game does not have."},
        },
        saved, autosaved);
    // The world as it was saved loads.
    ASSERT_EQ(Doc().SerializeGameSlot(2, true, header), 1);
    LoadFromMenu({3, CLoadGameDlg::kOkButton});
    EXPECT_EQ(view->GameMode, MODE_WORLD_MAP);
}

namespace {

// The computer's army on the deployment screen: each division's general
// and the number of battalions he leads, in slot order.
std::vector<std::pair<int, int>> EnemyCommands(const COrvaneView& view) {
    std::vector<std::pair<int, int>> commands;
    const CArmy* army = view.Armies[view.OtherSide];
    for (POSITION pos = army ? army->m_divisions.GetHeadPosition() : nullptr; pos;) {
        const CDivision* d = army->m_divisions.GetDivision(pos);
        if (d->m_general) commands.emplace_back(d->m_general->id, int(d->m_battalions.GetCount()));
    }
    return commands;
}

}  // namespace

// A campaign battle fields the same armies however the player came to it:
// played on from the battle before, or from a game saved in between and
// loaded from the menu. Campaign 1's first battle (stage 1, battle 9) is
// lost; the next, the enemy's attack of stage 10 (battle 13), sets some of
// the same enemy generals against the player, who lead their captains'
// battalions again.
TEST_F(CampaignLoop, ABattleFieldsTheSameArmiesPlayedOnOrLoaded) {
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    ASSERT_TRUE(way->ToDeployment());
    const auto before = EnemyCommands(*view);
    FightBattle(false);
    ASSERT_TRUE(BackToTheMap());
    CSaveGameInfo header(Campaign().m_nYear, Campaign().m_nBattleStage, 0);
    ASSERT_EQ(Doc().SerializeGameSlot(2, true, header), 1);

    ASSERT_TRUE(way->ToDeployment());
    const int stage = Campaign().m_nBattleStage, battle = Campaign().m_nBattle;
    const auto playedOn = EnemyCommands(*view);
    int again = 0;
    for (const auto& [general, battalions] : playedOn)
        for (const auto& earlier : before) again += earlier.first == general;
    EXPECT_GT(again, 0) << "no enemy general of the first battle comes again";

    view->ChangeMode(MODE_MAIN_MENU);
    LoadFromMenu({3, CLoadGameDlg::kOkButton});
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    ASSERT_TRUE(way->SettleMap());
    ASSERT_TRUE(way->ToDeployment());
    EXPECT_EQ(Campaign().m_nBattleStage, stage);
    EXPECT_EQ(Campaign().m_nBattle, battle);
    EXPECT_EQ(EnemyCommands(*view), playedOn) << "battle " << stage << "/" << battle;
}

// By hand, for a look at the real screen: campaign 2 (northern Shinano)
// from the menus, rested year by year until the time-out brings the
// defence of Kai; its introduction is kept (VELMOR_SHOTS) as it stands.
TEST(CampaignRoads, DISABLED_TheDefenceOfKaiFromNorthernShinanoByHand) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CCampaignWay way(run);
    way.campaign = 2;
    ASSERT_TRUE(way.ToSetting());
    ASSERT_TRUE(way.ToWorldMap());
    way.WatchPictures();
    COrvaneView* view = run.View();
    const CPoint middle(AfxGetScreen().GetWidth() / 2, AfxGetScreen().GetHeight() / 2);
    for (int year = 0; year < 30 && view->GameMode == MODE_WORLD_MAP; ++year) {
        for (int guard = 0; guard < 200 && view->GameMode == MODE_WORLD_MAP; ++guard) {
            run.Run(100);
            if (view->stageIntro == 10 && view->stageIntroSettled) {
                KeepScreenShot(AfxGetScreen(), "stage-10-intro");
                CCampaign& c = view->GetDocument()->m_campaign;
                CNextEvent next;
                c.GetNextEvent(next, TRUE);
                std::printf("stage 10 in %d; Quarnith hold castles: %d\n", c.m_nYear, int(c.IsFlagSet(8)));
                return;
            }
            if (view->stageIntro != 0) way.ClickAt(middle, "intro");
            else if (view->eventResultShown) way.ClickAt(middle, "result");
            else if (view->currentEvent.eventNumber != 0) {
                CCommandButton* yes = view->GetButtons().FindById(1);
                if (view->currentEvent.GetFlag() && yes && yes->m_bEnabled) way.ClickAt(yes->GetRect().CenterPoint());
                else if (!view->Channels[0].Active) way.ClickAt(middle, "event");
            } else break;
        }
        std::printf("year %d\n", view->GetDocument()->m_campaign.m_nYear);
        way.Rest();
    }
    FAIL() << "never came to the defence of Kai (mode " << view->GameMode << ")";
}

// A campaign saved after its first battle and loaded from the menu shows
// the map it was saved from: every clan's figures, logos and castles, to
// the pixel, and the same world. In each battle the enemy's leaders fall,
// so the map's step after it hands their captains their commands; the
// fifth campaign's is Nagakute.
TEST_F(CampaignLoop, ACampaignSavedAfterABattleLoadsAsTheMapShowedIt) {
    bool first = true;
    for (int campaign : {1, 3, 5}) {
        SCOPED_TRACE(campaign);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        way->campaign = campaign;
        ASSERT_TRUE(IntoTheFirstBattle());
        // Every battalion's leader of the enemy is struck down.
        int fallen = 0;
        CArmy* enemy = view->Armies[view->OtherSide];
        for (POSITION dp = enemy->m_divisions.GetHeadPosition(); dp;) {
            CDivision* d = enemy->m_divisions.GetDivision(dp);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                CBattalion* b = d->m_battalions.GetBattalion(bp);
                if (b->m_units.IsEmpty()) continue;
                CUnit* leader = b->m_units.GetHead();
                leader->m_dead = 1, leader->m_active = 0, ++fallen;
            }
        }
        ASSERT_GT(fallen, 0);
        enemy->m_active = 0;
        for (int i = 0; i < 20 && view->GameMode == MODE_BATTLE; ++i) run->Run(100);
        ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
        ASSERT_TRUE(BackToTheMap());
        run->MoveMouse(2, 2);
        const std::vector<uint32_t> shown = ScreenPixels(*run);
        KeepScreenShot(AfxGetScreen(), "campaign-shown-" + std::to_string(campaign));
        const std::string world = Bytes("Shown.sav");
        // The options' save page, slot 1, OK; Exit to the menu; "Load
        // Campaign", slot 1, OK.
        DWORD at = 100;
        for (int id : {4, 17, 6, 5}) ClickDialogButton(id, at += 150);
        way->ClickAt(way->ButtonCentre(206), "money");
        run->Run(at + 500);
        ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
        LoadFromMenu({2, CLoadGameDlg::kOkButton});
        ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
        run->MoveMouse(2, 2);
        run->Run(4500);  // the log's word of the save has gone
        EXPECT_TRUE(Bytes("Loaded.sav") == world) << "the loaded world differs from the saved one";
        const std::vector<uint32_t> loaded = ScreenPixels(*run);
        size_t differ = 0;
        for (size_t k = 0; k < shown.size(); ++k) differ += shown[k] != loaded[k];
        EXPECT_EQ(differ, 0u) << "the map loaded differs from the map saved";
        if (differ) KeepScreenShot(AfxGetScreen(), "campaign-loaded-" + std::to_string(campaign));
    }
}
