/*
 * Builds and runs the battalion's own bookkeeping: it creates and owns its units, stands them on
 * formation slots, hands them orders and keeps the live, active and able counts its division
 * reads. Setup links the formation, grid and army owner number before StandUnits places the units
 * for the battle's start. Geometry follows a chain: GetOwnSquare gives the ground the men cover,
 * GetHeading the way the battalion looks, and SetPerimiters pushes the watch zones out from that
 * square along the heading, scaled by ScalesFor. Losses flow through OnUnitLost, which renumbers
 * the living units and reports an emptied battalion to its division.
 */
#include "Units/Battalion.h"

#include <algorithm>

#include "field/BattleGrid.h"
#include "field/Terrain.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "Units/Zones.h"
#include "core/Helpers.h"
#include "core/Random.h"

IMPLEMENT_SERIAL(CBattalion, CArmyElement, 0)

CBattalion::CBattalion() : CBattalion(0, -1000, -1000, 10, 0, nullptr) {}

// The spare argument is ignored. Units are numbered 0 to units-1 by MakeUnits, and the live count
// and initial strength start at the clamped number. Reset runs last, so any field it sets,
// m_armyValue included, ends with Reset's value.
CBattalion::CBattalion(int number, int x, int y, int units, int spare, CPerson* general) {
    (void)spare;
    m_number = number;
    SetPosition(x, y);
    m_general = general;
    m_armyValue = 10000;
    units = std::clamp(units, 0, 100);
    MakeUnits(units);
    m_liveUnits = units;
    m_initialStrength = BYTE(units);
    Reset();
}

// The watch and nearby-enemy lists only point at units, so they are emptied without deleting. Only
// m_units, which owns its units, deletes them, and it goes last so no other list still points at a
// freed unit.
CBattalion::~CBattalion() {
    EmptyWatchLists();
    m_nearbyEnemies.RemoveAll(FALSE);
    m_units.RemoveAll(TRUE);
}

// Unit i gets number i and stands 10 to the right of unit i-1, starting at the battalion's
// position: from (100, 50) units stand at x 100, 110, 120. Each unit points back at this
// battalion.
void CBattalion::MakeUnits(int count) {
    for (int i = 0; i < count; ++i) {
        CUnit* u = new CUnit(i, nullptr, 0, m_x + 10 * i, m_y);
        u->m_battalion = this;
        m_units.InsertSorted(u, FALSE);
    }
}

// Empties all 36 lists (2 groups by 6 zones by 3 parts) without deleting the units they reference.
void CBattalion::EmptyWatchLists() {
    for (auto& group : m_watch)
        for (auto& zone : group)
            for (auto& list : zone) list.RemoveAll(FALSE);
}

// Leaves units, objective lists and the action untouched, and starts the battalion halted, with a
// contact minimum of 1 and no last shooter.
void CBattalion::Reset() {
    m_contactMin = 1;
    m_holdCountdown = 0;
    m_spareA = 1;
    m_exposure = 0.0;
    m_orderSeen = 0;
    m_commandFactor = 0.0;
    m_column = 0;
    m_ableUnits = m_activeUnits = 0;
    m_spareWordA = m_spareWordB = 0;
    m_referenceValue = 10000;
    m_spareWordD = 0;
    m_advance = 1;
    m_spareB = 1;
    m_engageRadius = 0;
    m_standingReached = 0;
    m_arrived = 0;
    m_lastShooter = nullptr;
    m_lowHits = 0;
    m_spareWordE = 0;
    m_sparePoint = CPoint(-1000, -1000);
    m_spareIndex = -1;
    m_spareC = 0;
    m_intakeSource = 0;
    m_armyValue = 8000;
    m_spareD = 0;
    m_busy = 0;
    m_divisionOrder = 0;
    m_halted = 1;
    m_spareE = 0;
    m_tickPhase = 0;
    m_noUnits = 0;
}

// The owner number is copied only when a division with an army is already attached, so the
// division link must be set before Setup. All three counts start at the full unit count, routed
// units included.
BOOL CBattalion::Setup(IBattFormationList* formations, int formationId, CBattleGrid* grid, int x, int y,
                       int facing) {
    m_formationList = formations;
    m_formation = formations ? formations->FindByID(formationId) : nullptr;
    m_grid = grid;
    SetPosition(x, y);
    m_facing = facing;
    if (m_division && m_division->m_army) m_ownerNumber = m_division->m_army->GetArmyNumber();
    m_liveUnits = m_ableUnits = m_activeUnits = m_units.GetCount();
    return TRUE;
}

// A negative x marks a battalion off the field: every unit then stands on the battalion's own
// point instead of a slot. Each unit's slot objective (type 11 at its place and facing) also
// becomes its action's order, so it holds exactly where it was put.
void CBattalion::StandUnits(int facing) {
    const CPoint at = GetPosition();
    for (POSITION up = m_units.GetHeadPosition(); up;) {
        CUnit* u = m_units.GetUnit(up);
        CPoint p = at.x < 0 ? at : at + (m_formation ? m_formation->GetSlotPoint(u->m_number, facing) : CPoint(0, 0));
        u->m_facing = facing;
        u->SetPositionExact(CVector(p.x, p.y), FALSE, FALSE);
        u->m_slot = CObjective(11, p.x, p.y, -1, facing);
        u->m_action.SetOrder(&u->m_slot, nullptr);
        u->SetBehaviour(11);
    }
}

// Besides storing the value, this copies the battalion's m_sounds to every unit; SetArmyValueOnly
// stores the value alone.
void CBattalion::SetArmyValue(int value) {
    m_armyValue = value;
    for (POSITION pos = m_units.GetHeadPosition(); pos;) m_units.GetUnit(pos)->m_sounds = m_sounds;
}

// Units that are not able keep their morale.
void CBattalion::AdjustMorale(double delta) {
    for (POSITION pos = m_units.GetHeadPosition(); pos;) {
        CUnit* u = m_units.GetUnit(pos);
        if (u->m_able) u->AdjustMorale(delta);
    }
}

// Drops each unit's queued steps and pending orders and resets its action's target; the
// battalion's own objectives are left alone.
void CBattalion::ResetUnits() {
    for (POSITION pos = m_units.GetHeadPosition(); pos;) {
        CUnit* u = m_units.GetUnit(pos);
        u->m_steps.DeleteAll();
        u->m_pending.DeleteAll();
        u->m_action.SetTarget(u, nullptr, FALSE, FALSE);
    }
}

// Live units are numbered 0, 1, 2 in list order so their slots close up, while routed units keep
// their old numbers. Units 0, 1, 2 with 1 routed become 0 and 1, and the routed unit still carries
// 1, so a live unit can share its number with a routed one.
void CBattalion::RenumberUnits() {
    int n = 0;
    for (POSITION pos = m_units.GetHeadPosition(); pos;) {
        CUnit* u = m_units.GetUnit(pos);
        if (!u->m_routed) u->m_number = n++;
    }
}

void CBattalion::DisableAll() {
    for (POSITION pos = m_units.GetHeadPosition(); pos;) m_units.GetUnit(pos)->m_able = 0;
    m_able = 0;
}

// Ownership of the order passes here, and a null unit has it deleted. With a grid, the order's
// point moves to a free point near it before the order is queued at the head of the unit's pending
// list. setCurrent also makes it the unit's action and slot. Every call clears the unit's arrival
// and sets its busy ticks, but only clear marks a new order.
BOOL CBattalion::OrderUnit(CUnit* unit, CObjective* order, BOOL clear, BOOL setCurrent, int busyTicks) {
    if (!unit) {
        delete order;
        return FALSE;
    }
    if (clear) {
        unit->m_steps.DeleteAll();
        unit->m_pending.DeleteAll();
    }
    if (m_grid) {
        CPoint p = m_grid->FindFreePointNear(order->m_x, order->m_y, unit, 10000, FALSE);
        order->m_x = p.x, order->m_y = p.y;
    }
    unit->m_pending.AddHead(order);
    if (setCurrent) {
        unit->m_action.CopyFrom(order);
        unit->m_slot = *order;
    }
    if (clear) unit->m_newOrder = 1;
    unit->m_arrived = 0;
    unit->m_busyCounter = busyTicks;
    return TRUE;
}

// A number that matches no unit gives OrderUnit a null unit, which deletes the order.
BOOL CBattalion::OrderToUnit(int unitNumber, CObjective* order, BOOL clear, BOOL setCurrent, int busyTicks) {
    return OrderUnit(m_units.FindById(unitNumber, TRUE, FALSE), order, clear, setCurrent, busyTicks);
}

// A unit adds its offset only while the battalion is moving and only when it is more than 10 from
// its slot on either axis, yet the mean divides by every counted unit. With the action at (500,
// 500) and two units offset 20 and 4 on x, the sum is 20 over a count of 2, so the centre's x is
// 490. A halted battalion returns the action point itself, and a single counted unit gives its own
// position.
CPoint CBattalion::GetCentre() const {
    if (!m_action.HasPoint()) return GetPosition();
    int count = 0, sx = 0, sy = 0;
    const CUnit* only = nullptr;
    for (POSITION pos = m_units.GetHeadPosition(); pos;) {
        const CUnit* u = m_units.GetUnit(pos);
        if (u->m_outOfFormation || u->m_routed) continue;
        ++count;
        only = u;
        CPoint slot = m_action.GetPoint() + SlotPointOf(m_formation, u->m_number, m_action.m_facing);
        int dx = slot.x - u->m_x, dy = slot.y - u->m_y;
        if (!m_halted && (std::abs(dx) > 10 || std::abs(dy) > 10)) sx += dx, sy += dy;
    }
    if (count == 0) return GetPosition();
    if (count == 1) return only->GetPosition();
    return CPoint(m_action.m_x - sx / count, m_action.m_y - sy / count);
}


// Archers (2) count double and riflemen (4) five times over: 3 rifle units weigh 15.
int CBattalion::GetWeightedCountA(BOOL flag) const {
    int n = m_units.SumA(flag);
    return m_battType == 2 ? 2 * n : m_battType == 4 ? 5 * n : n;
}

int CBattalion::GetWeightedCountB(BOOL flag) const {
    int n = m_units.SumB(flag);
    return m_battType == 2 ? 2 * n : m_battType == 4 ? 5 * n : n;
}

// Only the head of the list is tested. When it is refused the result is null, even if a later unit
// would pass.
CUnit* CBattalion::GetLeadUnit(BOOL allowInactive, BOOL requireAble, BOOL allowRouted) const {
    CUnit* u = m_units.GetHead();
    if (!u) return nullptr;
    if (!allowInactive && !u->m_active) return nullptr;
    if (requireAble && !u->m_able) return nullptr;
    if (!allowRouted && u->m_routed) return nullptr;
    return u;
}

// The share of non-routed units whose state lies in 7..10; 0 when every unit is routed.
double CBattalion::GetFightingShare() const {
    int live = 0, fighting = 0;
    for (POSITION pos = m_units.GetHeadPosition(); pos;) {
        const CUnit* u = m_units.GetUnit(pos);
        if (u->m_routed) continue;
        ++live;
        if (u->m_state >= 7 && u->m_state <= 10) ++fighting;
    }
    return live ? double(fighting) / live : 0.0;
}

// Sums the zone's left, centre and right lists; group index 0 holds the enemy.
int CBattalion::CountWatch(bool enemy, WatchZone zone) const {
    int n = 0;
    for (const CUnitList& list : m_watch[enemy ? 0 : 1][zone]) n += list.GetCount();
    return n;
}

int CBattalion::CountEnemyNearFront(BOOL flag) const {
    if (flag && m_units.GetCount(FALSE, TRUE) > 0) return 0;
    return CountWatch(true, ZONE_NEAR_FRONT);
}

// The two thresholds differ: n enemies on the battalion's own ground are enough, but the near
// front needs more than n. With n of 2, that means two on its ground or three in front.
BOOL CBattalion::HasEnemyNear(int n) const {
    return CountWatch(true, ZONE_OWN) >= n || CountEnemyNearFront(FALSE) > n;
}

// Either of the army's two headquarters counts unless it is missing or in state 3 or 4. Any unit
// that is not routed and not in state 14 and lies within 400 of it (squared distance up to 160000)
// gives TRUE. The squares are taken in 64 bits so distant coordinates cannot overflow.
BOOL CBattalion::IsNearHeadquarters() const {
    IBattleArmy* army = m_division ? m_division->GetArmyLink() : nullptr;
    if (!army) return FALSE;
    for (int place = 0; place < 2; ++place) {
        const CKeyPoint* hq = army->GetHeadquarters(place);
        if (!hq || hq->m_currentState == 3 || hq->m_currentState == 4) continue;
        for (POSITION pos = m_units.GetHeadPosition(); pos;) {
            const CUnit* u = m_units.GetUnit(pos);
            if (u->m_routed || u->m_state == 14) continue;
            int64_t dx = u->m_x - hq->m_x, dy = u->m_y - hq->m_y;
            if (dx * dx + dy * dy < 160001) return TRUE;
        }
    }
    return FALSE;
}

// Each active unit takes three counted draws in list order: r from 0 to |spread*100|, a sign of
// -1, 0 or 1, and a roll from 1 to 100. A non-melee unit is knocked out when roll < sign*r +
// severity*100. Severity 0.3 with spread 0.1 gives thresholds of 20 to 40, about a 19 to 39
// percent chance. Knocked-out units leave the grid and the field through OnUnitLost. The others
// lose 500*severity morale and have their strength value set to 1000*severity.
void CBattalion::ApplyShock(double severity, double spread) {
    if (severity == 0) return;
    // The spread's range mirrors for a negative spread; its bound is never
    // zero, so -0.01 draws from -1..0 like 0.01 from 0..1.
    int reach = int(spread * 100);
    int bound = std::abs(reach) + 1;
    for (POSITION pos = m_units.GetHeadPosition(); pos;) {
        CUnit* u = m_units.GetUnit(pos);
        if (!u->m_active) continue;
        int r = CountedRand() % bound;
        if (reach < 0) r = -r;
        int sign = CountedRand() % 3 - 1;
        int roll = CountedRand() % 100 + 1;
        if (roll < sign * r - int(severity * -100) && !u->IsMeleeType()) {
            u->m_iconValue = 0;
            u->m_contact = 0;
            u->m_active = 0;
            u->m_able = 0;
            u->m_outOfFormation = 1;
            if (m_grid) m_grid->MoveElement(CRect(-1000, -1000, -1000, -1000), u);
            u->SetPosition(-1000, -1000);
            OnUnitLost(u);
            continue;
        }
        u->ShiftMorale(int(severity * -500));
        u->SetStrengthValue(int(severity * 1000));
    }
}

// Unions the near-front zone's left, centre and right parts.
CRect CBattalion::GetBoundsA() const {
    CRect r = m_zones[ZONE_NEAR_FRONT][0];
    r.UnionRect(&r, &m_zones[ZONE_NEAR_FRONT][1]);
    r.UnionRect(&r, &m_zones[ZONE_NEAR_FRONT][2]);
    return r;
}

CRect CBattalion::GetBoundsB() const {
    CRect r = m_zones[ZONE_OWN][0];
    r.UnionRect(&r, &m_zones[ZONE_OWN][1]);
    r.UnionRect(&r, &m_zones[ZONE_OWN][2]);
    return r;
}

// Only the first loss of a unit not already routed spends a live count, costs the able units 50
// morale and renumbers the rest; the recount that follows runs every time. The division can
// therefore be called twice in one call: once when the last live unit goes, and again when no unit
// is active or able.
void CBattalion::OnUnitLost(CUnit* unit) {
    if (!unit) return;
    // The battalion counts the unit no longer: it is lost to the battle.
    unit->m_lost = 1;
    if (!unit->m_routed) {
        unit->m_routed = 1;
        --m_liveUnits;
        AdjustMorale(-50.0);
        RenumberUnits();
        if (m_liveUnits <= 0 && m_division) m_division->OnBattalionRouted(this);
    }
    m_activeUnits = m_units.GetCount(FALSE, TRUE);
    m_ableUnits = 0;
    for (POSITION pos = m_units.GetHeadPosition(); pos;)
        if (m_units.GetUnit(pos)->m_able) ++m_ableUnits;
    if (m_activeUnits == 0) m_active = 0;
    if (m_ableUnits == 0) m_able = 0;
    if ((!m_active || !m_able) && m_division) m_division->OnBattalionRouted(this);
}

// m_lowHits counts hits whose missile value is below 128 and stops at 255, the byte's ceiling. The
// shooter is recorded on every hit.
void CBattalion::NoteMissileHit(int missileValue, CBattalion* shooter) {
    if (missileValue < 128 && m_lowHits < 255) ++m_lowHits;
    m_lastShooter = shooter;
}

// Order types come as single bits, so an unlisted type or several bits together give 0. Cavalry
// (1) reaches 600 instead of 450 on types 2, 4 and 131072.
int CBattalion::EngageRadiusFor(int orderType, int battType) {
    switch (orderType) {
    case 1: return 500;
    case 2: case 4: case 131072: return battType == 1 ? 600 : 450;
    case 8: case 16: case 256: case 65536: return 300;
    case 32: case 64: case 128: case 1024: case 4096: return 100;
    case 512: case 2048: return 250;
    default: return 0;
    }
}

void CBattalion::SetEngageRadius() { m_engageRadius = EngageRadiusFor(m_standingOrder.m_type, m_battType); }

IBattleDivision* CBattalion::GetDivisionLink() const { return m_division; }

// An empty square (routed, or no unit counted) is returned as it is, whatever the order's
// rectangle. Otherwise the square grows to cover the rectangle held in the standing order's extra
// fields. If that union comes out empty, the square alone is returned.
CRect CBattalion::GetAreaRect() const {
    const CRect square = GetOwnSquare();
    if (square.IsRectNull()) return square;
    CRect order(m_standingOrder.m_extra1, m_standingOrder.m_extra2, m_standingOrder.m_extra3,
                m_standingOrder.m_extra4);
    CRect area;
    return area.UnionRect(&square, &order) ? area : square;
}

// With 3 or fewer live units the centre is the unit numbered 0, and it stays at (-1000, -1000)
// when none is found. With more, it is the mean of the able units that are not routed. Half the
// side is 20 per counted unit for cavalry and 15 otherwise, so 8 foot units give a square 240
// wide.
CRect CBattalion::GetOwnSquare() const {
    if (m_routed) return CRect();
    CPoint centre(-1000, -1000);
    if (m_liveUnits <= 3) {
        if (const CUnit* first = m_units.FindById(0, TRUE, FALSE)) centre = first->GetPosition();
    } else {
        int n = 0, sx = 0, sy = 0;
        for (POSITION pos = m_units.GetHeadPosition(); pos;) {
            const CUnit* u = m_units.GetUnit(pos);
            if (!u->m_able || u->m_routed) continue;
            ++n, sx += u->m_x, sy += u->m_y;
        }
        centre = n ? CPoint(sx / n, sy / n) : GetPosition();
    }
    int n = m_units.GetCount(TRUE, FALSE);
    if (n == 0) return CRect();
    int half = (m_battType == 1 ? 20 : 15) * n;
    return CRect(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
}

// Within 50 of the standing point (squared distance up to 2500), the order's own facing wins.
// Otherwise the direction to the point is passed through the division formation's slot code for
// this battalion's number, and the code's low byte is the facing. Facings run 0..7 round, so a
// difference of 7 counts as one step. From facing 2, direction 3 keeps 2 and direction 4 turns to
// 4; facings 0 and 7 keep the current facing.
int CBattalion::GetHeading() const {
    if (m_halted || !m_standingOrder.HasPoint()) return m_facing;
    int64_t dx = m_standingOrder.m_x - m_x, dy = m_standingOrder.m_y - m_y;
    if (dx * dx + dy * dy <= 2500) return m_standingOrder.m_facing;
    int d = GetDirection(m_x, m_y, m_standingOrder.m_x, m_standingOrder.m_y);
    const IFormation* f = m_division ? m_division->m_action.m_formation : nullptr;
    d = f ? (f->GetSlotCode(m_number, d) & 0xFF) : m_facing;
    int diff = std::abs(d - m_facing);
    return diff < 2 || diff == 7 ? m_facing : d;
}

// Foot types 0 and 3, and cavalry, scale the far front with the army's view under orders 2, 4 and
// 131072 (cavalry also under 65536), taking the rear and flanks from a and b. Their other orders
// use fixed factors. Missile types always use fixed factors, reaching deep ahead (3.0) with almost
// no near front (0.1), except under 65536.
bool CBattalion::ScalesFor(int battType, int orderType, double v, double a, double b, ZoneScales& out) {
    switch (battType) {
    case 0:
    case 3:
        if (orderType == 2) out = {1.4 * v, v, 0.6 * a, 0.7 * b, 0.7 * b};
        else if (orderType == 4 || orderType == 131072) out = {1.5 * v, v, 0.5 * a, 0.3 * b, 0.3 * b};
        else if (orderType == 65536) out = {1.2, 0.7, 0.8, 1.0, 1.0};
        else if (orderType == 256 || orderType == 32) out = {0.5, 0.3, 0.2, 0.2, 0.2};
        else out = {1.25, 1.0, 0.8, 1.0, 1.0};
        return true;
    case 1:
        if (orderType == 2) out = {1.8 * v, 1.4 * v, 0.3 * a, 0.6 * b, 0.6 * b};
        else if (orderType == 4 || orderType == 131072) out = {1.9 * v, 1.5 * v, 0.3 * a, 0.3 * b, 0.3 * b};
        else if (orderType == 65536) out = {1.2 * v, 0.5 * v, 0.8 * a, b, b};
        else if (orderType == 256 || orderType == 32) out = {0.5, 0.3, 0.2, 0.2, 0.2};
        else out = {1.6, 1.4, 1.0, 1.3, 1.3};
        return true;
    case 2:
    case 4:
        if (orderType == 65536) out = {1.7, 1.0, 0.8, 1.0, 1.0};
        else out = {3.0, 0.1, 1.0, 1.2, 1.2};
        return true;
    default:
        return false;
    }
}

// The watch lists are emptied before the type check, so an unknown type leaves empty lists
// alongside the old zones.
void CBattalion::SetPerimiters(const CRect& rect) {
    if (m_routed) return;
    EmptyWatchLists();
    // The battalion watches round where its men stand. Its area reaches on
    // to the post it marches to: zones built on that would swell with the
    // whole march and make it turn on enemies far behind it.
    CRect base = rect.IsRectNull() ? GetOwnSquare() : rect;

    // A missing army looks nowhere beyond the battalion's own reach.
    double v = (m_division && m_division->m_army ? m_division->m_army->GetViewValue() : 0.0) + 0.1;
    double a = v, b = v;
    // a and b start at v and scale the rear and flank zones. Division formation 37 shortens them
    // to 0.8v and 0.3v, while 38 and 39 cut both to 0.2v.
    int formation = m_division && m_division->m_formation ? m_division->m_formation->GetNumber() : -1;
    if (formation == 37) a = 0.8 * v, b = 0.3 * v;
    if (formation == 38 || formation == 39) a = b = 0.2 * v;

    ZoneScales s;
    if (!ScalesFor(m_battType, m_standingOrder.m_type, v, a, b, s)) {
        ShowMessage("ERROR: Wrong batt type in CBattalion::SetPerimiters()");
        return;
    }
    // The heading is taken once, so every zone pushes out from the same direction, with offsets 0
    // for front, 2 right, 4 rear and 6 left among the eight facings.
    int heading = GetHeading();
    auto zone = [&](int offset, double scale, bool frontOnly) {
        CRect r = base.IsRectNull() ? GetOwnSquare() : base;
        return Zones::Push(Zones::WidenTo(r, 200, 200), heading + offset, scale, frontOnly);
    };
    CRect zones[ZONE_COUNT];
    zones[ZONE_FAR_FRONT] = zone(0, s.farFront, true);
    zones[ZONE_NEAR_FRONT] = zone(0, s.nearFront, false);
    // The own zone is not pushed. A side shorter than 150 is given 200 to widen by, and a longer
    // side is given 0.
    zones[ZONE_OWN] = Zones::WidenTo(base, base.Width() < 150 ? 200 : 0, base.Height() < 150 ? 200 : 0);
    zones[ZONE_REAR] = zone(4, s.rear, false);
    zones[ZONE_LEFT] = zone(6, s.left, false);
    zones[ZONE_RIGHT] = zone(2, s.right, false);
    // Each zone is cut into left, centre and right parts, matching the three watch lists kept per
    // zone.
    for (int z = 0; z < ZONE_COUNT; ++z)
        SplitPerimeter(zones[z].left, zones[z].top, zones[z].right, zones[z].bottom, m_zones[z][0], m_zones[z][1],
                       m_zones[z][2]);
}
