/*
 * Builds and maintains a division. The constructors give it four default battalions. Reset
 * restores its per-battle figures. CreateBattalions rebuilds the battalions from a general and his
 * free captains through the planning helpers below, and MenUnder runs those helpers without
 * changing anything. The queries read the battalion list for strength, morale and whether the
 * division is on the field or may take orders; RecountBattalions stores the baseline that
 * GetStrengthRatio(FALSE) compares against. OnBattalionRouted keeps the battalion counts and tells
 * the army once when the division is lost, and SetPerimiters derives six three-part zones from the
 * battalions' ground, the facing and the order's target.
 */
#include "Units/Division.h"

#include <algorithm>

#include "Units/Battalion.h"
#include "Units/Unit.h"
#include "Units/Zones.h"
#include "core/Helpers.h"
#include "world/PersonList.h"

IMPLEMENT_SERIAL(CDivision, CArmyElement, 0)

CDivision::CDivision() : CDivision(0, -1000, -1000, nullptr) {}

// Reset runs after the number, position and army are set and leaves m_battalionCount alone, which
// is then set to four. The default battalions stand 10 apart along x from the division's point;
// battalion 0 is the lead, and none has an officer.
CDivision::CDivision(int number, int x, int y, IUnitsArmy* army) {
    m_number = number;
    SetPosition(x, y);
    m_army = army;
    Reset();
    m_battalionCount = kMaxBattalions;
    m_firstDivision = number == 0;
    for (int i = 0; i < kMaxBattalions; ++i) {
        CBattalion* b = new CBattalion(i, x + 10 * i, y, kMaxUnits, 0, nullptr);
        b->m_division = this;
        b->m_lead = i == 0;
        m_battalions.AddBattalion(b);
    }
}

// The zone lists only point at units, so they are emptied without deleting anything; the orders,
// the plan and the battalions are owned and deleted. m_history is only emptied.
CDivision::~CDivision() {
    EmptyZoneLists(6);
    m_pendingOrders.DeleteAll();
    m_plan.DeleteAll();
    DeleteBattalions();
    m_history.RemoveAll();
}

void CDivision::DeleteBattalions() { m_battalions.RemoveAll(TRUE); }

// Clears the first `zones` zones of both groups, all three parts of each: the destructor clears
// six, SetPerimiters four.
void CDivision::EmptyZoneLists(int zones) {
    for (auto& group : m_zoneUnits)
        for (int z = 0; z < zones; ++z)
            for (auto& list : group[z]) list.RemoveAll(FALSE);
}

// Leaves the position, army, general, battalions, type, formation and battalion count as they are.
void CDivision::Reset() {
    std::fill(std::begin(m_flagBlock), std::end(m_flagBlock), BYTE(0));
    m_wait = 0;
    m_marchTimer = 0;
    m_columnByte = 0;
    m_defensive = 0;
    m_fourthFigure = 0.0;
    m_activeBattalions = m_ableBattalions = 0;
    m_strength1 = 1000, m_strength2 = 0, m_strength3 = 200;
    m_flagTimer = m_busyTimer = 0;
    m_detachCountdown = 0;
    m_flags = 0;
    m_ready = 1;
    m_unitRecount = 0;
    std::fill(std::begin(m_bytes3), std::end(m_bytes3), BYTE(0));
    m_clampCounter = 0;
    m_referenceFigure = 8000;
    m_initialUnits = 0;
    m_resend = 0;
    m_order = CObjective();
    m_busy = 0;
    m_formationByte = 1;
    m_idle = 1;
    m_phase = 4;
    m_pressure = 0;
    m_formationNumber = 15;
    m_turn = 0;
    m_contactCounter = 0;
    m_moraleEvent = 0;
    m_coolDown = 0;
    m_contactFlag = 0;
    m_counters2[0] = m_counters2[1] = 0;
    m_history.RemoveAll();
}

BOOL CDivision::Setup(IDivFormationList* formations, int formationId, CBattleGrid* grid, int x, int y,
                      int facing) {
    m_formationList = formations;
    m_formation = formations ? formations->FindByID(formationId) : nullptr;
    m_grid = grid;
    SetPosition(x, y);
    m_facing = facing;
    if (m_army) m_ownerNumber = m_army->GetArmyNumber();
    m_battalionCount = m_battalions.GetCount(TRUE);
    return TRUE;
}

// row advances once per battalion in list order, so battalion k takes formation slot k;
// GetBattalion moves bp on.
void CDivision::SetupBattalions(IBattFormationList* formations) {
    const IDivFormation* df = m_formation;
    int row = 0;
    for (POSITION bp = m_battalions.GetHeadPosition(); bp; ++row) {
        CBattalion* b = m_battalions.GetBattalion(bp);
        const CPoint p = df ? df->GetSlotPoint(row, m_facing) : CPoint(0, 0);
        const int code = df ? df->GetSlotCode(row, m_facing) : m_facing;
        b->Setup(formations, df ? df->GetSlotValue(row) : 0, nullptr, m_x + p.x, m_y + p.y, code);
    }
}

namespace {

// Battalion types and the kind of officer each further battalion needs, by
// the general's kind; battalion 3 is the support battalion.
struct CommandPlan {
    int types[4];
    int officerKinds[4];  // [0] unused: the general commands battalion 0
};

// Example: kind 0 needs captains of kind 0 for battalions 1 and 2 and of kind 2 for battalion 3;
// an unknown kind asks for kind 0 throughout.
CommandPlan PlanFor(int kind) {
    switch (kind) {
    case 0: return {{0, 0, 0, 3}, {0, 0, 0, 2}};
    case 1: return {{1, 1, 1, 1}, {1, 1, 1, 1}};
    case 2: return {{2, 2, 2, 3}, {2, 2, 2, 3}};
    case 3: return {{3, 3, 3, 2}, {3, 3, 3, 2}};
    case 4: return {{4, 4, 4, 3}, {4, 4, 4, 3}};
    default: return {{0, 0, 0, 0}, {0, 0, 0, 0}};
    }
}

// The share of a full command a general's troops fill.
double SizeFactor(int troops) {
    // Example: 35 troops give 0.8, so battalion 0 is capped at int(15*0.8)=12 and, for kind 0,
    // battalions 1 and 2 at int(12*0.8)=9. Fewer than 16 gives 1.0, as 40 and more does.
    if (troops >= 40) return 1.0;
    if (troops >= 32) return 0.8;
    if (troops >= 24) return 0.6;
    if (troops >= 16) return 0.4;
    return 1.0;
}

// The captains of `general` free to command a battalion, in list order.
std::vector<CPerson*> FreeCaptains(const CPerson* general, const CPersonList& persons) {
    // Merit from 100 to 200 inclusive, alive, unassigned, under this general and not the general
    // himself.
    std::vector<CPerson*> candidates;
    for (POSITION pos = persons.GetHeadPosition(); pos;) {
        CPerson* p = persons.GetPerson(pos);
        if (p != general && p->commanderId == general->id && p->merit >= 100 && p->merit <= 200 && p->alive &&
            !p->assigned)
            candidates.push_back(p);
    }
    return candidates;
}

// The men of each battalion (0 for none) a general of arm `kind` (-1: none
// of the five) forms from `troops`, and the captain who leads each after
// the first, taken from `candidates` (which loses them): a further
// battalion needs a captain of the kind its plan names and three men.
void PlanBattalions(int kind, int troops, std::vector<CPerson*>& candidates, int (&sizes)[CDivision::kMaxBattalions],
                    CPerson* (&officers)[CDivision::kMaxBattalions]) {
    const double f = SizeFactor(troops);
    const CommandPlan plan = PlanFor(kind);
    int remaining = troops;
    // Zeroed first so callers can stop at the first empty battalion: the loop fills battalions in
    // order and stops at the first it cannot make.
    for (int i = 0; i < CDivision::kMaxBattalions; ++i) sizes[i] = 0;
    // Trace for kind 0, 35 troops and enough captains: battalion 0 takes 10, leaving 25;
    // battalions 1 and 2 take 9 each, leaving 7; battalion 3, with no factor cap, takes 7, for 35
    // in all.
    for (int i = 0; i < CDivision::kMaxBattalions && remaining > 0; ++i) {
        int size = std::min(CDivision::kMaxUnits, remaining);
        if (i == 0) {
            size = std::min(size, int(15 * f));
        } else {
            if (i < 3) size = std::min(size, int((kind == 0 ? 12 : 10) * f));
            // Fewer than three men or no captain of the needed kind ends the planning, and later
            // battalions stay empty even with men left over.
            if (size < 3) break;
            auto it = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const CPerson* p) { return p->state == plan.officerKinds[i]; });
            if (it == candidates.end()) break;
            officers[i] = *it;
            // Taken out so that no two battalions share a captain.
            candidates.erase(it);
        }
        if (size <= 0) break;
        sizes[i] = size;
        remaining -= size;
    }
}

// A general's arm as a division's plan reads it: -1 outside the five.
int ArmOf(const CPerson* general) { return general->state >= 0 && general->state <= 4 ? general->state : -1; }

}  // namespace

// Plans on a copy of the candidates, so no captain's mark changes. The troop limit is read for
// infantry when the kind is outside the five, and is at least 1.
int CDivision::MenUnder(const CPerson& general, const CPersonList& persons) {
    std::vector<CPerson*> candidates = FreeCaptains(&general, persons);
    const int kind = ArmOf(&general);
    int sizes[kMaxBattalions];
    CPerson* officers[kMaxBattalions] = {};
    PlanBattalions(kind, std::max(1, general.GetTroopLimit(kind < 0 ? 0 : kind)), candidates, sizes, officers);
    int men = 0;
    for (int size : sizes) men += size;
    return men;
}

// The battalion the general leads himself is skipped, so his own mark stays as it is.
void CDivision::ReleaseCaptains() {
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        CBattalion* b = m_battalions.GetBattalion(pos);
        if (b->m_general && b->m_general != m_general) b->m_general->assigned = 0;
    }
}

void CDivision::ReleaseGeneral() {
    // The captains who led its battalions are free for the next build.
    ReleaseCaptains();
    // ReleaseCaptains reads the battalions' leaders, so it has to run before they are deleted.
    DeleteBattalions();
    m_general = nullptr;
    m_battalionCount = 0;
}

BOOL CDivision::CreateBattalions(int generalId, CPersonList& persons) {
    CPerson* general = persons.FindByID(generalId);
    if (!general) return FALSE;
    // Built again, the division first gives back the captains it had.
    ReleaseCaptains();

    // Gathered after ReleaseCaptains, so the captains of the battalions about to be replaced are
    // candidates again.
    std::vector<CPerson*> candidates = FreeCaptains(general, persons);

    DeleteBattalions();
    m_counters2[0] = m_counters2[1] = 0;
    m_formation = nullptr;
    m_formationList = nullptr;
    m_general = general;
    m_battalionCount = 1;
    m_phase = 4;

    // A kind outside the five arms commands infantry.
    int kind = ArmOf(general);
    int troops = std::max(1, general->GetTroopLimit(kind < 0 ? 0 : kind));
    CommandPlan plan = PlanFor(kind);

    CBattalion* made[kMaxBattalions] = {};
    // PlanBattalions sets officers[i] for each battalion i > 0 it sizes, so every battalion made
    // after the first has a captain.
    CPerson* officers[kMaxBattalions] = {general};
    int sizes[kMaxBattalions];
    PlanBattalions(kind, troops, candidates, sizes, officers);
    for (int i = 0; i < kMaxBattalions && sizes[i] > 0; ++i) {
        if (i > 0) officers[i]->assigned = 1;
        CBattalion* b = new CBattalion(i, m_x + 10 * i, m_y, sizes[i], 0, officers[i]);
        b->m_division = this;
        b->m_battType = plan.types[i];
        b->m_lead = i == 0;
        made[i] = b;
    }
    // Division 0's general becomes the army's commander.
    if (m_number == 0 && m_army) m_army->SetCommander(general);

    m_type = kind < 0 ? 0 : kind;
    m_initialUnits = 0;
    int count = 0;
    for (int i = 0; i < kMaxBattalions; ++i) {
        if (!made[i]) continue;
        m_battalions.AddBattalion(made[i]);
        // Each captain's kind becomes the type of his battalion: a kind-0 general's battalion 3
        // turns its kind-2 captain into type 3.
        if (i > 0) officers[i]->state = made[i]->m_battType;
        m_initialUnits += made[i]->m_units.GetCount();
        ++count;
    }
    // Every battalion made counts, so that the division is lost with its
    // last battalion and not with its first.
    m_battalionCount = count;
    m_lostReported = 0;
    return TRUE;
}

int CDivision::GetLeaderID() const { return m_formation ? m_formation->GetNumber() : -1; }

// Without liveOnly, the stored count that OnBattalionRouted lowers and CreateBattalions sets.
int CDivision::GetBattalionCount(BOOL liveOnly) const {
    return liveOnly ? m_battalions.GetCount(TRUE) : m_battalionCount;
}

int CDivision::GetStrength() const { return m_battalions.SumUnitCounts(FALSE, FALSE); }

int CDivision::CountUnits(BOOL a, BOOL b) const {
    // With both filters set, the live counts cached by RecountBattalions are summed instead of
    // asking the list.
    if (!(a && b)) return m_battalions.SumUnitCounts(a, b);
    int n = 0;
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) n += m_battalions.GetBattalion(pos)->m_liveUnits;
    return n;
}

// The stored total is the baseline GetStrengthRatio(FALSE) divides by.
int CDivision::RecountBattalions() {
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        CBattalion* b = m_battalions.GetBattalion(pos);
        b->m_liveUnits = b->m_units.GetCount(TRUE, FALSE);
    }
    m_unitRecount = CountUnits(TRUE, TRUE);
    return m_unitRecount;
}

// Example: a baseline of 40 and 30 cached live units give 0.75, so IsBelowStrength(0.8) is TRUE.
// Before any recount the ratio is 0.
double CDivision::GetStrengthRatio(BOOL byUnits) const {
    if (byUnits) {
        int all = CountUnits(FALSE, FALSE);
        return all ? double(CountUnits(FALSE, TRUE)) / all : 0.0;
    }
    return m_unitRecount > 0 ? double(CountUnits(TRUE, TRUE)) / m_unitRecount : 0.0;
}

BOOL CDivision::IsBelowStrength(double threshold) const { return GetStrengthRatio(FALSE) < threshold; }

double CDivision::GetMorale() const {
    // A missing commander or general contributes nothing.
    const CPerson* commander = m_army ? m_army->GetCommander() : nullptr;
    double c = commander ? commander->ratio : 0.0;
    double g = m_general ? m_general->ratio : 0.0;
    // Example: commander 0.6 and general 0.8 give (1.8+4.0)/8=0.725.
    return std::max(0.1, (3 * c + 5 * g) / 8);
}

BOOL CDivision::IsInsideParentArea() const {
    if (!m_army) return FALSE;
    // Uses the centre of the own zone's centre part, so it follows the last SetPerimiters.
    return m_army->GetHomeRect().PtInRect(m_zones[1][1].CenterPoint());
}

BOOL CDivision::IsOnField(BOOL countRouted) const {
    if (m_routed) return countRouted && m_battalions.CountLive() > 0;
    if (!IsDetachment()) return TRUE;
    return m_detachCountdown == 0 && CRect(0, 0, 3000, 2000).PtInRect(GetPosition());
}

BOOL CDivision::CanReceiveOrders() const {
    if (m_routed) return FALSE;
    if (IsDetachment() && m_detachCountdown != 0) return FALSE;
    // Widened by 300 each way, so a division up to 300 outside the field still takes orders.
    CRect field = m_army ? m_army->GetFieldRect() : CRect(0, 0, 3000, 2000);
    field.InflateRect(300, 300);
    return field.PtInRect(GetPosition());
}

int CDivision::CountBattalions(BOOL a, BOOL b) const { return m_battalions.SumUnitCounts(a, b); }

int CDivision::SumUnitCounters() {
    m_counters[0] = m_battalions.SumWeightedA(FALSE);
    m_counters[1] = m_battalions.SumWeightedB(FALSE);
    return m_counters[0] + m_counters[1];
}

CUnit* CDivision::GetLeadUnit() const {
    CBattalion* b = m_battalions.FindByID(0, FALSE, TRUE);
    return b ? b->GetLeadUnit(FALSE, TRUE, TRUE) : nullptr;
}

void CDivision::SetArmyValueAll(int value) {
    m_armyValue = value;
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        CBattalion* b = m_battalions.GetBattalion(pos);
        // Also passes the division's sounds down, which SetArmyValueOnlyAll does not.
        b->m_sounds = m_sounds;
        b->SetArmyValue(value);
    }
}

void CDivision::SetArmyValueOnlyAll(int value) {
    m_armyValue = value;
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) m_battalions.GetBattalion(pos)->SetArmyValueOnly(value);
}

void CDivision::ResetBattalions() {
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        CBattalion* b = m_battalions.GetBattalion(pos);
        b->Reset();
        b->DisableAll();
    }
}

void CDivision::UpdateBattalionUnits(double delta) {
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        CBattalion* b = m_battalions.GetBattalion(pos);
        if (b->m_able) b->AdjustMorale(delta);
    }
}

void CDivision::AddBattleMessage(int id, int speaker, int index) {
    (void)index;
    // The given index is dropped; the army hears this division's number.
    if (m_army) m_army->AddBattleMessage(id, speaker, m_number);
}

void CDivision::OnBattalionRouted(CBattalion* battalion) {
    bool lost = false;
    // A null or already routed battalion only leads to the recount below.
    if (battalion && !battalion->m_routed) {
        battalion->m_routed = 1;
        for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
            CBattalion* b = m_battalions.GetBattalion(pos);
            if (b->m_able) b->AdjustMorale(-120);
        }
        // Example: with four battalions, the fourth rout brings the count to 0 and the division is
        // lost.
        if (--m_battalionCount <= 0) lost = true;
    }
    m_activeBattalions = m_ableBattalions = 0;
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        const CBattalion* b = m_battalions.GetBattalion(pos);
        if (b->m_active) ++m_activeBattalions;
        if (b->m_able) ++m_ableBattalions;
    }
    if (m_activeBattalions == 0) m_active = 0;
    if (m_ableBattalions == 0) m_able = 0;
    if (m_activeBattalions == 0 || m_ableBattalions == 0) lost = true;
    // However many battalions report, the army hears of the loss once.
    if (lost && !m_lostReported) {
        // CreateBattalions clears this mark, so a rebuilt division can be reported again.
        m_lostReported = 1;
        if (m_army) m_army->OnDivisionLost(this);
    }
}

CRect CDivision::GetBaseRect() const {
    CRect r;
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        const CBattalion* b = m_battalions.GetBattalion(pos);
        if (b->m_routed) continue;
        // The ground its men stand on, not the post it marches to: a
        // division on a long march watches round where it is.
        CRect own = b->GetOwnSquare();
        r.UnionRect(&r, &own);
    }
    // At most 500 either way, about the same centre.
    if (r.Width() > 500) {
        // Example: a width of 701 gives an excess of 201; left moves in 100 and right 101, leaving
        // exactly 500.
        int excess = r.Width() - 500;
        r.left += excess / 2, r.right -= excess - excess / 2;
    }
    if (r.Height() > 500) {
        int excess = r.Height() - 500;
        r.top += excess / 2, r.bottom -= excess - excess / 2;
    }
    return r;
}

CRect CDivision::GetZoneRect(int offset, double factor, bool keepOnly, const CRect& base) const {
    int d = m_facing;
    if (m_order.HasPoint()) {
        // 64-bit products keep the squared distance from overflowing; a target more than 50 away
        // decides the direction instead of the facing.
        int64_t dx = m_order.m_x - m_x, dy = m_order.m_y - m_y;
        if (dx * dx + dy * dy > 2500) d = GetDirection(m_x, m_y, m_order.m_x, m_order.m_y);
    }
    d = NormalizeDirection(d + offset);
    CRect r = Zones::WidenTo(base.IsRectNull() ? GetBaseRect() : base, 200, 200);
    return Zones::Push(r, d, factor, keepOnly);
}

void CDivision::SetPerimiters(const CRect& rect) {
    // Emptied before the type check, so a type the table does not hold still leaves these four
    // lists empty.
    EmptyZoneLists(4);
    CRect base = rect.IsRectEmpty() ? GetBaseRect() : rect;

    struct Step {
        int offset;
        double factor;
    };
    // front far, front near, rear, left, right
    Step steps[5];
    // Type 1 under standing order 2048 draws its front in and pushes its rear and flanks out;
    // types 2 and 4 reach furthest ahead.
    if (m_type == -1 || m_type == 0 || m_type == 3)
        steps[0] = {0, 2.0}, steps[1] = {0, 1.0}, steps[2] = {4, 1.0}, steps[3] = {6, 0.5}, steps[4] = {2, 0.5};
    else if (m_type == 1 && m_order.m_type == 2048)
        steps[0] = {0, 0.7}, steps[1] = {0, 0.5}, steps[2] = {4, 1.5}, steps[3] = {6, 2.0}, steps[4] = {2, 2.0};
    else if (m_type == 1)
        steps[0] = {0, 2.0}, steps[1] = {0, 1.5}, steps[2] = {4, 1.0}, steps[3] = {6, 0.5}, steps[4] = {2, 0.5};
    else if (m_type == 2 || m_type == 4)
        steps[0] = {0, 3.0}, steps[1] = {0, 1.5}, steps[2] = {4, 1.0}, steps[3] = {6, 0.5}, steps[4] = {2, 0.5};
    else {
        ShowMessage("ERROR: Wrong batt type in CDivision::SetPerimiters()");
        return;
    }

    CRect side = base.IsRectNull() ? GetBaseRect() : base;
    // A side narrower or shorter than 150 is widened to 200 in that direction only.
    if (side.Width() < 150) side = Zones::WidenTo(side, 200, side.Height());
    if (side.Height() < 150) side = Zones::WidenTo(side, side.Width(), 200);

    CRect zones[6];
    // Stored in the zones' fixed order: front near, own, rear, front far, left, right; only front
    // far is pushed with keepOnly.
    zones[3] = GetZoneRect(steps[0].offset, steps[0].factor, true, base);
    zones[0] = GetZoneRect(steps[1].offset, steps[1].factor, false, base);
    zones[1] = side;
    zones[2] = GetZoneRect(steps[2].offset, steps[2].factor, false, base);
    zones[4] = GetZoneRect(steps[3].offset, steps[3].factor, false, base);
    zones[5] = GetZoneRect(steps[4].offset, steps[4].factor, false, base);
    for (int z = 0; z < 6; ++z)
        SplitPerimeter(zones[z].left, zones[z].top, zones[z].right, zones[z].bottom, m_zones[z][0], m_zones[z][1],
                       m_zones[z][2]);
}
