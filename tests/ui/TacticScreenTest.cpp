// The deployment screen of the real game, headless on the data kit: a
// battle chosen as the catalogue leaves it, then mouse input as the player
// gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "army/FormationList.h"
#include "field/BattlefieldTables.h"
#include "field/Terrain.h"
#include "Animate/BattlePictureNames.h"
#include "world/Person.h"
#include "core/Random.h"
#include "core/WorldNames.h"
#include "tests/support/ChosenBattle.h"
#include "tests/support/FreshDivision.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TacticMap.h"
#include "ui/TacticScreen.h"
#include "ui/DivisionSelectDlg.h"
#include "world/PersonList.h"

namespace tactic_screen_test {

namespace {

struct TacticGame {
    CGameRun run;
    COrvaneView* view = nullptr;
    int32_t drawsAtEntry = 0;
    // `wide`: the player chose the 1280 x 1024 layout. `prepare` runs on the
    // chosen battle before the screen is entered.
    explicit TacticGame(bool wide = false, const std::function<void(COrvaneView&)>& prepare = nullptr)
        : run(wide ? DisplayMode{1280, 1024, 32} : DisplayMode{1024, 768, 32}) {
        // The screen seeds its generator from the clock; this one gives a
        // battle in which the player's scouts see the enemy's set-up.
        AfxSetWallClock([] { return kFixedWallClock; });
        if (wide) {
            EXPECT_TRUE(ChooseLargeLayout());
        }
        EXPECT_TRUE(run.Start());
        view = run.View();
        run.Click(500, 500);
        EXPECT_TRUE(ChooseBattle(*view, CChosenBattle{}));
        if (prepare) prepare(*view);
        drawsAtEntry = RandCallCount;
        view->ChangeMode(MODE_TACTIC);
    }
    ~TacticGame() { AfxSetWallClock(nullptr); }
    CTacticState& State() { return view->GetTacticState(); }
    CArmy* Own() { return view->Armies[view->LocalSide]; }
    // Preview soldiers shown on the map whose icon numbers start at `base`;
    // `inside` counts those that lie wholly inside the map area.
    int Shown(int base, int* inside = nullptr) {
        int n = 0;
        for (int id = base; id < base + 40 * kTacticPreviewSlots; ++id) {
            CIcon* icon = view->GetIcons().FindById(id);
            if (!icon || !icon->m_bEnabled) continue;
            ++n;
            CRect r = icon->GetRect(), map = State().mapArea;
            if (inside && r.left >= map.left && r.top >= map.top && r.right <= map.right && r.bottom <= map.bottom)
                ++*inside;
        }
        return n;
    }
    CPoint Centre(int iconId) {
        CIcon* icon = view->GetIcons().FindById(iconId);
        EXPECT_NE(icon, nullptr) << "no icon " << iconId;
        return icon ? icon->GetRect().CenterPoint() : CPoint(-1, -1);
    }
    void Drag(CPoint from, CPoint to) { run.Drag(from, to); }
    void ClickOK() {
        CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
        ASSERT_NE(ok, nullptr);
        CPoint c = ok->GetRect().CenterPoint();
        // Far enough in time from any click before to stay a single click.
        run.Run(1000);
        run.Click(c.x, c.y);
    }
    bool LogHas(const char* text) {
        for (int i = 0; i < view->GetMessageLog().GetCount(); ++i)
            if (view->GetMessageLog().GetAt(i)->Text.Find(text) >= 0) return true;
        return false;
    }
};

TEST(TacticScreen, EnteringForAKitBattleShowsBothArmiesOnTheMap) {
    TacticGame g;
    ASSERT_EQ(g.view->GameMode, MODE_TACTIC);
    CTacticState& t = g.State();
    // The map, the formation picture, the commander and his generals.
    EXPECT_NE(g.view->GetIcons().FindById(kTacticMapIcon), nullptr);
    EXPECT_NE(g.view->GetIcons().FindById(kTacticFormationIcon), nullptr);
    ASSERT_NE(t.commanderId, -1);
    EXPECT_NE(g.view->GetIcons().FindById(kPortraitIconBase + t.commanderId), nullptr);
    EXPECT_FALSE(t.offered.empty());
    for (int id : t.pageGenerals) EXPECT_NE(g.view->GetIcons().FindById(kPortraitIconBase + id), nullptr) << id;
    for (int id : {kTacticOK, kTacticStrike, kTacticDelay})
        EXPECT_NE(g.view->GetButtons().FindById(id), nullptr) << id;
    // The page turners stand only when there are pages to turn.
    for (int id : {kTacticNextPage, kTacticPreviousPage})
        EXPECT_EQ(g.view->GetButtons().FindById(id) != nullptr, t.pageCount > 1) << id;

    // The scouted enemy's divisions stand on the map as their symbols, each
    // wholly inside his third; no man of either side shows as a block. The
    // player's slots are empty, so nothing of his shows yet.
    EXPECT_EQ(g.Shown(kOwnPreviewBase), 0);
    EXPECT_EQ(g.Shown(kEnemyPreviewBase), 0);
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot)
        EXPECT_EQ(g.view->GetIcons().FindById(kDivisionSymbolIcon + slot), nullptr) << slot;
    CRect map = g.view->GetIcons().FindById(kTacticMapIcon)->GetRect();
    int third = (map.right - map.left) / 3;
    // The enemy's own ground (his five columns of the field) as it lies on
    // the screen.
    const CRect shown = map & t.mapArea;
    const CRect enemyZone(shown.right - (shown.right - shown.left) * 5 / 12, shown.top, shown.right, shown.bottom);
    int enemy = 0;
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot)
        if (CIcon* symbol = g.view->GetIcons().FindById(kEnemySymbolIcon + slot)) {
            ++enemy;
            EXPECT_TRUE(LiesWhollyInside(symbol->GetRect(), enemyZone)) << slot;
        }
    EXPECT_GT(enemy, 0);
    // The men still carry the places: the formation's middle in the left.
    EXPECT_LT(g.Centre(kOwnPreviewBase).x, map.left + third + third / 2);
    KeepScreenShot(AfxGetScreen(), "tactic-scouted-1024");
    // The screen shows them: taking the symbols away changes its pixels.
    std::vector<uint32_t> before, after;
    auto grab = [&](std::vector<uint32_t>& out) {
        for (int y = map.top; y < map.bottom; y += 2)
            for (int x = map.left; x < map.right; x += 2) out.push_back(g.run.ScreenPixel(x, y));
    };
    grab(before);
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot)
        if (CIcon* icon = g.view->GetIcons().FindById(kEnemySymbolIcon + slot)) icon->m_bEnabled = FALSE;
    g.view->RedrawRect(&map, &g.view->GetIcons());
    g.view->Render(&map, FALSE);
    grab(after);
    EXPECT_NE(before, after);

    // The enemy army is the computer's: a commander, divisions with
    // generals only, a formation.
    CArmy* enemyArmy = g.view->Armies[g.view->OtherSide];
    ASSERT_NE(enemyArmy, nullptr);
    EXPECT_NE(enemyArmy->GetCommander(), nullptr);
    EXPECT_NE(enemyArmy->m_formation, nullptr);
    EXPECT_GT(enemyArmy->m_divisions.GetCount(), 0);
    for (POSITION pos = enemyArmy->m_divisions.GetHeadPosition(); pos;)
        EXPECT_NE(enemyArmy->m_divisions.GetDivision(pos)->m_general, nullptr);
    // His commander leads division 0, the commander's division.
    const CDivision* headquarters = enemyArmy->GetDivision(0, FALSE);
    ASSERT_NE(headquarters, nullptr);
    EXPECT_EQ(headquarters->m_general, enemyArmy->GetCommander());
    // The player's army: fifteen divisions, one per slot, all empty.
    EXPECT_EQ(g.Own()->m_divisions.GetCount(), kTacticSlots);
}

// The computer's army as the player would meet it: each division's index,
// general and kind, and the formation.
std::vector<int> EnemySetUp(COrvaneView& view) {
    std::vector<int> out;
    CArmy* army = view.Armies[view.OtherSide];
    if (!army) return out;
    out.push_back(army->m_formation ? army->m_formation->m_nID : -1);
    out.push_back(army->m_detachmentMode);
    for (POSITION pos = army->m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = army->m_divisions.GetDivision(pos);
        out.push_back(d->GetIndex());
        out.push_back(d->m_general ? d->m_general->id : -1);
        out.push_back(d->m_general ? d->m_general->state : -1);
    }
    return out;
}

TEST(TacticScreen, TheComputersArmyIsTheSameForTheSameClockInCampaignAndSingleBattles) {
    for (int kind : {1, 2}) {
        TacticGame g(false, [kind](COrvaneView& view) { view.PlayKind = kind; });
        std::vector<int> first = EnemySetUp(*g.view);
        int32_t draws = RandCallCount;
        ASSERT_GT(first.size(), 2u);
        // Every division that stays has a general, each general leads one.
        std::set<int> generals;
        for (size_t i = 2; i < first.size(); i += 3) {
            EXPECT_NE(first[i + 1], -1) << "division " << first[i];
            EXPECT_TRUE(generals.insert(first[i + 1]).second) << "general " << first[i + 1] << " twice";
        }
        g.view->ChangeMode(MODE_TACTIC);
        EXPECT_EQ(EnemySetUp(*g.view), first) << "play kind " << kind;
        EXPECT_EQ(RandCallCount - draws, draws - g.drawsAtEntry) << "the same counted draws";
    }
}

// In the campaign's early years a battlefield lets the enemy field one
// cavalry division (its count of kind 1); a commander who leads cavalry
// himself uses it up, so no other division of his army is cavalry.
TEST(TacticScreen, TheComputersCavalryKeepsToWhatTheFieldAllows) {
    int checked = 0, commandersOnHorse = 0;
    for (int field : {0, 3}) {
        for (const char* clan : {"Karsin", "Lask"}) {
            SCOPED_TRACE(testing::Message() << "battlefield " << field << " against " << clan);
            TacticGame g(false, [&](COrvaneView& view) {
                view.PlayKind = 2;
                view.BattleMap = field;
                view.BattleClans[1] = view.GetDocument()->m_nations.FindIDByName(clan);
            });
            const int year = g.view->GetDocument()->GetCurrentYear();
            const int allowed = GetBattlefieldEnemyClan(field, 1, 1, year, 2);
            if (allowed != 1) continue;
            CArmy* army = g.view->Armies[g.view->OtherSide];
            ASSERT_NE(army, nullptr);
            int cavalry = 0;
            for (POSITION pos = army->m_divisions.GetHeadPosition(); pos;) {
                const CDivision* d = army->m_divisions.GetDivision(pos);
                if (d->GetIndex() <= 11 && d->m_general && d->m_general->state == 1) ++cavalry;
            }
            const CDivision* first = army->GetDivision(0, FALSE);
            commandersOnHorse += first && first->m_general && first->m_general->state == 1;
            EXPECT_LE(cavalry, allowed);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(commandersOnHorse, 0) << "no commander led cavalry: the case is not tried";
}

// Some clan lords of the campaign leave the command of their army to the
// next of their generals, except against their sworn rival; outside the
// campaign, and for every other clan, the first general by rank commands.
TEST(TacticScreen, ACampaignLordLeavesTheCommandToHisNextGeneralExceptAgainstHisRival) {
    struct Case {
        const char* enemy;
        const char* player;
        int playKind;
        bool lordCommands;
    };
    const Case cases[] = {
        {"Lask", "Velmor", 2, false},  {"Sabe", "Velmor", 2, false}, {"Karsin", "Dorneth", 2, false},
        {"Lask", "Karsin", 2, true},   {"Karsin", "Velmor", 2, true}, {"Sabe", "Zem", 2, true},
        {"Lask", "Velmor", 1, true},   {"Dorneth", "Velmor", 2, true},
    };
    TacticGame g;
    COrvaneView& view = *g.view;
    COrvaneDoc* doc = view.GetDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enemy << " against " << c.player << ", play kind " << c.playKind);
        view.PlayKind = c.playKind;
        view.BattleClans[view.LocalSide] = doc->m_nations.FindIDByName(c.player);
        view.BattleClans[view.OtherSide] = doc->m_nations.FindIDByName(c.enemy);
        std::vector<int32_t> ranked;
        CPersonList candidates;
        doc->m_persons.CollectCandidates(view.BattleClans[view.OtherSide], candidates, INT_MAX, 0, true);
        for (POSITION pos = candidates.GetHeadPosition(); pos;) ranked.push_back(candidates.GetPerson(pos)->id);
        ASSERT_GE(ranked.size(), 2u);
        // The campaign's world ranks the lord first among his clan's generals.
        const int index = int(std::find(std::begin(kClanNames), std::end(kClanNames), std::string(c.enemy)) - std::begin(kClanNames));
        EXPECT_STREQ(doc->m_persons.FindByID(ranked[0])->GetFullName(), kLeaderNames[index]);
        view.ChangeMode(MODE_TACTIC);
        CArmy* army = view.Armies[view.OtherSide];
        ASSERT_NE(army, nullptr);
        ASSERT_NE(army->GetCommander(), nullptr);
        EXPECT_EQ(army->GetCommander()->id, c.lordCommands ? ranked[0] : ranked[1]);
        const CDivision* headquarters = army->GetDivision(0, FALSE);
        ASSERT_NE(headquarters, nullptr);
        EXPECT_EQ(headquarters->m_general, army->GetCommander());
    }
}

TEST(TacticScreen, EachLayoutPlacesItsPicturesAndSlots) {
    struct Case {
        bool wide;
        CPoint map, formation, commander;
    };
    for (const Case& c : {Case{false, {393, 30}, {633, 488}, {38, 564}},
                          Case{true, {456, 38}, {791, 663}, {358, 655}}}) {
        TacticGame g(c.wide);
        ASSERT_EQ(g.view->GetScreenWidth(), c.wide ? 1280 : 1024);
        EXPECT_EQ(g.view->GetIcons().FindById(kTacticMapIcon)->GetPosition(), c.map);
        CIcon* card = g.view->GetIcons().FindById(kTacticFormationIcon);
        EXPECT_EQ(card->GetPosition(), c.formation);
        EXPECT_EQ(g.view->GetIcons().FindById(kPortraitIconBase + g.State().commanderId)->GetPosition(), c.commander);
        EXPECT_EQ(g.State().slotRects[0], c.wide ? CRect(40, 190, 104, 289) : CRect(24, 137, 88, 236));
        // Clicks on the map or the formation card are no hit for portraits.
        EXPECT_FALSE(g.view->HitTestIcons(card->GetRect().CenterPoint().x, card->GetRect().CenterPoint().y));
        EXPECT_TRUE(g.view->HitTestIcons(c.commander.x + 5, c.commander.y + 5));
        EXPECT_EQ(g.State().hitIcon, kPortraitIconBase + g.State().commanderId);
    }
}

// A general with no portrait of his own (a name the kit never drew, or none
// at all, as the campaign's newly named generals have) shows the generic
// general's face; nothing is reported missing and the whole page shows.
TEST(TacticScreen, AGeneralWithoutAPortraitOfHisOwnShowsTheGenericFace) {
    std::vector<int> faceless;
    TacticGame g(false, [&](COrvaneView& view) {
        for (POSITION pos = view.GetDocument()->m_persons.GetHeadPosition(); pos && faceless.size() < 2;) {
            CPerson* p = view.GetDocument()->m_persons.GetPerson(pos);
            if (p->clan == view.BattleClans[0] && p->IsVeteran() && p->commanderId != 0) {
                p->text3 = faceless.empty() ? "Nobody Drawn" : "";
                faceless.push_back(p->id);
            }
        }
    });
    ASSERT_EQ(faceless.size(), 2u);
    ASSERT_EQ(g.view->GameMode, MODE_TACTIC);
    for (const std::string& m : AfxGetShownMessages()) EXPECT_EQ(m.find("cannot be loaded"), std::string::npos) << m;
    // Both faceless generals wear the same face on the screen.
    CIcon* a = g.view->GetIcons().FindById(kPortraitIconBase + faceless[0]);
    CIcon* b = g.view->GetIcons().FindById(kPortraitIconBase + faceless[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const CRect ra = a->GetRect(), rb = b->GetRect();
    ASSERT_EQ(ra.Size(), rb.Size());
    // (A pixel of the key colour lets the panel behind show through.)
    int differ = 0;
    for (int y = 0; y < ra.Height(); ++y)
        for (int x = 0; x < ra.Width(); ++x)
            differ += g.run.ScreenPixel(ra.left + x, ra.top + y) != g.run.ScreenPixel(rb.left + x, rb.top + y);
    EXPECT_LT(differ, ra.Width() * ra.Height() / 100);
    int shown = 0;
    for (int id : g.State().pageGenerals) shown += g.view->GetIcons().FindById(kPortraitIconBase + id) != nullptr;
    EXPECT_EQ(shown, int(g.State().pageGenerals.size()));
}

TEST(TacticScreen, CyclingTheFormationNeverShowsTheHiddenOnes) {
    TacticGame g;
    std::set<int> seen{g.State().armyFormationId};
    // Forward with the left button, back with the right: more steps than the
    // list has formations, so every one comes round.
    int steps = g.view->FormationLists.army.GetCount() + 2;
    for (int button : {0, 1}) {
        for (int i = 0; i < steps; ++i) {
            CPoint c = g.Centre(kTacticFormationIcon);
            g.run.Display().After(1, [c, button] {
                AfxInputMouseButton(button, true, c.x, c.y);
                AfxInputMouseButton(button, false, c.x, c.y);
            });
            g.run.Run(600);
            int id = g.State().armyFormationId;
            seen.insert(id);
            EXPECT_NE(id, 91);
            EXPECT_NE(id, 103);
            EXPECT_NE(id, 122);
            EXPECT_EQ(g.Own()->m_formation->m_nID, id);
        }
    }
    EXPECT_GE(seen.size(), 10u) << "the cycle walks the presets";
    EXPECT_NE(g.view->GetIcons().FindById(kTacticFormationIcon), nullptr);
}

TEST(TacticScreen, AGeneralDraggedIntoSlotZeroCommandsDivisionZeroInTheBattle) {
    TacticGame g;
    CTacticState& t = g.State();
    int commander = t.commanderId;
    g.Drag(g.Centre(kPortraitIconBase + commander), t.slotRects[0].CenterPoint());
    EXPECT_EQ(t.slotGenerals[0], commander);
    EXPECT_EQ(g.view->GetIcons().FindById(kPortraitIconBase + commander)->GetPosition(), t.slotRects[0].TopLeft());
    CDivision* first = g.Own()->GetDivision(0, FALSE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_general, nullptr);
    EXPECT_EQ(first->m_general->id, commander);
    EXPECT_GT(first->m_battalions.GetCount(), 0);
    EXPECT_EQ(g.Own()->GetCommander(), first->m_general);
    // Slot 0's soldiers on the map take the selected look.
    CIcon* soldier = g.view->GetIcons().FindById(kOwnPreviewBase);
    EXPECT_EQ(soldier->m_pSprite, g.view->GetSprites().Find(kPreviewSelected));

    g.ClickOK();
    // The battle is asked for: the game is in it, or says it lacks it.
    EXPECT_TRUE(g.view->GameMode == MODE_BATTLE || g.LogHas("The battle screen is not available"));
    CArmy* own = g.view->Armies[g.view->LocalSide];
    ASSERT_NE(own, nullptr);
    // Only the filled slot's division goes to battle, led by the general.
    EXPECT_EQ(own->m_divisions.GetCount(), 1);
    ASSERT_NE(own->GetDivision(0, FALSE), nullptr);
    EXPECT_EQ(own->GetDivision(0, FALSE)->m_general->id, commander);
    EXPECT_NE(g.view->Armies[g.view->OtherSide], nullptr);
    // The army stood where the screen placed it; in the battle its point
    // moves between its two headquarters.
    EXPECT_EQ(t.lastPopup, -1);
    if (g.view->GameMode != MODE_BATTLE) {
        EXPECT_EQ(own->m_armyPoint, CPoint(500, 1000));
        return;
    }
    const CKeyPoint* front = own->m_headquarters[0];
    const CKeyPoint* back = own->m_headquarters[1];
    ASSERT_TRUE(front && back);
    EXPECT_EQ(own->m_armyPoint, CPoint(front->m_x, (front->m_y + back->m_y) / 2));
}

// The player deploys five divisions and goes to battle: each division's men
// stand under the symbol the screen showed for it, on ground they can stand
// on, and the armies start apart, each in its own third of the field.
TEST(TacticScreen, TheBattlePlacesEachDivisionWhereTheScreenShowedIt) {
    TacticGame g;
    CTacticState& t = g.State();
    g.Drag(g.Centre(kPortraitIconBase + t.commanderId), t.slotRects[0].CenterPoint());
    const std::vector<int> page = t.pageGenerals;
    ASSERT_GE(page.size(), 4u);
    for (int slot = 1; slot <= 4; ++slot)
        g.Drag(g.Centre(kPortraitIconBase + page[size_t(slot - 1)]), t.slotRects[slot].CenterPoint());
    std::map<int, CRect> symbols;
    for (int slot = 0; slot <= 4; ++slot) {
        CIcon* symbol = g.view->GetIcons().FindById(kDivisionSymbolIcon + slot);
        ASSERT_NE(symbol, nullptr) << slot;
        symbols[slot] = symbol->GetRect();
    }
    // The scale of the map: the player's third shows the west third of
    // the field, its middle the army point.
    const CTacticMapFrame frame = CTacticMapFrame::Of(*g.view);

    g.ClickOK();
    ASSERT_EQ(g.view->GameMode, MODE_BATTLE);
    const CAltitudeMap& ground = g.view->GetBattleState().altitude;
    double front[2] = {-1e9, 1e9};
    for (int side = 0; side < 2; ++side) {
        CArmy* army = g.view->Armies[side];
        ASSERT_NE(army, nullptr);
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp;) {
            CDivision* d = army->m_divisions.GetDivision(dp);
            if (d->GetIndex() >= kTacticPreviewSlots) continue;
            int n = 0;
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                CBattalion* b = d->m_battalions.GetBattalion(bp);
                for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                    const CUnit* u = b->m_units.GetUnit(up);
                    EXPECT_LT(ground.GetByte(u->m_x / 5, u->m_y / 5), 128)
                        << "side " << side << " division " << d->GetIndex() << " stands in water or on a wall";
                    front[side] = side == 0 ? std::max(front[side], double(u->m_x)) : std::min(front[side], double(u->m_x));
                    ++n;
                }
            }
            if (side != g.view->LocalSide || n == 0) continue;
            // The division (the middle of its battalions) by its symbol: the
            // battle stands the men round the point the symbol marks, within
            // a symbol's breadth of it.
            const CPoint shown = frame.Shown(d->GetPosition());
            CRect symbol = symbols[d->GetIndex()];
            symbol.InflateRect(symbol.Width() / 2, symbol.Height() / 2);
            EXPECT_TRUE(symbol.PtInRect(shown)) << "division " << d->GetIndex() << " stands at " << shown.x << ", "
                                                << shown.y << " on the map, its symbol at " << symbol.left << ", "
                                                << symbol.top;
        }
    }
    EXPECT_GE(front[1] - front[0], 500) << "the armies start " << front[1] - front[0] << " apart";
}

// Strike and Delay say how the player's detachments join the battle: with
// no general in slots 12 to 14 neither can be chosen; the first detachment
// placed chooses Strike; the choice goes into the battle with the army.
TEST(TacticScreen, StrikeAndDelayChooseOnlyWithADetachmentAndTheChoiceGoesIntoTheBattle) {
    TacticGame g;
    CTacticState& t = g.State();
    auto press = [&](int id) {
        CCommandButton* b = g.view->GetButtons().FindById(id);
        ASSERT_NE(b, nullptr) << id;
        CPoint c = b->GetRect().CenterPoint();
        g.run.Run(1000);
        g.run.Click(c.x, c.y);
    };
    press(kTacticDelay);
    EXPECT_EQ(t.sideChoice, 2) << "no detachment, no choice";
    press(kTacticStrike);
    EXPECT_EQ(t.sideChoice, 2);

    g.Drag(g.Centre(kPortraitIconBase + t.commanderId), t.slotRects[0].CenterPoint());
    const int general = t.pageGenerals.at(0);
    g.Drag(g.Centre(kPortraitIconBase + general), t.slotRects[12].CenterPoint());
    ASSERT_EQ(t.slotGenerals[12], general);
    EXPECT_EQ(t.sideChoice, 0) << "a detachment placed strikes";
    press(kTacticDelay);
    EXPECT_EQ(t.sideChoice, 1);
    press(kTacticStrike);
    EXPECT_EQ(t.sideChoice, 0);
    press(kTacticDelay);
    ASSERT_EQ(t.sideChoice, 1);

    g.ClickOK();
    CArmy* own = g.view->Armies[g.view->LocalSide];
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->m_detachmentMode, 1);
    ASSERT_NE(own->GetDivision(12, FALSE), nullptr);
    EXPECT_GT(own->GetDivision(12, FALSE)->m_detachCountdown, 0) << "the detachment waits off the field";
}

TEST(TacticScreen, OKWithSlotZeroEmptyShowsTheSelectGeneralPopupAndStays) {
    TacticGame g;
    CTacticState& t = g.State();
    // Another slot filled does not make a battle.
    int general = t.pageGenerals.at(0);
    g.Drag(g.Centre(kPortraitIconBase + general), t.slotRects[1].CenterPoint());
    ASSERT_EQ(t.slotGenerals[1], general);

    g.ClickOK();
    EXPECT_EQ(g.view->GameMode, MODE_TACTIC);
    EXPECT_EQ(t.lastPopup, kPopupSelectGeneral);
    EXPECT_NE(g.view->GetIcons().FindById(61), nullptr) << "the message is on the screen";
    EXPECT_EQ(g.Own()->m_divisions.GetCount(), kTacticSlots) << "no division was removed";
    EXPECT_EQ(t.slotGenerals[1], general);
    // The next click takes the popup down and nothing else.
    g.run.Run(1000);
    g.run.Click(700, 700);
    EXPECT_EQ(g.view->GetIcons().FindById(61), nullptr);
    EXPECT_EQ(g.view->GameMode, MODE_TACTIC);
}

TEST(TacticScreen, AGeneralMovesBetweenSlotsAndBackToTheList) {
    TacticGame g;
    CTacticState& t = g.State();
    int general = t.pageGenerals.at(0);
    CPoint listPlace = g.view->GetIcons().FindById(kPortraitIconBase + general)->GetPosition();
    g.Drag(g.Centre(kPortraitIconBase + general), t.slotRects[3].CenterPoint());
    ASSERT_EQ(t.slotGenerals[3], general);
    ASSERT_NE(g.Own()->GetDivision(3, FALSE)->m_general, nullptr);

    // Slot 3 to slot 5: 3 is emptied (no general, no battalions), 5 filled.
    g.run.Run(1000);
    g.Drag(g.Centre(kPortraitIconBase + general), t.slotRects[5].CenterPoint());
    EXPECT_EQ(t.slotGenerals[3], -1);
    EXPECT_EQ(t.slotGenerals[5], general);
    EXPECT_EQ(g.Own()->GetDivision(3, FALSE)->m_general, nullptr);
    EXPECT_EQ(g.Own()->GetDivision(3, FALSE)->m_battalions.GetCount(), 0);
    EXPECT_EQ(g.Own()->GetDivision(5, FALSE)->m_general->id, general);
    EXPECT_EQ(t.slotHome[5], listPlace);
    EXPECT_EQ(t.slotHome[3], CPoint(-1, -1));

    // Back to the list: the portrait returns where it was picked up.
    g.run.Run(1000);
    g.Drag(g.Centre(kPortraitIconBase + general), CPoint(500, 700));
    EXPECT_EQ(t.slotGenerals[5], -1);
    EXPECT_EQ(g.Own()->GetDivision(5, FALSE)->m_general, nullptr);
    EXPECT_EQ(g.view->GetIcons().FindById(kPortraitIconBase + general)->GetPosition(), listPlace);

    // The commander out of slot 0 takes the army's commander with him.
    g.view->AssignDivisionSlots(t.commanderId, 0, TRUE);
    ASSERT_NE(g.Own()->GetCommander(), nullptr);
    g.view->AssignDivisionSlots(t.commanderId, 2, TRUE);
    EXPECT_EQ(g.Own()->GetCommander(), nullptr);
    EXPECT_EQ(t.slotGenerals[0], -1);
    EXPECT_EQ(t.slotGenerals[2], t.commanderId);
}

// A general picked up from his slot and let go over it again, or over his
// soldiers on the map, selects the slot; when the slot was the one selected
// as the drag began, it shows in the ordinary look instead.
TEST(TacticScreen, AGeneralLetGoOverHisOwnSlotSelectsItAgain) {
    TacticGame g;
    CTacticState& t = g.State();
    const int general = t.pageGenerals.at(0);
    const int portrait = kPortraitIconBase + general;
    g.Drag(g.Centre(portrait), t.slotRects[3].CenterPoint());
    ASSERT_EQ(t.slotGenerals[3], general);
    ASSERT_EQ(t.selectedSlot, 3);
    // The look of slot 3's soldiers on the map.
    const auto look = [&] {
        for (int id = kOwnPreviewBase + 40 * 3; id < kOwnPreviewBase + 40 * 4; ++id)
            if (CIcon* icon = g.view->GetIcons().FindById(id); icon && icon->m_pSprite)
                return icon->m_pSprite == g.view->GetSprites().Find(kPreviewSelected) ? kPreviewSelected
                                                                                     : kPreviewPlaced;
        return -1;
    };
    // Where a soldier of slot 3 stands on the map (the division's symbol
    // stands for them), to drop onto.
    const auto soldier = [&] {
        for (int id = kOwnPreviewBase + 40 * 3; id < kOwnPreviewBase + 40 * 4; ++id)
            if (CIcon* icon = g.view->GetIcons().FindById(id); icon && t.mapArea.PtInRect(icon->GetRect().CenterPoint()))
                return icon->GetRect().CenterPoint();
        return CPoint(-1, -1);
    };
    struct Step {
        bool ontoMap;
        int selected;  // afterwards
        int shown;
    } const steps[] = {
        {false, -1, kPreviewPlaced},   // selected as the drag began: ordinary
        {false, 3, kPreviewSelected},  // selected again
        {true, -1, kPreviewPlaced},
        {true, 3, kPreviewSelected},
    };
    for (const Step& s : steps) {
        g.run.Run(1000);
        const CPoint to = s.ontoMap ? soldier() : t.slotRects[3].CenterPoint();
        ASSERT_TRUE(t.mapArea.PtInRect(to) || !s.ontoMap);
        g.Drag(g.Centre(portrait), to);
        EXPECT_EQ(t.slotGenerals[3], general);
        EXPECT_EQ(t.selectedSlot, s.selected) << (s.ontoMap ? "map" : "slot");
        EXPECT_EQ(look(), s.shown) << (s.ontoMap ? "map" : "slot");
        EXPECT_EQ(g.view->GetIcons().FindById(portrait)->GetPosition(), t.slotRects[3].TopLeft());
    }
}

// A drag that loses the window's focus ends where the pointer was: the
// general lands in the slot under it and nothing stays in the hand.
TEST(TacticScreen, ADragEndsWhenTheWindowLosesTheFocus) {
    TacticGame g;
    CTacticState& t = g.State();
    const int general = t.pageGenerals.at(0);
    const CPoint from = g.Centre(kPortraitIconBase + general), to = t.slotRects[4].CenterPoint();
    g.run.Display().After(1, [from] { AfxInputMouseButton(0, true, from.x, from.y); });
    g.run.Run(20);
    g.run.MoveMouse(to.x, to.y);
    ASSERT_EQ(t.draggedIcon, kPortraitIconBase + general);
    ::SetFocus(nullptr);
    EXPECT_EQ(t.draggedIcon, -1);
    EXPECT_EQ(t.slotGenerals[4], general);
    ::SetFocus(g.view->m_hWnd);
}

// Two clicks on the formation picture made before the first is handled turn
// the formation once.
TEST(TacticScreen, TheFormationTurnsOncePerHandledClick) {
    TacticGame g;
    CTacticState& t = g.State();
    const int first = t.armyFormationId;
    g.run.Run(600);
    const CPoint c = g.Centre(kTacticFormationIcon);
    g.run.Display().After(1, [c] {
        for (int i = 0; i < 2; ++i) {
            AfxInputMouseButton(0, true, c.x, c.y);
            AfxInputMouseButton(0, false, c.x, c.y);
        }
    });
    g.run.Run(600);
    EXPECT_NE(t.armyFormationId, first);
    // One step back is where it started.
    g.view->DeployDivisions(FALSE, FALSE, FALSE);
    EXPECT_EQ(t.armyFormationId, first) << "the queued second click turned it once more";
}

TEST(TacticScreen, TheDivisionPanelKeepsOrRebuildsAGeneralsDivision) {
    struct Case {
        const char* what;
        bool inSlot;
        int result;     // what the panel answers
        bool changes;   // whether the panel changes his division type
        bool keptType;  // the type after it is the one before
        bool rebuilt;   // his slot's division was built again
    };
    for (const Case& c : {Case{"cancelled", true, 2, true, true, false},
                          Case{"accepted in a slot", true, 1, true, false, true},
                          Case{"accepted in the list", false, 1, true, false, false},
                          Case{"no pictures", true, 0, false, true, false}}) {
        SCOPED_TRACE(c.what);
        TacticGame g;
        CTacticState& t = g.State();
        int general = t.pageGenerals.at(0);
        if (c.inSlot) g.Drag(g.Centre(kPortraitIconBase + general), t.slotRects[4].CenterPoint());
        CPerson* person = g.view->GetDocument()->m_persons.FindByID(general);
        int before = person->state;
        int asked = 0;
        g.view->RunDivisionPanel = [&](CPerson& p) {
            ++asked;
            if (c.changes) p.state = (p.state + 1) % 5;
            return c.result;
        };
        // Leave the slot's selected look first, so a rebuild shows.
        t.selectedSlot = -1;
        auto firstBattalion = [&]() -> CBattalion* {
            CDivision* d = g.Own()->GetDivision(4, FALSE);
            POSITION pos = d ? d->m_battalions.GetHeadPosition() : nullptr;
            return pos ? d->m_battalions.GetBattalion(pos) : nullptr;
        };
        CBattalion* battalionBefore = firstBattalion();
        CPoint at = g.Centre(kPortraitIconBase + general);
        g.run.Run(1000);
        g.run.Display().After(1, [at] {
            AfxInputMouseButton(1, true, at.x, at.y);
            AfxInputMouseButton(1, false, at.x, at.y);
        });
        g.run.Run(50);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(person->state == before, c.keptType);
        EXPECT_EQ(t.selectedSlot == 4, c.rebuilt);
        if (c.inSlot) {
            CDivision* d = g.Own()->GetDivision(4, FALSE);
            ASSERT_NE(d->m_general, nullptr);
            EXPECT_EQ(d->m_general->id, general);
            // Left alone, the division keeps the very battalions it had.
            if (!c.rebuilt) {
                EXPECT_EQ(firstBattalion(), battalionBefore);
            }
        }
    }
}

TEST(TacticScreen, DetachmentSlotsHaveNoSoldiersAndThePostureCycleComesRound) {
    TacticGame g;
    CTacticState& t = g.State();
    for (int slot = 12; slot < kTacticSlots; ++slot)
        EXPECT_EQ(g.view->GetIcons().FindById(kOwnPreviewBase + 40 * slot), nullptr) << slot;
    // Nine steps of the posture mask bring it back to where it began.
    std::set<DWORD> masks;
    for (int i = 0; i < 9; ++i) {
        t.postureFormationId = -1;
        g.view->DeployDivisions(TRUE, FALSE, TRUE);
        masks.insert(t.postureMask);
    }
    EXPECT_EQ(t.postureMask, kFirstPostureMask);
    EXPECT_EQ(masks.size(), 9u);
}

TEST(TacticScreen, DeselectingADivisionReleasesExactlyItsOwnButtons) {
    TacticGame g;
    CArmy* own = g.Own();
    CDivision* second = own->GetDivision(2, FALSE);
    CDivision* third = own->GetDivision(3, FALSE);
    // Division 2 owns buttons 75..82; 83 and 84 are division 3's.
    for (int id = 70; id <= 90; ++id) {
        g.view->AddCommandButton(id, "Cmb OK Med", 0, 0, TRUE);
        g.view->GetButtons().FindById(id)->m_bPressed = TRUE;
    }
    g.view->SelectDivision(second, FALSE, FALSE);
    g.view->SelectDivision(third, FALSE, FALSE);
    g.view->SelectDivision(second, FALSE, FALSE);  // already selected: stays once
    EXPECT_EQ(g.view->SelectedDivisions.GetCount(), 2);

    g.view->SelectDivision(second, FALSE, TRUE);
    EXPECT_FALSE(g.view->IsDivisionSelected(second));
    EXPECT_TRUE(g.view->IsDivisionSelected(third));
    for (int id = 70; id <= 90; ++id)
        EXPECT_EQ(g.view->GetButtons().FindById(id)->m_bPressed != FALSE, id < 75 || id > 82) << id;

    // Exclusive selection drops the others first.
    g.view->SelectDivision(second, TRUE, FALSE);
    EXPECT_EQ(g.view->SelectedDivisions.GetCount(), 1);
    EXPECT_TRUE(g.view->IsDivisionSelected(second));
    EXPECT_FALSE(g.view->GetButtons().FindById(83)->m_bPressed);
    EXPECT_TRUE(g.view->GetButtons().FindById(74)->m_bPressed);
    g.view->SelectDivision(nullptr, TRUE, FALSE);
    EXPECT_EQ(g.view->SelectedDivisions.GetCount(), 0);
}

TEST(TacticScreen, RestingOnAPlacedDivisionShowsItsSymbolAndStrength) {
    TacticGame g;
    CTacticState& t = g.State();
    const int general = t.pageGenerals.at(0);
    g.view->AssignDivisionSlots(t.commanderId, 0, TRUE);
    g.view->AssignDivisionSlots(general, 3, TRUE);
    g.view->Render();
    // Each placed division's symbol of its arm and grade stands over the
    // middle of its soldiers; an empty slot has none.
    for (int slot : {0, 3}) {
        CIcon* symbol = g.view->GetIcons().FindById(kDivisionSymbolIcon + slot);
        ASSERT_NE(symbol, nullptr) << slot;
        const CPerson* p = g.Own()->GetDivision(slot, FALSE)->m_general;
        const int index =
            COrvaneView::TacticSymbolIndex(p->state, TacticSymbolGrade(p->GetAbilityValue(p->state)));
        EXPECT_EQ(symbol->m_pSprite, g.view->GetSprites().Find(kTacticSymbolSpriteBase + index)) << slot;
        EXPECT_TRUE(t.mapArea.PtInRect(symbol->GetRect().CenterPoint())) << slot;
    }
    EXPECT_EQ(g.view->GetIcons().FindById(kDivisionSymbolIcon + 5), nullptr);
    // Each symbol is the picture of its arm and grade.
    for (auto [arm, grade, name] : {std::tuple{0, 0, "Gold Infantry"}, std::tuple{4, 3, "Wooden Riflemen"},
                                    std::tuple{3, 1, "Silver Spearmen"}, std::tuple{2, 2, "Metal Archers"}})
        EXPECT_STREQ(kTacticSymbolNames[COrvaneView::TacticSymbolIndex(arm, grade) - kFirstTacticSymbol], name);

    const CRect around(t.slotRects[0].left, t.slotRects[0].top, t.mapArea.right, t.mapArea.bottom);
    auto grab = [&] {
        std::vector<uint32_t> out;
        for (int y = around.top; y < around.bottom; y += 2)
            for (int x = around.left; x < around.right; x += 2) out.push_back(g.run.ScreenPixel(x, y));
        return out;
    };
    g.run.MoveMouse(5, 5);
    const std::vector<uint32_t> before = grab();

    // Resting on slot 0's portrait shows its strength beside its symbol.
    g.run.MoveMouse(t.slotRects[0].CenterPoint().x, t.slotRects[0].CenterPoint().y);
    EXPECT_EQ(t.strengthSlot, 0);
    CIcon* flag = g.view->GetIcons().FindById(kStrengthFlagIcon);
    ASSERT_NE(flag, nullptr);
    int units = 0;
    EXPECT_GT(SumDivisionStrength(*g.Own()->GetDivision(0, FALSE), &units), 0);
    EXPECT_EQ(flag->m_nPhaseColumn, StrengthFlagLevel(units));
    EXPECT_EQ(flag->GetPosition().x, g.view->GetIcons().FindById(kDivisionSymbolIcon)->GetRect().right + 2);
    EXPECT_NE(grab(), before);

    // Resting on slot 3's symbol on the map moves it there; leaving takes
    // it down and the screen is as it was.
    const CPoint symbol3 = g.Centre(kDivisionSymbolIcon + 3);
    g.run.MoveMouse(symbol3.x, symbol3.y);
    EXPECT_EQ(t.strengthSlot, 3);
    g.run.MoveMouse(5, 5);
    EXPECT_EQ(t.strengthSlot, -1);
    EXPECT_EQ(g.view->GetIcons().FindById(kStrengthFlagIcon), nullptr);
    EXPECT_EQ(grab(), before);

    // A slot emptied loses its symbol.
    g.view->AssignDivisionSlots(general, 5, TRUE);
    EXPECT_EQ(g.view->GetIcons().FindById(kDivisionSymbolIcon + 3), nullptr);
    EXPECT_NE(g.view->GetIcons().FindById(kDivisionSymbolIcon + 5), nullptr);
}

TEST(TacticScreen, TheChoiceButtonsFollowTheDetachmentSlots) {
    struct Case {
        int detachment;  // the slot 12..14 filled, -1 none
        int choice, expectedChoice;
        bool strikeUp, delayUp;
    };
    for (const Case& c : {Case{-1, 0, 2, false, false}, Case{-1, 1, 2, false, false}, Case{13, 1, 1, false, true},
                          Case{12, 0, 0, true, false}, Case{14, 2, 2, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.detachment << " " << c.choice);
        TacticGame g;
        CTacticState& t = g.State();
        if (c.detachment != -1) t.slotHome[c.detachment] = CPoint(167, 497);
        t.sideChoice = c.choice;
        g.view->CheckDeploySlots();
        EXPECT_EQ(t.sideChoice, c.expectedChoice);
        EXPECT_EQ(!g.view->GetButtons().FindById(kTacticStrike)->m_bPressed, c.strikeUp);
        EXPECT_EQ(!g.view->GetButtons().FindById(kTacticDelay)->m_bPressed, c.delayUp);
        EXPECT_FALSE(g.view->GetButtons().FindById(kTacticOK)->m_bPressed);
    }
}

// The presets as the player sees them on the map: the cells of a 12-pixel
// grid that the player's soldiers stand in. Any two differ in at least a
// third of the cells either covers, so no two look alike.
TEST(TacticScreen, EveryPresetDeploysInASilhouetteOfItsOwn) {
    TacticGame g;
    CTacticState& t = g.State();
    std::map<int, std::set<std::pair<int, int>>> shapes;
    const int steps = g.view->FormationLists.army.GetCount() + 2;
    for (int i = 0; i < steps; ++i) {
        g.view->DeployDivisions(FALSE, FALSE, TRUE);
        const int id = t.armyFormationId;
        if (std::find(std::begin(ArmyFormationID::kPresets), std::end(ArmyFormationID::kPresets), id) ==
            std::end(ArmyFormationID::kPresets))
            continue;
        std::set<std::pair<int, int>>& cells = shapes[id];
        for (int n = kOwnPreviewBase; n < kOwnPreviewBase + 40 * kTacticPreviewSlots; ++n)
            if (CIcon* icon = g.view->GetIcons().FindById(n); icon && icon->m_bEnabled) {
                const CPoint c = icon->GetRect().CenterPoint();
                cells.insert({c.x / 12, c.y / 12});
            }
    }
    ASSERT_EQ(shapes.size(), std::size(ArmyFormationID::kPresets));
    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next(a); b != shapes.end(); ++b) {
            size_t common = 0;
            for (const auto& cell : a->second) common += b->second.count(cell);
            const size_t either = a->second.size() + b->second.size() - common;
            EXPECT_GE(3 * (either - common), either) << a->first << " and " << b->first << " share " << common
                                                     << " of " << either << " cells";
        }
}

}  // namespace

namespace {

// Clicks the dialog that holds the mouse at (x, y) of its window, `at` ms
// into the run.
void ClickInDialog(CGameRun& run, DWORD at, int x, int y) {
    run.Display().After(at, [x, y] {
        CWnd* dlg = CWnd::GetCapture();
        ASSERT_NE(dlg, nullptr);
        CRect r;
        dlg->GetWindowRect(&r);
        AfxInputMouseButton(0, true, r.left + x, r.top + y);
        AfxInputMouseButton(0, false, r.left + x, r.top + y);
    });
}


// Twenty more generals under the commander the screen will name: more than
// one page of them in either layout.
void TwentyMoreGenerals(COrvaneView& v) { AddOwnGenerals(v, 20); }

// Presses the left (step -1) or the right (+1) arrow of page bar `bar`
// with the real mouse, where the bar's picture draws it.
void PressPageArrow(TacticGame& g, int bar, int step) {
    CCommandButton* b = g.view->GetButtons().FindById(bar);
    ASSERT_NE(b, nullptr) << bar;
    const CRect r = b->GetRect();
    g.run.Run(1000);
    g.run.Click(step < 0 ? r.left + r.Width() / 6 : r.right - r.Width() / 6, r.CenterPoint().y);
}

}  // namespace

// A division placed with spears and turned to infantry in the division
// dialog is rebuilt as a fresh infantry division would be: the captains
// its first build and the dialog's preview used are his to lead again.
TEST(TacticScreen, ADivisionTurnedToAnotherArmKeepsItsCaptains) {
    TacticGame g;
    CTacticState& t = g.State();
    COrvaneDoc* doc = g.view->GetDocument();
    // A general of the page whose infantry division has captains for more
    // than one battalion.
    CPerson* general = nullptr;
    int fresh = 0;
    for (int id : t.pageGenerals) {
        CPerson* p = doc->m_persons.FindByID(id);
        if (!p) continue;
        const int before = p->state;
        p->state = CDivisionSelectDlg::kInfantry;
        fresh = FreshBattalions(doc->m_persons, p);
        p->state = before;
        if (fresh >= 2) {
            general = p;
            break;
        }
    }
    ASSERT_NE(general, nullptr) << "no general of the page has captains";
    general->state = CDivisionSelectDlg::kSpears;
    g.Drag(g.Centre(kPortraitIconBase + general->id), t.slotRects[1].CenterPoint());
    ASSERT_EQ(t.slotGenerals[1], general->id);

    ClickInDialog(g.run, 50, 271, 15);    // Inf
    ClickInDialog(g.run, 100, 318, 417);  // OK
    g.view->ShowDivisionInfo(general->id, 1);
    EXPECT_EQ(general->state, CDivisionSelectDlg::kInfantry);
    CDivision* division = g.Own()->GetDivision(1, FALSE);
    ASSERT_NE(division, nullptr);
    EXPECT_EQ(division->m_battalions.GetCount(), fresh);
}

// A clan with more generals than one page shows: the page buttons turn the
// list, the generals placed in slots stay there while the others of the
// page left go with it, and every button of the screen (the Strike and
// Delay choice as the player left it) stands up again after the turn.
TEST(TacticScreen, TurningThePageOfGeneralsKeepsTheSlotsAndRaisesTheButtons) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        TacticGame g(wide, TwentyMoreGenerals);
        CTacticState& t = g.State();
        ASSERT_GT(t.pageCount, 1);
        auto press = [&](int id) {
            CCommandButton* b = g.view->GetButtons().FindById(id);
            ASSERT_NE(b, nullptr) << id;
            g.run.Run(1000);
            g.run.Click(b->GetRect().CenterPoint().x, b->GetRect().CenterPoint().y);
        };
        // Each bar's arrow of the way to turn.
        auto turnPage = [&](int step) { PressPageArrow(g, step > 0 ? kTacticNextPage : kTacticPreviousPage, step); };
        auto up = [&](int id) { return !g.view->GetButtons().FindById(id)->m_bPressed; };
        auto shown = [&](int general) { return g.view->GetIcons().FindById(kPortraitIconBase + general) != nullptr; };

        g.Drag(g.Centre(kPortraitIconBase + t.commanderId), t.slotRects[0].CenterPoint());
        const std::vector<int> first = t.pageGenerals;
        g.Drag(g.Centre(kPortraitIconBase + first.at(0)), t.slotRects[12].CenterPoint());
        ASSERT_EQ(t.slotGenerals[12], first[0]);
        press(kTacticDelay);
        ASSERT_EQ(t.sideChoice, 1);

        turnPage(1);
        ASSERT_EQ(t.page, 2);
        const std::vector<int> second = t.pageGenerals;
        ASSERT_FALSE(second.empty());
        for (int id : second) EXPECT_TRUE(shown(id)) << id;
        EXPECT_TRUE(shown(first[0])) << "the general in a slot left with his page";
        for (size_t i = 1; i < first.size(); ++i) EXPECT_FALSE(shown(first[i])) << first[i];
        EXPECT_EQ(t.sideChoice, 1);
        for (int id : {kTacticOK, kTacticNextPage, kTacticPreviousPage, kTacticDelay}) EXPECT_TRUE(up(id)) << id;
        EXPECT_FALSE(up(kTacticStrike));

        // A general of the second page into a slot, then back to the first
        // page, and once more back, where there is no page before it.
        g.Drag(g.Centre(kPortraitIconBase + second[0]), t.slotRects[1].CenterPoint());
        ASSERT_EQ(t.slotGenerals[1], second[0]);
        for (int turn = 0; turn < 2; ++turn) {
            turnPage(-1);
            EXPECT_EQ(t.page, 1);
            EXPECT_EQ(t.pageGenerals, first);
            EXPECT_TRUE(shown(second[0]));
            for (size_t i = 1; i < second.size(); ++i) EXPECT_FALSE(shown(second[i])) << second[i];
            for (int id : {kTacticOK, kTacticNextPage, kTacticPreviousPage, kTacticDelay})
                EXPECT_TRUE(up(id)) << id << " turn " << turn;
        }
        EXPECT_EQ(t.slotGenerals[12], first[0]);
        EXPECT_EQ(t.slotGenerals[1], second[0]);
    }
}

// Both page bars carry a left and a right arrow: on either bar, in either
// layout, the left arrow turns back and the right one turns on, and an
// arrow pointing past the first or the last page does nothing.
TEST(TacticScreen, EachPageArrowTurnsTheWayItPoints) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        TacticGame g(wide, TwentyMoreGenerals);
        CTacticState& t = g.State();
        ASSERT_EQ(t.page, 1);
        ASSERT_GE(t.pageCount, 2);
        // Back at the first page, on to the last and past it, back again,
        // with each bar's each arrow.
        std::vector<std::pair<int, int>> presses = {{kTacticNextPage, -1}, {kTacticPreviousPage, -1},
                                                    {kTacticPreviousPage, 1}, {kTacticNextPage, -1}};
        for (int i = 0; i < t.pageCount; ++i) presses.emplace_back(i % 2 ? kTacticNextPage : kTacticPreviousPage, 1);
        presses.emplace_back(kTacticNextPage, 1);
        presses.emplace_back(kTacticNextPage, -1);
        presses.emplace_back(kTacticPreviousPage, -1);
        for (const auto& [bar, step] : presses) {
            const int expected = std::clamp(t.page + step, 1, int(t.pageCount));
            PressPageArrow(g, bar, step);
            EXPECT_EQ(t.page, expected) << "bar " << bar << (step < 0 ? " left" : " right") << " arrow";
            EXPECT_FALSE(g.view->GetButtons().FindById(bar)->m_bPressed) << bar;
        }
    }
}

// With more generals than a page holds, the page bars stand above and
// below the commander's frame on narrow screens: the commander under the
// pointer is named clear of them, and moving off leaves the bars whole.
TEST(TacticScreen, TheCommandersNameStandsClearOfThePageBars) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        TacticGame g(wide, TwentyMoreGenerals);
        CTacticState& t = g.State();
        ASSERT_GT(t.pageCount, 1);
        const CRect screen(0, 0, g.view->GetScreenWidth(), g.view->GetScreenHeight());
        std::vector<uint32_t> before;
        for (int y = 0; y < screen.bottom; ++y)
            for (int x = 0; x < screen.right; ++x) before.push_back(g.run.ScreenPixel(x, y));
        const CPoint at = g.Centre(kPortraitIconBase + t.commanderId);
        g.run.MoveMouse(at.x, at.y);
        g.run.Run(100);
        ASSERT_EQ(t.nameShown, t.commanderId);
        KeepScreenShot(AfxGetScreen(), std::string("tactic-commander-named-pages-") + (wide ? "1280" : "1024"));
        for (int id : {kTacticNextPage, kTacticPreviousPage}) {
            const CRect bar = g.view->GetButtons().FindById(id)->GetRect();
            CRect meet;
            EXPECT_FALSE(meet.IntersectRect(&bar, &t.nameRect)) << "the name over page bar " << id;
        }
        g.run.MoveMouse(screen.right - 5, 5);
        g.run.Run(100);
        std::vector<uint32_t> after;
        for (int y = 0; y < screen.bottom; ++y)
            for (int x = 0; x < screen.right; ++x) after.push_back(g.run.ScreenPixel(x, y));
        EXPECT_EQ(after, before) << "the name left the screen changed";
    }
}

// The player turns the formation card, then gives the commander in his slot
// another arm in the division dialog: OK, Strike, Delay and the page
// buttons still show on the screen as they did, and OK starts the battle.
TEST(TacticScreen, TheButtonsStayDrawnAfterTheDivisionDialogChangesAnArm) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        TacticGame g(wide, TwentyMoreGenerals);
        CTacticState& t = g.State();
        g.Drag(g.Centre(kPortraitIconBase + t.commanderId), t.slotRects[0].CenterPoint());
        ASSERT_EQ(t.slotGenerals[0], t.commanderId);
        g.run.Run(300);
        const int ids[] = {kTacticOK, kTacticStrike, kTacticDelay, kTacticNextPage, kTacticPreviousPage};
        auto drawn = [&](int id) {
            std::vector<uint32_t> pixels;
            const CCommandButton* b = g.view->GetButtons().FindById(id);
            if (!b) return pixels;
            const CRect r = b->GetRect();
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) pixels.push_back(g.run.ScreenPixel(x, y));
            return pixels;
        };
        std::map<int, std::vector<uint32_t>> before;
        for (int id : ids) {
            before[id] = drawn(id);
            ASSERT_FALSE(before[id].empty()) << "no button " << id;
        }

        const int formation = t.armyFormationId;
        g.run.Run(1000);
        const CPoint card = g.Centre(kTacticFormationIcon);
        g.run.Click(card.x, card.y);
        ASSERT_NE(t.armyFormationId, formation);

        CPerson* commander = g.view->GetDocument()->m_persons.FindByID(t.commanderId);
        ASSERT_NE(commander, nullptr);
        const int arm = commander->state == CDivisionSelectDlg::kSpears ? CDivisionSelectDlg::kInfantry
                                                                        : CDivisionSelectDlg::kSpears;
        g.run.Run(1000);
        const CPoint slot = t.slotRects[0].CenterPoint();
        g.run.Display().After(1, [slot] {
            AfxInputMouseButton(1, true, slot.x, slot.y);
            AfxInputMouseButton(1, false, slot.x, slot.y);
        });
        g.run.Display().After(60, [arm] {
            auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
            ASSERT_NE(dlg, nullptr);
            CRect w;
            dlg->GetWindowRect(&w);
            for (int id : {CDivisionSelectDlg::ButtonOfArm(arm), int(CDivisionSelectDlg::kOK)}) {
                const CPoint c = dlg->GetButtons().FindById(id)->GetRect().CenterPoint();
                AfxInputMouseButton(0, true, w.left + c.x, w.top + c.y);
                AfxInputMouseButton(0, false, w.left + c.x, w.top + c.y);
            }
        });
        // A dialog the clicks missed is ended as Cancel would end it.
        g.run.Display().After(600, [] {
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) dlg->EndDialog(CDivisionSelectDlg::kCancel);
        });
        g.run.Run(700);
        ASSERT_EQ(commander->state, arm) << "the dialog did not change the arm";
        KeepScreenShot(AfxGetScreen(), std::string("tactic-arm-changed-") + (wide ? "1280" : "1024"));
        for (int id : ids) EXPECT_EQ(drawn(id), before[id]) << "button " << id << " is not drawn";
        g.ClickOK();
        EXPECT_EQ(g.view->GameMode, MODE_BATTLE);
    }
}

// On a field that gives the player's side no detachments, slots 12 to 14
// turn every general away with their popup, from the list and from another
// slot alike; a general turned away from a slot stands there again, his
// slot the one taken up.
TEST(TacticScreen, AFieldWithoutDetachmentsTurnsGeneralsAwayFromTheirSlots) {
    TacticGame g(false, [](COrvaneView& v) { v.BattleMap = 12; });
    CTacticState& t = g.State();
    const int general = t.pageGenerals.at(0);
    const int portrait = kPortraitIconBase + general;
    const CPoint inList = g.view->GetIcons().FindById(portrait)->GetPosition();
    auto dismiss = [&] {
        g.run.Run(1000);
        g.run.Click(700, 700);
        EXPECT_EQ(g.view->GetIcons().FindById(61), nullptr);
    };

    g.Drag(g.Centre(portrait), t.slotRects[12].CenterPoint());
    EXPECT_EQ(t.lastPopup, kPopupNoDetachment);
    EXPECT_EQ(t.slotGenerals[12], -1);
    EXPECT_EQ(g.view->GetIcons().FindById(portrait)->GetPosition(), inList);
    dismiss();

    t.lastPopup = -1;
    g.run.Run(1000);
    g.Drag(g.Centre(portrait), t.slotRects[3].CenterPoint());
    ASSERT_EQ(t.slotGenerals[3], general);
    EXPECT_EQ(t.lastPopup, -1);
    g.run.Run(1000);
    g.Drag(g.Centre(portrait), t.slotRects[13].CenterPoint());
    EXPECT_EQ(t.lastPopup, kPopupNoDetachment);
    EXPECT_EQ(t.slotGenerals[13], -1);
    EXPECT_EQ(t.slotGenerals[3], general);
    EXPECT_EQ(g.view->GetIcons().FindById(portrait)->GetPosition(), t.slotRects[3].TopLeft());
    EXPECT_EQ(t.selectedSlot, 3) << "the general's own slot was not taken up again";
    EXPECT_EQ(t.sideChoice, 2);
    dismiss();
}

// A campaign battle against a clan whose generals are all dead: the
// computer fields no division, so the battle cannot be fought. The player
// is told why before the results, which give him the victory.
TEST(TacticScreen, AClanWithNoGeneralLeftLosesTheBattleWithoutAFightAndThePlayerIsToldWhy) {
    std::string clanName;
    TacticGame g(false, [&](COrvaneView& view) {
        view.PlayKind = 2;
        const int clan = view.BattleClans[view.OtherSide];
        clanName = view.GetDocument()->m_nations.FindByID(clan)->name.GetString();
        CPersonList& persons = view.GetDocument()->m_persons;
        for (POSITION pos = persons.GetHeadPosition(); pos;) {
            CPerson* p = persons.GetPerson(pos);
            if (p->clan == clan) p->alive = 0;
        }
    });
    CArmy* enemy = g.view->Armies[g.view->OtherSide];
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->m_divisions.IsEmpty());
    CTacticState& t = g.State();
    g.Drag(g.Centre(kPortraitIconBase + t.commanderId), t.slotRects[0].CenterPoint());
    std::vector<std::string> told;
    AfxSetMessageBoxHandler([&](const char* text, const char*, UINT) {
        told.push_back(text);
        return IDOK;
    });
    g.ClickOK();
    for (int s = 0; s < 20 && g.view->GameMode == MODE_BATTLE; ++s) g.run.Run(500);
    AfxSetMessageBoxHandler(nullptr);
    ASSERT_EQ(told.size(), 1u) << "the player was not told why the battle ended";
    EXPECT_EQ(told[0], "The " + clanName + " have no general left to lead an army: the battle is won without a fight.");
    if (g.LogHas("The battle screen is not available")) return;
    ASSERT_EQ(g.view->GameMode, MODE_AFTER_BATTLE);
    EXPECT_TRUE(g.view->SideResults[g.view->LocalSide].won);
    EXPECT_FALSE(g.view->SideResults[g.view->OtherSide].won);
}

}  // namespace tactic_screen_test

namespace tactic_screen_test {

// A general of the gallery named under the pointer, then his division
// dialog opened with a right click and closed with OK or Cancel by the
// pointer: the name goes with the pointer, and the screen is the one the
// pointer shows where it now stands (with no name where it stands on no
// general), without another move.
TEST(TacticScreen, AHoveredGeneralsNameFollowsThePointerAfterHisDivisionDialog) {
    for (const bool wide : {false, true})
        for (const int close : {int(CDivisionSelectDlg::kOK), int(CDivisionSelectDlg::kCancel)}) {
            SCOPED_TRACE(std::string(wide ? "1280" : "1024") + (close == CDivisionSelectDlg::kOK ? " OK" : " Cancel"));
            TacticGame g(wide);
            CTacticState& t = g.State();
            ASSERT_FALSE(t.pageGenerals.empty());
            const int general = t.pageGenerals.front();
            const CRect screen(0, 0, g.view->GetScreenWidth(), g.view->GetScreenHeight());
            auto pixels = [&] {
                std::vector<uint32_t> all;
                for (int y = 0; y < screen.bottom; ++y)
                    for (int x = 0; x < screen.right; ++x) all.push_back(g.run.ScreenPixel(x, y));
                return all;
            };
            const CPoint at = g.Centre(kPortraitIconBase + general);
            g.run.MoveMouse(at.x, at.y);
            g.run.Run(100);
            ASSERT_EQ(t.nameShown, general);

            CPoint pressed(-1, -1);
            g.run.Display().After(1, [at] {
                AfxInputMouseButton(1, true, at.x, at.y);
                AfxInputMouseButton(1, false, at.x, at.y);
            });
            g.run.Display().After(60, [close, &pressed] {
                auto* dlg = dynamic_cast<CDivisionSelectDlg*>(AfxGetModal());
                ASSERT_NE(dlg, nullptr);
                CRect w;
                dlg->GetWindowRect(&w);
                const CPoint c = dlg->GetButtons().FindById(close)->GetRect().CenterPoint();
                pressed = CPoint(w.left + c.x, w.top + c.y);
                AfxInputMouseButton(0, true, pressed.x, pressed.y);
                AfxInputMouseButton(0, false, pressed.x, pressed.y);
            });
            g.run.Display().After(600, [] {
                if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) dlg->EndDialog(CDivisionSelectDlg::kCancel);
            });
            g.run.Run(700);
            ASSERT_EQ(AfxGetModal(), nullptr);
            ASSERT_NE(pressed, CPoint(-1, -1));
            const std::vector<uint32_t> closed = pixels();
            const int nameClosed = t.nameShown;
            KeepScreenShot(AfxGetScreen(), std::string("tactic-after-division-dialog-") + (wide ? "1280" : "1024"));

            // What a move to the same place shows.
            g.run.MoveMouse(pressed.x, pressed.y);
            g.run.Run(100);
            EXPECT_NE(t.nameShown, general) << "the dialog's button stands over the general";
            EXPECT_EQ(nameClosed, t.nameShown);
            EXPECT_EQ(closed, pixels()) << "the screen is not the one the pointer shows";
            // Over no general and no division: the screen with no name.
            if (t.nameShown == -1 && t.strengthSlot == -1) {
                g.run.MoveMouse(screen.right - 5, 5);
                g.run.Run(100);
                EXPECT_EQ(closed, pixels()) << "a name is left on the screen";
            }
        }
}

}  // namespace tactic_screen_test
