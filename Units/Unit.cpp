/*
 * Keeps one unit's standing data and its picture in step with the field. The constructors place
 * the unit off the field with kind 0 figures; SetKindAndIcon then sets the body and move
 * rectangles from the icon or the kind's unit set and reloads figures and frame ranges for the
 * real kind, SetKindFigures scaling the base table below. SetPositionExact keeps the integer
 * point, the exact vector and the field rectangle together, optionally refiling the unit in the
 * battle grid first. Each tick UpdateSprite reads height, slope and wading from the altitude map
 * before placing the icon and the strength marker. The destructor unhooks the unit from every
 * target and engager before its lists are emptied.
 */
#include "Units/Unit.h"

#include "field/AltitudeMap.h"
#include "field/BattleGrid.h"
#include "Units/Battalion.h"
#include "Units/Missile.h"
#include "Units/UnitSets.h"

// Registers CUnit for MFC dynamic creation and serialization as a CArmyElement, schema 0.
IMPLEMENT_SERIAL(CUnit, CArmyElement, 0)

namespace {

// One row of base figures per kind, in the table's order; a kind outside 0..8 takes a
// value-initialised row in SetKindFigures.
struct KindFigures {
    int reach;
    double rearDivisor, flankDivisor;
    // combat2 and range are non-zero only in the two shooting rows, Archer and Rifleman.
    int combat, combat2, range, defence, level, headCount;
    double speed, morale;
};

// Base figures by kind; SetKindFigures scales them.
constexpr KindFigures kFigures[9] = {
    {25, 0.5, 0.7, 40, 0, 0, 35, 50, 200, 4.0, 700},   // Swordman
    {25, 0.6, 0.9, 62, 0, 0, 55, 65, 250, 4.0, 800},   // Captain
    {30, 0.8, 1.0, 70, 0, 0, 80, 80, 240, 7.0, 800},   // General
    {30, 0.8, 1.0, 70, 0, 0, 80, 85, 300, 7.0, 900},   // Marshall
    {55, 0.8, 0.9, 60, 0, 0, 52, 60, 240, 7.0, 700},   // Cavalry
    {25, 0.1, 0.2, 25, 90, 300, 10, 50, 200, 4.0, 600},  // Archer
    {45, 0.1, 0.1, 55, 0, 0, 37, 50, 200, 4.0, 600},   // Spearman
    {25, 0.1, 0.2, 25, 250, 500, 5, 50, 200, 3.5, 550},  // Rifleman
    {30, 0.8, 1.0, 65, 0, 0, 70, 70, 250, 7.0, 750},   // Captain On Horse
};

// Frame ranges by drawing group: foot soldiers (kind 0), captains and
// spearmen, riders, archers, riflemen.
constexpr UnitFrames kFrames[5] = {
    {{0, 7}, {32, 39}, {39, 32}, {8, 15}, {48, 55}, {16, 23}, {24, 31}, {24, 31}, 0, {40, 47}},
    {{0, 7}, {32, 39}, {39, 32}, {8, 15}, {8, 15}, {16, 23}, {24, 31}, {24, 31}, 0, {40, 47}},
    {{0, 7}, {0, 7}, {7, 0}, {8, 15}, {8, 15}, {16, 23}, {24, 31}, {8, 15}, 0, {32, 39}},
    {{0, 7}, {0, 7}, {7, 0}, {0, 7}, {0, 7}, {8, 15}, {8, 15}, {16, 23}, 0, {32, 39}},
    {{0, 7}, {0, 7}, {7, 0}, {0, 7}, {0, 7}, {8, 17}, {8, 17}, {18, 23}, 0, {24, 31}},
};
// Maps a kind to its row of kFrames: Spearman (6) draws with the Captain's group 1, and Captain On
// Horse (8) with the riders' group 2.
constexpr int kFrameGroupOfKind[9] = {0, 1, 2, 2, 2, 3, 1, 4, 2};

// Moves the rectangle's centre onto (0, 0): (10,20,22,44) has centre (16,32) and becomes
// (-6,-12,6,12). The halving is integer division, so an odd width leaves the extra unit on the
// right, e.g. (0,0,5,5) gives (-2,-2,3,3).
CRect Centred(const CRect& r) {
    CRect c = r;
    c.OffsetRect(-(r.left + r.right) / 2, -(r.top + r.bottom) / 2);
    return c;
}

}  // namespace

// Delegates with no grid and the point (-1000, -1000), the off-field marker the rest of the unit
// code also uses.
CUnit::CUnit() : CUnit(0, nullptr, 0, -1000, -1000) {
    m_sideId = 0;
}

// The index seeds the number, the battalion index and the slot index alike; index 0 marks the
// battalion's first unit.
CUnit::CUnit(int index, CBattleGrid* grid, int sideId, int x, int y) {
    m_isUnit = 1;
    m_number = index;
    m_indexInBattalion = m_slotIndex = index;
    m_isFirst = index == 0;
    m_grid = grid;
    m_sideId = sideId;
    // No grid filing here, so a null grid is allowed; the field rectangle this computes is
    // overwritten just below.
    SetPositionExact(CVector(x, y), FALSE, FALSE);
    m_fieldRect = CRect(-1000, -1000, -1000, -1000);  // not on the field until placed
    m_kind = 0;
    // Kind 0 figures and frames stand only until SetKindAndIcon loads the real kind.
    SetKindFigures(0);
    SetFrameRanges(0);
}

CUnit::~CUnit() {
    // A missile the battle has not taken yet goes with its shooter.
    delete static_cast<CMissile*>(m_pendingMissile);
    m_pendingMissile = nullptr;
    // No other unit may keep pointing at this one: leave the target's
    // engager lists, and make the units engaging this one drop it.
    m_action.SetTarget(this, nullptr, FALSE, FALSE);
    // Each engager still aiming at this unit has its target cleared in place and its stamp set to
    // -1000; the lists are emptied only after this walk, so it sees every engager.
    for (CUnitList* list : {&m_engagers, &m_engagers2}) {
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CUnit* u = list->GetUnit(pos);
            if (u->m_action.m_target == this) {
                u->m_action.m_target = nullptr;
                u->m_action.m_targetStamp = -1000;
            }
        }
    }
    m_enemies.RemoveAll(FALSE);
    m_engagers.RemoveAll(FALSE);
    m_engagers2.RemoveAll(FALSE);
}

// Takes the unit set's first four hit values as left, top, right and bottom and recentres them; a
// kind with no unit set gets a 6 by 6 square.
CRect CUnit::KindBodyRect(int kind) {
    const UnitSets::Spec* set = UnitSets::ForKind(kind);
    if (!set) return CRect(-3, -3, 3, 3);
    return Centred(CRect(set->hit[0], set->hit[1], set->hit[2], set->hit[3]));
}

BOOL CUnit::SetKindAndIcon(int kind, IUnitIcon* icon, int iconId) {
    m_icon = icon;
    // The icon's hit rectangle wins over the kind's unit-set frame; either way the body is centred
    // on the unit's point.
    m_bodyRect = icon ? Centred(icon->GetHitRect()) : KindBodyRect(kind);
    m_moveRect = m_bodyRect;
    // Mounted kinds 2, 3, 4 and 8 move under a rectangle 4 wider on every side, e.g. a body of
    // (-6,-6,6,6) moves as (-10,-10,10,10); PlaceFree and the moving tests use this wider
    // rectangle.
    if (IsMountedKind(kind)) m_moveRect.InflateRect(4, 4);
    if (icon) icon->SetId(iconId);
    m_iconId = iconId;
    m_kind = kind;
    // Loading figures afresh also resets speed, exertion, readiness, morale and condition, so
    // anything set on them before is lost.
    SetKindFigures(kind);
    SetFrameRanges(kind);
    return TRUE;
}

// Scales the kind's row: a Swordman gets head count 200 * 1.7 = 340, defence (35 * 3) >> 1 = 52,
// morale 700 * 2.5 = 1750, and a parry reserve of double(52 / 7) = 7, since the division by 7 is
// done on integers before the conversion. Front divisor 1.0 and kind figure 50 apply to any kind
// in 0..8, 0 otherwise.
void CUnit::SetKindFigures(int kind) {
    KindFigures f{};
    if (kind >= 0 && kind < 9) f = kFigures[kind];
    m_reach = BYTE(f.reach);
    m_frontDivisor = kind >= 0 && kind < 9 ? 1.0 : 0.0;
    m_rearDivisor = f.rearDivisor;
    m_flankDivisor = f.flankDivisor;
    m_range = f.range;
    m_level = f.level;
    m_baseSpeed = f.speed;
    m_speed = 0;
    m_exertion = 0;
    m_readiness = 0;
    m_kindFigure = kind >= 0 && kind < 9 ? 50 : 0;
    m_headCount = int(f.headCount * 1.7);
    m_combat = int(f.combat * 1.4);
    m_combat2 = int(f.combat2 * 1.2);
    m_defence = (f.defence * 3) >> 1;
    m_morale = f.morale * 2.5;
    m_condition = 1.0;
    m_parryMax = m_parry = double(m_defence / 7);
    ComputeTrainingFactor();
}

void CUnit::SetFrameRanges(int kind) {
    // A kind outside 0..8 leaves the frames the unit already had.
    if (kind >= 0 && kind < 9) m_frames = kFrames[kFrameGroupOfKind[kind]];
}

// The integer point truncates toward zero, (12.9, -3.7) giving (12, -3), while m_exactPos keeps
// the fractions; the field rectangle is the body placed at the integer point.
void CUnit::SetPositionExact(const CVector& v, BOOL moveInGrid, BOOL useBodyRect) {
    CPoint p(int(v.x), int(v.y));
    if (moveInGrid && m_grid) {
        CRect r = useBodyRect ? m_bodyRect : m_moveRect;
        r.OffsetRect(p);
        // Files the unit at the new point under the body or the wider move rectangle, before its
        // own fields change.
        m_grid->MoveElement(r, this);
    }
    m_x = p.x;
    m_y = p.y;
    m_exactPos = v;
    m_fieldRect = m_bodyRect;
    m_fieldRect.OffsetRect(p);
}

void CUnit::SetDesiredFacing(int facing) {
    // -1000 asks for the direction to the action point; any other value has % 8 taken first, which
    // keeps the sign of a negative facing, and is then normalised.
    if (facing == -1000)
        m_desiredFacing = GetDirection(m_x, m_y, m_action.m_x, m_action.m_y);
    else
        m_desiredFacing = NormalizeDirection(facing % 8);
}

// A pair whose first frame is larger steps by -1: with first 7 and last 0, frame 5 goes to 4,
// while frame 0 (the end) or 9 (outside) restarts at 7. Equal ends leave the frame untouched.
BOOL CUnit::StepFrame(int first, int last) {
    if (first == last) return TRUE;
    int step = first < last ? 1 : -1;
    int lo = std::min(first, last), hi = std::max(first, last);
    if (m_frame < lo || m_frame > hi || m_frame == last)
        m_frame = first;
    else
        m_frame += step;
    return TRUE;
}

int CUnit::GetMeleeStrength() const {
    return std::max(14, int(m_combat * m_condition * m_trainingFactor));
}

// Truncated toward zero and held at 1 at least, so a defence never counts as nothing.
int CUnit::GetDefenceStrength(double stateFactor) const {
    return std::max(1, int(stateFactor * m_defence * m_condition * m_trainingFactor));
}

CPoint CUnit::GetEffectPoint(BOOL facingOnly) const {
    static constexpr int kFacing[8][2] = {{0, -10}, {4, -5}, {8, -15}, {4, 0}, {0, -30}, {-4, 0}, {-8, -15}, {-4, -5}};
    static constexpr int kFoot[8][2] = {{0, 10}, {1, 5}, {3, 15}, {1, -5}, {0, -10}, {-1, -5}, {-3, 15}, {-1, 5}};
    static constexpr int kSpear[8][2] = {{0, 5}, {1, 2}, {3, 15}, {1, -2}, {0, -5}, {-1, -2}, {-3, 15}, {-1, 2}};
    static constexpr int kRider[8][2] = {{0, 15}, {3, 15}, {5, 23}, {-3, 0}, {0, -10}, {0, 0}, {-5, 23}, {-3, 15}};
    // Starts from the centre of the icon's rectangle at its drawn position, or of the body placed
    // at the unit's point when there is no icon; a facing outside 0..7 keeps the offset (0, -20).
    CRect r = m_icon ? m_icon->GetRect() : m_bodyRect;
    CPoint at = m_icon ? m_icon->GetPosition() : CPoint(m_x + r.left, m_y + r.top);
    CPoint p(at.x + r.Width() / 2, at.y + r.Height() / 2);
    bool valid = m_facing >= 0 && m_facing < 8;
    int dx = 0, dy = -20;
    if (facingOnly) {
        if (valid) dx = kFacing[m_facing][0], dy = kFacing[m_facing][1];
    } else if (valid) {
        const int(*t)[2] = IsMounted() ? kRider : m_kind == KIND_SPEARMAN ? kSpear : kFoot;
        dx = t[m_facing][0], dy = t[m_facing][1];
    }
    // For a wading unit other than a rider facing 4, h / 2 - h + 5 is added, e.g. height 30 gives
    // -10; then 15 for spearmen, 20 for riders or 8 for others, 8 more for facings 3 and 5, and 15
    // more for facing 4.
    if (m_onWater) {
        int h = r.Height();
        if (!(IsMounted() && m_facing == 4)) dy += h / 2 - h + 5;
        dy += m_kind == KIND_SPEARMAN ? 15 : IsMounted() ? 20 : 8;
        if (m_facing == 3 || m_facing == 5) dy += 8;
        if (m_facing == 4) dy += 15;
    }
    return CPoint(p.x + dx, p.y + dy);
}

IBattleBattalion* CUnit::GetBattalionLink() const { return m_battalion; }

void CUnit::UpdateSprite() {
    // The ground under the unit is the simulation's, with or without a
    // picture to place.
    const CAltitudeMap* altitude = m_grid ? m_grid->GetAltitudeMap() : nullptr;
    m_onWater = altitude && altitude->IsBlockedAt(m_x, m_y, FALSE);
    // -5000 marks a unit never updated: on the first call the previous height is set to the new
    // one, giving slope 0; afterwards the previous height trails by one call.
    if (m_prevHeight != -5000.0) m_prevHeight = m_height;
    m_height = altitude ? altitude->GetAltitude(m_x, m_y) : 0.0;
    if (m_prevHeight == -5000.0) m_prevHeight = m_height;
    // A slope once seen holds while the ground stays level: a climb from 0.5 to 1.0 sets slope 0.5
    // and hold 24, the next 24 level ticks count the hold down with slope 0.5 kept, and the tick
    // after recomputes it as 0.
    if (m_slopeHold > 0 && m_height == m_prevHeight)
        --m_slopeHold;
    else
        m_slope = m_height - m_prevHeight;
    if (m_slope != 0 && m_height != m_prevHeight) m_slopeHold = 24;
    if (!m_icon) return;

    CRect r = m_icon->GetRect();
    // A wading unit shows only its top half plus 5 rows, except a rider facing 4; otherwise an
    // empty rectangle is passed.
    bool cut = m_onWater && !(IsMounted() && m_facing == 4);
    m_icon->SetClip(cut ? CRect(0, 0, r.Width(), r.Height() / 2 + 5) : CRect());
    // Each unit of height lifts the icon 5 screen units and riders 10 more: height 2 gives -10 on
    // foot, -20 mounted.
    int lift = int(-(5 * m_height)) - (IsMounted() ? 10 : 0);
    m_icon->MoveTo(m_x - (r.left + r.right) / 2, m_y - (r.top + r.bottom) / 2 + lift);
    // Depth follows the unit's y, so units lower on the field draw over those above them; an
    // inactive unit keeps its last depth.
    if (m_active) m_icon->SetDepth(m_y + 16020);
    m_icon->SetFrame(m_frame, m_facing);
    PlaceMarker();
}

// Centres the marker over the field rectangle with the same height lift; frame 0 above 180 men, 1
// above 90, else 2, so a fresh Swordman's 340 shows frame 0.
void CUnit::PlaceMarker() {
    if (!m_marker || m_lost) return;
    CRect r = m_marker->GetRect();
    CPoint c = m_fieldRect.CenterPoint();
    m_marker->MoveTo(c.x - r.Width() / 2, c.y - r.Height() / 2 + int(-(5 * m_height)));
    m_marker->SetFrame(m_headCount > 180 ? 0 : m_headCount > 90 ? 1 : 2, 0);
}
