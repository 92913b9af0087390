// How the deployment screen looks to a player, on the real game headless in
// both layouts: what the preview draws for placed and empty slots and for
// the enemy, and where the screen's pictures stand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"
#include "Animate/TacticPictureNames.h"
#include "field/BattlefieldTables.h"
#include "net/NetSession.h"
#include "tests/support/DialogClicks.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TacticMap.h"
#include "ui/TacticScreen.h"
#include "ui/DivisionSelectDlg.h"
#include "ui/TournamentDlg.h"

namespace tactic_looks_test {

namespace {

class TacticLooks : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const bool wide = GetParam() == 1280;
        run = std::make_unique<CGameRun>(wide ? DisplayMode{1280, 1024, 32} : DisplayMode{1024, 768, 32});
        if (wide) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        ASSERT_TRUE(run->Start());
        view = run->View();
        way.spot = 12;
        ASSERT_TRUE(way.ToMenu(*run));
        ASSERT_TRUE(way.ToDeployment(*run));
    }
    std::string Shot(const char* name) const { return std::string(name) + "-" + std::to_string(GetParam()); }

    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
    CHistoricalBattleWay way;
};

}  // namespace

// Every general offered on the page has a face of his own: no two of the
// portraits on the screen are alike.
TEST_P(TacticLooks, EveryGeneralOnThePageHasAFaceOfHisOwn) {
    CTacticState& t = view->GetTacticState();
    std::vector<int> ids = t.pageGenerals;
    ids.push_back(t.commanderId);
    ASSERT_GE(ids.size(), 3u);
    std::vector<std::vector<uint32_t>> faces;
    for (int id : ids) {
        CIcon* icon = view->GetIcons().FindById(kPortraitIconBase + id);
        ASSERT_NE(icon, nullptr) << id;
        const CRect r = icon->GetRect();
        std::vector<uint32_t> face;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) face.push_back(run->ScreenPixel(x, y));
        for (const std::vector<uint32_t>& other : faces) EXPECT_NE(face, other) << "general " << id;
        faces.push_back(std::move(face));
    }
}

// The preview as the player fills his slots: each placed division shows as
// its symbol inside his third of the map and off the enemy's symbols; an
// empty slot shows nothing, and no man of either side is drawn as a block.
TEST_P(TacticLooks, PlacedDivisionsShowAsSymbolsInsideTheirZone) {
    KeepScreenShot(AfxGetScreen(), Shot("tactic-empty"));
    ASSERT_TRUE(way.PlaceCommander(*run));
    CTacticState& t = view->GetTacticState();
    const std::vector<int> page = t.pageGenerals;
    for (size_t i = 0; i < page.size() && i < 4; ++i) {
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + page[i]);
        ASSERT_NE(portrait, nullptr);
        run->Drag(portrait->GetRect().CenterPoint(), t.slotRects[i + 1].CenterPoint());
        ASSERT_EQ(t.slotGenerals[i + 1], page[i]);
    }
    KeepScreenShot(AfxGetScreen(), Shot("tactic-placed"));
    const CRect zone = view->OwnDeploymentZone();
    std::vector<CRect> enemy;
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot)
        if (CIcon* icon = view->GetIcons().FindById(kEnemySymbolIcon + slot)) enemy.push_back(icon->GetRect());
    for (int id = kOwnPreviewBase; id < kEnemyPreviewBase + 40 * kTacticPreviewSlots; ++id)
        if (CIcon* icon = view->GetIcons().FindById(id)) {
            EXPECT_FALSE(icon->m_bEnabled) << "a man shown as a block: " << id;
            // Each man shows the row of his facing, in the first column.
            EXPECT_EQ(icon->m_nPhaseRow, icon->m_nFacing) << id;
            EXPECT_EQ(icon->m_nPhaseColumn, 0) << id;
        }
    // The men are the dots: seven columns and a row per facing, a man drawn
    // in every cell but the empty place's.
    for (const WorldDot& d : kWorldDots) {
        auto* dots = dynamic_cast<CPhasedSprite*>(view->GetSprites().Find(d.sprite));
        ASSERT_NE(dots, nullptr) << d.name;
        EXPECT_EQ(dots->GetColumnCount(), kDotColumns) << d.name;
        EXPECT_EQ(dots->GetRowCount(), kDotRows) << d.name;
        EXPECT_EQ(CSize(dots->GetWidth(), dots->GetHeight()), CSize(kDotCellWidth, kDotCellHeight)) << d.name;
        for (int facing = 0; facing < kDotRows; ++facing)
            for (int column : {0, kDotColumns - 1})
                EXPECT_EQ(bool(dots->HitTestPhase(dots->GetX() + 12, dots->GetY() + 22, column, facing)),
                          d.sprite != kPreviewEmpty)
                    << d.name << " facing " << facing << " column " << column;
    }
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot) {
        SCOPED_TRACE(slot);
        CIcon* symbol = view->GetIcons().FindById(kDivisionSymbolIcon + slot);
        if (t.slotGenerals[slot] == -1) {
            EXPECT_EQ(symbol, nullptr);
            continue;
        }
        ASSERT_NE(symbol, nullptr);
        EXPECT_TRUE(symbol->m_bEnabled);
        const CRect r = symbol->GetRect();
        EXPECT_TRUE(LiesWhollyInside(r, zone));
        for (const CRect& other : enemy) {
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(&r, &other)) << "on the enemy";
        }
    }
}

// On every battlefield of the kit the map's own zone, drawn in the side's
// colour, is the ground the battle stands the army on, and every placed
// general's symbol lies inside it: none at the river or the enemy's side of
// a line the map does not draw.
TEST_P(TacticLooks, SymbolsStandInTheZoneTheMapDraws) {
    ASSERT_TRUE(way.PlaceCommander(*run));
    CTacticState& t = view->GetTacticState();
    const std::vector<int> page = t.pageGenerals;
    for (size_t i = 0; i < page.size() && i < 6; ++i) {
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + page[i]);
        ASSERT_NE(portrait, nullptr);
        run->Drag(portrait->GetRect().CenterPoint(), t.slotRects[i + 1].CenterPoint());
    }
    const int side = view->LocalSide & 1;
    const CRect field = StartPlaces::Zone(StartPlaces::kArmyFacing[side]);
    const CString data = view->GetDocument()->GetDataPath();
    for (int id = 0; id < kBattlefieldCount; ++id) {
        SCOPED_TRACE(std::string(GetBattlefieldKey(id).GetString()));
        view->BattleMap = id;
        ASSERT_TRUE(view->ShowTacticMap(GetMapDataName(data, id, view->GetScreenWidth()), FALSE));
        view->DeployDivisions(FALSE, FALSE, TRUE);
        view->DeployDivisions(FALSE, FALSE, FALSE);
        view->DrawAllSprites(FALSE);
        const CTacticMapFrame f = CTacticMapFrame::Of(*view);
        const CPoint tl = f.Shown(field.TopLeft()), br = f.Shown(field.BottomRight());
        const CRect zone(tl, br);
        // The zone's front line, drawn dashed in the side's colour: most of
        // the column just inside it is that colour.
        const int front = side == 0 ? zone.right - 1 : zone.left;
        int coloured = 0, all = 0;
        for (int y = zone.top + 4; y < zone.bottom - 4; ++y, ++all)
            for (int x = front - 2; x <= front + 2; ++x) {
                const uint32_t c = run->ScreenPixel(x, y);
                const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
                if (side == 0 ? (r > g + 60 && r > b + 40) : (b > r + 30 && b > g + 10)) {
                    ++coloured;
                    break;
                }
            }
        EXPECT_GT(coloured * 2, all) << "the front line of the zone is not drawn at x " << front;
        int shown = 0;
        for (int slot = 0; slot < kTacticPreviewSlots; ++slot)
            if (CIcon* symbol = view->GetIcons().FindById(kDivisionSymbolIcon + slot)) {
                ++shown;
                EXPECT_TRUE(LiesWhollyInside(symbol->GetRect(), zone)) << "slot " << slot;
            }
        EXPECT_GT(shown, 0);
    }
}

// Resting the mouse on a general's portrait, on the page or in a slot,
// writes his name on the screen, whole inside the panel he stands on and
// clear of every frame, for the longest names the game gives: a first-row
// general's under his portrait, a second-row one's over it (under it is the
// gallery's rim), a slot's general's in the board's free corner (no gap
// between slots holds a name), under no button, the commander in his own frame above the
// frame, clear of it and of the "Commander" label under it; moving off
// takes the name down.
TEST_P(TacticLooks, TheGeneralUnderThePointerIsNamed) {
    CTacticState& t = view->GetTacticState();
    const bool wide = GetParam() > 1024;
    ASSERT_GE(t.pageGenerals.size(), 2u);
    const CRect screen(0, 0, view->GetScreenWidth(), view->GetScreenHeight());
    const TacticNameArea g = kGalleryPanel[wide ? 1 : 0], s = kSlotNameArea[wide ? 1 : 0];
    // Inside the gallery's gold rim; the slots' free corner.
    const CRect gallery(g.left + 4, g.top + 4, g.right - 4, g.bottom - 4), corner(s.left, s.top, s.right, s.bottom);
    // Every general named as long as the longest names of the game.
    COrvaneDoc* doc = view->GetDocument();
    CString family, given;
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        const CPerson* p = doc->m_persons.GetPerson(pos);
        if (p->familyName.GetLength() > family.GetLength()) family = p->familyName;
        if (p->givenName.GetLength() > given.GetLength()) given = p->givenName;
    }
    ASSERT_GE(family.GetLength(), 10);
    // Where the last name stood while it showed.
    CRect named;
    auto restOn = [&](int id, const CRect& area, const char* where, const char* shot) {
        CPerson* general = doc->m_persons.FindByID(id);
        ASSERT_NE(general, nullptr);
        general->familyName = family;
        general->givenName = given;
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + id);
        ASSERT_NE(portrait, nullptr);
        const CRect r = portrait->GetRect();
        std::vector<uint32_t> before;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) before.push_back(run->ScreenPixel(x, y));
        run->MoveMouse(r.CenterPoint().x, r.CenterPoint().y);
        run->Run(50);
        EXPECT_EQ(t.nameShown, id) << where;
        EXPECT_FALSE(t.nameRect.IsRectEmpty()) << where;
        EXPECT_TRUE(LiesWhollyInside(t.nameRect, area)) << where << ": the name leaves its place";
        CRect meet;
        EXPECT_FALSE(meet.IntersectRect(&t.nameRect, &r)) << where << ": the name over the portrait";
        for (int slot = 0; slot < kTacticSlots; ++slot) {
            CRect frame = t.slotRects[slot];
            frame.InflateRect(2, 2);
            EXPECT_FALSE(meet.IntersectRect(&t.nameRect, &frame)) << where << ": the name on slot " << slot + 1;
        }
        for (int id : {kTacticStrike, kTacticDelay, kTacticOK, kTacticNextPage, kTacticPreviousPage})
            if (CCommandButton* b = view->GetButtons().FindById(id)) {
                const CRect button = b->GetRect();
                EXPECT_FALSE(meet.IntersectRect(&t.nameRect, &button)) << where << ": the name under button " << id;
            }
        CRect map = t.mapArea;
        map.InflateRect(9, 9);
        EXPECT_FALSE(meet.IntersectRect(&t.nameRect, &map)) << where << ": the name on the map's frame";
        std::vector<uint32_t> after;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) after.push_back(run->ScreenPixel(x, y));
        EXPECT_NE(before, after) << where << ": nothing written where the name goes";
        named = t.nameRect;
        // Its letters lie inside its rectangle, and the pointer moved off
        // leaves nothing of them behind.
        int outside = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            const CPoint p(area.left + int(i) % area.Width(), area.top + int(i) / area.Width());
            if (after[i] != before[i] && !t.nameRect.PtInRect(p)) ++outside;
        }
        EXPECT_EQ(outside, 0) << where << ": letters outside the name's rectangle";
        KeepScreenShot(AfxGetScreen(), Shot(shot));
        run->MoveMouse(screen.Width() * 68 / 100, screen.Height() - 20);
        run->Run(50);
        std::vector<uint32_t> gone;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) gone.push_back(run->ScreenPixel(x, y));
        EXPECT_EQ(gone, before) << where << ": the name leaves marks behind";
    };
    // A gallery general's name stands between the rows, over no portrait.
    auto betweenRows = [&](const char* where) {
        const int top = kGalleryRowTop[wide ? 1 : 0][0], bottom = kGalleryRowTop[wide ? 1 : 0][1];
        CIcon* any = view->GetIcons().FindById(kPortraitIconBase + t.pageGenerals[0]);
        EXPECT_GE(named.top, top + any->GetRect().Height()) << where;
        EXPECT_LE(named.bottom, bottom) << where;
    };
    const TacticPlace& own = kCommanderPortraitAt[wide ? 1 : 0];
    CIcon* commander = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
    ASSERT_NE(commander, nullptr);
    ASSERT_EQ(commander->GetRect().TopLeft(), CPoint(own.x, own.y));
    // Above the commander's frame, on the screen.
    const CRect overFrame(0, 0, screen.right, own.y - kCommanderFrameOut);
    restOn(t.commanderId, overFrame, "the commander in his frame", "tactic-name-of-commander");
    // The frame and the label under it (its letters reach 4 below their
    // baseline), a pixel round and four above the gold.
    const CRect frameAndLabel(own.x - kCommanderFrameOut - 1, own.y - kCommanderFrameOut - 4,
                              commander->GetRect().right + kCommanderFrameOut + 1,
                              commander->GetRect().bottom + kCommanderLabelBaseline + 5);
    CRect meet;
    EXPECT_FALSE(meet.IntersectRect(&named, &frameAndLabel)) << "the commander's name on his frame or label";
    restOn(t.pageGenerals[0], gallery, "the gallery's first row", "tactic-name-on-page");
    betweenRows("the gallery's first row");
    // This battle's few generals fill no second row: one is set in its
    // first place, as a larger page shows him.
    CIcon* second = view->GetIcons().FindById(kPortraitIconBase + t.pageGenerals[1]);
    ASSERT_NE(second, nullptr);
    second->SetPosition(wide ? 50 : 167, wide ? 886 : 634, TRUE);
    view->DrawAllSprites(FALSE);
    restOn(t.pageGenerals[1], gallery, "the gallery's second row", "tactic-name-second-row");
    betweenRows("the gallery's second row");
    ASSERT_TRUE(way.PlaceCommander(*run));
    restOn(t.commanderId, corner, "the commander's slot", "tactic-name-in-slot");
    // The slot beside the map.
    CIcon* first = view->GetIcons().FindById(kPortraitIconBase + t.pageGenerals[0]);
    ASSERT_NE(first, nullptr);
    run->Drag(first->GetRect().CenterPoint(), t.slotRects[1].CenterPoint());
    ASSERT_EQ(t.slotGenerals[1], t.pageGenerals[0]);
    restOn(t.pageGenerals[0], corner, "the slot beside the map", "tactic-name-in-slot-by-map");
    run->MoveMouse(screen.Width() * 68 / 100, screen.Height() - 20);
    run->Run(50);
    EXPECT_EQ(t.nameShown, -1);
    EXPECT_TRUE(t.nameRect.IsRectEmpty());
}

// The "Commander" caption under the commander's frame stands clear of the
// frame's gold and, on wide screens, of the gallery's rim below it: rows of
// the screen's own paper part its ink from both.
TEST_P(TacticLooks, TheCommanderCaptionStandsClearOfItsFrameAndTheGallery) {
    const bool wide = GetParam() > 1024;
    const TacticPlace& own = kCommanderPortraitAt[wide ? 1 : 0];
    const int frameBottom = own.y + 80 + kCommanderFrameOut;
    // The gallery's rim under the caption (wide), or the bottom of the band
    // the caption may take.
    const int below = wide ? kGalleryPanel[1].top : frameBottom + 30;
    std::vector<int> inked;
    for (int y = frameBottom; y < below; ++y) {
        bool ink = false;
        for (int x = own.x - 8; x < own.x + 72 && !ink; ++x) {
            const uint32_t c = run->ScreenPixel(x, y);
            ink = ((c >> 16) & 255) < 110 && ((c >> 8) & 255) < 110 && (c & 255) < 110;
        }
        if (ink) inked.push_back(y);
    }
    ASSERT_FALSE(inked.empty()) << "no caption under the frame";
    EXPECT_GE(inked.front() - frameBottom, 2) << "the caption touches the frame";
    EXPECT_GE(below - 1 - inked.back(), 2) << "the caption touches what is under it";
}

// The host of a two-player battle is offered Back beside OK: both on the
// screen, side by side, neither over the other nor over the map.
TEST_P(TacticLooks, TheHostAgainstAPeerHasBackBesideOk) {
    view->CreateNetSession();
    view->NetSession->m_bConnected = 1;
    view->NetSession->m_bIsHost = 1;
    view->LoadTacticButtons();
    view->CheckDeploySlots();
    KeepScreenShot(AfxGetScreen(), Shot("tactic-host"));
    const CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
    const CCommandButton* back = view->GetButtons().FindById(kTacticCancel);
    view->NetSession->m_bConnected = 0;
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(back, nullptr);
    const CRect screen(0, 0, view->GetScreenWidth(), view->GetScreenHeight());
    for (const CCommandButton* b : {ok, back}) {
        CRect inside;
        inside.IntersectRect(b->GetRect(), screen);
        EXPECT_EQ(inside, b->GetRect()) << b->GetId();
        inside.IntersectRect(b->GetRect(), view->GetTacticState().mapArea);
        EXPECT_TRUE(inside.IsRectEmpty()) << b->GetId();
    }
    CRect both;
    EXPECT_FALSE(both.IntersectRect(ok->GetRect(), back->GetRect()));
    EXPECT_LT(ok->GetRect().right, back->GetRect().left);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, TacticLooks, ::testing::Values(1024, 1280));

namespace {
// The screen's pixels in `r`, and the same rectangle of the view's back
// buffer (what the next drawing of that place will show).
std::vector<uint32_t> ScreenPixels(CGameRun& run, const CRect& r) {
    std::vector<uint32_t> v;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) v.push_back(run.ScreenPixel(x, y) & 0xFFFFFF);
    return v;
}
std::vector<uint32_t> BufferPixels(COrvaneView& view, const CRect& r) {
    std::vector<uint32_t> v;
    CDIBSurface* buffer = view.GetBackBuffer();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const BYTE* p = buffer->GetPixelAddress(x, y);
            v.push_back((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
        }
    return v;
}
}  // namespace

// The tournament's dialog writes in letters of its own, and its battle's
// deployment follows it at once. A general of the gallery under the
// pointer is named there in the screen's own letters, two whole lines, all
// of it shown; after his division dialog (spears, OK) and the pointer moved
// off, nothing of the name is left on the screen or under it.
TEST(TacticLooksAfterADialog, TheTournamentsDeploymentNamesAGeneralInWholeLetters) {
    for (const int width : {1024, 1280}) {
        SCOPED_TRACE(width);
        const bool wide = width > 1024;
        std::unique_ptr<CGameRun> game = StartInLayout(width);
        ASSERT_NE(game, nullptr);
        CGameRun& run = *game;
        COrvaneView* view = run.View();
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run));
        CCommandButton* tournament = view->GetButtons().FindById(255);
        ASSERT_NE(tournament, nullptr);
        // The Lask for the player, the Dorneth to fight, OK.
        run.Display().After(60, ClickOnDialogButton(4));
        run.Display().After(100, ClickOnDialogButton(3));
        run.Display().After(140, ClickOnDialogButton(CTournamentDlg::kOk));
        run.Click(tournament->GetRect().CenterPoint().x, tournament->GetRect().CenterPoint().y);
        run.Run(500);
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        CTacticState& t = view->GetTacticState();
        ASSERT_FALSE(t.pageGenerals.empty());

        const CRect screen(0, 0, view->GetScreenWidth(), view->GetScreenHeight());
        const TacticNameArea g = kGalleryPanel[wide ? 1 : 0];
        const CRect gallery(g.left, g.top, g.right, g.bottom);
        const std::vector<uint32_t> before = ScreenPixels(run, screen);
        const int general = t.pageGenerals.back();
        const CPoint at = view->GetIcons().FindById(kPortraitIconBase + general)->GetRect().CenterPoint();
        run.MoveMouse(at.x, at.y);
        run.Run(100);
        ASSERT_EQ(t.nameShown, general);
        KeepScreenShot(AfxGetScreen(), "tactic-tournament-name-" + std::to_string(width));
        EXPECT_TRUE(LiesWhollyInside(t.nameRect, gallery));
        // Everything the name drew is on the screen: no letter cut short.
        EXPECT_EQ(ScreenPixels(run, gallery), BufferPixels(*view, gallery)) << "letters drawn and not shown";
        // Two lines as tall as the screen's letters.
        const int nameHeight = t.nameRect.Height();

        // His division dialog: spears, OK; then the pointer leaves for the
        // top corner, over nothing of the gallery.
        run.Run(1000);
        run.Display().After(1, [at] {
            AfxInputMouseButton(1, true, at.x, at.y);
            AfxInputMouseButton(1, false, at.x, at.y);
        });
        run.Display().After(60, ClickOnDialogButton(5));
        run.Display().After(100, ClickOnDialogButton(CDivisionSelectDlg::kOK));
        run.Display().After(600, [] {
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) dlg->EndDialog(CDivisionSelectDlg::kCancel);
        });
        run.Run(700);
        EXPECT_EQ(view->GetDocument()->m_persons.FindByID(general)->state, CDivisionSelectDlg::kSpears)
            << "the dialog was not used";
        run.MoveMouse(screen.right - 5, 5);
        run.Run(100);
        EXPECT_EQ(t.nameShown, -1);
        EXPECT_EQ(ScreenPixels(run, screen), before) << "the name stays on the screen";
        EXPECT_EQ(BufferPixels(*view, gallery), ScreenPixels(run, gallery)) << "the name stays under the screen";
        ASSERT_TRUE(view->LoadLetterSet(kTacticLetters));
        EXPECT_EQ(nameHeight, 2 * GetLetterHeight());
    }
}

}  // namespace tactic_looks_test
