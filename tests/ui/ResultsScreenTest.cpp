// The results screen of the real game after a kit battle, headless, in both
// layouts: the player deploys three generals on the deployment screen,
// fights a moment, loses one division whole and leaves the battle; the
// screen places his divisions in their row joined by lines to the
// commander's and shows a division's battalion table while the mouse rests
// on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Animate/MenuPictureNames.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "tests/support/ChosenBattle.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenShot.h"
#include "ui/ResultFigures.h"
#include "ui/TacticScreen.h"
#include "world/Person.h"

namespace results_screen_test {

namespace {

struct Layout {
    DisplayMode desktop;
    int width;
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.width; }

// Icon numbers of the screen.
constexpr int kDivisionIcon = 400, kDivisionLineIcon = 420, kDivisionCrossIcon = 460;
constexpr int kBattalionIcon = 500, kTableIcon = 80, kPanelIcon = 50;

class ResultsScreen : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        AfxSetWallClock([] { return kFixedWallClock; });
        run = std::make_unique<CGameRun>(GetParam().desktop);
        if (GetParam().width == 1280) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        ASSERT_TRUE(run->Start());
        view = run->View();
        run->Click(500, 500);
        ASSERT_TRUE(ChooseBattle(*view, CChosenBattle{}));
        view->ChangeMode(MODE_TACTIC);
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        // The commander and two of his generals.
        CTacticState& t = view->GetTacticState();
        ASSERT_GE(t.pageGenerals.size(), 2u);
        view->AssignDivisionSlots(t.commanderId, 0, TRUE);
        view->AssignDivisionSlots(t.pageGenerals[0], 1, TRUE);
        view->AssignDivisionSlots(t.pageGenerals[1], 2, TRUE);
        // OK, far enough in time from the click before to stay a single one.
        run->Run(1000);
        const CPoint ok = view->GetButtons().FindById(kTacticOK)->GetRect().CenterPoint();
        run->Click(ok.x, ok.y);
        ASSERT_EQ(view->GameMode, MODE_BATTLE);
        run->Run(300);
        // The third division falls to the last man.
        CDivision* lost = view->Armies[view->LocalSide]->GetDivision(2, FALSE);
        ASSERT_NE(lost, nullptr);
        for (POSITION bp = lost->m_battalions.GetHeadPosition(); bp;) {
            CBattalion* b = lost->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) b->m_units.GetUnit(up)->m_dead = 1;
        }
        // The second division's first battalion loses its leader and four
        // of its men.
        CDivision* hurt = view->Armies[view->LocalSide]->GetDivision(1, FALSE);
        ASSERT_NE(hurt, nullptr);
        POSITION head = hurt->m_battalions.GetHeadPosition();
        CBattalion* first = hurt->m_battalions.GetBattalion(head);
        ASSERT_GE(first->m_units.GetCount(), 6);
        int fallen = 0;
        for (POSITION up = first->m_units.GetHeadPosition(); up && fallen < 5; ++fallen) {
            CUnit* u = first->m_units.GetUnit(up);
            u->m_dead = 1;
            u->m_active = 0;
        }
        view->ChangeMode(MODE_AFTER_BATTLE);
        ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
    }
    void TearDown() override {
        run.reset();
        AfxSetWallClock(nullptr);
    }
    bool Small() const { return GetParam().width <= 1024; }
    CIcon* Icon(int id) { return view->GetIcons().FindById(id); }
    int ShownTableLines() {
        int n = 0;
        for (int id = kTableIcon; id < kTableIcon + 17; ++id) n += Icon(id) && Icon(id)->m_bEnabled;
        return n;
    }

    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
};

TEST_P(ResultsScreen, TheDivisionsStandInARowJoinedToTheCommandersWithTheLostOneCrossedAndTheClansInPlace) {
    const bool small = Small();
    // Three divisions: the commander's in the middle place, the others left
    // and right of him, a step apart.
    const int xs[3] = {small ? 518 : 655, small ? 441 : 561, small ? 595 : 749};
    const int y = small ? 225 : 394;
    for (int i = 0; i < 3; ++i) {
        CIcon* icon = Icon(kDivisionIcon + i);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->GetPosition(), CPoint(xs[i], y)) << i;
        EXPECT_TRUE(icon->m_bEnabled);
    }
    EXPECT_EQ(Icon(kDivisionIcon + 3), nullptr);
    // Every division hangs from the row's cord by a piece, the commander's
    // too; the others have one along the row towards him.
    ASSERT_NE(Icon(kDivisionLineIcon), nullptr) << "the commander hangs from nothing";
    EXPECT_EQ(Icon(kDivisionLineIcon)->GetPosition(), CPoint(xs[0] + 32, y - 22));
    EXPECT_EQ(Icon(kDivisionLineIcon + 2)->GetPosition(), CPoint(xs[1] + 32, y - 22));
    EXPECT_EQ(Icon(kDivisionLineIcon + 3)->GetPosition(), CPoint(xs[1] + 35, y - 22));
    EXPECT_EQ(Icon(kDivisionLineIcon + 4)->GetPosition(), CPoint(xs[2] + 32, y - 22));
    EXPECT_EQ(Icon(kDivisionLineIcon + 5)->GetPosition(), CPoint(xs[2] - (small ? 42 : 59), y - 22));
    // The joined row meets the commander: the line from the left ends where
    // the one from the right begins, over his portrait.
    EXPECT_EQ(Icon(kDivisionLineIcon + 3)->GetRect().right, Icon(kDivisionLineIcon + 5)->GetRect().left);
    // Only the lost division lies under the red cross.
    EXPECT_EQ(Icon(kDivisionCrossIcon), nullptr);
    EXPECT_EQ(Icon(kDivisionCrossIcon + 1), nullptr);
    ASSERT_NE(Icon(kDivisionCrossIcon + 2), nullptr);
    EXPECT_EQ(Icon(kDivisionCrossIcon + 2)->GetPosition(), CPoint(xs[2] - 5, y));
    // The screen shows the row: the lines' pixels are gold on the lacquer.
    const CPoint line = Icon(kDivisionLineIcon + 3)->GetRect().CenterPoint();
    const uint32_t c = run->ScreenPixel(line.x, line.y);
    EXPECT_GT((c >> 16) & 0xFF, 0x90u) << std::hex << c;
    // The table's pieces wait hidden; "Arrow Indicators" and "Person Data
    // Symbols" are loaded as the screen's sprites 23 and 24.
    EXPECT_EQ(ShownTableLines(), 0);
    for (int id = kTableIcon; id < kTableIcon + 17; ++id) EXPECT_NE(Icon(id), nullptr) << id;
    EXPECT_NE(view->GetSprites().Find(23), nullptr);
    EXPECT_NE(view->GetSprites().Find(24), nullptr);

    // The two clans' panels: the player's own on the left, the enemy's on
    // the right over the battle's figures, whichever side he fought on (the
    // joiner of a two-player battle fights side 1).
    auto look = [this](int iconId) {
        std::vector<BYTE> bytes;
        CIcon* icon = Icon(iconId);
        CSprite* s = icon ? icon->m_pSprite : nullptr;
        if (!s) return bytes;
        for (int y = 0; y < s->GetHeight(); y += 7)
            for (int x = 0; x < s->GetWidth(); x += 7) bytes.push_back(*s->GetPixelAddress(x, y));
        return bytes;
    };
    const std::vector<BYTE> ownAsSide0 = look(kPanelIcon), enemyAsSide0 = look(kPanelIcon + 1);
    ASSERT_FALSE(ownAsSide0.empty());
    ASSERT_NE(ownAsSide0, enemyAsSide0) << "the two clans' panels look alike";
    view->LocalSide = 1;
    view->OtherSide = 0;
    view->ChangeMode(MODE_AFTER_BATTLE);
    ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
    EXPECT_EQ(look(kPanelIcon), enemyAsSide0) << "side 1's own clan on the left";
    EXPECT_EQ(look(kPanelIcon + 1), ownAsSide0);
}

// Both clans' figures stand under their panels, the winner's line above
// them, and four figures under each of the player's divisions with their
// labels once beside the row; no text lies over another or over any
// picture or button of the screen.
TEST_P(ResultsScreen, BothSidesFiguresStandClearOfEverything) {
    const std::vector<std::pair<std::string, CRect>>& texts = ResultScreenTexts();
    ASSERT_EQ(texts.size(), 3u + 3u + 1u) << "the winner, two columns, three divisions and the labels";
    // The verdict over the enemy's name, each line centred.
    std::string verdict = texts[0].first;
    verdict.erase(0, verdict.find_first_not_of(' '));
    EXPECT_TRUE(verdict.rfind("VICTORY OVER\n", 0) == 0 || verdict.rfind("DEFEAT BY\n", 0) == 0) << verdict;
    EXPECT_EQ(texts[1].first.rfind("DIVISIONS          3", 0), 0u) << texts[1].first;
    EXPECT_EQ(texts[2].first.rfind("DIVISIONS", 0), 0u) << "the enemy's column: " << texts[2].first;
    EXPECT_NE(texts[1].first, texts[2].first);
    for (int i = 0; i < 3; ++i) {
        const CRect under = Icon(kDivisionIcon + i)->GetRect();
        const CRect& r = texts[size_t(3 + i)].second;
        EXPECT_GE(r.top, under.bottom) << "division " << i;
        EXPECT_TRUE(r.left >= under.left - 10 && r.right <= under.right + 10) << "division " << i;
    }
    EXPECT_EQ(texts[6].first, "MEN\nLOST\nFLAGS\nHEADS");
    auto clear = [&](const char* when) {
        std::vector<CRect> taken;
        for (POSITION pos = view->GetIcons().GetHeadPosition(); pos;) {
            const CIcon* icon = static_cast<const CIcon*>(view->GetIcons().GetNext(pos));
            if (icon->m_bEnabled) taken.push_back(icon->GetRect());
        }
        for (POSITION pos = view->GetButtons().GetHeadPosition(); pos;) {
            const CCommandButton* b = static_cast<const CCommandButton*>(view->GetButtons().GetNext(pos));
            if (b->m_bEnabled) taken.push_back(b->GetRect());
        }
        const CRect screen(0, 0, GetParam().width, GetParam().width == 1280 ? 1024 : 768);
        for (size_t i = 0; i < texts.size(); ++i) {
            CRect both;
            EXPECT_EQ(both.IntersectRect(&texts[i].second, &screen), TRUE);
            EXPECT_EQ(both, texts[i].second) << when << ": off the screen: " << texts[i].first;
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(both.IntersectRect(&texts[i].second, &texts[j].second))
                    << when << ": " << texts[i].first << " over " << texts[j].first;
            for (const CRect& r : taken)
                EXPECT_FALSE(both.IntersectRect(&texts[i].second, &r))
                    << when << ": " << texts[i].first << " over a picture at " << r.left << "," << r.top;
        }
    };
    clear("at first");
    // Resting on a division: its battalion table comes, the texts stay clear.
    const CPoint at = Icon(kDivisionIcon + 1)->GetRect().CenterPoint();
    run->MoveMouse(at.x, at.y);
    ASSERT_EQ(view->ResultsHover, 1);
    clear("with a division's table");
    // The strength panel, when shown, and OK (and Strength, in a campaign)
    // stand on the lacquer scroll inside its gilt edge (4 pixels wide at
    // most), none over another.
    view->DrawCmbCaption();
    CIcon* panel = Icon(54);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->m_bEnabled);
    clear("with the strength panel");
    const int playKind = view->PlayKind;
    view->PlayKind = 2;
    view->AddStrengthButton();
    view->PlayKind = playKind;
    const int w = GetParam().width, h = w == 1280 ? 1024 : 768;
    const MenuPictures::ResultsScrollEdges& e = MenuPictures::kResultsScrollPermille;
    const CRect scroll(w * e.left / 1000 + 4, h * e.top / 1000 + 4, w * e.right / 1000 - 4, h * e.bottom / 1000 - 4);
    std::vector<std::pair<std::string, CRect>> pieces = {{"the strength panel", panel->GetRect()}};
    for (int id : {1, 2}) {
        const CCommandButton* b = view->GetButtons().FindById(id);
        ASSERT_NE(b, nullptr) << id;
        pieces.push_back({id == 1 ? "OK" : "Strength", b->GetRect()});
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        CRect both;
        const CRect& r = pieces[i].second;
        EXPECT_TRUE(both.IntersectRect(&r, &scroll) && both == r) << pieces[i].first << " across the scroll's edge";
        for (size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE(both.IntersectRect(&r, &pieces[j].second)) << pieces[i].first << " over " << pieces[j].first;
    }
    // A long notice stands whole on its plate on the scroll, broken into
    // lines that fit it.
    const std::string notice = "ERROR: The battle's results could not be stored in the player's army slot now.";
    view->AddMessage(notice.c_str());
    run->Run(200);
    std::string shown;
    for (const std::string& l : view->NoticeLinesDrawn) shown += (shown.empty() ? "" : " ") + l;
    EXPECT_EQ(shown, notice);
    EXPECT_GT(view->NoticeLinesDrawn.size(), 1u);
    KeepScreenShot(AfxGetScreen(), "results-long-notice-" + std::to_string(w));
    const CRect plate = view->GetLogArea();
    EXPECT_GE(plate.left, scroll.left);
    EXPECT_LE(plate.right, scroll.right) << "the notice runs off the scroll";
    EXPECT_LE(plate.bottom, h * 975 / 1000);
}

TEST_P(ResultsScreen, RestingOnADivisionShowsItsBattalionTableAndLeavingItHidesIt) {
    const bool small = Small();
    const CSideResultEntry* first = view->SideResults[view->LocalSide].slots[0];
    ASSERT_NE(first, nullptr);
    const int battalions = first->battalions;
    ASSERT_GT(battalions, 0);
    const int expectedLines[5] = {0, 1, 5, 11, 17};

    const CRect table = small ? CRect(220, 380, 1000, 760) : CRect(380, 600, 1270, 1010);
    std::vector<uint32_t> before;
    for (int y = table.top; y < table.bottom; y += 3)
        for (int x = table.left; x < table.right; x += 3) before.push_back(run->ScreenPixel(x, y));

    // Each row's line, from its commander's portrait to the row's first
    // picture: every pixel along its middle changes when the table shows.
    const int rowX = small ? 397 : 550;
    auto lineY = [&](int row) {
        const int top = small ? (row == 0 ? 422 : 419 + 94 * row) : (row == 0 ? 649 : 646 + 94 * row);
        return top + 2;
    };
    std::vector<std::vector<uint32_t>> lineBefore(static_cast<size_t>(battalions));
    for (int b = 0; b < battalions; ++b)
        for (int x = 0; x < rowX; ++x) lineBefore[size_t(b)].push_back(run->ScreenPixel(x, lineY(b)));

    const CPoint commander = Icon(kDivisionIcon)->GetRect().CenterPoint();
    run->MoveMouse(commander.x, commander.y);
    EXPECT_EQ(view->ResultsHover, 0);
    EXPECT_EQ(ShownTableLines(), expectedLines[battalions]);
    // The battalions' commanders: the first at the table's corner, the
    // others down its edge a row apart.
    for (int b = 0; b < battalions; ++b) {
        CIcon* icon = Icon(kBattalionIcon + b);
        ASSERT_NE(icon, nullptr) << b;
        EXPECT_TRUE(icon->m_bEnabled);
        const CPoint at = b == 0 ? (small ? CPoint(232, 382) : CPoint(386, 609))
                                 : (small ? CPoint(298, 382 + 94 * b) : CPoint(452, 606 + 94 * b));
        EXPECT_EQ(icon->GetPosition(), at) << b;
    }
    for (int b = 0; b < battalions; ++b) {
        int bare = 0;
        for (int x = Icon(kBattalionIcon + b)->GetRect().right; x < rowX; ++x)
            bare += run->ScreenPixel(x, lineY(b)) == lineBefore[size_t(b)][size_t(x)];
        EXPECT_EQ(bare, 0) << "row " << b << "'s line stops short of the row by " << bare << " px";
    }
    // The first row's leader stands where its row begins.
    ASSERT_NE(Icon(200), nullptr);
    EXPECT_EQ(Icon(200)->GetPosition(), small ? CPoint(397, 411) : CPoint(550, 634));
    std::vector<uint32_t> shown;
    for (int y = table.top; y < table.bottom; y += 3)
        for (int x = table.left; x < table.right; x += 3) shown.push_back(run->ScreenPixel(x, y));
    EXPECT_NE(shown, before);

    run->MoveMouse(5, 5);
    EXPECT_EQ(view->ResultsHover, -1);
    EXPECT_EQ(ShownTableLines(), 0);
    EXPECT_FALSE(Icon(kBattalionIcon)->m_bEnabled);
    EXPECT_EQ(Icon(200), nullptr);
    std::vector<uint32_t> after;
    for (int y = table.top; y < table.bottom; y += 3)
        for (int x = table.left; x < table.right; x += 3) after.push_back(run->ScreenPixel(x, y));
    EXPECT_EQ(after, before);

    // The table grows a line above each row and the edge down to each row
    // after the first: 0, 1, 5, 11 and 17 pieces for 0 to 4 battalions.
    CSideResultEntry* entry = view->SideResults[view->LocalSide].slots[0];
    for (int n = 0; n <= 4; ++n) {
        entry->battalions = n;
        view->ShowResultsDivisionDetail(0);
        EXPECT_EQ(ShownTableLines(), expectedLines[n]) << n << " battalions";
        view->ClearResultsHighlight(0);
        EXPECT_EQ(ShownTableLines(), 0);
    }
}

// A division's figures say how many men it lost, and resting on it crosses
// out as many in its battalion table: the leader who fell and his four men.
TEST_P(ResultsScreen, TheBattalionTableCrossesOutTheMenTheFiguresCountLost) {
    const CSideResultEntry* hurt = view->SideResults[view->LocalSide].slots[1];
    ASSERT_NE(hurt, nullptr);
    const std::string figures = DivisionFigures(*hurt);
    const int lost = std::stoi(figures.substr(figures.find('\n') + 1));
    EXPECT_EQ(lost, 5) << figures;
    const CPoint at = Icon(kDivisionIcon + 1)->GetRect().CenterPoint();
    run->MoveMouse(at.x, at.y);
    ASSERT_EQ(view->ResultsHover, 1);
    const CSprite* cross = view->GetSprites().Find(28);
    ASSERT_NE(cross, nullptr);
    int crossed = 0, men = 0;
    for (int id = 200; id < 400; ++id)
        if (CIcon* icon = Icon(id)) {
            if (icon->m_pSprite == cross) ++crossed;
            else ++men;
        }
    EXPECT_EQ(crossed, lost);
    const std::string shownMen = figures.substr(0, figures.find('\n'));
    EXPECT_EQ(men, std::stoi(shownMen)) << "the table shows another number of men";
}

// A division none of whose men is left to it carries the red cross, as
// its figures count them: in a kit battle the second general's division
// loses every man but the leader of its first battalion and two of his
// men, who break and, led poorly, run from the field as the battle ends.
// Its figures read every man lost, and the row crosses it out (and only
// it); its first battalion is crossed out in its table too.
TEST(ResultsScreenLostFlag, ADivisionWhoseEveryManFellOrFledIsCrossedOut) {
    for (const int width : {1024, 1280}) {
        SCOPED_TRACE(width);
        AfxSetWallClock([] { return kFixedWallClock; });
        std::unique_ptr<CGameRun> game = StartInLayout(width);
        ASSERT_NE(game, nullptr);
        CGameRun& run = *game;
        COrvaneView* view = run.View();
        run.Click(500, 500);
        ASSERT_TRUE(ChooseBattle(*view, CChosenBattle{}));
        view->ChangeMode(MODE_TACTIC);
        CTacticState& t = view->GetTacticState();
        ASSERT_GE(t.pageGenerals.size(), 2u);
        view->AssignDivisionSlots(t.commanderId, 0, TRUE);
        view->AssignDivisionSlots(t.pageGenerals[0], 1, TRUE);
        view->AssignDivisionSlots(t.pageGenerals[1], 2, TRUE);
        run.Run(1000);
        const CPoint ok = view->GetButtons().FindById(kTacticOK)->GetRect().CenterPoint();
        run.Click(ok.x, ok.y);
        ASSERT_EQ(view->GameMode, MODE_BATTLE);
        run.Run(300);
        CArmy* own = view->Armies[view->LocalSide];
        CDivision* broken = own->GetDivision(1, FALSE);
        ASSERT_NE(broken, nullptr);
        int spared = 0;
        for (POSITION bp = broken->m_battalions.GetHeadPosition(); bp;) {
            CBattalion* b = broken->m_battalions.GetBattalion(bp);
            if (b->m_general) b->m_general->workTableB.traits[1] = 0;
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                CUnit* u = b->m_units.GetUnit(up);
                if (spared < 3) {
                    ++spared;
                    u->m_routed = 1;
                    u->m_able = 0;
                } else {
                    u->m_dead = 1;
                    u->m_active = 0;
                }
            }
        }
        if (broken->m_general) broken->m_general->workTableB.traits[1] = 0;
        if (CPerson* commander = own->GetCommander()) commander->workTableB.traits[1] = 0;
        view->ChangeMode(MODE_AFTER_BATTLE);
        ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);

        const CSideResultEntry* e = view->SideResults[view->LocalSide].slots[1];
        ASSERT_NE(e, nullptr);
        const std::string figures = DivisionFigures(*e);
        const int men = std::stoi(figures.substr(0, figures.find('\n')));
        ASSERT_EQ(DivisionMenLost(*e), men) << "the three did not get away: " << figures;
        EXPECT_TRUE(e->battalion[0].lost);
        EXPECT_TRUE(e->lost);
        // Under the red cross on the row; the two that stand are not.
        CIcon* portrait = view->GetIcons().FindById(kDivisionIcon + 1);
        CIcon* cross = view->GetIcons().FindById(kDivisionCrossIcon + 1);
        ASSERT_NE(portrait, nullptr);
        ASSERT_NE(cross, nullptr) << "no red cross over the division that lost every man";
        EXPECT_TRUE(cross->m_bEnabled);
        EXPECT_EQ(cross->GetPosition(), portrait->GetPosition() - CPoint(5, 0));
        EXPECT_EQ(view->GetIcons().FindById(kDivisionCrossIcon), nullptr);
        EXPECT_EQ(view->GetIcons().FindById(kDivisionCrossIcon + 2), nullptr);
        KeepScreenShot(AfxGetScreen(), "results-all-lost-" + std::to_string(width));
        AfxSetWallClock(nullptr);
    }
}

// The row of the player's divisions for every size of army, in both
// layouts: one division alone, two, three, twelve and the fifteen a side
// can hold. No portrait covers another's frame, nor the figures under one
// another's; each portrait but a lone commander's hangs from the cord by
// its own piece, the pieces join into one line that runs to the
// commander's, the whole row stays on the lacquer scroll, and the cord
// shows gold on the screen all along.
struct RowCase {
    Layout layout;
    int divisions;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.layout.width << " x" << c.divisions; }

class ResultsRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ResultsRow, EveryDivisionHangsFromOneCordJoinedToTheCommander) {
    const RowCase& c = GetParam();
    CGameRun run(c.layout.desktop);
    if (c.layout.width == 1280) {
        ASSERT_TRUE(ChooseLargeLayout());
    }
    ASSERT_TRUE(run.Start());
    COrvaneView* view = run.View();
    run.Click(500, 500);
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    // The battle's result as it leaves the side: `divisions` of them, the
    // commander's first, each led by a general of the world (his portrait
    // stands in the row).
    CSideResult& own = view->SideResults[view->LocalSide >= 0 && view->LocalSide <= 1 ? view->LocalSide : 0];
    own.Clear();
    POSITION general = view->GetDocument()->m_persons.GetHeadPosition();
    for (int i = 0; i < c.divisions; ++i) {
        own.slots[i] = new CSideResultEntry;
        own.slots[i]->battalions = 1;
        // The last one lost: its cross lies on it alone.
        own.slots[i]->lost = i == c.divisions - 1;
        ASSERT_NE(general, nullptr);
        own.slots[i]->commander = static_cast<CPerson*>(view->GetDocument()->m_persons.GetNext(general));
    }
    own.filled = 1;
    view->ChangeMode(MODE_AFTER_BATTLE);
    ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
    run.Run(300);
    KeepScreenShot(AfxGetScreen(), "results-row-" + std::to_string(c.layout.width) + "x" + std::to_string(c.divisions));
    const CRect screen(0, 0, c.layout.width, c.layout.width == 1280 ? 1024 : 768);
    // The lacquer scroll of the background inside its gilt edge: the row,
    // its figures and their labels stand on it.
    const MenuPictures::ResultsScrollEdges& edges = MenuPictures::kResultsScrollPermille;
    const CRect scroll(c.layout.width * edges.left / 1000 + 4, 0, c.layout.width * edges.right / 1000 - 4,
                       screen.bottom);
    auto onScroll = [&](const CRect& r) {
        CRect inside;
        inside.IntersectRect(&r, &scroll);
        return inside == r;
    };

    std::vector<CRect> portraits, pieces;
    for (int i = 0; i < c.divisions; ++i) {
        CIcon* icon = view->GetIcons().FindById(kDivisionIcon + i);
        ASSERT_NE(icon, nullptr) << "division " << i;
        portraits.push_back(icon->GetRect());
        EXPECT_TRUE(onScroll(portraits.back())) << "division " << i << " stands off the scroll at "
                                                << portraits.back().left << "," << portraits.back().top;
    }
    for (const auto& [text, r] : ResultScreenTexts())
        EXPECT_TRUE(onScroll(r)) << text << " stands off the scroll at " << r.left << "," << r.top;
    CIcon* cross = view->GetIcons().FindById(kDivisionCrossIcon + c.divisions - 1);
    ASSERT_NE(cross, nullptr);
    const CRect crossed = cross->GetRect();
    for (int i = 0; i + 1 < c.divisions; ++i) {
        CRect both;
        EXPECT_FALSE(both.IntersectRect(&crossed, &portraits[size_t(i)])) << "the cross lies on division " << i;
    }
    // Portraits and the figures under them stand clear of one another.
    std::vector<CRect> taken = portraits;
    for (const auto& [text, r] : ResultScreenTexts()) taken.push_back(r);
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t j = i + 1; j < taken.size(); ++j) {
            CRect both;
            EXPECT_FALSE(both.IntersectRect(&taken[i], &taken[j]))
                << "at " << taken[i].left << "," << taken[i].top << " over " << taken[j].left << "," << taken[j].top;
        }
    for (int id = kDivisionLineIcon; id < kDivisionLineIcon + 2 * CSideResult::kSlots; ++id)
        if (CIcon* piece = view->GetIcons().FindById(id))
            if (piece->m_bEnabled) pieces.push_back(piece->GetRect());
    if (c.divisions == 1) {
        EXPECT_TRUE(pieces.empty()) << "a lone commander's cord leads nowhere";
        return;
    }
    // Each portrait has a piece that reaches down to its top edge from above
    // it, within its width.
    std::vector<size_t> hanger(portraits.size(), pieces.size());
    for (size_t d = 0; d < portraits.size(); ++d) {
        const CRect& p = portraits[d];
        for (size_t k = 0; k < pieces.size(); ++k) {
            const CRect& v = pieces[k];
            if (v.top < p.top && v.bottom >= p.top && v.left >= p.left && v.right <= p.right) hanger[d] = k;
        }
        EXPECT_LT(hanger[d], pieces.size()) << "division " << d << " hangs from nothing";
    }
    // The pieces touch one another into one line from the commander's.
    auto touch = [](CRect a, const CRect& b) {
        a.InflateRect(1, 1);
        CRect both;
        return both.IntersectRect(&a, &b) != FALSE;
    };
    std::vector<bool> reached(pieces.size(), false);
    std::vector<size_t> open;
    if (hanger[0] < pieces.size()) {
        reached[hanger[0]] = true;
        open.push_back(hanger[0]);
    }
    while (!open.empty()) {
        const size_t k = open.back();
        open.pop_back();
        for (size_t j = 0; j < pieces.size(); ++j)
            if (!reached[j] && touch(pieces[k], pieces[j])) reached[j] = true, open.push_back(j);
    }
    for (size_t d = 1; d < portraits.size(); ++d)
        if (hanger[d] < pieces.size())
            EXPECT_TRUE(reached[hanger[d]]) << "division " << d << "'s cord does not reach the commander's";
    // Nothing is drawn over the cord: along the middle of every piece the
    // screen shows its gold.
    for (size_t k = 0; k < pieces.size(); ++k) {
        const CRect& r = pieces[k];
        const bool upright = r.Height() > r.Width();
        int covered = 0;
        for (int t = upright ? r.top : r.left; t < (upright ? r.bottom : r.right); ++t) {
            const int x = upright ? r.CenterPoint().x : t, y = upright ? t : r.CenterPoint().y;
            // Its end under a portrait's edge is the portrait's.
            const bool underPortrait = std::any_of(portraits.begin(), portraits.end(),
                                                   [&](const CRect& p) { return p.PtInRect(CPoint(x, y)) != FALSE; });
            if (underPortrait || !screen.PtInRect(CPoint(x, y))) continue;
            const uint32_t px = run.ScreenPixel(x, y);
            covered += ((px >> 16) & 0xFF) <= 0x90;
        }
        EXPECT_EQ(covered, 0) << "piece at " << r.left << "," << r.top << " is covered over " << covered << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResultsRow,
                         ::testing::Values(RowCase{{{1024, 768, 32}, 1024}, 1}, RowCase{{{1024, 768, 32}, 1024}, 2},
                                           RowCase{{{1024, 768, 32}, 1024}, 3}, RowCase{{{1024, 768, 32}, 1024}, 12},
                                           RowCase{{{1024, 768, 32}, 1024}, 14}, RowCase{{{1024, 768, 32}, 1024}, 15},
                                           RowCase{{{1280, 1024, 32}, 1280}, 1}, RowCase{{{1280, 1024, 32}, 1280}, 2},
                                           RowCase{{{1280, 1024, 32}, 1280}, 3}, RowCase{{{1280, 1024, 32}, 1280}, 12},
                                           RowCase{{{1280, 1024, 32}, 1280}, 15}),
                         [](const auto& info) {
                             return std::to_string(info.param.layout.width) + "x" +
                                    std::to_string(info.param.divisions);
                         });

INSTANTIATE_TEST_SUITE_P(Layouts, ResultsScreen,
                         ::testing::Values(Layout{{1024, 768, 32}, 1024}, Layout{{1280, 1024, 32}, 1280}),
                         [](const auto& info) { return std::to_string(info.param.width); });

}  // namespace

}  // namespace results_screen_test
