// Runs one headless battle and prints a digest of it: the count of random
// draws after every tick and every unit's position and morale at the end,
// folded into one number. Two builds of the game that give the same digest
// computed the same battle; CI compares an unoptimised build with the
// optimised one.
//
//   velmor-battle-digest KIT [FIELD [TICKS [SEED [TRACE [SCRIPT]]]]]
//
// SCRIPT "attack" gives both armies to the script, every division ordered
// to attack straight across the field at tick 1; "ai" (the default) leaves
// both to the computer; "assault" sends only the first army across while
// the second holds its ground; "deployN" leaves the first army without
// orders while the second (the computer's, level 3) deploys in formation N.
// With TRACE above 0 it prints, every TRACE ticks, what each side's units
// are doing: the questions to ask of a battle that does not end
// (TRACE_DIVISIONS=1 adds each division, TRACE_UNITS=N the battalions and
// men of division N with their watch counts and what stands a step away
// from each man, TRACE_ZONES=1 the battalions' watch zones, TRACE_MAP="X0
// Y0 X1 Y1" a map of that part of the field, TRACE_FEATURES=1 the field's
// terrain features when loaded and at the end, TRACE_AI=1 what each army's
// battle AI reads: its formation's root, whether the battle is joined, the
// field's flag, its level and tie, its force ratio and the divisions the
// enemy struck). AIMODE=N opens the computer's armies in AI mode N (the
// game's battles open in mode 3; by default the army deploys in its
// formation, mode 2). With CHECK_STILL=N it reports every
// division that stood still for more than N ticks out of contact while its
// order's point lay more than 150 away, with how its men stand then
// (STILL_DETAIL=1 adds what its battalions and men were doing then).
// "deployN" with seed 60 + N on a field is the deployment test's battle of
// formation N there. "passive" gives the first army to a player who gives no
// order, the second to the computer; "charge" is the same player sending
// every division of his to attack all out across the field at the first
// second. BATTLE=N fights battle N of the catalogue (its world file, its
// two houses and its battlefield; FIELD is then ignored); SPOT=N the battle
// of the single-battle menu's spot N (0..15). With TABLE=1 the
// run ends with a "table" line: the smallest distance between the two
// armies' men at the first tick, when they first came to blows, when the
// second army's divisions first changed their orders after that and how
// often, which side won and when, and per side the men lost a minute of
// melee, the soldiers lost a minute per man at blows, the divisions that
// were ever ordered to retreat or to regroup, the divisions routed and the
// generals (and marshall) fallen (scripts/battle-table runs it over many
// battles).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Animate/MenuPictureNames.h"
#include "army/Army.h"
#include "battle/BattleRunner.h"
#include "core/Random.h"
#include "field/BattleGrid.h"
#include "field/BattlefieldTables.h"
#include "field/Terrain.h"
#include "shell/OrvaneView.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"

namespace {

struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

// What stands a step away from a unit in its eight directions, from north
// clockwise: "." free, "G" ground, "F" a friend, "E" an enemy.
std::string Probes(const CUnit& u) {
    std::string out;
    if (!u.m_grid) return out;
    for (int f = 0; f < 8; ++f) {
        const CPoint d = GetDirectionVector(f, std::max(1, int(u.m_speed + 0.5)));
        CRect r = u.GetTestRect();
        r.OffsetRect(CPoint(int(u.m_exactPos.x) + d.x, int(u.m_exactPos.y) + d.y));
        CObList own, others;
        u.m_grid->GetElementsInRect(r, &own, &others, u.m_armyId);
        if (POSITION self = own.Find(const_cast<CUnit*>(&u))) own.RemoveAt(self);
        out += u.m_grid->IsRectGround(r) ? 'G' : others.GetCount() ? 'E' : own.GetCount() ? 'F' : '.';
    }
    return out;
}

// TRACE_MAP="X0 Y0 X1 Y1" draws that part of the field in cells of 20:
// "#" ground, a letter for a unit (side 0 lower case, side 1 upper case,
// "a" for division 0), "." open ground.
void TraceMap(CBattleRunner& runner, const char* spec) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(spec, "%d %d %d %d", &x0, &y0, &x1, &y1) != 4) return;
    const CBattleGrid* grid = nullptr;
    std::vector<const CDivision*> sides[2];
    for (int side = 0; side < 2; ++side)
        for (POSITION dp = runner.Army(side)->m_divisions.GetHeadPosition(); dp;) {
            const CDivision* d = runner.Army(side)->m_divisions.GetDivision(dp);
            sides[side].push_back(d);
            if (d->m_grid) grid = d->m_grid;
        }
    if (!grid) return;
    for (int y = y0; y < y1; y += 20) {
        std::string row;
        for (int x = x0; x < x1; x += 20) {
            std::vector<CArmyElement*> here;
            grid->GetElementsInRect(CRect(x, y, x + 19, y + 19), here);
            char c = grid->IsRectGround(CRect(x + 5, y + 5, x + 14, y + 14)) ? '#' : '.';
            for (CArmyElement* e : here)
                if (const CUnit* u = dynamic_cast<const CUnit*>(e)) {
                    const CDivision* d = u->GetDivision();
                    const int n = d ? d->m_number : 25;
                    const bool first = std::find(sides[0].begin(), sides[0].end(), d) != sides[0].end();
                    c = char((first ? 'a' : 'A') + n);
                }
            row += c;
        }
        std::printf("  %4d %s\n", y, row.c_str());
    }
}

void Trace(CBattleRunner& runner) {
    std::printf("tick %u draws %d", runner.View().BattleTick, RandCallCount);
    for (int side = 0; side < 2; ++side) {
        const CArmy* army = runner.Army(side);
        int live = 0, moving = 0, fighting = 0, fleeing = 0, shooting = 0, routedB = 0;
        double morale = 0;
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp;) {
            const CDivision* d = army->m_divisions.GetDivision(dp);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                routedB += b->m_routed != 0;
                for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                    const CUnit* u = b->m_units.GetUnit(up);
                    if (!u->m_active) continue;
                    ++live;
                    morale += u->m_morale;
                    int beh = u->GetBehaviour();
                    if ((beh == 5 || u->m_fleeing) && getenv("TRACE_FLEE") && fleeing < 25)
                        std::printf("    flee s%d %d,%d -> %d,%d steps %d blk %d failed %d speed %.2f field %d,%d,%d,%d\n", side,
                                    u->m_x, u->m_y, u->m_action.m_x, u->m_action.m_y, u->m_steps.GetCount(),
                                    u->m_blockedTicks, u->m_failedMoves, u->m_speed, u->m_fieldRect.left, u->m_fieldRect.top,
                                    u->m_fieldRect.right, u->m_fieldRect.bottom);
                    // A shooting unit counts as engaged too: shooting first.
                    if (beh == 5 || u->m_fleeing) ++fleeing;
                    else if (beh == 8) ++shooting;
                    else if (beh == 7 || u->m_contact) ++fighting;
                    else if (u->m_steps.GetCount() > 0) ++moving;
                }
            }
        }
        // The headquarters: each one's state (3 or 4: lost), "-" when the
        // army has none.
        std::string hq;
        for (const CKeyPoint* k : army->m_headquarters) hq += k ? std::to_string(k->m_currentState) : std::string("-");
        std::printf(" | side %d in %d mode %d posture %d hq %s live %d mov %d fight %d shoot %d flee %d routedB %d morale %.0f",
                    side, army->m_active, army->m_aiMode, army->m_posture, hq.c_str(), live, moving, fighting, shooting,
                    fleeing, routedB, live ? morale / live : 0.0);
    }
    std::printf(" | missiles %d\n", runner.View().BattleMissiles.GetCount());
    if (getenv("TRACE_AI"))
        for (int side = 0; side < 2; ++side) {
            const CArmy* a = runner.Army(side);
            std::printf("  ai s%d root %d joined %d share %.3f flag %d level %d tie %d ratio %.3f slots %d holding %d "
                        "abandoned %d struck %x\n",
                        side, a->m_rootFormationId, a->m_battleJoined, a->m_divisionShare, a->m_battlefieldFlag,
                        a->m_aiLevel, a->m_randomTie, a->m_forceRatio, a->m_slotCounter, a->m_holding,
                        a->m_formationAbandoned, unsigned(a->m_struck));
        }
    if (getenv("TRACE_DIVISIONS"))
        for (int side = 0; side < 2; ++side)
            for (POSITION dp = runner.Army(side)->m_divisions.GetHeadPosition(); dp;) {
                const CDivision* d = runner.Army(side)->m_divisions.GetDivision(dp);
                std::printf("  s%d d%d at %d,%d order %d (%d,%d) idle %d contact %d routed %d active %d\n", side, d->m_number,
                            d->m_x, d->m_y, d->m_order.m_type, d->m_order.m_x, d->m_order.m_y, d->m_idle, d->m_contact,
                            d->m_routed, d->m_active);
                if (getenv("TRACE_UNITS") && d->m_number == std::atoi(getenv("TRACE_UNITS")))
                    for (POSITION b = d->m_battalions.GetHeadPosition(); b;) {
                        const CBattalion* bt = d->m_battalions.GetBattalion(b);
                        std::printf("    batt%d type %d %d,%d act %d (%d,%d) halted %d reached %d legs %d routed %d stand %d busy %d "
                                    "leg still %d nearest %d enemies/friends near %d/%d own %d/%d far %d/%d\n",
                                    bt->m_number, bt->m_battType, bt->m_x, bt->m_y, bt->m_action.m_type, bt->m_action.m_x,
                                    bt->m_action.m_y, bt->m_halted, bt->m_standingReached, bt->m_objectives.GetCount(),
                                    bt->m_routed, bt->m_standingOrder.m_type, bt->m_busy, bt->m_legStill, bt->m_legNearest,
                                    bt->CountWatch(true, ZONE_NEAR_FRONT),
                                    bt->CountWatch(false, ZONE_NEAR_FRONT), bt->CountWatch(true, ZONE_OWN),
                                    bt->CountWatch(false, ZONE_OWN), bt->CountWatch(true, ZONE_FAR_FRONT),
                                    bt->CountWatch(false, ZONE_FAR_FRONT));
                        if (getenv("TRACE_ZONES"))
                            for (int z = 0; z < ZONE_COUNT; ++z)
                                std::printf("      zone %d: %d,%d-%d,%d %d,%d-%d,%d %d,%d-%d,%d\n", z, bt->m_zones[z][0].left,
                                            bt->m_zones[z][0].top, bt->m_zones[z][0].right, bt->m_zones[z][0].bottom,
                                            bt->m_zones[z][1].left, bt->m_zones[z][1].top, bt->m_zones[z][1].right,
                                            bt->m_zones[z][1].bottom, bt->m_zones[z][2].left, bt->m_zones[z][2].top,
                                            bt->m_zones[z][2].right, bt->m_zones[z][2].bottom);
                        for (POSITION u = bt->m_units.GetHeadPosition(); u;) {
                            const CUnit* un = bt->m_units.GetUnit(u);
                            std::printf("      u%d k%d %d,%d beh %d act (%d,%d) steps %d pend %d blk %d arr %d mor %.0f act %d "
                                        "slot %d probes %s rect %d,%d,%d,%d\n",
                                        un->m_number, un->m_kind, un->m_x, un->m_y, un->GetBehaviour(), un->m_action.m_x,
                                        un->m_action.m_y, un->m_steps.GetCount(), un->m_pending.GetCount(),
                                        un->m_blockedTicks, un->m_arrived, un->m_morale, un->m_active, un->m_atSlot,
                                        Probes(*un).c_str(), un->m_moveRect.left, un->m_moveRect.top,
                                        un->m_moveRect.right, un->m_moveRect.bottom);
                        }
                    }
            }
}

// How a division's live men stand: how many ride, how many were blocked
// since their last step began, how many have no heading and how many rest
// at their places.
std::string MenSummary(const CDivision& d) {
    int live = 0, blocked = 0, noHeading = 0, resting = 0, mounted = 0;
    for (POSITION b = d.m_battalions.GetHeadPosition(); b;) {
        const CBattalion* bt = d.m_battalions.GetBattalion(b);
        for (POSITION u = bt->m_units.GetHeadPosition(); u;) {
            const CUnit* un = bt->m_units.GetUnit(u);
            if (!un->m_active) continue;
            ++live;
            mounted += un->IsMounted() != 0;
            blocked += un->m_blockedTicks > 0;
            noHeading += un->m_heading.x == 0 && un->m_heading.y == 0;
            resting += un->m_steps.IsEmpty() && un->m_pending.IsEmpty() && un->m_atSlot;
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, " men %d mounted %d blocked %d unheaded %d resting %d", live, mounted, blocked,
                  noHeading, resting);
    return text;
}

// The field's terrain features with their states and countdowns.
void TraceFeatures(CBattleRunner& runner) {
    std::vector<CTerrain*> features;
    runner.Grid().NotifyElementsInRect(CRect(0, 0, 2999, 1999), features);
    for (const CTerrain* t : features)
    {
        std::printf("feature type %d at %d,%d value %d holder %d frame %d animated %d state %d next %d countdown %d running %d flags %x", t->m_objectType, t->m_x,
                    t->m_y, t->m_value, t->m_armyFilter, t->m_frame, int(t->m_animated), t->m_currentState, t->m_nextState, t->m_countdown, t->m_countdownActive, t->m_flags);
        for (int st = 0; st < 5; ++st)
            if (const CTerrainRegion* r = t->GetRegion(st)) {
                const CRect b = r->GetBounds();
                std::printf(" [%d: %d rects %d,%d-%d,%d frames %d-%d]", st, int(r->rects.size()), b.left, b.top, b.right, b.bottom, r->firstFrame, r->lastFrame);
            }
        std::printf("\n");
    }
}

// Divisions that stand still out of contact while their order's point lies
// far off: with CHECK_STILL=N every division is watched every tick, and one
// that stays within kStillReach of where it stood for more than N ticks,
// none of its men at blows, with an order more than kFarOrder away, is reported
// once per spell ("still ..."). The spells end the run's last line.
// What a division reported still is doing: its step, and for each battalion
// its leg, standing order, hold, watch counts and its men's behaviours, with
// the men that have an enemy within 60.
void Detail(const CDivision& d) {
    std::printf("  step %d (%d,%d) idle %d\n", d.m_action.m_type, d.m_action.m_x, d.m_action.m_y, d.m_idle);
    for (POSITION b = d.m_battalions.GetHeadPosition(); b;) {
        const CBattalion* bt = d.m_battalions.GetBattalion(b);
        if (bt->m_routed) continue;
        int beh[17] = {}, close = 0, live = 0;
        for (POSITION u = bt->m_units.GetHeadPosition(); u;) {
            const CUnit* un = bt->m_units.GetUnit(u);
            if (un->m_routed || !un->m_active) continue;
            ++live;
            const int k = un->GetBehaviour();
            if (k >= 0 && k <= 16) ++beh[k];
            for (POSITION e = un->m_enemies.GetHeadPosition(); e;) {
                const CUnit* en = un->m_enemies.GetUnit(e);
                const int64_t dx = en->m_x - un->m_x, dy = en->m_y - un->m_y;
                if (en->m_active && dx * dx + dy * dy <= 3600) {
                    ++close;
                    break;
                }
            }
        }
        std::printf("    b%d t%d leg %d stand %d busy %d contact %d near %d/%d own %d/%d far %d/%d live %d close %d beh",
                    bt->m_number, bt->m_battType, bt->m_action.m_type, bt->m_standingOrder.m_type, bt->m_busy,
                    bt->m_contact, bt->CountWatch(true, ZONE_NEAR_FRONT), bt->CountWatch(false, ZONE_NEAR_FRONT),
                    bt->CountWatch(true, ZONE_OWN), bt->CountWatch(false, ZONE_OWN), bt->CountWatch(true, ZONE_FAR_FRONT),
                    bt->CountWatch(false, ZONE_FAR_FRONT), live, close);
        for (int k = 0; k <= 16; ++k)
            if (beh[k]) std::printf(" %d:%d", k, beh[k]);
        std::printf("\n");
    }
}

class StillWatch {
public:
    explicit StillWatch(uint32_t limit) : m_limit(limit) {}
    void Tick(CBattleRunner& runner) {
        const uint32_t tick = runner.View().BattleTick;
        for (int side = 0; side < 2; ++side)
            for (POSITION dp = runner.Army(side)->m_divisions.GetHeadPosition(); dp;) {
                const CDivision* d = runner.Army(side)->m_divisions.GetDivision(dp);
                Spell& s = m_spells[side][d->m_number & 15];
                const bool onField = d->m_x >= 0 && d->m_y >= 0 && d->m_x < 3000 && d->m_y < 2000;
                const bool ordered = d->m_order.m_x != -1000 && d->m_order.m_y != -1000;
                const bool far = ordered && Dist2(d->m_x, d->m_y, d->m_order.m_x, d->m_order.m_y) > kFarOrder * kFarOrder;
                const bool waiting = !d->m_routed && d->m_active && onField && far && !InContact(*d);
                if (!waiting || Dist2(d->m_x, d->m_y, s.x, s.y) > kStillReach * kStillReach) {
                    s = Spell{d->m_x, d->m_y, tick, false};
                    continue;
                }
                if (!s.reported && tick - s.since > m_limit) {
                    s.reported = true;
                    ++m_count;
                    std::printf("still s%d d%d since tick %u at %d,%d order %d (%d,%d)%s\n", side, d->m_number, s.since, d->m_x,
                                d->m_y, d->m_order.m_type, d->m_order.m_x, d->m_order.m_y, MenSummary(*d).c_str());
                    if (getenv("STILL_DETAIL")) Detail(*d);
                }
            }
    }
    int Count() const { return m_count; }

private:
    // In contact: the division's own byte (its front battalions fight), or
    // any of its men at blows, wherever he stands.
    static bool InContact(const CDivision& d) {
        if (d.m_contact) return true;
        for (POSITION bp = d.m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d.m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                const CUnit* u = b->m_units.GetUnit(up);
                if (u->m_active && u->m_contact) return true;
            }
        }
        return false;
    }
    static constexpr int64_t kFarOrder = 150, kStillReach = 25;
    static int64_t Dist2(int x1, int y1, int x2, int y2) {
        const int64_t dx = x2 - x1, dy = y2 - y1;
        return dx * dx + dy * dy;
    }
    struct Spell {
        int x = -1000, y = -1000;
        uint32_t since = 0;
        bool reported = false;
    };
    Spell m_spells[2][16];
    uint32_t m_limit;
    int m_count = 0;
};

// Battle ticks a second at the game's usual pace.
constexpr uint32_t kTicksPerSecond = 8;

std::string Clock(int64_t tick) {
    if (tick < 0) return "-";
    char text[16];
    const int64_t s = tick / kTicksPerSecond;
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

// What the battle table asks of one battle, watched tick by tick.
class TableWatch {
public:
    void Tick(CBattleRunner& runner) {
        const uint32_t tick = runner.View().BattleTick;
        if (tick == 1) m_firstDistance = SmallestDistance(runner);
        bool blows = false;
        for (int side = 0; side < 2; ++side)
            ForUnits(runner, side, [&](const CUnit& u) {
                const bool fighting = u.m_active && u.m_headCount > 0 && u.GetBehaviour() != 5;
                UnitState& st = m_units[&u];
                if (!st.seen) st = UnitState{true, false, false, u.m_headCount};
                if (fighting) st.stood = true;
                else if (st.stood && !st.lost) st.lost = true, ++m_lost[side];
                if (u.m_headCount < st.headCount) m_soldiersLost[side] += st.headCount - std::max(0, u.m_headCount);
                st.headCount = std::max(0, u.m_headCount);
                if (u.m_active && u.GetBehaviour() == 7) {
                    ++m_meleeManTicks[side];
                    blows = true;
                }
            });
        // What became of each division and general: an order to retreat
        // or regroup once given, a division routed, a general or the
        // marshall down.
        for (int side = 0; side < 2; ++side) {
            for (POSITION dp = runner.Army(side)->m_divisions.GetHeadPosition(); dp;) {
                const CDivision* d = runner.Army(side)->m_divisions.GetDivision(dp);
                const uint32_t bit = 1u << (d->m_number & 31);
                if (d->m_order.m_type == 256) m_retreated[side] |= bit;
                if (d->m_order.m_type == 64) m_regrouped[side] |= bit;
                if (d->m_routed) m_routed[side] |= bit;
            }
            ForUnits(runner, side, [&](const CUnit& u) {
                if ((u.m_kind == KIND_GENERAL || u.m_kind == KIND_MARSHALL) && u.m_headCount <= 0 &&
                    m_fallen.insert(&u).second)
                    ++m_generalsFallen[side];
            });
        }
        if (blows) {
            ++m_meleeTicks;
            if (m_contact < 0) {
                m_contact = tick;
                m_orders = Orders(runner);
            }
        }
        if (m_contact >= 0 && int64_t(tick) > m_contact) {
            const std::vector<CObjective> now = Orders(runner);
            if (now.size() != m_orders.size() || !std::equal(now.begin(), now.end(), m_orders.begin(), SameOrder)) {
                if (m_answer < 0) m_answer = tick;
                ++m_changes;
                m_orders = now;
            }
        }
    }
    void Print(CBattleRunner& runner, bool ended) const {
        const CBattleResult r = runner.Result();
        std::string won = "-";
        if (ended) won = r.sides[0].inBattle && !r.sides[1].inBattle ? "first" : r.sides[1].inBattle && !r.sides[0].inBattle ? "second" : "none";
        const double minutes = double(m_meleeTicks) / (60.0 * kTicksPerSecond);
        auto perMinute = [&](int side) { return minutes > 0 ? m_lost[side] / minutes : 0.0; };
        auto perManMinute = [&](int side) {
            const double manMinutes = double(m_meleeManTicks[side]) / (60.0 * kTicksPerSecond);
            return manMinutes > 0 ? m_soldiersLost[side] / manMinutes : 0.0;
        };
        std::printf("table distance %d contact %s answer %s changes %d won %s at %s melee %s lost/min %.1f %.1f "
                    "soldiers/man-min %.1f %.1f men %d %d retreated %d %d regrouped %d %d routed %d %d "
                    "generals-fallen %d %d\n",
                    m_firstDistance, Clock(m_contact).c_str(), Clock(m_answer).c_str(), m_changes, won.c_str(),
                    Clock(ended ? int64_t(r.ticks) : -1).c_str(), Clock(m_meleeTicks).c_str(), perMinute(0), perMinute(1),
                    perManMinute(0), perManMinute(1), m_lost[0], m_lost[1], Bits(m_retreated[0]), Bits(m_retreated[1]),
                    Bits(m_regrouped[0]), Bits(m_regrouped[1]), Bits(m_routed[0]), Bits(m_routed[1]), m_generalsFallen[0],
                    m_generalsFallen[1]);
    }

private:
    struct UnitState {
        bool seen = false, stood = false, lost = false;
        int headCount = 0;
    };
    template <typename F>
    static void ForUnits(CBattleRunner& runner, int side, F&& fn) {
        for (POSITION dp = runner.Army(side)->m_divisions.GetHeadPosition(); dp;) {
            const CDivision* d = runner.Army(side)->m_divisions.GetDivision(dp);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                for (POSITION up = b->m_units.GetHeadPosition(); up;) fn(*b->m_units.GetUnit(up));
            }
        }
    }
    static int SmallestDistance(CBattleRunner& runner) {
        std::vector<CPoint> men[2];
        for (int side = 0; side < 2; ++side)
            ForUnits(runner, side, [&](const CUnit& u) {
                if (u.m_active && u.m_x >= 0 && u.m_y >= 0) men[side].push_back(u.GetPosition());
            });
        int64_t best = -1;
        for (const CPoint& a : men[0])
            for (const CPoint& b : men[1]) {
                const int64_t dx = a.x - b.x, dy = a.y - b.y, d = dx * dx + dy * dy;
                if (best < 0 || d < best) best = d;
            }
        return best < 0 ? -1 : int(std::sqrt(double(best)) + 0.5);
    }
    // The second army's divisions' orders, in its list's order.
    static std::vector<CObjective> Orders(CBattleRunner& runner) {
        std::vector<CObjective> orders;
        for (POSITION dp = runner.Army(1)->m_divisions.GetHeadPosition(); dp;)
            orders.push_back(runner.Army(1)->m_divisions.GetDivision(dp)->m_order);
        return orders;
    }
    static bool SameOrder(const CObjective& a, const CObjective& b) {
        return a.m_type == b.m_type && a.m_x == b.m_x && a.m_y == b.m_y;
    }

    static int Bits(uint32_t v) { return __builtin_popcount(v); }

    std::unordered_map<const CUnit*, UnitState> m_units;  // looked up only, never walked
    std::unordered_set<const CUnit*> m_fallen;            // looked up only, never walked
    uint32_t m_retreated[2] = {}, m_regrouped[2] = {}, m_routed[2] = {};
    int m_generalsFallen[2] = {};
    int m_firstDistance = -1;
    int64_t m_contact = -1, m_answer = -1;
    int m_changes = 0;
    int64_t m_meleeTicks = 0;
    int64_t m_meleeManTicks[2] = {};
    int64_t m_soldiersLost[2] = {};
    int m_lost[2] = {};
    std::vector<CObjective> m_orders;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KIT [FIELD [TICKS [SEED [TRACE]]]]\n", argv[0]);
        return 2;
    }
    CBattleSetupSpec spec;
    spec.kitFolder = argv[1];
    if (argc > 2) spec.battlefieldKey = argv[2];
    uint32_t ticks = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 6000;
    if (argc > 4) spec.seed = uint32_t(std::strtoul(argv[4], nullptr, 10));
    int trace = argc > 5 ? std::atoi(argv[5]) : 0;
    const bool scripted = argc > 6 && std::strcmp(argv[6], "attack") == 0;
    const bool assault = argc > 6 && std::strcmp(argv[6], "assault") == 0;
    const bool passive = argc > 6 && std::strcmp(argv[6], "passive") == 0;
    const bool charge = argc > 6 && std::strcmp(argv[6], "charge") == 0;
    spec.computer[0] = spec.computer[1] = !(scripted || assault);
    if (passive || charge) spec.computer[0] = false;
    const char* spot = getenv("SPOT");
    const char* battle = getenv("BATTLE");
    if (spot || battle) {
        const int number = spot ? MenuPictures::kSpotBattles[std::clamp(std::atoi(spot), 0, MenuPictures::kSpotCount - 1)]
                                : std::atoi(battle);
        if (!SetCatalogueBattle(number, spec)) {
            std::fprintf(stderr, "ERROR: the catalogue has no battle %d\n", number);
            return 1;
        }
    }
    // "deployN": the computer's twelve divisions (side 1, level 3) deploy
    // in formation N while the other side's twelve are given no orders.
    if (argc > 6 && std::strncmp(argv[6], "deploy", 6) == 0) {
        spec.computer[0] = false;
        spec.aiLevel[1] = 3;
        spec.divisionsOf[0] = spec.divisionsOf[1] = 12;
        spec.formation[1] = std::atoi(argv[6] + 6);
    }

    if (const char* mode = getenv("AIMODE"))
        for (int side = 0; side < 2; ++side) spec.aiMode[side] = std::atoi(mode);

    CBattleRunner runner;
    std::string error;
    if (!runner.Load(spec, error)) {
        std::fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 1;
    }
    if (getenv("TRACE_FEATURES")) TraceFeatures(runner);
    if (scripted) runner.ScriptAttackAcross(1);
    if (assault) runner.ScriptAttackAcross(1, 0);
    if (charge) runner.ScriptAttackAcross(kTicksPerSecond, 0);
    const bool table = getenv("TABLE") != nullptr;
    TableWatch tableWatch;
    Digest digest;
    bool going = true;
    const char* still = getenv("CHECK_STILL");
    StillWatch watch(still ? uint32_t(std::strtoul(still, nullptr, 10)) : 0);
    while (going && runner.View().BattleTick < ticks) {
        going = runner.Step();
        int32_t draws = RandCallCount;
        digest.Add(&draws, sizeof draws);
        if (trace > 0 && runner.View().BattleTick % uint32_t(trace) == 0) {
            Trace(runner);
            if (const char* map = getenv("TRACE_MAP")) TraceMap(runner, map);
        }
        if (still) watch.Tick(runner);
        if (table) tableWatch.Tick(runner);
    }
    if (getenv("TRACE_FEATURES")) TraceFeatures(runner);
    for (double v : runner.Snapshot()) digest.Add(&v, sizeof v);
    CBattleResult r = runner.Result();
    std::printf("divisions %d %d units %d %d\n", r.sides[0].divisions, r.sides[1].divisions, r.sides[0].units, r.sides[1].units);
    std::printf("ticks %u ended %d draws %d live %d %d in %d %d digest %016llx\n", r.ticks, going ? 0 : 1, r.randCalls,
                r.sides[0].liveUnits, r.sides[1].liveUnits, r.sides[0].inBattle, r.sides[1].inBattle,
                static_cast<unsigned long long>(digest.h));
    if (still) std::printf("still divisions %d\n", watch.Count());
    if (table) {
        std::string name = spec.scenario;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::printf("battle %s %s %s seed %u\n", name.c_str(), spec.battlefieldKey.c_str(),
                    argc > 6 ? argv[6] : "ai", spec.seed);
        tableWatch.Print(runner, !going);
    }
    return 0;
}
