// Battles the computer commands, run headless on three kit battlefields
// (A1M, C1M, A4L): a computer army against a passive one, two computer
// armies against each other at every skill level, every preset formation
// deploying, and every preset against a fixed opponent. Each battle is run
// twice and must draw alike at every tick.
//
// The armies are small (a few divisions) so that whole battles stay cheap;
// the formation runs use the twelve divisions a formation has slots for.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>

#include "Animate/MenuPictureNames.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "army/ArmyAI.h"
#include "army/DivisionState.h"
#include "battle/BattleRunner.h"
#include "core/Helpers.h"
#include "core/Random.h"
#include "field/BattleGrid.h"
#include "field/BattlefieldTables.h"
#include "field/PathGrid.h"
#include "field/Terrain.h"
#include "field/TerrainList.h"
#include "shell/OrvaneView.h"
#include "tests/support/TestFolders.h"

namespace {

using namespace ArmyDivision;

const char* const kFields[] = {"A1M", "C1M", "A4L"};
// Every battle ends by then: at the end of the day the men tire and go.
constexpr uint32_t kTickLimit = 12000;
// The computer's army is side 1 (facing west); the player's side 0.
constexpr int kComputer = 1, kPlayer = 0;

CBattleSetupSpec Battle(const char* field, uint32_t seed) {
    CBattleSetupSpec spec;
    spec.kitFolder = KitFolder().string();
    spec.battlefieldKey = field;
    spec.seed = seed;
    return spec;
}

// The computer's army of `divisions` at `level` against two divisions of
// the player's that are given no orders.
CBattleSetupSpec AgainstPassive(const char* field, uint32_t seed, int level, int divisions) {
    CBattleSetupSpec spec = Battle(field, seed);
    spec.computer[kPlayer] = false;
    spec.computer[kComputer] = true;
    spec.aiLevel[kComputer] = level;
    spec.divisionsOf[kComputer] = divisions;
    spec.divisionsOf[kPlayer] = 2;
    return spec;
}

// The mean x of the army's divisions on the field (0..11).
double MeanX(const CArmy& army) {
    double sum = 0;
    int n = 0;
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = army.m_divisions.GetDivision(pos);
        if (d->m_number > 11 || IsLost(d) || d->m_x < 0) continue;
        sum += d->m_x;
        ++n;
    }
    return n ? sum / n : 0;
}

bool Passable(const CBattleGrid& grid, CPoint p) {
    const CPathGrid* g = grid.GetCoarseGrid();
    if (!g) return true;
    const CPoint c = g->WorldToCell(p.x, p.y);
    return g->IsPassableCell(c.x, c.y);
}

bool OnField(CPoint p) { return p.x >= 0 && p.x <= 3000 && p.y >= 0 && p.y <= 2000; }

// What a whole battle left, and what the computer's army did on its way.
struct Fought {
    CBattleResult result;
    std::vector<int32_t> calls;  // the random-call count after every tick
    double advance = 0;           // the farthest the computer's army came toward the other side
};

Fought Fight(const CBattleSetupSpec& spec, uint32_t limit = kTickLimit) {
    Fought out;
    CBattleRunner run;
    std::string error;
    EXPECT_TRUE(run.Load(spec, error)) << error;
    if (!error.empty()) return out;
    const CArmy& ai = *run.Army(kComputer);
    const double start = MeanX(ai);
    bool going = true;
    while (going && run.View().BattleTick < limit) {
        going = run.Step();
        out.calls.push_back(RandCallCount);
        if (run.View().BattleTick % 50 == 0) out.advance = std::max(out.advance, start - MeanX(ai));
    }
    out.result = run.Result();
    out.result.ended = !going;
    return out;
}

// The same battle twice draws alike at every tick and ends alike.
void ExpectRepeatable(const Fought& a, const CBattleSetupSpec& spec, uint32_t limit = kTickLimit) {
    const Fought b = Fight(spec, limit);
    ASSERT_EQ(a.calls.size(), b.calls.size());
    const auto split = std::mismatch(a.calls.begin(), a.calls.end(), b.calls.begin());
    EXPECT_TRUE(split.first == a.calls.end()) << "the runs part at tick " << (split.first - a.calls.begin()) + 1;
    for (int side = 0; side < 2; ++side) EXPECT_EQ(a.result.sides[side], b.result.sides[side]) << side;
}

// "A1M_3": the battlefield and the number (a level or a formation).
std::string CaseName(const ::testing::TestParamInfo<std::tuple<const char*, int>>& info) {
    return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
}

std::string Describe(const CBattleResult& r) {
    std::ostringstream s;
    s << "tick " << r.ticks << (r.ended ? " ended" : " still fighting");
    for (int side = 0; side < 2; ++side)
        s << "; side " << side << (r.sides[side].inBattle ? " in" : " out") << ", " << r.sides[side].liveUnits << "/"
          << r.sides[side].units << " standing";
    return s.str();
}

// ------------------------------------------------- against a passive army

class ComputerAgainstPassive : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

// The computer's six divisions take on two that only stand their ground:
// they march across, meet them and drive them off the field. The advance is
// the mean of all six, reserves included; a passive army may give up the
// field at the first blows, before the reserves have gone far, and then the
// blows it took (it stood on its own side) are the proof that the computer
// crossed.
TEST_P(ComputerAgainstPassive, AdvancesEngagesAndWins) {
    const auto [field, level] = GetParam();
    const CBattleSetupSpec spec = AgainstPassive(field, 20 + uint32_t(level), level, 6);
    const Fought f = Fight(spec);
    SCOPED_TRACE(Describe(f.result));
    const CBattleSideResult &passive = f.result.sides[kPlayer], &computer = f.result.sides[kComputer];
    const bool drivenOff = f.result.ended && passive.inBattle == 0 && passive.liveUnits < passive.units;
    if (!drivenOff) { EXPECT_GE(f.advance, 250) << "the computer's army kept to its side"; }
    EXPECT_LT(passive.liveUnits, passive.units) << "never engaged: the passive army lost nobody";
    ASSERT_TRUE(f.result.ended);
    EXPECT_EQ(passive.inBattle, 0);
    EXPECT_EQ(computer.inBattle, 1) << "the computer's army left the field first";
    ExpectRepeatable(f, spec);
}

INSTANTIATE_TEST_SUITE_P(FieldsAndLevels, ComputerAgainstPassive,
                         ::testing::Combine(::testing::ValuesIn(kFields), ::testing::Values(1, 2, 3, 4, 5)),
                         CaseName);

// ------------------------------------------------ two computer armies

class ComputerAgainstComputer : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

// Two computer armies fight until one leaves the field, within the day.
// The levels pair up so that every level fights on every field: 1 against
// 5, 2 against 4, 3 against 3.
TEST_P(ComputerAgainstComputer, FightToAnEndRepeatably) {
    const auto [field, level] = GetParam();
    CBattleSetupSpec spec = Battle(field, 40 + uint32_t(level));
    spec.computer[0] = spec.computer[1] = true;
    spec.aiLevel[0] = level;
    spec.aiLevel[1] = 6 - level;
    spec.divisionsPerSide = 4;
    const Fought f = Fight(spec);
    SCOPED_TRACE(Describe(f.result));
    ASSERT_TRUE(f.result.ended);
    EXPECT_EQ(f.result.sides[0].inBattle + f.result.sides[1].inBattle, 1) << "one army holds the field";
    EXPECT_LT(f.result.sides[0].liveUnits + f.result.sides[1].liveUnits,
              f.result.sides[0].units + f.result.sides[1].units)
        << "nobody fell";
    ExpectRepeatable(f, spec);
}

INSTANTIATE_TEST_SUITE_P(FieldsAndLevels, ComputerAgainstComputer,
                         ::testing::Combine(::testing::ValuesIn(kFields), ::testing::Values(1, 2, 3)),
                         CaseName);

// ------------------------------------------------------ the formations

// The preset formations, and the two of the scenario family.
const int kFormations[] = {3, 10, 26, 70, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 133, 134};

// One stretch of a division's orders to the same placement point.
struct Placement {
    CPoint target{-1, -1};
    uint32_t from = 0;        // the think that first saw it
    int distance = 0;         // how far the division stood from it then
    int nearest = 1 << 30;    // the nearest it came since
    bool metEnemy = false;    // an enemy division came within reach of it on the way
    bool guard = false;       // a guard's post: the division stood guard by its commander when sent
    bool released = false;    // the army has since taken it off guard duty
};

class FormationDeployment : public ::testing::TestWithParam<std::tuple<const char*, int>> {
protected:
    // The computer's twelve divisions deploy from their slots in the
    // formation while the other army's twelve wait across the field, for
    // `ticks`. Every order keeps to the field and to passable ground.
    // Fills in, per division, whether the deployment moved it on from its
    // slot, and judges every placement point it was given (see Close).
    void Deploy(uint32_t ticks) {
        const auto [field, id] = GetParam();
        // Level 3 deploys (level 1 goes straight to its postures).
        CBattleSetupSpec spec = AgainstPassive(field, 60 + uint32_t(id), 3, 12);
        spec.formation[kComputer] = id;
        spec.divisionsOf[kPlayer] = 12;
        std::string error;
        ASSERT_TRUE(run.Load(spec, error)) << error;
        const CArmy& ai = *run.Army(kComputer);
        ASSERT_TRUE(ai.m_formation);
        ASSERT_EQ(ai.m_formationList->GetRootIDOf(ai.m_formation), id);
        CPoint first[12];
        std::fill(std::begin(first), std::end(first), CPoint(-1, -1));
        uint32_t tick = 1;
        for (; tick <= ticks; ++tick) {
            if (!run.Step()) break;  // the battle is over: what was placed so far is judged
            if (tick % 10 != 1) continue;  // just after the computer's think
            for (POSITION pos = ai.m_divisions.GetHeadPosition(); pos;) {
                const CDivision* d = ai.m_divisions.GetDivision(pos);
                if (d->m_number > 11 || IsLost(d) || !d->m_order.HasPoint()) continue;
                const CPoint target = d->m_order.GetPoint();
                SCOPED_TRACE(testing::Message() << "tick " << tick << " division " << d->m_number << " order "
                                                << d->m_order.m_type << " to " << target.x << "," << target.y);
                EXPECT_TRUE(OnField(target));
                EXPECT_TRUE(Passable(run.Grid(), target));
                // The division's and its battalions' centres are reckoned
                // from their points and places and may lie a little off the
                // edge the enemy stands on; its men may not.
                for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                    const CBattalion* b = d->m_battalions.GetBattalion(bp);
                    for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                        const CUnit* u = b->m_units.GetUnit(up);
                        if (u->m_active && !u->m_routed && !u->m_lost)
                            EXPECT_TRUE(OnField(u->GetPosition())) << "battalion " << b->m_number;
                    }
                }
                const int i = d->m_number;
                if (first[i] == CPoint(-1, -1)) first[i] = target;
                if (target != first[i]) moved[i] = true;
                Follow(i, *d, tick);
            }
            if (HasFailure()) return;
        }
        for (int i = 0; i < 12; ++i) Close(i, tick);
    }

    // A placement point is one the deployment gave: a slot of the formation
    // (the army's own slot orders carry no mark) or the point the division
    // target rule made of it (marked 50). The army's orders aimed at an
    // enemy division (its attacks, and stand-ground orders at an enemy's
    // place) and its presses deep into the enemy's ground carry other marks.
    void Follow(int i, const CDivision& d, uint32_t tick) {
        Placement& p = current[i];
        const CPoint target = d.m_order.GetPoint();
        const bool placed = d.m_counters2[0] == 0 || d.m_counters2[0] == 50;
        const bool drift = placed && p.from != 0 &&
                           Round(GetDistance(p.target.x, p.target.y, target.x, target.y, false)) <= kDrift;
        if (!placed || (target != p.target && !drift)) {
            Close(i, tick);
            p = Placement{};
            if (!placed) return;
            p.from = tick;
            p.distance = Round(GetDistance(d.m_x, d.m_y, target.x, target.y, false));
            p.guard = d.m_flags == kCentreGuard;
        }
        if (p.guard && d.m_flags != kCentreGuard) p.released = true;
        p.target = target;
        p.nearest = std::min(p.nearest, Round(GetDistance(d.m_x, d.m_y, target.x, target.y, false)));
        if (MeetsEnemy(d, target)) p.metEnemy = true;
    }

    // An enemy division stands within kContact of the division, or on the
    // place it was sent to: the target rule holds a place facing an enemy
    // that stands nearer to it than the division, and the division has to
    // fight for it (the army's own divisions already fighting there stand
    // in its way). A division whose men have come to blows has met him too,
    // wherever his divisions stand.
    bool MeetsEnemy(const CDivision& d, CPoint target) const {
        for (POSITION bp = d.m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d.m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                const CUnit* u = b->m_units.GetUnit(up);
                if (u->m_active && u->m_contact) return true;
            }
        }
        const CArmy& enemy = *run.Army(kPlayer);
        for (POSITION pos = enemy.m_divisions.GetHeadPosition(); pos;) {
            const CDivision* e = enemy.m_divisions.GetDivision(pos);
            if (!IsLost(e) && (Round(GetDistance(d.m_x, d.m_y, e->m_x, e->m_y, false)) < kContact ||
                               Round(GetDistance(target.x, target.y, e->m_x, e->m_y, false)) <= kHeld))
                return true;
        }
        return false;
    }

    // A placement held long enough for the march is judged: the division
    // came within kArrived of its point, unless it met the enemy first (it
    // then stops to fight, as it should).
    void Close(int i, uint32_t tick) {
        Placement& p = current[i];
        if (p.from == 0) return;
        const uint32_t held = tick - p.from;
        if (p.metEnemy) ++fought;
        if (!p.metEnemy && !p.released && held >= kSettle + uint32_t(p.distance) * kTicksPerPixel) {
            ++judged[i];
            if (p.nearest > kArrived) {
                const auto [holder, men] = HeldBy(i, p.target);
                ADD_FAILURE() << "division " << i << " sent at tick " << p.from << " to " << p.target.x << ","
                              << p.target.y << " from " << p.distance << " away came no nearer than " << p.nearest
                              << " in " << held << " ticks"
                              << (men ? "; " + std::to_string(men) + (men == 1 ? " man" : " men") + " of division " +
                                            std::to_string(holder) + (men == 1 ? " stands" : " stand") + " on that place"
                                      : std::string());
            }
        }
        p = Placement{};
    }
    const CArmy& Computer() const { return *run.Army(kComputer); }
    // A gate or keep the computer's army holds was broken down.
    bool CastleBroken() {
        const CTerrainList* features = run.View().BattleTerrain;
        for (POSITION pos = features ? features->GetHeadPosition() : nullptr; pos;) {
            const CTerrain* t = features->GetTerrain(pos);
            if (t->GetFlagBit2() && t->IsHeldBy(kComputer) && t->m_nextState >= 3) return true;
        }
        return false;
    }

    // The other division of the computer's army with the most men standing
    // within kHeld of `target`, and how many (0: nobody stands there). A
    // division sent onto ground another one holds stays short of it however
    // it moves: the message tells such a placement from a march that stalled.
    std::pair<int, int> HeldBy(int i, CPoint target) const {
        int holder = -1, most = 0;
        for (POSITION pos = Computer().m_divisions.GetHeadPosition(); pos;) {
            const CDivision* o = Computer().m_divisions.GetDivision(pos);
            if (o->m_number == i || IsLost(o)) continue;
            int men = 0;
            for (POSITION bp = o->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = o->m_battalions.GetBattalion(bp);
                for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                    const CUnit* u = b->m_units.GetUnit(up);
                    if (!u->m_routed && !u->m_lost &&
                        Round(GetDistance(u->m_x, u->m_y, target.x, target.y, false)) <= kHeld)
                        ++men;
                }
            }
            if (men > most) holder = o->m_number, most = men;
        }
        return {holder, most};
    }

    // A division marches at two pixels in five ticks at the least (foot in
    // step, turning and waiting for its battalions) and settles on its point
    // within 400 ticks; it has arrived when its centre stands within half a
    // battalion's depth of the point.
    static constexpr uint32_t kSettle = 400, kTicksPerPixel = 3;
    static constexpr int kArrived = 60;
    // A point moved on by no more than this (the front creeping forward, the
    // placement turning to face a nearer enemy) is the same placement.
    static constexpr int kDrift = 100;
    // An enemy division nearer than this is in the way.
    static constexpr int kContact = 300;
    // The behaviour flags of a division standing guard by the commander.
    // The army counts its guards again at every evaluation: a guard it
    // takes off duty (its fighting divisions became fewer) joins a wing and
    // keeps its old order until its wing is ordered, while the one guard
    // left moves to the lone post; the post it was marching to is no
    // longer a placement of the army's.
    static constexpr int kCentreGuard = 0x101;
    // Men this near a placement point stand on the place (a division's
    // battalions stand about twice as far out from its centre).
    static constexpr int kHeld = 100;

    CBattleRunner run;
    bool moved[12] = {};
    Placement current[12];
    int judged[12] = {};
    int fought = 0;  // placements left to fight the enemy met on the way
};

// The army keeps its formation while it deploys against a whole army, and
// its deployment sends divisions on from their slots. It leaves the
// formation early only to engage (the posture that gives every division
// its head), or once the enemy broke the gate or keep of a castle it holds:
// its men lose heart (on C1M the passive army's formation stands a division
// against the castle's west wall, whose men break the north gate and the
// keep within the first 400 ticks).
TEST_P(FormationDeployment, OrdersKeepToTheFieldAndTheFormation) {
    ASSERT_NO_FATAL_FAILURE(Deploy(400));
    EXPECT_TRUE(!Computer().m_formationAbandoned || Computer().m_posture == 2 || CastleBroken())
        << "an army facing a whole army keeps its formation while it deploys (posture " << Computer().m_posture
        << ")";
    // The side the field favours (on C1M the computer's, which holds the
    // castle) holds its line: its deployment may keep every division in
    // its slot.
    if (!Computer().m_battlefieldFlag)
        EXPECT_GT(std::count(std::begin(moved), std::end(moved), true), 0) << "the deployment moved nobody";
}

// Every division reaches each point the deployment places it on and keeps
// it there long enough to march to, unless it meets the enemy on the way.
// On C1M the circle's lone post lies inside the castle,
// reached through the east gate the commander stands before.
TEST_P(FormationDeployment, EveryDivisionReachesItsPlace) {
    ASSERT_NO_FATAL_FAILURE(Deploy(2500));
    // Something was judged, unless the armies came to blows before any
    // placement had its time.
    EXPECT_GT(std::accumulate(std::begin(judged), std::end(judged), 0) + fought, 0)
        << "no placement was held long enough";
}

INSTANTIATE_TEST_SUITE_P(FieldsAndFormations, FormationDeployment,
                         ::testing::Combine(::testing::ValuesIn(kFields), ::testing::ValuesIn(kFormations)),
                         CaseName);

// Every preset against a computer army in formation 10: the battle ends
// within the day, and its opening, while the armies deploy and meet, draws
// alike when fought again.
class PresetAgainstComputer : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(PresetAgainstComputer, EndsAndRepeats) {
    const auto [field, id] = GetParam();
    CBattleSetupSpec spec = Battle(field, 80 + uint32_t(id));
    spec.computer[0] = spec.computer[1] = true;
    spec.formation[kComputer] = id;
    spec.formation[kPlayer] = 10;
    spec.divisionsOf[kComputer] = 6;  // the fewest that keep a formation
    spec.divisionsOf[kPlayer] = 3;
    const Fought f = Fight(spec);
    SCOPED_TRACE(Describe(f.result));
    ASSERT_TRUE(f.result.ended);
    EXPECT_EQ(f.result.sides[0].inBattle + f.result.sides[1].inBattle, 1) << "one army holds the field";
    constexpr uint32_t kOpening = 1500;
    Fought opening = f;
    opening.calls.resize(std::min<size_t>(f.calls.size(), kOpening));
    const Fought again = Fight(spec, kOpening);
    EXPECT_EQ(again.calls, opening.calls);
}

INSTANTIATE_TEST_SUITE_P(FieldsAndFormations, PresetAgainstComputer,
                         ::testing::Combine(::testing::ValuesIn(kFields), ::testing::ValuesIn(kFormations)),
                         CaseName);

}  // namespace

namespace {

// ------------------------------------------------------ AI mode 3

// The field `key` and its id.
int FieldId(const char* key) {
    for (int id = 0; id <= 38; ++id)
        if (GetBattlefieldKey(id) == key) return id;
    return -1;
}

// An order as the division holds it.
struct HeldOrder {
    int type = 0, x = 0, y = 0;
    bool operator==(const HeldOrder&) const = default;
};

// The order's point stands at a work of the field (a building, a castle
// work, a gate or a bridge) or at a place the field values, which the
// computer holds first (30 behind it, as a division holds one).
bool AtAWork(const CBattleGrid& grid, const HeldOrder& o) {
    const CTerrainList* terrain = grid.GetTerrainList();
    for (POSITION pos = terrain ? terrain->GetHeadPosition() : nullptr; pos;) {
        const CTerrain* t = terrain->GetTerrain(pos);
        const bool work =
            (t->m_flags & (CTerrain::kFlagBit7 | CTerrain::kFlagGarrison | CTerrain::kFlagBit3)) || t->m_value > 0;
        if (work && Round(GetDistance(t->m_x, t->m_y, o.x, o.y, false)) <= 31) return true;
    }
    return false;
}

// The computer opens in AI mode 3, as in the game, against a player whose
// divisions attack straight across at once. Once the battle is joined its
// divisions take the field's works and stand there, and it answers the
// attack: its orders change after the contact, divisions going for the
// player's. The battle is one where the computer keeps to mode 3 throughout:
// one whose draw sends it to the general attack against the player's guns
// (mode 1 for good) no longer shows mode 3's answer.
TEST(ComputerInModeThree, HoldsTheWorksAndAnswersTheAttack) {
    CBattleSetupSpec spec = Battle("A1M", 4);
    spec.computer[kPlayer] = false;
    spec.computer[kComputer] = true;
    spec.aiMode[kComputer] = 3;
    spec.divisionsOf[kComputer] = 5;
    spec.divisionsOf[kPlayer] = 4;
    CBattleRunner run;
    std::string error;
    ASSERT_TRUE(run.Load(spec, error)) << error;
    BYTE first = 0, second = 0;
    GetLoadingBattlefieldFlags(FieldId("A1M"), first, second);
    EXPECT_EQ(run.Army(0)->m_battlefieldFlag, first);
    EXPECT_EQ(run.Army(1)->m_battlefieldFlag, second);
    run.ScriptAttackAcross(1, kPlayer);
    CArmy& ai = *run.Army(kComputer);
    std::map<int, HeldOrder> atJoining;
    uint32_t joined = 0;
    int special = 0, answers = 0;
    while (run.View().BattleTick < 6000 && run.Step()) {
        ASSERT_EQ(ai.m_aiMode, 3) << "the computer left mode 3 at tick " << run.View().BattleTick;
        if (!ai.m_battleJoined) continue;
        for (POSITION pos = ai.m_divisions.GetHeadPosition(); pos;) {
            const CDivision* d = ai.m_divisions.GetDivision(pos);
            const HeldOrder o{d->m_order.m_type, d->m_order.m_x, d->m_order.m_y};
            if (!joined) { atJoining[d->m_number] = o; continue; }
            if (o == atJoining[d->m_number]) continue;
            special += d->m_flags == 0x4000 && o.type == ORDER_STAND_GROUND && AtAWork(run.Grid(), o);
            const CDivision* e = ai.m_opponent->m_divisions.FindNearest(o.x, o.y, FALSE, FALSE, 200);
            answers += (o.type == ORDER_ATTACK || o.type == ORDER_ALLOUT_ATTACK) && e != nullptr;
            atJoining[d->m_number] = o;
        }
        if (!joined) joined = run.View().BattleTick;
    }
    ASSERT_GT(joined, 0u) << "the battle was never joined";
    EXPECT_GT(special, 0) << "no division was sent to stand at a work of the field";
    EXPECT_GT(answers, 0) << "no division went for the attackers";
}

// The computer's divisions' orders, by index.
std::map<int, HeldOrder> OrdersOf(const CArmy& army) {
    std::map<int, HeldOrder> orders;
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = army.m_divisions.GetDivision(pos);
        orders[d->m_number] = HeldOrder{d->m_order.m_type, d->m_order.m_x, d->m_order.m_y};
    }
    return orders;
}

// The army's soldiers, and whether one of its men is at blows.
std::pair<int, bool> SoldiersAndBlows(const CArmy& army) {
    int soldiers = 0;
    bool blows = false;
    for (POSITION dp = army.m_divisions.GetHeadPosition(); dp;) {
        const CDivision* d = army.m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                const CUnit* u = b->m_units.GetUnit(up);
                soldiers += std::max(0, int(u->m_headCount));
                blows = blows || (u->m_active && u->GetBehaviour() == 7);
            }
        }
    }
    return {soldiers, blows};
}

// Gifu as the single-battle menu gives it, the player giving no order: the
// computer holds the field's flag behind its works, and the player's
// archers shoot at one of its divisions marching to its place. Struck, the
// computer answers within a few thinks: a division goes for the player's
// men. So it does deploying in its formation (mode 2) and in mode 3, as the
// game opens the battle. It used to stand for the whole battle, shot at
// and touched, without a single order changing. The run stops at the
// answer (about 400 ticks).
TEST(ComputerOnItsWorks, AnswersTheEnemyThatStrikesIt) {
    for (const int mode : {2, 3}) {
        SCOPED_TRACE("AI mode " + std::to_string(mode));
        CBattleSetupSpec spec = Battle("A1M", 7);
        ASSERT_TRUE(SetCatalogueBattle(MenuPictures::kSpotBattles[10], spec));
        ASSERT_EQ(spec.scenario, "Gifu.vmd");
        spec.computer[kPlayer] = false;
        spec.aiMode[kComputer] = mode;
        CBattleRunner run;
        std::string error;
        ASSERT_TRUE(run.Load(spec, error)) << error;
        const CArmy& ai = *run.Army(kComputer);
        ASSERT_TRUE(ai.m_battlefieldFlag) << "the computer should hold the field's flag";
        std::map<int, HeldOrder> before = OrdersOf(ai);
        int soldiers = SoldiersAndBlows(ai).first;
        uint32_t struck = 0, answered = 0;
        while (run.View().BattleTick < 1500 && run.Step()) {
            const uint32_t tick = run.View().BattleTick;
            const std::map<int, HeldOrder> now = OrdersOf(ai);
            if (!struck) {
                const auto [left, blows] = SoldiersAndBlows(ai);
                // The orders of the tick before: the army may answer in
                // the very tick its men are struck.
                if (left < soldiers || blows) struck = tick;
                else before = now;
                soldiers = left;
            }
            if (struck) {
                for (const auto& [index, o] : now) {
                    if (o == before[index]) continue;
                    const bool attack = o.type == ORDER_ATTACK || o.type == ORDER_ALLOUT_ATTACK;
                    if (attack && ai.m_opponent->m_divisions.FindNearest(o.x, o.y, FALSE, TRUE, 200)) answered = tick;
                }
                if (answered || tick > struck + 400) break;
            }
        }
        ASSERT_GT(struck, 0u) << "the player's men never struck the computer's";
        EXPECT_GT(answered, 0u) << "struck at tick " << struck << ", no division went for the player's men";
    }
}

// The commander's formation (103), third tie, the battle joined and the
// enemy's detachments in play but too few to fear: the commander's division
// is placed about its own position, defending while the army stands within
// 400 of its point, attacking once the army has moved on past that.
TEST(CommanderFormation, TheThirdTieDefendsNearTheArmysPointAndAttacksBeyondIt) {
    CBattleSetupSpec spec = AgainstPassive("A1M", 3, 3, 6);
    spec.formation[kComputer] = 103;
    CBattleRunner run;
    std::string error;
    ASSERT_TRUE(run.Load(spec, error)) << error;
    CArmy& army = *run.Army(kComputer);
    ASSERT_EQ(army.m_formationList->GetRootIDOf(army.m_formation), 103);
    army.m_randomTie = 3;
    army.m_battleJoined = 1;
    army.m_posture = 4;
    army.m_opponent->m_detachmentsInPlay = 1;  // none of them outside their ground
    army.m_tickCount = 100;                    // a tick the placement acts on
    CDivision* first = army.GetDivision(0, FALSE);
    ASSERT_NE(first, nullptr);
    const CPoint point = army.m_armyPoint;
    struct Case {
        int off;
        bool defends;
    };
    for (const Case c : {Case{0, true}, Case{400, true}, Case{401, false}, Case{700, false}}) {
        army.SetPosition(point.x - c.off, point.y);
        first->m_order = CObjective();
        CArmyAI().CommandDivisionStep(army);
        const int type = first->m_order.m_type;
        if (c.defends) EXPECT_EQ(type, ORDER_DEFENSE) << "the army " << c.off << " from its point";
        else EXPECT_TRUE(type == ORDER_ATTACK || type == ORDER_ALLOUT_ATTACK)
            << "the army " << c.off << " from its point: order " << type;
        EXPECT_EQ(army.m_posture, 4) << "placed, not sent to attack the headquarters";
    }
}

// The computer's six divisions in mode 3 against the player's two, who give
// no orders. Its men take the player's two headquarters (the flags the map
// places for them) and the player's army breaks; from its next think once
// the player's commander is out of its reach (he may still stand in its
// front, and it attacks him there) the computer pursues, and not before
// the flags fell.
TEST(ComputerPursuit, TakesTheHeadquartersAndPursuesTheBrokenArmy) {
    CBattleSetupSpec spec = AgainstPassive("A4L", 4, 3, 6);
    spec.aiMode[kComputer] = 3;
    CBattleRunner run;
    std::string error;
    ASSERT_TRUE(run.Load(spec, error)) << error;
    const CArmy& ai = *run.Army(kComputer);
    const CArmy& player = *run.Army(kPlayer);
    for (int place = 0; place < 2; ++place) {
        ASSERT_NE(player.m_headquarters[place], nullptr) << "the map's headquarters " << place;
        EXPECT_EQ(ai.m_markers[place], player.m_headquarters[place]) << "the computer's target " << place;
    }
    uint32_t fell = 0, outOfReach = 0, pursued = 0;
    while (run.View().BattleTick < 2000 && run.Step()) {
        const uint32_t tick = run.View().BattleTick;
        if (!fell && !player.m_headquartersIntact) fell = tick;
        if (fell && !outOfReach && !ai.TestOpposingCommand()) outOfReach = tick;
        if (ai.m_posture == 4096 && !pursued) pursued = tick;
    }
    ASSERT_GT(fell, 0u) << "the player's headquarters never fell";
    ASSERT_GT(outOfReach, 0u) << "the player's commander stayed in reach";
    EXPECT_GE(pursued, fell) << "pursuit before the headquarters fell";
    EXPECT_LE(pursued, outOfReach + 20) << "no pursuit at the thinks after the commander went out of reach";
}

// ------------------------------------------- the commander's division pressed

// At a tick the commander of `army` is in danger, on his own division
// worn and pressed hard: the first danger flag, which nothing in the
// battle raises, keeps the division's own flag down, and once the division
// is pressed less the army's flag and both of the division's fall. The
// army and the division are left as they were; the step gives no orders
// to an army that stands in no commander's formation on a field that
// favours neither side.
void ProbeDangerFlags(CArmy& army) {
    CDivision* first = army.GetDivision(0, TRUE);
    ASSERT_NE(army.m_formationList->GetRootIDOf(army.m_formation), 103);
    ASSERT_FALSE(army.m_battlefieldFlag);
    const BYTE level = first->m_pressure;
    first->m_pressure = 3;
    FirstDangerFlag(first) = 1;
    DangerFlag(first) = 0;
    CArmyAI().CommandDivisionStep(army);
    EXPECT_TRUE(army.m_commanderInDanger);
    EXPECT_EQ(DangerFlag(first), 0);
    first->m_pressure = 2;
    DangerFlag(first) = 1;
    CArmyAI().CommandDivisionStep(army);
    EXPECT_FALSE(army.m_commanderInDanger);
    EXPECT_EQ(FirstDangerFlag(first), 0);
    EXPECT_EQ(DangerFlag(first), 0);
    first->m_pressure = level;
    CArmyAI().CommandDivisionStep(army);
    EXPECT_TRUE(army.m_commanderInDanger);
    EXPECT_EQ(DangerFlag(first), 1);
}

// Three divisions of the computer's against ten on A2M: its commander's
// division, worn below 0.6 of its men and pressed by more enemies than it
// has men, puts the commander in danger, and soon after the whole army,
// beaten four to one, withdraws off the field on its own side. The
// division's contact byte, which only says whether its front is at blows,
// never tells how hard it is pressed. The division's own danger flag
// rises with the army's. (A withdrawal may first be ordered at tick 1500,
// and most beaten armies are destroyed before it: of seeds 1 to 16 here,
// 12, 14 and 15 show both the danger and the withdrawal.)
TEST(ComputerCommanderPressed, PutsTheCommanderInDangerAndTheBeatenArmyWithdraws) {
    CBattleSetupSpec spec = Battle("A2M", 12);
    spec.computer[0] = spec.computer[1] = true;
    spec.divisionsOf[0] = 10;
    spec.divisionsOf[kComputer] = 3;
    CBattleRunner run;
    std::string error;
    ASSERT_TRUE(run.Load(spec, error)) << error;
    const CArmy& weak = *run.Army(kComputer);
    uint32_t danger = 0, flagMismatches = 0, firstFlagTicks = 0;
    int highestContactByte = 0;
    while (!weak.m_withdrawn && run.View().BattleTick < 2500 && run.Step()) {
        const CDivision* first = weak.GetDivision(0, TRUE);
        if (const CDivision* commanders = weak.GetDivision(0, FALSE)) {
            flagMismatches += DangerFlag(commanders) != weak.m_commanderInDanger;
            firstFlagTicks += FirstDangerFlag(commanders) != 0;
        }
        if (first) highestContactByte = std::max(highestContactByte, int(first->m_contact));
        if (danger || !weak.m_commanderInDanger) continue;
        danger = run.View().BattleTick;
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsBelowStrength(0.6));
        EXPECT_EQ(ContactLevel(first), 3);
        ProbeDangerFlags(*run.Army(kComputer));
    }
    EXPECT_LE(highestContactByte, 1);
    EXPECT_GT(danger, 0u) << "the commander was never in danger";
    EXPECT_EQ(flagMismatches, 0u) << "ticks at which the division's danger flag and the army's differ";
    EXPECT_EQ(firstFlagTicks, 0u);
    ASSERT_TRUE(weak.m_withdrawn) << "the army never withdrew";
    EXPECT_GE(run.View().BattleTick, 1500u) << "a withdrawal before the battle's first 1500 ticks";
    EXPECT_LE(weak.m_forceRatio, 0.25f);
    run.Run(run.View().BattleTick + 20);
    for (POSITION pos = weak.m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = weak.m_divisions.GetDivision(pos);
        if (IsLost(d)) continue;
        EXPECT_EQ(d->m_order.m_type, 256) << "division " << d->m_number;
        EXPECT_GE(d->m_order.m_x, 2900) << "division " << d->m_number << " leaves on its own side";
    }
}

// ------------------------------------------------- the army's zone lists

// What a zone of `army`'s must list of `group` (1 its own men, 0 the
// enemy's): every man on the field, not lost, the centre of whose occupied
// rectangle the zone holds, in the order of the army's roster and then the
// enemy's.
std::vector<CUnit*> ZoneHolds(const CArmy& army, const CRect& zone, int group) {
    std::vector<CUnit*> out;
    const CArmy* side = group == 1 ? &army : static_cast<const CArmy*>(army.m_opponent);
    for (POSITION dp = side->m_divisions.GetHeadPosition(); dp;) {
        CDivision* d = side->m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            CBattalion* b = d->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                CUnit* u = b->m_units.GetUnit(up);
                const CRect& r = u->m_rcOccupied;
                if (!u->m_lost && u->m_present && zone.PtInRect(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)))
                    out.push_back(u);
            }
        }
    }
    return out;
}

std::vector<CUnit*> Listed(const CUnitList& list) {
    std::vector<CUnit*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetUnit(pos));
    return out;
}

// Each zone of the army's division `index` (every division when -1) still
// standing, and of its battalions not routed, lists exactly the men it
// holds. Returns how many men the lists held.
size_t ExpectZonesFilled(const CArmy& army, int index) {
    size_t listed = 0;
    for (POSITION dp = army.m_divisions.GetHeadPosition(); dp;) {
        CDivision* d = army.m_divisions.GetDivision(dp);
        if (IsLost(d) || (index != -1 && d->m_number != index)) continue;
        for (int group = 0; group < 2; ++group)
            for (int z = 0; z < 4; ++z)
                for (int p = 0; p < 3; ++p) {
                    const auto units = Listed(d->m_zoneUnits[group][z][p]);
                    EXPECT_EQ(units, ZoneHolds(army, d->m_zones[z][p], group))
                        << "division " << d->m_number << " zone " << z << "." << p << " group " << group;
                    listed += units.size();
                }
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            CBattalion* b = d->m_battalions.GetBattalion(bp);
            if (b->m_routed) continue;
            for (int group = 0; group < 2; ++group)
                for (int z = 0; z < ZONE_COUNT; ++z)
                    for (int p = 0; p < 3; ++p) {
                        const auto units = Listed(b->m_watch[group][z][p]);
                        EXPECT_EQ(units, ZoneHolds(army, b->m_zones[z][p], group))
                            << "division " << d->m_number << " battalion zone " << z << "." << p << " group " << group;
                        listed += units.size();
                    }
        }
    }
    return listed;
}

// Two computer armies of fifteen divisions, met in the middle of the field:
// after the army fills the zones of one division, and then of all, every
// zone lists the men it holds, in roster order.
TEST(ArmyZones, ListTheMenTheyHoldInRosterOrder) {
    CBattleSetupSpec spec = Battle("A1M", 1);
    spec.computer[0] = spec.computer[1] = true;
    CBattleRunner run;
    std::string error;
    ASSERT_TRUE(run.Load(spec, error)) << error;
    ASSERT_FALSE(run.Run(650).ended);
    for (int side = 0; side < 2; ++side) {
        CArmy& army = *run.Army(side);
        const CDivision* standing = nullptr;
        for (POSITION pos = army.m_divisions.GetHeadPosition(); pos && !standing;)
            if (const CDivision* d = army.m_divisions.GetDivision(pos); !IsLost(d)) standing = d;
        ASSERT_NE(standing, nullptr) << "side " << side;
        army.ProcessQueuedDivision(standing->m_number);
        EXPECT_GT(ExpectZonesFilled(army, standing->m_number), 0u) << "side " << side;
        army.ProcessQueuedDivision(-1);
        EXPECT_GT(ExpectZonesFilled(army, -1), 100u) << "side " << side;
    }
}

}  // namespace
