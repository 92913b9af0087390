// Into the campaign on the real game, headless on the kit, in both layouts:
// the main menu's "New Campaign", the setting screen, the title's fade, the
// world map with its stage introduction and story events, a clan's panel
// that only reads the world, the helmet, the battle's picture and the
// deployment of the campaign's battle; the rest with its picture, its
// autosave and its refusal; a campaign file that cannot be read; the map
// drawn again in a new layout without moving the campaign on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Animate/CampaignPictureNames.h"
#include "Animate/LetterSet.h"
#include "core/Random.h"
#include "platform/afx/MessageBox.h"
#include "tests/support/CampaignDriver.h"
#include "tests/support/CampaignWay.h"
#include "tests/support/ScreenLetters.h"
#include "tests/support/ScreenShot.h"
#include "ui/LoadGameDlg.h"
#include "ui/TacticScreen.h"
#include "world/Castle.h"
#include "world/State.h"

namespace campaign_screens_test {

namespace {
namespace fs = std::filesystem;

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The document's world and campaign as a saved game stores them.
std::string WorldBytes(CGameRun& run, const char* name) {
    EXPECT_TRUE(run.View()->GetDocument()->SerializeGameFile(name, true));
    return FileBytes(run.SavedDataFolder() / name);
}

class CampaignScreens : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        AfxSetWallClock([] { return kFixedWallClock; });
        StartGame();
    }
    // A game of its own, from its first screen.
    void StartGame() {
        way.reset();
        run.reset();
        const bool wide = GetParam() > 1024;
        run = std::make_unique<CGameRun>(wide ? DisplayMode{1280, 1024, 32} : DisplayMode{1024, 768, 32});
        if (wide) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        ASSERT_TRUE(run->Start());
        view = run->View();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(AfxGetScreen().GetWidth(), GetParam());
        way = std::make_unique<CCampaignWay>(*run);
    }
    void TearDown() override {
        way.reset();
        run.reset();
        AfxSetWallClock(nullptr);
    }
    COrvaneDoc& Doc() { return *view->GetDocument(); }
    CCampaign& Campaign() { return Doc().m_campaign; }

    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
    std::unique_ptr<CCampaignWay> way;
};

// The whole road from the menu to the deployment of the campaign's first
// battle.
TEST_P(CampaignScreens, FromTheMenuToTheDeploymentOfTheCampaignsBattle) {
    ASSERT_TRUE(way->ToSetting());
    // Only the chosen campaign's map and text show.
    way->campaign = 3;
    way->ClickAt(way->ButtonCentre(258));
    for (int k = 1; k <= 5; ++k) {
        ASSERT_NE(view->GetIcons().FindById(k - 1), nullptr) << "campaign map " << k;
        EXPECT_EQ(view->GetIcons().FindById(k - 1)->m_bEnabled != 0, k == 3);
        EXPECT_EQ(view->GetIcons().FindById(k + 4)->m_bEnabled != 0, k == 3);
    }
    way->campaign = 1;
    way->level = 3;
    ASSERT_TRUE(way->ToWorldMap());
    EXPECT_EQ(view->PlayKind, 2);
    EXPECT_EQ(Campaign().m_nLevel, 3);
    EXPECT_TRUE(AfxGetShownMessages().empty()) << AfxGetShownMessages().front();

    // The campaign opens with its first stage's introduction; its events
    // are clicked away or answered.
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    ASSERT_FALSE(way->stages.empty()) << "no stage introduction";
    EXPECT_EQ(way->stages.front(), Campaign().m_nStage);
    // The map: the clans present, the castles, the turn buttons.
    EXPECT_NE(view->GetIcons().FindById(4), nullptr) << "the Velmor logo";
    EXPECT_NE(view->GetIcons().FindById(16), nullptr) << "the Velmor panel";
    int castles = 0;
    for (int id = 29; id <= 49; ++id) castles += view->GetIcons().FindById(id) != nullptr;
    EXPECT_GT(castles, 10);
    for (int id : {204, 205, 206}) EXPECT_TRUE(view->GetButtons().FindById(id)->m_bEnabled);
    for (int id : {1, 2}) EXPECT_FALSE(view->GetButtons().FindById(id)->m_bEnabled);

    // The Velmor's panel, opened and closed, leaves the world as it was.
    const std::string before = WorldBytes(*run, "before.sav");
    const CPoint logo = view->GetIcons().FindById(4)->GetRect().CenterPoint();
    way->ClickAt(logo, "logo");
    EXPECT_EQ(view->clanInfoClan, 1);
    ASSERT_NE(view->GetIcons().FindById(28), nullptr);
    way->ClickAt(logo, "logo");
    EXPECT_EQ(view->clanInfoClan, 14);
    EXPECT_EQ(view->GetIcons().FindById(28), nullptr);
    EXPECT_TRUE(WorldBytes(*run, "after.sav") == before) << "the clan panel changed the world";

    // The helmet: the battle's picture, then its deployment.
    const size_t picturesBefore = way->pictures.size();
    ASSERT_TRUE(way->ToDeployment());
    ASSERT_GT(way->pictures.size(), picturesBefore) << "no picture of the battle";
    EXPECT_NE(way->pictures.back().find("_pre_f.jpg"), std::string::npos) << way->pictures.back();
    const CBattle* battle = view->GetCampaignTurn().GetScreen().battle;
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(view->PlayKind, 2);
    EXPECT_EQ(view->BattleMap, battle->extraB);
    EXPECT_EQ(view->BattleClans[0], battle->sideClan[0]);
    EXPECT_EQ(view->BattleClans[1], battle->sideClan[1]);
    EXPECT_EQ(view->BattleDate.GetRaw(), battle->timeA.GetRaw());
    EXPECT_GE(view->BattleDate.GetHour(), 5);
    EXPECT_EQ(Campaign().m_nBattleStage, Campaign().m_nStage);
    const CString own = Doc().m_nations.GetNameByID(view->BattleClans[0]);
    EXPECT_EQ(std::string(own.GetString()), "Velmor");
    EXPECT_FALSE(Doc().m_nations.GetNameByID(view->BattleClans[1]).IsEmpty());
    EXPECT_EQ(view->GetTacticState().scenario, view->BattleMap);
    EXPECT_GE(view->BattleMap, 0);
    EXPECT_TRUE(AfxGetShownMessages().empty()) << AfxGetShownMessages().front();
}

// The fan: a granted rest moves the year on, shows its picture and writes
// the autosave; a strong player is refused one time in five and fights.
TEST_P(CampaignScreens, RestMovesTheYearOrIsRefusedAsTheChanceSays) {
    struct Case {
        bool strong;
        bool lowDraw;  // the chance's draw is 1..20
        bool refused;
    };
    const Case cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    WorldBytes(*run, "start.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strong " << c.strong << " low draw " << c.lowDraw);
        // What the last rest brought is clicked away first; the refusal,
        // which leaves the map, comes last.
        ASSERT_TRUE(way->SettleMap());
        ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
        ASSERT_TRUE(Doc().SerializeGameFile("start.sav", false));
        for (POSITION pos = Doc().m_persons.GetHeadPosition(); pos;) Doc().m_persons.GetPerson(pos)->lastAction = 1500;
        SetVeteranTroops(Doc(), Campaign().Slot(1), c.strong ? 40 : 5);
        ASSERT_EQ(Doc().GetNationStrength(Campaign().Slot(1)) >= 60000, c.strong);
        uint32_t seed = 1;
        for (;; ++seed) {
            GameSrand(seed);
            if ((GameRand() % 100 + 1 <= 20) == c.lowDraw) break;
        }
        GameSrand(seed);
        fs::remove(run->SavedDataFolder() / "Autosave.sav");
        const int year = Campaign().m_nYear;
        const CPoint fan = way->ButtonCentre(205);
        way->ClickAt(fan, "fan");
        run->Run(1000);
        ASSERT_FALSE(way->pictures.empty());
        if (c.refused) {
            EXPECT_EQ(Campaign().m_nYear, year);
            EXPECT_EQ(view->GameMode, MODE_TACTIC) << "the battle comes at once";
            bool notice = false;
            for (const std::string& p : way->pictures) notice |= p.find("dlg_no_rest") != std::string::npos;
            EXPECT_TRUE(notice);
        } else {
            EXPECT_EQ(Campaign().m_nYear, year + 1);
            EXPECT_NE(way->pictures.back().find("dlg_rest"), std::string::npos) << way->pictures.back();
            EXPECT_TRUE(fs::exists(run->SavedDataFolder() / "Autosave.sav"));
        }
    }
}

// A campaign whose file cannot be read is reported; the world stays as it
// was and the player stays on the setting screen.
TEST_P(CampaignScreens, ACampaignFileThatCannotBeReadLeavesThePlayerOnTheSettingScreen) {
    const fs::path file = run->WorkFolder() / "Data" / "Campaign2.ste";
    const std::string good = FileBytes(file);
    ASSERT_GT(good.size(), 100u);
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << good.substr(0, good.size() / 2);
    ASSERT_TRUE(way->ToSetting());
    // A store links the campaign to the world it holds first.
    WorldBytes(*run, "before.sav");
    const std::string before = WorldBytes(*run, "before.sav");
    const int playKind = view->PlayKind;
    way->campaign = 2;
    way->ClickAt(way->ButtonCentre(257));
    way->ClickAt(way->ButtonCentre(1));
    EXPECT_EQ(view->GameMode, MODE_CAMPAIGN_SETTING);
    ASSERT_FALSE(AfxGetShownMessages().empty());
    EXPECT_EQ(AfxGetShownMessages().back().rfind("ERROR: ", 0), 0u) << AfxGetShownMessages().back();
    EXPECT_TRUE(WorldBytes(*run, "after.sav") == before) << "the world changed";
    EXPECT_EQ(view->PlayKind, playKind);
}

// A new layout draws the map again; the campaign does not move on and
// the picture on it stays.
TEST_P(CampaignScreens, ANewLayoutDrawsTheMapAgainWithoutMovingTheCampaign) {
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_EQ(view->stageIntro != 0 || view->currentEvent.eventNumber != 0, true);
    const int intro = view->stageIntro, event = view->currentEvent.eventNumber;
    const std::string before = WorldBytes(*run, "before.sav");
    const int draws = RandCallCount;
    view->ChangeMode(MODE_WORLD_MAP);
    EXPECT_EQ(view->GameMode, MODE_WORLD_MAP);
    EXPECT_EQ(view->stageIntro, intro);
    EXPECT_EQ(view->currentEvent.eventNumber, event);
    EXPECT_EQ(RandCallCount, draws);
    EXPECT_TRUE(WorldBytes(*run, "after.sav") == before) << "the world changed";
}

// A picture the campaign cannot show is reported once, and the campaign
// goes on without it: here the first stage's introduction.
TEST_P(CampaignScreens, AMissingPictureIsReportedAndTheCampaignGoesOn) {
    // The scratch folder's pictures, one by one, without the introduction.
    const fs::path pictures = run->WorkFolder() / "Pictures";
    const fs::path kit = fs::read_symlink(pictures);
    fs::remove(pictures);
    fs::create_directories(pictures);
    for (const fs::directory_entry& e : fs::directory_iterator(kit)) {
        if (e.path().filename() != "Stage Descriptions") {
            fs::create_symlink(e.path(), pictures / e.path().filename());
            continue;
        }
        fs::create_directories(pictures / "Stage Descriptions");
        for (const fs::directory_entry& f : fs::directory_iterator(e.path()))
            if (f.path().filename().string().find("_pre_f") == std::string::npos)
                fs::create_symlink(f.path(), pictures / "Stage Descriptions" / f.path().filename());
    }
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    EXPECT_TRUE(way->stages.empty());
    ASSERT_FALSE(AfxGetShownMessages().empty());
    EXPECT_NE(AfxGetShownMessages().front().find("_pre_f.giz"), std::string::npos) << AfxGetShownMessages().front();
    // The map waits for the player, and the battle is there to fight.
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    EXPECT_EQ(view->stageIntro, 0);
    ASSERT_TRUE(way->ToDeployment());
}

// A clan's logo that is missing is reported once, not at every rebuild of
// the map; its clan shows without it.
TEST_P(CampaignScreens, AMissingLogoIsReportedOnce) {
    const fs::path pictures = run->WorkFolder() / "Pictures";
    const fs::path kit = fs::read_symlink(pictures);
    fs::remove(pictures);
    fs::create_directories(pictures / "World");
    for (const fs::directory_entry& e : fs::directory_iterator(kit))
        if (e.path().filename() != "World") fs::create_symlink(e.path(), pictures / e.path().filename());
    for (const fs::directory_entry& f : fs::directory_iterator(kit / "World"))
        if (f.path().filename() != "logo_zem.giz") fs::create_symlink(f.path(), pictures / "World" / f.path().filename());
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    view->RebuildWorldMap();
    view->RebuildWorldMap();
    int reports = 0;
    for (const std::string& m : AfxGetShownMessages()) reports += m.find("logo_zem") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(view->GameMode, MODE_WORLD_MAP);
}

// Every castle's marker and name stand clear of every clan's logo and
// panel, of the turn buttons and their tray, and of each other, on the
// map with all twelve clans present and every castle flying a flag; and
// the map's picture has the name written where it is looked for.
TEST_P(CampaignScreens, EveryCastleAndItsNameStandClearOfTheClansAndTheButtons) {
    namespace CP = CampaignPictures;
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    for (int clan = 1; clan <= 12; ++clan) Campaign().m_nClanFlags |= int32_t(1u << CCampaign::PresenceBit(clan));
    const int velmor = Doc().m_nations.FindIDByName("Velmor");
    for (const CP::CastleSite& site : CP::kCastleSites) {
        CCastle* castle = Doc().m_castles.FindByName(site.name);
        ASSERT_NE(castle, nullptr) << site.name;
        if (!view->GetCastleFlagIndex(castle->owner)) castle->owner = velmor;
    }
    view->RebuildWorldMap();

    const int li = CP::LayoutIndex(GetParam());
    struct Named {
        std::string what;
        CRect rect;
    };
    std::vector<Named> clear;  // what no castle may meet
    for (int id = 0; id < 24; ++id) {
        const CIcon* icon = view->GetIcons().FindById(id);
        ASSERT_NE(icon, nullptr) << "clan icon " << id;
        clear.push_back({(id < 12 ? "logo " : "panel ") + std::to_string(id % 12), icon->GetRect()});
    }
    for (int id : {204, 205, 206}) clear.push_back({"button " + std::to_string(id), view->GetButtons().FindById(id)->GetRect()});
    const CP::Box tray = CP::kWorldButtonTray[li];
    clear.push_back({"the buttons' tray", CRect(tray.left, tray.top, tray.right, tray.bottom)});
    const CRect screen(0, 0, AfxGetScreen().GetWidth(), AfxGetScreen().GetHeight());
    for (int i = 0; i < 21; ++i) {
        const CP::CastleSite& site = CP::kCastleSites[i];
        const CIcon* marker = view->GetIcons().FindById(29 + i);
        ASSERT_NE(marker, nullptr) << site.name;
        const CP::Box b = CP::CastleNameBox(site, li);
        const CRect name(b.left, b.top, b.right, b.bottom);
        for (const Named& n : {Named{"marker", marker->GetRect()}, Named{"name", name}}) {
            CRect meet;
            meet.IntersectRect(n.rect, screen);
            EXPECT_TRUE(meet == n.rect) << site.name << "'s " << n.what << " leaves the screen";
            for (const Named& c : clear)
                EXPECT_FALSE(meet.IntersectRect(n.rect, c.rect)) << site.name << "'s " << n.what << " under " << c.what;
            clear.push_back({std::string(site.name) + "'s " + n.what, n.rect});
        }
        // The name is written in its box: dark ink on the paper.
        int ink = 0;
        for (int y = name.top; y < name.bottom; ++y)
            for (int x = name.left; x < name.right; ++x) {
                const uint32_t p = run->ScreenPixel(x, y);
                ink += (p >> 16 & 0xFF) < 110 && (p >> 8 & 0xFF) < 110 && (p & 0xFF) < 110;
            }
        EXPECT_GE(ink, 20) << site.name << "'s name is not in its box";
    }
}

// Resting the pointer on the helmet, the fan or the coin shows the card of
// what it does above the buttons, on the screen; moving off takes it down
// and leaves the map as it was. With the clan panel open a click would only
// close the panel, and no card shows.
TEST_P(CampaignScreens, EachTurnButtonSaysWhatItDoesUnderThePointer) {
    namespace CP = CampaignPictures;
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    const CP::Box tray = CP::kWorldButtonTray[CP::LayoutIndex(GetParam())];
    const CPoint away(tray.left - 200, tray.top - 300);
    run->MoveMouse(away.x, away.y);
    const auto pixels = [&](const CRect& r) {
        std::vector<uint32_t> all;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) all.push_back(run->ScreenPixel(x, y));
        return all;
    };
    const CRect screen(0, 0, AfxGetScreen().GetWidth(), AfxGetScreen().GetHeight());
    for (int id : {204, 205, 206}) {
        SCOPED_TRACE(id);
        const std::vector<uint32_t> before = pixels(screen);
        const CPoint at = way->ButtonCentre(id);
        run->MoveMouse(at.x, at.y);
        EXPECT_EQ(view->worldHintButton, id);
        const CIcon* card = view->GetIcons().FindById(51);
        ASSERT_NE(card, nullptr) << "no card under the pointer";
        const CRect r = card->GetRect();
        CRect meet;
        meet.IntersectRect(r, screen);
        EXPECT_TRUE(meet == r) << "the card leaves the screen";
        EXPECT_LE(r.bottom, tray.top) << "the card covers the buttons";
        EXPECT_TRUE(r.left <= at.x && at.x < r.right) << "the card stands away from its button";
        // The card is on the screen, not only in the list.
        const std::vector<uint32_t> shown = pixels(r), under = [&] {
            std::vector<uint32_t> v;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) v.push_back(before[size_t(y) * size_t(screen.right) + size_t(x)]);
            return v;
        }();
        size_t changed = 0;
        for (size_t k = 0; k < shown.size(); ++k) changed += shown[k] != under[k];
        EXPECT_GT(changed, shown.size() / 2) << "the card is not drawn";
        run->MoveMouse(away.x, away.y);
        EXPECT_EQ(view->GetIcons().FindById(51), nullptr);
        EXPECT_TRUE(pixels(screen) == before) << "the map is not as it was once the card is down";
    }
    // The pointer going straight from one button to the next: each card
    // takes the last one's place, and the map beside it, the clans'
    // figures that reach under the cards among them, stays whole.
    const std::vector<uint32_t> before = pixels(screen);
    for (int id : {204, 205, 206, 205, 204}) {
        SCOPED_TRACE(id);
        const CPoint at = way->ButtonCentre(id);
        run->MoveMouse(at.x, at.y);
        const CIcon* card = view->GetIcons().FindById(51);
        ASSERT_NE(card, nullptr);
        const CRect r = card->GetRect();
        const std::vector<uint32_t> now = pixels(screen);
        size_t changed = 0;
        for (int y = 0; y < screen.bottom; ++y)
            for (int x = 0; x < screen.right; ++x) {
                const size_t k = size_t(y) * size_t(screen.right) + size_t(x);
                changed += !r.PtInRect(CPoint(x, y)) && now[k] != before[k];
            }
        EXPECT_EQ(changed, 0u) << "the map beside the card changed";
    }
    run->MoveMouse(away.x, away.y);
    EXPECT_TRUE(pixels(screen) == before) << "the map is not as it was once the last card is down";
    const CPoint logo = view->GetIcons().FindById(4)->GetRect().CenterPoint();
    way->ClickAt(logo, "logo");
    ASSERT_EQ(view->clanInfoClan, 1);
    const CPoint helmet = way->ButtonCentre(204);
    run->MoveMouse(helmet.x, helmet.y);
    EXPECT_EQ(view->GetIcons().FindById(51), nullptr) << "a card while the clan panel is open";
}

// A clan's panel stands whole over the map in every campaign: a notice in
// the log, and F3, which takes the log off for its picture, draw again only
// what the log covered, and the map's figures that lie under the panel (the
// Ruel's, in the narrow layout) never come through it to cut its letters.
TEST_P(CampaignScreens, TheClanPanelStaysWholeAfterANoticeAndAfterF3) {
    for (int campaign = 1; campaign <= 5; ++campaign) {
        SCOPED_TRACE("campaign " + std::to_string(campaign));
        if (campaign > 1) StartGame();
        way->campaign = campaign;
        ASSERT_TRUE(way->ToSetting());
        ASSERT_TRUE(way->ToWorldMap());
        ASSERT_TRUE(way->SettleMap());
        ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
        way->ClickAt(view->GetIcons().FindById(4)->GetRect().CenterPoint(), "logo");
        ASSERT_EQ(view->clanInfoClan, 1);
        const CRect panel = view->GetIcons().FindById(28)->GetRect();
        const auto shown = [&] {
            std::vector<uint32_t> all;
            for (int y = panel.top; y < panel.bottom; ++y)
                for (int x = panel.left; x < panel.right; ++x) all.push_back(run->ScreenPixel(x, y));
            return all;
        };
        const auto changed = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
            size_t n = 0;
            for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
            return n;
        };
        const std::vector<uint32_t> whole = shown();
        view->PrintMessage("The roads of the %s are quiet.", "Velmor");
        for (int i = 0; i < 50 && view->NoticeLinesDrawn.empty(); ++i) run->Run(20);
        ASSERT_FALSE(view->NoticeLinesDrawn.empty()) << "the notice never showed";
        CRect meet;
        ASSERT_FALSE(meet.IntersectRect(view->GetLogArea(), panel)) << "the log stands over the panel";
        EXPECT_EQ(changed(shown(), whole), 0u) << "pixels of the panel changed by the notice";
        ASSERT_TRUE(view->LogChanged) << "the notice was gone before F3";
        run->Display().After(1, [] { AfxInputKey(VK_F1 + 2, true), AfxInputKey(VK_F1 + 2, false); });
        run->Run(20);
        EXPECT_EQ(changed(shown(), whole), 0u) << "pixels of the panel changed by F3";
        if (campaign == 1) KeepScreenShot(AfxGetScreen(), "clan-panel-after-notice-" + std::to_string(GetParam()));
    }
}

// A clan's region fills the screen of either layout: its picture and its
// row of pages stand across the screen's middle, on the screen, the picture
// above the pages.
TEST_P(CampaignScreens, TheRegionStandsAcrossTheWholeScreen) {
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    way->ClickAt(view->GetIcons().FindById(16)->GetRect().CenterPoint(), "panel");
    ASSERT_EQ(view->GameMode, MODE_REGION);
    const CIcon* picture = view->GetIcons().FindById(0);
    ASSERT_NE(picture, nullptr);
    CRect all = picture->GetRect();
    for (int page = 0; page < 6; ++page) {
        const CIcon* icon = view->GetIcons().FindById(206 + page);
        ASSERT_NE(icon, nullptr) << page;
        EXPECT_GE(icon->GetRect().top, picture->GetRect().bottom) << "page " << page << " under the picture";
        all |= icon->GetRect();
    }
    const CRect screen(0, 0, AfxGetScreen().GetWidth(), AfxGetScreen().GetHeight());
    CRect meet;
    meet.IntersectRect(all, screen);
    EXPECT_TRUE(meet == all) << "the region leaves the screen";
    EXPECT_LE(std::abs(all.CenterPoint().x - screen.CenterPoint().x), 8) << "the region stands off the middle";
    EXPECT_GE(all.Width() * 4, screen.Width() * 3) << "the region fills only part of the screen";
}

// The figure that follows `label` in a page read from the screen; -1 when
// none does.
long long FigureAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(" " + label + " ");
    if (at == std::string::npos) return -1;
    const std::string rest = text.substr(at + label.size() + 2);
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) return -1;
    return std::stoll(rest);
}

// The words of a Castles page read from the screen between `from` and the
// next `to` (or its end, when `to` is empty or not found), without the commas, the full stop and "and".
std::vector<std::string> WordsBetween(const std::string& text, const std::string& from, const std::string& to) {
    std::vector<std::string> words;
    const size_t start = text.find(from);
    if (start == std::string::npos) return words;
    const size_t begin = start + from.size(), end = to.empty() ? std::string::npos : text.find(to, begin);
    std::string word;
    for (char ch : text.substr(begin, end == std::string::npos ? std::string::npos : end - begin) + " ") {
        if (ch != ' ' && ch != ',' && ch != '.') {
            word += ch;
            continue;
        }
        if (!word.empty() && word != "AND") words.push_back(word);
        word.clear();
    }
    return words;
}
// The castles a Castles page names, in its order, the seat's mark left out.
std::vector<std::string> CastlesNamed(const std::string& text) {
    std::vector<std::string> castles;
    for (const std::string& w : WordsBetween(text, " HOLD: ", " PROVINCE"))
        if (w != "THEIR" && w != "SEAT" && w != "(THEIR" && w != "SEAT)") castles.push_back(w);
    return castles;
}
// The provinces a Castles page names, in its order.
std::vector<std::string> ProvincesNamed(const std::string& text) {
    return WordsBetween(text, text.find(" PROVINCE: ") != std::string::npos ? " PROVINCE: " : " PROVINCES: ", "");
}

// The Velmor as the fifth campaign ("The Road to Kyoto") hands them over:
// their castles, the seat first, and the provinces those stand in, as the
// kit's world places them. Hollendane and Hamamatsu stand in Totomi.
const std::vector<std::string> kFifthCampaignCastles = {"IWADONO",  "UEHARA",     "MERROWBY",  "KATSURAO",
                                                        "BRENMOOR", "SUNPU",      "HANAZAWA",  "HOLLENDANE",
                                                        "HAMAMATSU", "OKAZAKI",   "FUKAZAWAJO"};
const std::vector<std::string> kFifthCampaignProvinces = {"KAI", "SHINANO", "SURUGU", "MIKAWA", "TOTOMI"};

class CampaignRegion : public CampaignScreens {
protected:
    // Into the fifth campaign, its map waiting for the player.
    void ToFifthCampaignsMap() {
        way->campaign = 5;
        ASSERT_TRUE(way->ToSetting());
        ASSERT_TRUE(way->ToWorldMap());
        ASSERT_TRUE(way->SettleMap());
        ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);
    }
    // From the map, the region of the Velmor (their figures' panel).
    void ToVelmorRegion() {
        way->ClickAt(view->GetIcons().FindById(16)->GetRect().CenterPoint(), "panel");
        ASSERT_EQ(view->GameMode, MODE_REGION);
        ASSERT_EQ(view->regionClan, Doc().m_nations.FindIDByName("Velmor"));
    }

    // Page `page` of the region on screen, chosen and read from the screen
    // as one line of capitals, a blank before and after each line. Each
    // line stands over the page's picture, which is bare elsewhere; the
    // Lord page shows the lord's face in its frame.
    std::string ReadRegionPage(int page) {
        namespace CP = CampaignPictures;
        SCOPED_TRACE(page);
        CScreenLetters letters(CP::kRegionLetters);
        EXPECT_TRUE(letters.Loaded());
        const int lw = letters.Width(), lh = letters.Height();
        way->ClickAt(view->GetIcons().FindById(206 + page - 1)->GetRect().CenterPoint(), "page");
        const CIcon* shown = view->GetIcons().FindById(213);
        EXPECT_NE(shown, nullptr);
        if (!shown || !letters.Loaded()) return "";
        const CRect at = shown->GetRect();
        const CNation* clan = Doc().m_nations.FindByID(view->regionClan);
        const std::string name = CP::RegionViewName(std::string(COrvaneView::GetRegionLabel(*clan)),
                                                    std::string(COrvaneView::GetRegionText(*clan, page)), page);
        CSprite bare;
        EXPECT_TRUE(bare.LoadPicture(view->GetPicturesFolder() + name.c_str() + ".giz", 24, nullptr));
        EXPECT_TRUE(bare.GetBitCount() == 24 || bare.ConvertTo24Bit());
        const auto bareAt = [&](int x, int y) {
            const BYTE* p = bare.GetPixelAddress(x, y);
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        };
        const uint32_t key = bareAt(0, 0);
        const CLetterGround pageGround = CLetterGround::Picture(bare, at.TopLeft());
        // Where the lines stand; what they say is read from the screen.
        std::vector<bool> written(size_t(at.Width() * at.Height()), false);
        std::string text;
        const std::vector<COrvaneView::CRegionLine> lines = view->GetRegionPageLines(page, lw);
        for (const COrvaneView::CRegionLine& l : lines) {
            const CRect r(l.x, l.y, std::min<int>(at.Width(), l.x + l.text.GetLength() * lw), l.y + lh);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) written[size_t(y * at.Width() + x)] = true;
            // Read on to the next line that starts on the same row, or to
            // the page's edge.
            int end = at.Width();
            for (const COrvaneView::CRegionLine& next : lines)
                if (next.y == l.y && next.x > l.x) end = std::min(end, next.x);
            text += " " + letters.Read(pageGround, at.left + l.x, at.top + l.y, (end - l.x) / lw);
        }
        text += " ";
        EXPECT_EQ(text.find(kUnreadLetter), std::string::npos) << "letters that read as none: " << text;
        const CRect face(CP::kRegionLordPortraitAt.x, CP::kRegionLordPortraitAt.y,
                         CP::kRegionLordPortraitAt.x + 64 * CP::kRegionLordPortraitScale,
                         CP::kRegionLordPortraitAt.y + 80 * CP::kRegionLordPortraitScale);
        int bareElsewhere = 0, elsewhere = 0, faceDrawn = 0;
        for (int y = 0; y < at.Height(); ++y)
            for (int x = 0; x < at.Width(); ++x) {
                const uint32_t b = bareAt(x, y), screen = run->ScreenPixel(at.left + x, at.top + y) & 0xFFFFFF;
                if (page == CP::kRegionLordPage && face.PtInRect(CPoint(x, y))) {
                    faceDrawn += screen != b;
                    continue;
                }
                if (b == key || written[size_t(y * at.Width() + x)]) continue;
                ++elsewhere;
                bareElsewhere += screen == b;
            }
        EXPECT_EQ(bareElsewhere, elsewhere) << "the page holds more than its lines";
        if (page == CP::kRegionLordPage) EXPECT_GT(faceDrawn, face.Width() * face.Height() / 2) << "no lord's face";
        return text;
    }
};

// The region's castles, lord and army pages tell of the clan in the
// campaign being played, as it stands, and say the year. Read from the
// screen: in the fifth campaign the Velmor's castles and the provinces
// they stand in are the ones that campaign hands them; their men, horses
// and rifles are the stock their clan panel shows on the map, their troops
// the map's figure, and the page's own figures give its troops by the rule
// it states.
TEST_P(CampaignRegion, ThePagesTellOfTheCampaignBeingPlayed) {
    namespace CP = CampaignPictures;
    ToFifthCampaignsMap();
    const std::string year = std::to_string(Campaign().m_nYear);
    ASSERT_GT(Campaign().m_nYear, 1570);
    const int velmor = Doc().m_nations.FindIDByName("Velmor");
    int generals = 0;
    for (POSITION pos = Doc().m_persons.GetHeadPosition(); pos;) {
        const CPerson* p = Doc().m_persons.GetPerson(pos);
        generals += p->clan == velmor && p->alive;
    }

    // The clan panel's stock, as it reads on the map: "stock / income".
    way->ClickAt(view->GetIcons().FindById(4)->GetRect().CenterPoint(), "logo");
    ASSERT_EQ(view->clanInfoClan, 1);
    CScreenLetters panelLetters("Letter Sets Arial Bold");
    ASSERT_TRUE(panelLetters.Loaded());
    CSprite panel;
    ASSERT_TRUE(panel.LoadPicture(view->GetPicturesFolder() + "WRLD Clan Info Velmor.giz", 24, nullptr));
    ASSERT_TRUE(panel.GetBitCount() == 24 || panel.ConvertTo24Bit());
    const CPoint panelAt = view->GetIcons().FindById(28)->GetRect().TopLeft();
    std::string stock[3];  // rifles, horses, men
    for (int r = 0; r < 3; ++r) {
        const int y = 422 + 15 * r;
        const std::string row =
            panelLetters.Read(CLetterGround::Picture(panel, panelAt, CRect(0, y, 9999, y + 15)), 125, y, 16);
        stock[r] = row.substr(0, row.find_first_of(" /"));
        ASSERT_FALSE(stock[r].empty()) << "panel row " << r << ": " << row;
        ASSERT_EQ(stock[r].find_first_not_of("0123456789"), std::string::npos) << "panel row " << r << ": " << row;
    }
    way->ClickAt(CPoint(600, 600), "close");
    ASSERT_EQ(view->clanInfoClan, 14);

    ToVelmorRegion();
    const std::string castles = ReadRegionPage(CP::kRegionCastlesPage);
    KeepScreenShot(AfxGetScreen(), "region-castles-" + std::to_string(GetParam()));
    EXPECT_EQ(castles.rfind(" IN " + year + " THE VELMOR HOLD: ", 0), 0u) << castles;
    EXPECT_EQ(CastlesNamed(castles), kFifthCampaignCastles) << castles;
    EXPECT_EQ(ProvincesNamed(castles), kFifthCampaignProvinces) << castles;

    const std::string lord = ReadRegionPage(CP::kRegionLordPage);
    EXPECT_NE(lord.find(" UNDER HIS BANNER IN " + year + ". "), std::string::npos) << lord;

    const std::string army = ReadRegionPage(CP::kRegionArmyPage);
    KeepScreenShot(AfxGetScreen(), "region-army-" + std::to_string(GetParam()));
    EXPECT_NE(army.find(" THE ARMY OF THE VELMOR IN " + year + " "), std::string::npos) << army;
    EXPECT_EQ(FigureAfter(army, "GENERALS"), generals) << army;
    const long long men = FigureAfter(army, "MEN"), horses = FigureAfter(army, "OF THEM ON HORSE"),
                    rifles = FigureAfter(army, "OF THEM WITH RIFLES"), troops = FigureAfter(army, "TROOPS");
    EXPECT_EQ(men, std::stoll(stock[2])) << army;
    EXPECT_EQ(horses, std::stoll(stock[1])) << army;
    EXPECT_EQ(rifles, std::stoll(stock[0])) << army;
    EXPECT_GT(rifles, 0) << "a campaign with rifles: " << army;
    EXPECT_EQ(troops, Doc().CountTroops(velmor)) << army;
    EXPECT_NE(army.find(" TROOPS: MEN, PLUS 2 PER HORSE AND 3 PER RIFLE "), std::string::npos) << army;
    EXPECT_EQ(men + 2 * horses + 3 * rifles, troops) << "the page's figures do not give its troops: " << army;
}

// A campaign saved by an older game: its castles hold running numbers
// 1..21 where the provinces' ids now stand, and its world has no Totomi.
// Saved and loaded back through the menu, its Castles page names the
// provinces of the castles held, as the kit's world places them, and only
// those the saved world has.
TEST_P(CampaignRegion, ACampaignSavedWithTheOldCastleNumbersNamesItsProvinces) {
    namespace CP = CampaignPictures;
    ToFifthCampaignsMap();
    int number = 0;
    for (POSITION pos = Doc().m_castles.GetHeadPosition(); pos;) Doc().m_castles.GetCastle(pos)->region = ++number;
    for (POSITION pos = Doc().m_states.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CObject* p = Doc().m_states.GetNext(pos);
        if (static_cast<const CState*>(p)->name == "Totomi") {
            Doc().m_states.RemoveAt(at);
            delete p;
        }
    }
    // The campaign's own save, the autosave (the load dialog's first slot).
    ASSERT_TRUE(Doc().AutoSave());
    view->ChangeMode(MODE_MAIN_MENU);
    way->LoadFromMenu({1, CLoadGameDlg::kOkButton});
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);

    ToVelmorRegion();
    const std::string castles = ReadRegionPage(CP::kRegionCastlesPage);
    KeepScreenShot(AfxGetScreen(), "region-castles-old-save-" + std::to_string(GetParam()));
    EXPECT_EQ(CastlesNamed(castles), kFifthCampaignCastles) << castles;
    EXPECT_EQ(ProvincesNamed(castles), (std::vector<std::string>{"KAI", "SHINANO", "SURUGU", "MIKAWA"})) << castles;
}

INSTANTIATE_TEST_SUITE_P(Layouts, CampaignRegion, ::testing::Values(1024, 1280),
                         [](const testing::TestParamInfo<int>& i) { return "Width" + std::to_string(i.param); });

// The alliance question, its picture slid into place: Yes and No stand on
// the answer plate, on the plate's own paper, clear of the picture's line
// of text at its foot.
TEST_P(CampaignScreens, TheAnswersOfAQuestionStandOnTheirPlate) {
    ASSERT_TRUE(way->ToSetting());
    ASSERT_TRUE(way->ToWorldMap());
    ASSERT_TRUE(way->SettleMap());
    view->ShowStoryEvent(8);
    ASSERT_TRUE(view->currentEvent.GetFlag()) << "event 8 asks a question";
    CCommandButton* yes = view->GetButtons().FindById(1);
    CCommandButton* no = view->GetButtons().FindById(2);
    ASSERT_TRUE(yes && no);
    for (int i = 0; i < 200 && !yes->m_bEnabled; ++i) run->Run(20);
    ASSERT_TRUE(yes->m_bEnabled && no->m_bEnabled) << "the picture never settled";
    run->Run(50);
    KeepScreenShot(AfxGetScreen(), "question-" + std::to_string(GetParam()));
    const CIcon* picture = view->GetIcons().FindById(24);
    ASSERT_NE(picture, nullptr);
    const CRect answers = yes->GetRect() | no->GetRect();
    ASSERT_TRUE(LiesWhollyInside(answers, picture->GetRect()));
    // The plate's paper: the pixel just left of the answers, halfway down.
    const uint32_t paper = run->ScreenPixel(answers.left - 4, answers.CenterPoint().y);
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 24) return false;
        return true;
    };
    // Round the answers, 4 pixels out and 10 under them, the same paper: no
    // lighter frame of the buttons' own, no edge of the plate and no line of
    // text under their foot.
    int off = 0, all = 0;
    for (int x = answers.left - 4; x < answers.right + 4; ++x)
        for (int y : {int(answers.top) - 4, int(answers.bottom) + 3, int(answers.bottom) + 10}) {
            off += !near(run->ScreenPixel(x, y), paper);
            ++all;
        }
    for (int y = answers.top; y < answers.bottom; ++y, all += 2)
        off += !near(run->ScreenPixel(answers.right + 3, y), paper) + !near(run->ScreenPixel(answers.left - 4, y), paper);
    EXPECT_LE(off * 20, all) << off << " of " << all << " pixels round the answers are not the plate's paper";
    // Each button's own corner, inside its face: the plate's paper too.
    for (CCommandButton* b : {yes, no}) {
        const CRect r = b->GetRect();
        for (const CPoint& c : {CPoint(r.left + 1, r.top + 1), CPoint(r.right - 2, r.bottom - 2)})
            EXPECT_TRUE(near(run->ScreenPixel(c.x, c.y), paper)) << "button " << b->GetId() << " sits on its own rectangle";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CampaignScreens, ::testing::Values(1024, 1280),
                         [](const testing::TestParamInfo<int>& i) { return "Width" + std::to_string(i.param); });

// The load screen places its six slots.
TEST(CampaignScreensLoad, TheLoadScreenPlacesItsSixSlots) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView* view = run.View();
    ASSERT_TRUE(view->InitLoadGameSlots());
    for (int id = 1; id <= 6; ++id) {
        CCommandButton* b = view->GetButtons().FindById(id);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b->GetUpSprite(), nullptr) << "slot " << id;
    }
}

}  // namespace

// Escape opens the options only on an idle map: not while a story's
// question waits for its answer (a game saved then would lose it). The
// world map's pictures and the message log on one screen: the stage's
// introduction slides in on its channel while a line of the log comes and
// goes on the log's own timer, and neither stops the other.
TEST(CampaignMapTimers, EscapeWaitsForTheQuestionAndTheIntroductionAndTheLogKeepTheirOwnTimers) {
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView* view = run.View();
    CCampaignWay way(run);
    ASSERT_TRUE(way.ToSetting());
    ASSERT_TRUE(way.ToWorldMap());
    ASSERT_TRUE(way.SettleMap());
    ASSERT_EQ(view->GameMode, MODE_WORLD_MAP);

    // Escape, with the options closing at once by their own Escape: whether
    // they opened is seen while they are up.
    bool opened = false;
    const auto escape = [&] {
        opened = false;
        run.Display().After(50, [&] {
            if (!view->PopupOpen) return;
            opened = true;
            AfxInputKey(VK_ESCAPE, true);
            AfxInputKey(VK_ESCAPE, false);
        });
        view->OnTypedKey(27, 1, 0);
        run.Run(200);
    };
    view->ShowStoryEvent(2);
    ASSERT_TRUE(view->currentEvent.GetFlag()) << "event 2 asks a question";
    escape();
    EXPECT_FALSE(opened) << "the options opened over the question";
    EXPECT_EQ(view->currentEvent.eventNumber, 2);
    view->CloseStoryEvent();
    escape();
    EXPECT_TRUE(opened) << "the idle map's options did not open";

    view->ShowStageIntro(view->GetDocument()->m_campaign.m_nStage);
    ASSERT_NE(view->stageIntro, 0);
    view->AddMessage("A line of the log");
    EXPECT_NE(view->LogTimer, 0u);
    run.Run(4500);
    EXPECT_EQ(view->GetMessageLog().GetCount(), 0) << "the line stayed";
    EXPECT_EQ(view->LogTimer, 0u);
    EXPECT_FALSE(view->stageIntroSettled) << "the picture arrived too soon to tell";
    EXPECT_GT(view->Channels[1].Interval, 0) << "the log's end stopped the introduction";
    for (int i = 0; i < 300 && !view->stageIntroSettled; ++i) run.Run(100);
    EXPECT_TRUE(view->stageIntroSettled) << "the introduction never arrived";
    EXPECT_EQ(view->Channels[1].Interval, 0);
    // A line added now still goes after its time.
    view->AddMessage("Another line");
    run.Run(4500);
    EXPECT_EQ(view->GetMessageLog().GetCount(), 0);
    AfxSetWallClock(nullptr);
}

}  // namespace campaign_screens_test
