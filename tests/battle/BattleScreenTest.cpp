// The battle screen of the real game, headless on the data kit: a battle
// chosen as the menus hand it over, entered in both layouts, drawn and run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Units/Battalion.h"
#include "Units/DivList.h"
#include "Units/Missile.h"
#include "battle/DivisionMeter.h"
#include "Units/Unit.h"
#include "army/DivisionState.h"
#include "core/GameTables.h"
#include "field/BattlefieldTables.h"
#include "Units/UnitSets.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/PathResolver.h"
#include "tests/support/BattleGame.h"
#include "ui/PopupMessageDlg.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/DialogClicks.h"
#include "tests/support/GameRun.h"
#include "tests/support/LogReading.h"
#include "tests/support/ScreenLayouts.h"

namespace {

namespace fs = std::filesystem;

using Layout = CScreenLayout;

// The real game at the introduction, a battle chosen.
struct BattleGame : CBattleGame {
    using CBattleGame::CBattleGame;
    // What the battlefield picture holds at a field point.
    uint32_t Field(int x, int y) {
        const BYTE* p = view->GetBackground().GetPixelAddress(x, y);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    // Screen pixels of the field rectangle `r` that differ from the
    // battlefield there: what is drawn over it.
    int CountDrawn(const CRect& r) {
        int drawn = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                CPoint w(x, y);
                view->FieldToScreen(w);
                drawn += (Screen(w.x, w.y) & 0xFFFFFF) != Field(x, y);
            }
        return drawn;
    }
    // Whether any drawn icon covers the field point.
    bool Covered(int x, int y) {
        for (POSITION pos = view->GetIcons().GetHeadPosition(); pos;) {
            CIcon* icon = static_cast<CIcon*>(view->GetIcons().GetNext(pos));
            if (icon->m_bEnabled && icon->m_pSprite && icon->GetRect().PtInRect(CPoint(x, y))) return true;
        }
        return false;
    }
    // Pixels of the window rectangle `r` (on the field) where no icon
    // stands and the screen does not show the battlefield: what is drawn
    // over the field.
    int CountOverField(const CRect& r) {
        int over = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                CPoint f(x, y);
                view->ScreenToField(f);
                if (Covered(f.x, f.y)) continue;
                over += (Screen(x, y) & 0xFFFFFF) != Field(f.x, f.y);
            }
        return over;
    }
    // Every field-area window point on a coarse grid that no icon covers
    // shows the battlefield at that point plus the scroll offset.
    int CountWrongFieldPixels() {
        int wrong = 0;
        const CRect v = view->m_rcVisible;
        for (int y = 5; y < v.Height(); y += 37)
            for (int x = 5; x < v.Width(); x += 41) {
                if (Covered(v.left + x, v.top + y)) continue;
                if ((Screen(x, y) & 0xFFFFFF) != Field(v.left + x, v.top + y)) ++wrong;
            }
        return wrong;
    }
};

class BattleScreen : public ::testing::TestWithParam<Layout> {};


// Every unit's icon shows its unit: the side's set for its kind, its frame
// across and its facing's row down, centred on the unit (mounted units a
// little higher), in front of what stands above it on the field.
void ExpectIconsFollowUnits(COrvaneView& view) {
    int units = 0;
    for (POSITION pos = view.BattleUnits.GetHeadPosition(); pos;) {
        CUnit* u = view.BattleUnits.GetUnit(pos);
        ++units;
        auto* link = dynamic_cast<CUnitIconLink*>(u->m_icon);
        ASSERT_NE(link, nullptr) << "unit " << u->m_number << " has no picture";
        CIcon* icon = link->Icon();
        const UnitSets::Spec* set = UnitSets::ForKind(u->m_kind);
        ASSERT_NE(set, nullptr);
        const int side = u->GetArmy() == static_cast<IUnitsArmy*>(view.Armies[0]) ? 0 : 1;
        EXPECT_EQ(icon->m_pSprite, view.UnitSetSlots[side * 10 + set->slot]) << "kind " << u->m_kind;
        EXPECT_EQ(icon->m_nWidth, set->cellWidth);
        EXPECT_EQ(icon->m_nHeight, set->cellHeight);
        EXPECT_EQ(icon->m_nPhaseRow, u->m_facing);
        EXPECT_EQ(icon->m_nPhaseColumn, u->m_frame);
        if (u->m_dead || u->m_lost) continue;
        const CPoint centre = icon->GetRect().CenterPoint();
        EXPECT_EQ(centre.x, u->m_x) << "unit " << u->m_number;
        const int lift = int(-(5 * u->m_height)) - (u->IsMounted() ? 10 : 0);
        EXPECT_EQ(centre.y, u->m_y + lift) << "unit " << u->m_number;
        EXPECT_EQ(icon->GetDepth(), u->m_y + 16020);
    }
    EXPECT_GT(units, 20);
}

TEST_P(BattleScreen, ABattleLoadsWithEveryFileAndShowsTheFieldAndItsUnits) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter()) << ::testing::PrintToString(AfxGetShownMessages());
    EXPECT_THAT(AfxGetMissingNames(), ::testing::IsEmpty());
    EXPECT_THAT(AfxGetShownMessages(), ::testing::IsEmpty());
    COrvaneView& v = *g.view;
    EXPECT_EQ(v.GetBackground().PictureWidth(), 3000);
    EXPECT_EQ(v.GetBackground().PictureHeight(), 2000);
    EXPECT_EQ(v.m_rcFieldArea, CRect(0, 0, GetParam().width, GetParam().height - 128));
    // The armed clock: the first step runs on the next idle pass.
    EXPECT_EQ(v.Channels[0].Interval, -1);
    EXPECT_EQ(v.Channels[2].Interval, 50);
    ASSERT_NE(v.OrientationPointer, nullptr);
    EXPECT_EQ(v.OrientationPointer->GetDepth(), 32767);
    EXPECT_EQ(v.OrientationPointer->GetPosition(), CPoint(-1000, -1000));

    ExpectIconsFollowUnits(v);
    // The player's own army is shown, the battlefield where no icon
    // stands, and the units where they stand.
    for (POSITION pos = v.Armies[v.LocalSide]->m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = v.Armies[v.LocalSide]->m_divisions.GetDivision(pos);
        EXPECT_TRUE(v.m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y))) << "division " << d->m_number;
    }
    EXPECT_EQ(g.CountWrongFieldPixels(), 0);
    // Terrain objects stand on the field with their pictures.
    int features = 0;
    for (POSITION pos = v.BattleTerrain->GetHeadPosition(); pos;)
        features += v.BattleTerrain->GetTerrain(pos)->m_icon != nullptr;
    EXPECT_GT(features, 0);
    // The army's command buttons stand wholly on the screen, clear of its
    // edges.
    const CRect inside(3, 3, GetParam().width - 3, GetParam().height - 3);
    int shown = 0;
    for (int id = 29; id <= 34; ++id) {
        CCommandButton* b = v.GetButtons().FindById(id);
        ASSERT_NE(b, nullptr) << id;
        CRect r = b->GetRect(), both;
        both.IntersectRect(&r, &inside);
        EXPECT_EQ(both, r) << "button " << id;
        shown += b->m_bEnabled != FALSE;
    }
    EXPECT_EQ(shown, 6);
    // The small map shows its picture whole: the pixels of the colour of
    // its corner show that colour, never the dark panel under it (a few
    // under the armies' dots and the frame of what the view shows aside).
    const CRect map = v.MinimapWindowRect();
    ASSERT_FALSE(map.IsRectEmpty());
    CDIB small;
    ASSERT_TRUE(small.Load(GetSmallMapName(v.GetDocument()->GetDataPath(), v.BattleMap)));
    auto pictureColour = [&](int x, int y) {
        const BYTE* p = small.GetPixelAddress(x, y);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    ASSERT_EQ(small.GetBitCount(), 24);
    const uint32_t corner = pictureColour(0, 0);
    CRect marker = v.m_rcMarker;
    marker.OffsetRect(v.m_frameOffset.x, v.m_frameOffset.y);
    marker.InflateRect(2, 2);
    int keyed = 0, holes = 0;
    for (int y = 0; y < std::min(map.Height(), small.GetHeight()); ++y)
        for (int x = 0; x < std::min(map.Width(), small.GetWidth()); ++x) {
            if (pictureColour(x, y) != corner || marker.PtInRect(CPoint(map.left + x, map.top + y))) continue;
            ++keyed;
            holes += (g.Screen(map.left + x, map.top + y) & 0xFFFFFF) != corner;
        }
    EXPECT_GT(keyed, 20);
    EXPECT_LT(holes * 10, keyed) << "the small map's pixels of its corner's colour show the panel under it";
}

TEST_P(BattleScreen, UnitsAreDrawnInTheirClansSetsAndFollowTheBattleAsItRuns) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    // Both armies in view: look at one unit of each side.
    for (int side = 0; side < 2; ++side) {
        CUnit* u = nullptr;
        for (POSITION pos = v.BattleUnits.GetHeadPosition(); pos && !u;) {
            CUnit* c = v.BattleUnits.GetUnit(pos);
            if (c->GetArmy() == static_cast<IUnitsArmy*>(v.Armies[side]) && c->m_kind == KIND_SWORDMAN) u = c;
        }
        ASSERT_NE(u, nullptr) << side;
        v.ScrollBattleTo(u->m_x, u->m_y);
        CIcon* icon = static_cast<CUnitIconLink*>(u->m_icon)->Icon();
        const CRect r = icon->GetRect();
        EXPECT_GT(g.CountDrawn(r), r.Width() * r.Height() / 8) << "side " << side;
        // A click on a drawn pixel of the unit finds a unit drawn there; a
        // click on bare field finds none.
        CPoint on(-1, -1);
        for (int y = r.top; y < r.bottom && on.x < 0; ++y)
            for (int x = r.left; x < r.right && on.x < 0; ++x)
                if (icon->HitTest(x, y, FALSE)) on = CPoint(x, y);
        ASSERT_GE(on.x, 0);
        CPoint w = on;
        v.FieldToScreen(w);
        CUnit* hit = v.HitTestUnitAt(w.x, w.y);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(static_cast<CUnitIconLink*>(hit->m_icon)->Icon()->HitTest(on.x, on.y, FALSE));
        CPoint bare(v.m_rcVisible.left + 3, v.m_rcVisible.top + 3);
        if (!g.Covered(bare.x, bare.y)) {
            v.FieldToScreen(bare);
            EXPECT_EQ(v.HitTestUnitAt(bare.x, bare.y), nullptr);
        }
    }
    // A unit that walks is drawn where it now stands and no longer where it
    // stood.
    CUnit* walker = v.BattleUnits.GetHead();
    v.ScrollBattleTo(walker->m_x, walker->m_y);
    const CRect stood = static_cast<CUnitIconLink*>(walker->m_icon)->Icon()->GetRect();
    walker->m_x += 60;
    walker->UpdateSprite();
    v.DrawBattleScene();
    const CRect after = static_cast<CUnitIconLink*>(walker->m_icon)->Icon()->GetRect();
    EXPECT_EQ(after.TopLeft(), stood.TopLeft() + CPoint(60, 0));
    int changedBefore = 0, changedAfter = 0;
    for (int y = stood.top; y < stood.bottom; ++y)
        for (int x = 0; x < stood.Width(); ++x) {
            if (g.Covered(stood.left + x, y)) continue;
            CPoint w(stood.left + x, y), n(after.left + x, y);
            v.FieldToScreen(w);
            v.FieldToScreen(n);
            changedBefore += (g.Screen(w.x, w.y) & 0xFFFFFF) != g.Field(stood.left + x, y);
            changedAfter += (g.Screen(n.x, n.y) & 0xFFFFFF) != g.Field(after.left + x, y);
        }
    EXPECT_EQ(changedBefore, 0);
    EXPECT_GT(changedAfter, 0);

    // A few seconds of battle: the simulation steps, the pictures follow.
    const uint32_t before = v.BattleTick;
    ASSERT_TRUE(g.run.Run(3000));
    ASSERT_EQ(v.GameMode, MODE_BATTLE);
    EXPECT_GT(v.BattleTick, before + 10);
    ExpectIconsFollowUnits(v);
    EXPECT_EQ(g.CountWrongFieldPixels(), 0);
}

// The log's notices stand at the foot of the field while the battle runs,
// each for four seconds, one line as long as its plate holds it; F2's
// statistics stand over the field until F2 has gone round.
TEST_P(BattleScreen, TheLogAndTheStatisticsAreShownOverTheField) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    // A corner of the field that no army stands in.
    v.ScrollBattleTo(300, 1900);
    g.run.Run(100);
    const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
    const CRect f = v.m_rcFieldArea;
    const char* const line = "The demo is damaged";
    const CRect foot(0, f.bottom - lh, int(std::strlen(line)) * lw, f.bottom);
    ASSERT_EQ(g.CountOverField(foot), 0);
    v.AddMessage(line);
    g.run.Run(200);
    ASSERT_EQ(v.GameMode, MODE_BATTLE);
    EXPECT_GT(g.CountOverField(foot), foot.Width()) << "the line is not at the foot of the field";
    // Scrolled, the line stays where it stands in the window.
    v.ScrollBattleTo(340, 1900);
    g.run.Run(100);
    EXPECT_GT(g.CountOverField(foot), foot.Width()) << "the line went with the scroll";
    g.run.Run(4000);
    EXPECT_TRUE(v.GetMessageLog().IsEmpty()) << "the line outlived its four seconds";
    EXPECT_EQ(g.CountOverField(foot), 0) << "the line's letters stay on the field";

    // A notice is one line while it stands whole on its plate across the
    // field (78 letters at 1024, 97 at 1280), its last word with it; a
    // letter more and it is broken at a blank.
    const int longest = GetParam().width <= 1024 ? 78 : 97;
    auto notice = [](int letters) {
        std::string text;
        while (int(text.size()) < letters) text += "words ";
        text.resize(size_t(letters));
        if (text.back() == ' ') text.back() = 'x';
        return text;
    };
    for (int letters : {longest - 1, longest}) {
        v.AddMessage(notice(letters).c_str());
        ASSERT_EQ(v.GetMessageLog().GetCount(), 1) << letters << " letters were broken into two lines";
        EXPECT_EQ(std::string(v.GetMessageLog().GetAt(0)->Text.GetString()), notice(letters));
        g.run.Run(200);
        // The plate's gold rule on its right stands on the screen.
        const int rule = 4 + letters * lw + 2 * 3 - 1;
        ASSERT_LT(rule, GetParam().width);
        EXPECT_EQ(g.Screen(rule, v.m_rcFieldArea.bottom - 6) & 0xFFFFFF, 0xB08A3Cu) << letters << " letters";
        g.run.Run(4200);
        ASSERT_TRUE(v.GetMessageLog().IsEmpty());
    }
    v.AddMessage(notice(longest + 1).c_str());
    EXPECT_EQ(v.GetMessageLog().GetCount(), 2) << "a notice wider than its plate stays one line";
    EXPECT_TRUE(LogHolds(&v, notice(longest + 1)));
    g.run.Run(4200);

    v.StatisticsAllowed = 1;
    const CRect stats(0, v.GetScreenHeight() / 2 - 5 * lh, 20 * lw, v.GetScreenHeight() / 2 - 4 * lh);
    ASSERT_EQ(g.CountOverField(stats), 0);
    const auto f2 = [&] {
        g.run.Display().After(1, [] {
            AfxInputKey(VK_F1 + 1, true);
            AfxInputKey(VK_F1 + 1, false);
        });
        g.run.Run(400);
    };
    f2();
    EXPECT_GT(g.CountOverField(stats), stats.Width()) << "F2 shows no statistics";
    f2();
    f2();
    EXPECT_EQ(v.StatisticsLines[0], 0);
    EXPECT_EQ(g.CountOverField(stats), 0) << "the statistics stay on the field";
}

// F3 and F4 over the popups a battle raises (the army's retreat question
// asked by its button, a notice of the battle) keep their pictures as they
// do without one, the popup staying up; the log tells where each went as
// the system spells it, the home folder as "~", read from the screen.
TEST_P(BattleScreen, PictureKeysOverAPopupKeepTheirPicturesAndSayWhere) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    ASSERT_TRUE(g.run.Run(500));
    COrvaneView& v = *g.view;
    const fs::path folder = fs::path(AfxGetUserDataFolder()) / "Screenshots";
    const fs::path home = fs::path(AfxGetUserDataFolder()).parent_path();
    const CHomeFolderAs homeFolder(home);
    v.ShotCounter = 0;
    auto press = [](UINT key) {
        AfxInputKey(key, true);
        AfxInputKey(key, false);
    };
    struct Popup {
        const char* what;
        std::function<void()> open;
        UINT answer;  // the key that closes it; 0: a click inside it
    };
    const Popup popups[] = {
        {"the retreat question",
         [&] {
             CCommandButton* retreat = v.GetButtons().FindById(32);
             ASSERT_TRUE(retreat && retreat->m_bEnabled);
             const CPoint at = retreat->GetRect().CenterPoint();
             g.run.Click(at.x, at.y);
         },
         'N'},
        {"a notice of the battle", [&] { v.DoSoldierInfoPopup(25, -3, nullptr, -1, -1); }, 0},
    };
    int n = 0;
    for (const Popup& popup : popups) {
        bool upAfterKeys = false;
        g.run.Display().After(100, [&] { press(VK_F1 + 2); });
        g.run.Display().After(200, [&] { press(VK_F1 + 3); });
        g.run.Display().After(300, [&] {
            CWnd* shown = AfxGetModal();
            upAfterKeys = shown != nullptr;
            if (!shown) return;
            if (popup.answer) return press(popup.answer);
            CRect r;
            shown->GetWindowRect(&r);
            AfxInputMouseButton(0, true, r.left + 20, r.top + 20);
            AfxInputMouseButton(0, false, r.left + 20, r.top + 20);
        });
        popup.open();
        EXPECT_TRUE(upAfterKeys) << popup.what << ": the keys closed it";
        EXPECT_EQ(AfxGetModal(), nullptr) << popup.what;
        EXPECT_EQ(v.GameMode, MODE_BATTLE) << popup.what;
        g.run.Run(100);
        const std::string told = ReadLogFromScreen(v);
        for (const char* stem : {"shot000", "wholeshot000"}) {
            const std::string shot = stem + std::to_string(n) + ".jpg";
            EXPECT_TRUE(fs::is_regular_file(folder / shot)) << popup.what << ": " << shot << " was not kept";
            const std::string path = "~/" + fs::relative(folder / shot, home).string();
            EXPECT_THAT(told, ::testing::HasSubstr("Picture saved as " + path)) << popup.what;
        }
        ++n;
    }
}

// A picture taken while the word of the one before is up shows the battle
// alone: the game's own notice stays out of it, and on the screen.
TEST_P(BattleScreen, APictureTakenUnderTheLogsNoticeKeepsNoneOfIt) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    ASSERT_TRUE(g.run.Run(500));
    COrvaneView& v = *g.view;
    const fs::path folder = fs::path(AfxGetUserDataFolder()) / "Screenshots";
    v.ShotCounter = 0;
    auto f3 = [&] {
        g.run.Display().After(1, [] {
            AfxInputKey(VK_F1 + 2, true);
            AfxInputKey(VK_F1 + 2, false);
        });
        g.run.Run(200);
    };
    f3();
    const CRect plate = v.GetLogArea();
    ASSERT_GT(plate.Width(), 100) << "no notice of the first picture";
    const uint32_t ink = g.Screen(plate.left + 1, plate.top + 1) & 0xFFFFFF;
    // Pixels of the plate's place that are the plate's ink, give or take
    // what the picture's compression moves them by.
    auto inked = [&](auto pixel) {
        int count = 0;
        for (int y = plate.top; y < plate.bottom; ++y)
            for (int x = plate.left; x < plate.right; ++x) {
                const uint32_t p = pixel(x, y);
                bool near = true;
                for (int shift : {0, 8, 16}) near = near && std::abs(int(p >> shift & 255) - int(ink >> shift & 255)) < 24;
                count += near;
            }
        return count;
    };
    const int area = plate.Width() * plate.Height();
    ASSERT_GT(inked([&](int x, int y) { return g.Screen(x, y); }), area / 2) << "the notice is not on the screen";
    f3();
    CDIB second;
    ASSERT_TRUE(second.LoadJpeg((folder / "shot0001.jpg").c_str()));
    const int inPicture = inked([&](int x, int y) {
        const BYTE* p = second.GetPixelAddress(x, y);
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
    });
    EXPECT_LT(inPicture, area / 20) << "the picture holds the notice of the one before";
    EXPECT_GT(inked([&](int x, int y) { return g.Screen(x, y); }), area / 2) << "the notice left the screen";
}

TEST_P(BattleScreen, EachCornerOfTheFieldShowsItsOwnPart) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    const int w = GetParam().width, h = GetParam().height - 128;
    struct Corner {
        CPoint aim, topLeft;
    };
    const Corner corners[] = {{{0, 0}, {0, 0}},
                              {{3000, 0}, {3000 - w, 0}},
                              {{0, 2000}, {0, 2000 - h}},
                              {{3000, 2000}, {3000 - w, 2000 - h}}};
    for (const Corner& c : corners) {
        v.ScrollBattleTo(c.aim.x, c.aim.y);
        EXPECT_EQ(v.m_rcVisible, CRect(c.topLeft, CSize(w, h))) << c.aim.x << "," << c.aim.y;
        EXPECT_EQ(g.CountWrongFieldPixels(), 0) << c.aim.x << "," << c.aim.y;
    }
}

// A battlefield whose picture cannot be read is no battle: the player hears
// why and is back at the menu, with nothing of the battle left behind.
TEST_P(BattleScreen, ABattlefieldWithoutItsPictureGoesBackToTheMenu) {
    BattleGame g(GetParam());
    // The scratch game folder's map data, without the battlefield's picture.
    const fs::path mapData = g.run.WorkFolder() / "Data" / "MapData";
    const fs::path kitMapData = fs::read_symlink(mapData);
    fs::remove(mapData);
    fs::create_directory(mapData);
    for (const fs::directory_entry& e : fs::directory_iterator(kitMapData))
        if (e.path().filename() != "Bkgnd A1M.giz") fs::create_symlink(e.path(), mapData / e.path().filename());
    EXPECT_FALSE(g.Enter());
    EXPECT_EQ(g.view->GameMode, MODE_MAIN_MENU);
    EXPECT_THAT(AfxGetShownMessages(), ::testing::Contains(::testing::HasSubstr("ERROR: ")));
    EXPECT_EQ(g.view->Battle, nullptr);
    EXPECT_EQ(g.view->BattleUnits.GetCount(), 0);
    EXPECT_EQ(g.view->Armies[0], nullptr);
    EXPECT_EQ(g.view->Channels[0].Interval, 0);
}

// A screenshot is the next free numbered JPEG of the player's screenshots
// folder, never one that is there; the whole battlefield goes to its own
// numbers, searched from the first.
TEST_P(BattleScreen, ScreenshotsLandAsNumberedJpegsInThePlayersFolder) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    ASSERT_TRUE(g.run.Run(500));
    const fs::path folder = fs::path(AfxGetUserDataFolder()) / "Screenshots";
    fs::create_directories(folder);
    { std::ofstream(folder / "shot0000.jpg") << "the player's own"; }
    g.view->ShotCounter = 0;
    g.view->SaveScreenshot(0, 1);
    EXPECT_EQ(g.view->ShotCounter, 1);
    ASSERT_TRUE(fs::exists(folder / "shot0001.jpg"));
    EXPECT_EQ(fs::file_size(folder / "shot0000.jpg"), 16u);  // left alone
    CDIB shot;
    ASSERT_TRUE(shot.LoadPicture(24, (folder / "shot0001.jpg").c_str(), nullptr));
    EXPECT_EQ(shot.PictureWidth(), GetParam().width);
    EXPECT_EQ(shot.PictureHeight(), GetParam().height);
    // JPEG is lossy: the middle of the shot is close to the screen there.
    const BYTE* p = shot.GetPixelAddress(GetParam().width / 2, 100);
    const uint32_t screen = g.Screen(GetParam().width / 2, 100);
    EXPECT_NEAR(p[2], int(screen >> 16 & 0xFF), 40);
    EXPECT_NEAR(p[1], int(screen >> 8 & 0xFF), 40);

    g.view->ShotCounter = 7;
    g.view->SaveScreenshot(1, 0);
    EXPECT_TRUE(fs::exists(folder / "wholeshot0000.jpg"));
    CDIB whole;
    ASSERT_TRUE(whole.LoadPicture(24, (folder / "wholeshot0000.jpg").c_str(), nullptr));
    EXPECT_EQ(whole.PictureWidth(), 3000);
    EXPECT_EQ(whole.PictureHeight(), 2000);

    // The markers alone: the field with the icons whose kind code carries
    // bit 8 (side 0's spearmen, side 1's infantry, leaders and riders) and
    // no other. Each icon's footprint is compared with the bare field.
    g.view->SaveScreenshot(1, 1);
    CDIB markers;
    ASSERT_TRUE(markers.LoadPicture(24, (folder / "wholeshot0001.jpg").c_str(), nullptr));
    CDIB& field = g.view->GetBackground();
    auto changed = [&](const CRect& r) {
        long sum = 0, n = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(2000, int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(3000, int(r.right)); ++x, ++n) {
                const BYTE* a = markers.GetPixelAddress(x, y);
                const BYTE* b = field.GetPixelAddress(x, y);
                for (int c = 0; c < 3; ++c) sum += std::abs(int(a[c]) - int(b[c]));
            }
        return n ? double(sum) / double(3 * n) : 0.0;
    };
    std::vector<CRect> drawn, bare;
    for (POSITION pos = g.view->GetIcons().GetHeadPosition(); pos;) {
        const CIcon* icon = static_cast<const CIcon*>(g.view->GetIcons().GetNext(pos));
        if (!icon->m_bEnabled || !icon->m_pSprite) continue;
        (icon->m_nState & 8 ? drawn : bare).push_back(icon->GetBoundingRect());
    }
    ASSERT_FALSE(drawn.empty()) << "no icon is a marker";
    int shown = 0;
    for (const CRect& r : drawn) shown += changed(r) > 12.0;
    EXPECT_GT(shown, int(drawn.size()) / 2) << "the markers are missing from the shot";
    // An icon that is no marker and overlaps none is left out: the field
    // shows there as it is, but for the picture's loss.
    int clear = 0;
    for (const CRect& r : bare) {
        const bool alone = std::none_of(drawn.begin(), drawn.end(), [&](const CRect& m) {
            CRect grown = m;
            grown.InflateRect(16, 16);
            return CRect().IntersectRect(&grown, &r);
        });
        if (!alone) continue;
        ++clear;
        EXPECT_LT(changed(r), 8.0) << "an icon that is no marker was drawn at " << r.left << "," << r.top;
    }
    EXPECT_GT(clear, 0);
    fs::remove_all(folder);
}

// The division panel opens beside the division's portrait column and holds
// the clock while it is open; each division of the player's army lights
// the marker of its standing order.
TEST_P(BattleScreen, PanelsAndMarkersShowTheSelectedDivision) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    const bool narrow = GetParam().width <= 1024;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v.DivisionSlots[k].Column, k);
    EXPECT_EQ(v.DivisionSlots[4].Column, 255);
    // The portraits stand in the panel, one column each.
    ASSERT_NE(v.DivisionSlots[3].PortraitIcon, nullptr);
    EXPECT_EQ(v.DivisionSlots[3].PortraitIcon->GetPosition(), CPoint(3 * (narrow ? 66 : 68) + (narrow ? 171 : 235), 12));

    // Each portrait has its strength bar: a segment and a half a unit.
    for (int k = 0; k < 4; ++k) {
        const CDivisionMeter* meter = v.DivisionSlots[k].Meter.get();
        ASSERT_NE(meter, nullptr) << k;
        EXPECT_EQ(meter->GetSegmentCount(), 60);
        EXPECT_EQ(meter->GetCount(), std::min(60, int(meter->m_pDivision->GetStrength() * 1.5))) << k;
        EXPECT_GT(meter->GetCount(), 0);
    }
    EXPECT_EQ(CDivisionMeter::RowForRatio(1.3), 1);
    EXPECT_EQ(CDivisionMeter::RowForRatio(0.99), 3);
    EXPECT_EQ(CDivisionMeter::RowForRatio(0.39), 5);

    // Opened from its portrait, the division's panel stands beside it on
    // the field, every button clear of the panel's top line.
    ASSERT_TRUE(v.PlaceDivisionPanel(TRUE, 3, -1000, -1000));
    const int x = narrow ? 352 : 422, y = v.m_rcFieldArea.bottom - 160;
    EXPECT_EQ(v.PanelDivision, 3);
    EXPECT_EQ(v.OverlayFlags & 8, 8);
    EXPECT_EQ(v.Channels[0].Interval, 0);  // the battle waits for the player
    for (int i = 0; i < 8; ++i) {
        CCommandButton* b = v.GetButtons().FindById(9 + i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetRect().TopLeft(), CPoint(x, y + 20 * i)) << i;
        const CRect r = b->GetRect();
        CRect onField;
        EXPECT_TRUE(onField.IntersectRect(&r, &v.m_rcFieldArea) && onField == r)
            << "order button " << i << " across the panel's top line";
    }
    // The first order button is drawn where it stands.
    CCommandButton* move = v.GetButtons().FindById(9);
    EXPECT_TRUE(move->m_bEnabled);
    const uint32_t drawn = g.Screen(x + move->GetRect().Width() / 2, y + 10);
    v.PlaceDivisionPanel(FALSE, -1, 0, 0);
    EXPECT_EQ(v.OverlayFlags & 8, 0);
    EXPECT_EQ(v.Channels[0].Interval, -1);
    EXPECT_FALSE(v.GetButtons().FindById(9)->m_bEnabled);
    EXPECT_NE(g.Screen(x + move->GetRect().Width() / 2, y + 10), drawn);

    v.UpdateOrderMarkers();
    for (POSITION pos = v.Armies[0]->m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = v.Armies[0]->m_divisions.GetDivision(pos);
        int lit = 0, litId = 0;
        for (int id = d->m_number * 8 + 59; id <= d->m_number * 8 + 66; ++id)
            if (v.GetButtons().FindById(id)->m_bEnabled) ++lit, litId = id;
        EXPECT_EQ(lit, 1) << "division " << d->m_number;
        const int kind = litId - d->m_number * 8 - 50;
        const int type = d->GetStandingOrder();
        const int expected = type == 1 ? 11 : type == 2 ? 12 : type == 16 ? 9 : type == 64 ? 15 : type == 128 ? 14
                           : type == 256 ? 16 : 13;
        EXPECT_EQ(kind, expected) << "division " << d->m_number << " order " << type;
    }
}

// A division whose battalions have all broken is lost: from the next step
// on its row lights the retreat marker (kind 16), whatever order it last
// had, and it is given no other; the other divisions keep their own.
TEST_P(BattleScreen, ALostDivisionLightsTheRetreatMarker) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    CArmy* own = v.Armies[v.LocalSide];
    CDivision* lost = own->GetDivision(1, FALSE);
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(lost->GetStandingOrder(), 256) << "the division already retreats";
    CCommandButton* marker = v.GetButtons().FindById(lost->m_number * 8 + 66);
    ASSERT_NE(marker, nullptr);
    ASSERT_FALSE(marker->m_bEnabled);
    const CPoint centre = marker->GetRect().CenterPoint();
    const uint32_t unlit = g.Screen(centre.x, centre.y);
    for (POSITION pos = lost->m_battalions.GetHeadPosition(); pos;)
        lost->OnBattalionRouted(lost->m_battalions.GetBattalion(pos));
    ASSERT_TRUE(ArmyDivision::IsLost(lost));
    const int standing = lost->GetStandingOrder();
    ASSERT_TRUE(g.run.Run(500));
    EXPECT_EQ(lost->GetStandingOrder(), standing) << "the lost division was given an order";
    auto litKind = [&](const CDivision* d) {
        int kind = 0;
        for (int k = 9; k <= 16; ++k)
            if (CCommandButton* b = v.GetButtons().FindById(d->m_number * 8 + 50 + k); b && b->m_bEnabled)
                kind = kind ? -1 : k;
        return kind;
    };
    EXPECT_EQ(litKind(lost), 16);
    EXPECT_NE(g.Screen(centre.x, centre.y), unlit) << "the retreat marker is lit but not shown";
    for (POSITION pos = own->m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = own->m_divisions.GetDivision(pos);
        if (d == lost || d->m_number >= 12) continue;
        EXPECT_NE(litKind(d), 16) << "division " << d->m_number << " was not lost";
    }
}

// A division's strength bar as the player reads it under its portrait:
// whole, then with half its men fallen, then with a few left. Lit, the bar
// is as long as the meter's count (a segment and a half for each unit still
// standing) in the kit's colour for the division's strength, green to red;
// the rest of the bar shows the kit's colour of a segment not lit.
TEST_P(BattleScreen, TheStrengthBarShortensAndColoursWithTheDivisionsLosses) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    const CSprite* bar = v.GetSprites().Find(24);
    ASSERT_NE(bar, nullptr);
    // The kit's colour of a row of the bar's picture, in the middle of the
    // row's cell.
    auto kitColour = [&](int row) {
        const int y = row * bar->GetHeight() + bar->GetHeight() / 2;
        const BYTE* p = bar->GetPixelAddress(0, y);
        if (bar->GetBitCount() == 8) {
            const RGBQUAD c = bar->GetBitmapInfo()->bmiColors[p[0]];
            return uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
        }
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    const uint32_t dark = kitColour(0);
    for (int row = 1; row <= 5; ++row) EXPECT_NE(kitColour(row), dark) << "row " << row << " looks unlit";

    // The player's largest division.
    COrvaneView::CDivisionSlot* slot = nullptr;
    for (COrvaneView::CDivisionSlot& s : v.DivisionSlots)
        if (s.Meter && s.Meter->m_pDivision->m_number < 12 &&
            (!slot || s.Meter->m_pDivision->CountUnits(TRUE, TRUE) > slot->Meter->m_pDivision->CountUnits(TRUE, TRUE)))
            slot = &s;
    ASSERT_NE(slot, nullptr);
    CDivisionMeter& meter = *slot->Meter;
    CDivision* d = meter.m_pDivision;
    const int whole = d->CountUnits(TRUE, TRUE);
    ASSERT_GE(whole, 10);
    CRect rect = slot->MeterRect;
    rect.OffsetRect(v.m_frameOffset);
    const int y = rect.top + bar->GetHeight() / 2;

    // What the screen shows along the bar: the lit pixels from its left end
    // in one colour, the others all of the colour of an unlit segment.
    auto showsTheMeter = [&](const char* what) {
        SCOPED_TRACE(what);
        // The bar follows the battle a few times a second.
        const DivisionMeterReading want = ReadDivisionMeter(*d, meter.GetSegmentCount());
        g.run.App().RunUntil([&] {
            return meter.GetCount() == ReadDivisionMeter(*d, meter.GetSegmentCount()).lit &&
                   meter.GetOnValue() == ReadDivisionMeter(*d, meter.GetSegmentCount()).frame;
        });
        EXPECT_EQ(meter.GetOnValue(), want.frame);
        const uint32_t lit = kitColour(meter.GetOnValue());
        int litPixels = 0, darkPixels = 0;
        for (int x = rect.left; x < rect.right; ++x) {
            const uint32_t p = g.Screen(x, y) & 0xFFFFFF;
            if (x - rect.left < meter.GetCount())
                litPixels += p == lit;
            else
                darkPixels += p == dark;
        }
        EXPECT_EQ(litPixels, meter.GetCount());
        EXPECT_EQ(darkPixels, rect.Width() - meter.GetCount());
        return meter.GetOnValue();
    };
    EXPECT_EQ(showsTheMeter("whole"), 2);
    EXPECT_EQ(meter.GetCount(), std::min(60, whole * 3 / 2));
    StrikeDownUnits(d, whole / 2);
    EXPECT_EQ(showsTheMeter("half"), 4);
    EXPECT_LE(meter.GetCount(), whole / 2 * 3 / 2);
    EXPECT_GT(meter.GetCount(), 0);
    StrikeDownUnits(d, 2);
    EXPECT_EQ(showsTheMeter("near empty"), 5);
    EXPECT_LE(meter.GetCount(), 3);
    EXPECT_GT(meter.GetCount(), 0);
    EXPECT_NE(kitColour(2), kitColour(4));
    EXPECT_NE(kitColour(4), kitColour(5));
}

// A player's division thinned on its army's own ground, under a general who
// would regroup of his own accord, cannot regroup there: its army's own
// ground is where it would go. The battle runs on with the division where it
// stands, and no popup tells of a regroup; its men keep heart and the army
// keeps its regroup for a time the division can.
TEST(SelfRegroup, ADivisionOnItsArmysOwnGroundTellsOfNoRegroup) {
    BattleGame g(kScreenLayouts[0]);
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    CArmy* own = v.Armies[v.LocalSide];
    CDivision* d = own->GetDivision(1, FALSE);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->m_general, nullptr);
    // His division may regroup of its own accord; the army has given up the
    // field once already, so regrouping is all it may do.
    d->m_general->workTableB.skills[6] |= 1;
    DivisionBudgets& budgets = *own->GetDivisionBudgets();
    budgets.selfRetreats = 0;
    const int regroups = budgets.selfRegroups;
    ASSERT_GT(regroups, 0);
    const DivisionArmyFigures figures = own->GetDivisionFigures();
    ASSERT_TRUE(figures.control && figures.acknowledge) << "the player hears of his divisions";
    ASSERT_TRUE(figures.homeRects[0].PtInRect(d->GetPosition()) || figures.homeRects[1].PtInRect(d->GetPosition()));
    StrikeDownUnits(d, int(StandingUnits(d).size()) / 2);
    ASSERT_GT(d->GetSelfRetreatChance(d->GetStrengthRatio(FALSE)), 0);
    const CUnit* man = StandingUnits(d).front();
    const double heart = man->m_morale;

    // Every popup is noted and closed as the player would close it.
    std::vector<int> told;
    for (DWORD at = 50; at < 60000; at += 50)
        g.run.Display().After(at, [&] {
            if (auto* popup = dynamic_cast<CPopupMessageDlg*>(AfxGetModal())) {
                told.push_back(popup->m_nMessage);
                popup->EndDialog(1);
            }
        });
    const uint32_t from = v.BattleTick;
    g.run.App().RunUntil([&] { return v.BattleTick >= from + 400 || v.GameMode != MODE_BATTLE; });
    ASSERT_GE(v.BattleTick, from + 400);
    EXPECT_THAT(told, ::testing::Not(::testing::Contains(25)));
    EXPECT_EQ(budgets.selfRegroups, regroups);
    EXPECT_EQ(d->m_moraleEvent, 0);
    EXPECT_NE(d->GetStandingOrder(), 64) << "no regroup was ordered";
    EXPECT_GT(man->m_morale, heart - 500) << "the men lost heart over a regroup that did not happen";
}

// Each side's two headquarters stand on the field as key points with the
// side's flags: kept by the battlefield's terrain list, by their army and
// as the enemy's targets, in the map's flag places where it has them and
// behind the commander where it has not; no placeholder is left; each
// army's point stands between its two.
TEST_P(BattleScreen, HeadquartersFlyTheirSidesFlags) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    // The first clan's own flags share their types with the placeholders:
    // what remains of those types are headquarters.
    for (POSITION pos = v.BattleTerrain->GetHeadPosition(); pos;) {
        CTerrain* t = v.BattleTerrain->GetTerrain(pos);
        const int type = GetObjectTypeFromResource(t->m_objectType);
        if (type < 361 || type > 364) continue;
        bool hq = false;
        for (CArmy* a : {v.Armies[0], v.Armies[1]}) hq = hq || a->m_headquarters[0] == t || a->m_headquarters[1] == t;
        EXPECT_TRUE(hq) << "a placeholder of type " << type << " is left";
    }
    for (int side = 0; side < 2; ++side)
        for (int kind = 1; kind <= 2; ++kind) {
            SCOPED_TRACE(::testing::Message() << "side " << side << " kind " << kind);
            CKeyPoint* hq = v.Armies[side]->m_headquarters[kind - 1];
            ASSERT_NE(hq, nullptr);
            EXPECT_EQ(v.Armies[1 - side]->GetHeadquarters(kind + 1), hq);
            EXPECT_EQ(v.Armies[1 - side]->m_markers[kind - 1], hq) << "the other army marches on it";
            EXPECT_NE(v.BattleTerrain->Find(hq), nullptr);
            const int type = GetSideFlagObjectType(v.BattleClanName(side), side, kind);
            EXPECT_EQ(hq->m_objectType, GetObjectResourceNumber(type));
            EXPECT_EQ(type - GetFlagObjectType(NationIdFromName(v.BattleClanName(side)), 1), kind + 1 - 2 * side);
            CIcon* flag = v.GetIcons().FindById(700 + side + 2 * (kind - 1));
            ASSERT_NE(flag, nullptr);
            EXPECT_EQ(flag->m_pSprite, v.GetSprites().Find(hq->m_objectType));
            auto* link = dynamic_cast<CTerrainIconLink*>(hq->m_icon);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->Icon(), flag);
        }
    // Each army's point stands between its two headquarters, as in the
    // headless battles.
    for (CArmy* a : {v.Armies[0], v.Armies[1]}) {
        const CKeyPoint* front = a->m_headquarters[0];
        const CKeyPoint* back = a->m_headquarters[1];
        EXPECT_EQ(a->m_armyPoint, CPoint(front->m_x, (front->m_y + back->m_y) / 2)) << "side " << a->m_side;
    }
    // The field's flag goes to the side it names, and to that side alone.
    BYTE first = 0, second = 0;
    GetLoadingBattlefieldFlags(v.BattleMap, first, second);
    EXPECT_EQ(v.Armies[0]->m_battlefieldFlag, first);
    EXPECT_EQ(v.Armies[1]->m_battlefieldFlag, second);
    // A clan with no flags of its own flies the first clan's: its
    // headquarters is the first clan's flag object, never none.
    v.BattleClans[1] = 11;
    CKeyPoint* monks = v.PlaceSideFlag(1, 2, 1500, 300);
    ASSERT_NE(monks, nullptr);
    EXPECT_EQ(monks->m_objectType, GetObjectResourceNumber(GetFlagObjectType(1, 2)));
    EXPECT_EQ(v.Armies[1]->m_headquarters[1], monks);
}

// Arrows and shots in flight are drawn where they fly: the arrow turned to
// its heading, the shot as a ball, each in the middle of its picture at
// its height above the ground, and gone with the missile when it comes
// down. The missiles are loosed here by hand, as a shooting unit looses
// them.
TEST_P(BattleScreen, MissilesInFlightAreDrawnWhereTheyFly) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    CUnit* shooter = v.BattleUnits.GetHead();
    const int x = 1500, y = 300;
    const double ground = v.Battle->altitude.GetAltitude(x, y);
    struct Case {
        bool arrow;
        int dx, dy;
    };
    for (const Case& c : {Case{true, 100, -40}, Case{false, 0, -100}}) {
        SCOPED_TRACE(c.arrow ? "arrow" : "shot");
        const int icons = v.GetIcons().GetCount();
        auto* m = c.arrow ? new CMissile(FALSE, ground + 2, 30.0, 30, 5, c.dx, c.dy, x, y, shooter)
                          : CMissile::MakeAimed(TRUE, ground + 2, 20.0, 0.0, 5, c.dx, c.dy, x, y, shooter, 6);
        shooter->m_pendingMissile = m;
        v.GiveMissileSprite(shooter);
        v.BattleMissiles.TakeFrom(shooter);
        auto* link = dynamic_cast<CMissileIconLink*>(m->m_sprite);
        ASSERT_NE(link, nullptr);
        CIcon* icon = link->Icon();
        EXPECT_EQ(v.GetIcons().GetCount(), icons + 1);
        EXPECT_EQ(icon->m_pSprite, v.GetSprites().Find(c.arrow ? 22 : 23));
        if (c.arrow) {
            EXPECT_EQ(icon->m_nPhaseRow, Heading8(m->m_stepX, m->m_stepY));
        }
        v.BattleMissiles.StepAll(v.BattleGrid);
        ASSERT_EQ(v.BattleMissiles.GetCount(), 1);
        // The missile's point is the middle of its picture.
        const CPoint middle = icon->GetRect().CenterPoint();
        EXPECT_EQ(middle.x, m->m_x);
        EXPECT_EQ(middle.y, m->m_y - int(5 * m->m_height));
        v.ScrollBattleTo(m->m_x, m->m_y);
        v.DrawBattleScene();
        EXPECT_GT(g.CountDrawn(icon->GetRect()), 3);
        // It comes down and its picture goes; the field shows again.
        for (int i = 0; i < 40 && v.BattleMissiles.GetCount() > 0; ++i) v.BattleMissiles.StepAll(v.BattleGrid);
        EXPECT_EQ(v.BattleMissiles.GetCount(), 0);
        EXPECT_EQ(v.GetIcons().GetCount(), icons);
        v.DrawBattleScene();
        EXPECT_EQ(g.CountWrongFieldPixels(), 0);
    }
}

// The dust of a man in melee rises where he stands, unless a feature that
// counts down stands over that spot: then the feature hides it.
TEST_P(BattleScreen, DustBehindAFeatureIsHidden) {
    BattleGame g(GetParam());
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    CTerrain* feature = nullptr;
    for (POSITION pos = v.BattleTerrain->GetHeadPosition(); pos && !feature;) {
        CTerrain* t = v.BattleTerrain->GetTerrain(pos);
        if (dynamic_cast<CTerrainIconLink*>(t->m_icon) && !t->GetFlagBit3() && !dynamic_cast<CKeyPoint*>(t)) feature = t;
    }
    ASSERT_NE(feature, nullptr);
    feature->m_countdown = 5;
    CUnit* man = nullptr;
    for (POSITION pos = v.BattleUnits.GetHeadPosition(); pos && !man;) {
        CUnit* u = v.BattleUnits.GetUnit(pos);
        if (u->m_kind == KIND_SWORDMAN && !u->m_onWater) man = u;
    }
    ASSERT_NE(man, nullptr);
    CIcon* icon = static_cast<CUnitIconLink*>(man->m_icon)->Icon();
    // Stands the man in melee, his icon still, with the puff's point at
    // `target`; true when a puff then stands on that point.
    auto dustAt = [&](CPoint target) {
        const CPoint p = man->GetEffectPoint(FALSE);
        const CPoint at = icon->GetPosition() + (target - p);
        icon->SetPosition(at.x, at.y, FALSE);
        icon->SetPosition(at.x, at.y, FALSE);
        man->m_x = target.x, man->m_y = target.y;
        man->m_action.m_type = 7;
        v.ClearBattleEffects();
        v.UpdateUnitEffects();
        for (POSITION pos = v.EffectIcons.GetHeadPosition(); pos;) {
            const CRect r = static_cast<CIcon*>(v.EffectIcons.GetNext(pos))->GetRect();
            if (r.left + r.Width() / 2 == target.x && r.bottom == target.y) return true;
        }
        return false;
    };
    const CRect covered = static_cast<CTerrainIconLink*>(feature->m_icon)->Icon()->GetRect();
    EXPECT_FALSE(dustAt(covered.CenterPoint()));
    CPoint open(-1, -1);
    for (int y = 200; y < 1800 && open.x < 0; y += 50)
        for (int x = 200; x < 2800 && open.x < 0; x += 50)
            if (!g.Covered(x, y) && !g.Covered(x, y - 20)) open = CPoint(x, y);
    ASSERT_GE(open.x, 0);
    EXPECT_TRUE(dustAt(open));
}

TEST(BattlePanels, DivisionSymbolsFollowTheirTable) {
    struct Case {
        int arm, grade, symbol;
    };
    for (const Case& c : {Case{0, 0, 6}, {4, 3, 22}, {2, 1, 14}, {5, 0, -1}, {0, 4, -1}, {-1, 0, -1}})
        EXPECT_EQ(COrvaneView::TacticSymbolIndex(c.arm, c.grade), c.symbol) << c.arm << "," << c.grade;
}

INSTANTIATE_TEST_SUITE_P(Layouts, BattleScreen, ::testing::ValuesIn(kScreenLayouts));

// The battle's music plays from the first steps on, and the sound manager
// follows every step with its loops and music.
TEST(BattleSounds, TheBattleMusicPlaysWhileTheBattleRuns) {
    BattleGame g(kScreenLayouts[0]);
    ASSERT_TRUE(g.Enter());
    ASSERT_TRUE(g.run.Run(1500));
    COrvaneView& v = *g.view;
    const SDXSoundBuffer* music = v.SoundManager.FindBuffer(26);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->GetBuffer(), nullptr);
    DWORD status = 0;
    music->GetBuffer()->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    const CBattleSounds::Record& heard = v.BattleSounds.GetRecord();
    EXPECT_GT(heard.steps, 3);
    EXPECT_EQ(heard.loopSteps[26], heard.steps) << "the music is heard at every step";
}

// The mean brightness of the screen's field area, on a coarse grid.
double FieldBrightness(CBattleGame& g) {
    const CRect area = g.view->m_rcFieldArea;
    double sum = 0;
    int n = 0;
    for (int y = area.top + 3; y < area.bottom; y += 7)
        for (int x = area.left + 3; x < area.right; x += 7) {
            const uint32_t p = g.Screen(x, y);
            sum += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF);
            ++n;
        }
    return n ? sum / (3 * n) : 0;
}

// The mean brightness of a picture, on a coarse grid.
double PictureBrightness(const CDIB& dib) {
    double sum = 0;
    int n = 0;
    for (int y = 5; y < dib.PictureHeight(); y += 23)
        for (int x = 5; x < dib.PictureWidth(); x += 23) {
            const BYTE* p = dib.GetPixelAddress(x, y);
            sum += p[0] + p[1] + p[2];
            ++n;
        }
    return n ? sum / (3 * n) : 0;
}

// Night darkens the field and its whole-field picture; noon leaves the
// field in daylight; the plain-light switch keeps a night battle bright.
TEST(BattleLight, ANightBattleIsDarkerThanANoonOneUnlessThePlayerWantsPlainLight) {
    struct Seen {
        double screen = 0, shot = 0, field = 0;
    };
    auto look = [](int hour, bool plain) {
        Seen seen;
        BattleGame g(kScreenLayouts[0]);
        g.view->BattleDate = CGameTime(1560 + 428, 6, 14, hour, 0);
        g.view->GetDocument()->GetRoster().DisplayOptionA = plain ? 1 : 0;
        EXPECT_TRUE(g.Enter());
        seen.screen = FieldBrightness(g);
        const fs::path folder = fs::path(AfxGetUserDataFolder()) / "Screenshots";
        g.view->SaveScreenshot(1, 0);
        CDIB whole;
        EXPECT_TRUE(whole.LoadPicture(24, (folder / "wholeshot0000.jpg").c_str(), nullptr));
        seen.shot = PictureBrightness(whole);
        seen.field = PictureBrightness(g.view->GetBackground());
        fs::remove_all(folder);
        return seen;
    };
    const Seen night = look(1, false), noon = look(12, false), plain = look(1, true);
    EXPECT_LT(night.screen, noon.screen * 0.6);
    EXPECT_LT(night.shot, night.field * 0.6) << "the whole-field picture is as dark";
    EXPECT_GT(plain.screen, night.screen * 1.5);
    EXPECT_GT(plain.shot, plain.field * 0.8);
}

// The options opened in a battle reach it: the first display switch keeps
// the field in plain light, the second sends the fog banks away, and the
// battle's armies take the new music level as their sound level. F8 brings
// the shade back.
TEST(BattleLight, TheOptionsDisplaySwitchesAndLevelsReachARunningBattle) {
    BattleGame g(kScreenLayouts[0]);
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    ASSERT_TRUE(v.m_bShade);
    // Fog banks drift in, as they do in fog.
    for (int i = 0; i < 40; ++i) v.AddFogSprite();
    ASSERT_GT(v.FogIcons.GetCount(), 0);
    // The graphic page, both display switches, back; the sound page, music
    // level 3, back; OK.
    ClickDialog(g.run, 40,
                {{27, 27}, {86, 102}, {86, 145}, {452, 430}, {409, 5}, {118 + 20 * 3 + 5, 140}, {452, 430}, {200, 440}});
    v.PauseForOptions();
    EXPECT_FALSE(v.m_bShade);
    EXPECT_EQ(v.Weather.fogToggle, 0);
    int shown = 0;
    for (POSITION pos = v.FogIcons.GetHeadPosition(); pos;) shown += static_cast<CIcon*>(v.FogIcons.GetNext(pos))->m_bEnabled;
    EXPECT_EQ(shown, 0);
    const int level = 8200 + 200 * 3;
    EXPECT_EQ(v.GetDocument()->GetMusicVolume(), level);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(v.Armies[side]->m_commandValue, level);
        EXPECT_EQ(v.Armies[side]->GetDivision(0, FALSE)->m_armyValue, level);
    }
    g.run.Display().After(1, [] {
        AfxInputKey(VK_F1 + 7, true);
        AfxInputKey(VK_F1 + 7, false);
    });
    g.run.Run(20);
    EXPECT_TRUE(v.m_bShade) << "F8";
}

}  // namespace
