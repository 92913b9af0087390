// The special placements: the column and zone guards of formation 99, the
// spare group and responders of formations 94 and 97, and the supporters of
// formations 133 and 134.
#include <initializer_list>

#include "army/Army.h"
#include "army/Deployment.h"
#include "army/DivisionState.h"
#include "core/Helpers.h"
#include "Units/DivList.h"

using namespace ArmyDivision;

namespace {

// The facing value that, when it is the army's facing, flips the x or y sign of the offsets used
// below (for example 800 ahead becomes -800).
constexpr int kPlacementFacingWest = 6;

// Rounds the distance to an int so the threshold tests below (200, 450, 500, 600) compare whole
// units.
int PlacementDistance(int x1, int y1, int x2, int y2) { return Round(GetDistance(x1, y1, x2, y2, false)); }

// Lets attack orders go out only at tick 10 and then every 50th tick (0, 50, 100, ...), so
// repeated calls do not resend them each tick.
bool AttackGate(const CArmy& a) { return a.m_tickCount % 50 == 0 || a.m_tickCount == 10; }

// The id of the division formation a division stands in; -1 for none.
int DivFormationId(const CDivision* d) { return d->m_formation ? d->m_formation->GetNumber() : -1; }

// Hard pressed: three or more enemies in the front zone and few of its own
// there (35 against fewer than 15 enemies, else 70).
bool NeedsSupport(const CDivision* d) {
    // Sums the three entries of the front zone: `m_zoneUnits[0]` counts enemies and
    // `m_zoneUnits[1]` counts the division's own units.
    int enemies = 0, own = 0;
    for (int p = 0; p < 3; ++p) {
        enemies += d->m_zoneUnits[0][0][p].GetCount();
        own += d->m_zoneUnits[1][0][p].GetCount();
    }
    // With 10 enemies and 30 own this returns true (30 <= 35). With 20 enemies and 50 own it also
    // returns true (50 <= 70). With only 2 enemies it returns false, whatever the own count.
    if (enemies < 3) return false;
    return enemies < 15 ? own <= 35 : own <= 70;
}

// Takes `d` out of `from` into `to`; nothing when `from` does not hold it.
void MoveBetween(CDivList& from, CDivList& to, CDivision* d) {
    // A missing division, or one that `from` does not hold, leaves both lists unchanged. A list
    // therefore never gains a division it did not take from the other.
    if (!d) return;
    POSITION pos = from.Find(d);
    if (!pos) return;
    from.RemoveAt(pos);
    // Inserting sorted keeps `to` ordered by x, which the placement code relies on when it picks
    // list positions.
    to.InsertSortedByX(d);
}

// Returns the division at zero-based `position`, counting from the head, or null when the list is
// shorter. The loop depends on `GetDivision` advancing `pos`, as in every list walk here.
CDivision* At(const CDivList& list, int position) {
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        CDivision* d = list.GetDivision(pos);
        if (i == position) return d;
    }
    return nullptr;
}

}  // namespace

// Clears bit 0x4000 on every division of the army, switches the AI mode to 1 and runs posture 2.
// The posture code takes over from here.
void CDeployment::HandOverToPostures() {
    for (POSITION pos = a.m_divisions.GetHeadPosition(); pos;) a.m_divisions.GetDivision(pos)->m_flags &= ~0x4000;
    a.m_aiMode = 1;
    m_ai.RunPosture(a, 2);
}

// Splits divisions 1 to 10 between the three bands and the spare list, based on how strong the
// enemy is in each band's zone.
void CDeployment::AssignResponders(CDivList& wingA, CDivList& centre, CDivList& wingB, CDivList& spare) {
    struct Band {
        CArmy::Zone zone;
        CDivList* list;
        int divisions[3];
    };
    // The three targets first, then the bands in order.
    const Band bands[3] = {{CArmy::kLeftWing, &wingA, {2, 5, 9}},
                           {CArmy::kMiddle, &centre, {1, 4, 8}},
                           {CArmy::kRightWing, &wingB, {3, 6, 10}}};
    CDivision* targets[3];
    // All three targets are looked up before any band is filled, one per zone.
    for (int b = 0; b < 3; ++b) targets[b] = FindNearestTargetInRect(a.GetZone(bands[b].zone), false, true);
    for (int b = 0; b < 3; ++b) {
        // Half the target's battalions, rounded down: a target with 9 gives a budget of 4. With no
        // target the budget is 0, so all three of that band's divisions become spare.
        int budget = targets[b] ? targets[b]->CountBattalions(TRUE, TRUE) / 2 : 0;
        for (int index : bands[b].divisions) {
            CDivision* d = Own(index);
            if (!d) continue;
            // The budget is only checked before a division joins. With budget 4, a first division
            // of 5 battalions still joins, leaving -1, and the band's other two go to spare.
            if (targets[b] && budget >= 1) {
                bands[b].list->InsertSortedByX(d);
                budget -= d->CountBattalions(TRUE, TRUE);
            } else {
                spare.InsertSortedByX(d);
            }
        }
    }
}

namespace {
void Fill(CDivList& list, std::initializer_list<int> divisions, const CArmy& a) {
    for (int i : divisions)
        if (CDivision* d = a.m_divisions.FindByID(i, TRUE, FALSE)) list.InsertSortedByX(d);
}
}  // namespace

// The spare group and the responders of formations 94 and 97.
void CDeployment::SparePlacement(bool form94) {
    // Postures 2 and 4096 are handed to the posture AI. Postures 1024 and 2048 are the engage
    // postures. Postures 4, 64, 128, 256 and 512 are placed here. Any other posture returns with
    // no orders.
    const int posture = a.m_posture;
    if (posture == 2) return HandOverToPostures();
    if (posture == 4096) return m_ai.RunPosture(a, 4096);
    const bool engage = posture == 1024 || posture == 2048;
    if (!engage && posture != 4 && posture != 64 && posture != 128 && posture != 256 && posture != 512) return;

    CDivList spare, wingA, centre, wingB;
    // The centre target falls back to the right wing's zone, then to the left wing's.
    CDivision* n = FindNearestTargetInRect(a.GetZone(CArmy::kMiddle), false, true);
    if (!n) n = FindNearestTargetInRect(a.GetZone(CArmy::kRightWing), false, true);
    if (!n) n = FindNearestTargetInRect(a.GetZone(CArmy::kLeftWing), false, true);
    CDivision* ta = FindTargetWingA(false, false);
    CDivision* tb = FindTargetWingB(false, false);

    CDivision* t = nullptr;
    // The fixed postures put one band's divisions, plus some extra divisions for formation 97,
    // into the spare group that goes for `t`. The other bands keep their slots.
    switch (posture) {
    case 4:
        t = n;
        Fill(spare, form94 ? std::initializer_list<int>{1, 4, 8} : std::initializer_list<int>{1, 4, 8, 2, 3}, a);
        Fill(wingA, form94 ? std::initializer_list<int>{2, 5, 9} : std::initializer_list<int>{5, 9}, a);
        Fill(wingB, form94 ? std::initializer_list<int>{3, 6, 10} : std::initializer_list<int>{6, 10}, a);
        break;
    case 64:
        t = ta;
        Fill(spare, form94 ? std::initializer_list<int>{2, 5, 9} : std::initializer_list<int>{2, 5, 9, 1, 3}, a);
        Fill(centre, form94 ? std::initializer_list<int>{1, 4, 8} : std::initializer_list<int>{4, 8}, a);
        Fill(wingB, form94 ? std::initializer_list<int>{3, 6, 10} : std::initializer_list<int>{6, 10}, a);
        break;
    case 128:
        t = tb;
        Fill(spare, {3, 6, 10}, a);
        Fill(wingA, {2, 5, 9}, a);
        Fill(centre, {1, 4, 8}, a);
        break;
    case 256:
    case 512:
        if (form94) {
            t = posture == 256 ? ta : tb;
            Fill(spare, posture == 256 ? std::initializer_list<int>{2, 5, 9, 8} : std::initializer_list<int>{3, 6, 10, 8}, a);
            Fill(posture == 256 ? wingB : wingA,
                 posture == 256 ? std::initializer_list<int>{3, 6, 10} : std::initializer_list<int>{2, 5, 9}, a);
            Fill(centre, {1, 4}, a);
        } else {
            // For formation 97, posture 256 aims at wing A's target, else wing B's, else the
            // centre one; posture 512 aims at wing B's, else the centre one.
            t = posture == 256 ? (ta ? ta : tb ? tb : n) : (tb ? tb : n);
            Fill(spare, {1, 4, 8, 2, 3}, a);
            Fill(wingA, {5, 9}, a);
            Fill(wingB, {6, 10}, a);
        }
        break;
    // Only the engage postures 1024 and 2048 reach this case. For them the responders come from
    // the enemy strength in each zone, and the target is the first one found in the rear half.
    default:
        t = FindTargetInRect(a.GetZone(CArmy::kRearHalf), false, true);
        AssignResponders(wingA, centre, wingB, spare);
        break;
    }

    // The engage postures skip this top-up. For the others, a spare group of fewer than two
    // divisions draws two more from the named lists.
    if (!engage && spare.GetCount(TRUE) < 2) {
        // Two divisions come over to the spare group from their lists.
        struct Move {
            int division;
            char from;
        };
        Move moves[2];
        switch (posture) {
        case 4: moves[0] = {5, 'a'}, moves[1] = {6, 'b'}; break;
        case 64: moves[0] = {8, 'c'}, moves[1] = {6, 'b'}; break;
        case 128: moves[0] = {8, 'c'}, moves[1] = {5, 'a'}; break;
        // This default covers posture 512 only, since the engage postures never enter this block.
        case 256: moves[0] = form94 ? Move{4, 'c'} : Move{5, 'a'}, moves[1] = {6, 'b'}; break;
        default:
            if (form94) moves[0] = {4, 'c'}, moves[1] = {5, 'a'};
            else moves[0] = {6, 'b'}, moves[1] = {5, 'a'};
            break;
        }
        for (const Move& m : moves) {
            // The tag 'a' selects wing A and 'b' selects wing B; any other tag, here 'c', selects
            // the centre.
            CDivList& from = m.from == 'a' ? wingA : m.from == 'b' ? wingB : centre;
            MoveBetween(from, spare, Own(m.division));
        }
    }

    // Nothing more is ordered without spare divisions or a target, so the wing and centre lists
    // then get no slots either.
    if (spare.IsEmpty() || !t) return;
    // Sorted by x so that, for formation 94's posture 4, list positions 0, 1 and 2 and beyond take
    // the formations of slots 1, 4 and 8.
    spare.SortByX(TRUE);
    const CPoint p = t->GetPosition();
    bool near = false;

    // Stand ground at `q` while farther than `far` from the target (450 and
    // up: at least; 500 and up for the engage postures' "more than"), else
    // attack it, all-out when fresh and more than 200 away.
    auto standOrAttack = [&](CDivision* d, CPoint q, int far, bool atLeast) {
        const int dist = PlacementDistance(d->m_x, d->m_y, p.x, p.y);
        // With `far` 450 and `atLeast`, a division exactly 450 away stands at `q`. With `far` 500
        // and not `atLeast`, one exactly 500 away attacks, since 500 > 500 is false.
        if (atLeast ? dist >= far : dist > far) {
            a.OrderDivision(d, 128, q.x, q.y, 0x4000, -2, FALSE, 100, 50);
            return false;
        }
        // Returns true when the division attacks, so callers can record that at least one spare
        // division is engaged.
        AttackOn(d, t, d->IsFresh() && dist > 200 ? 1 : 2);
        return true;
    };
    // Sends a copy of the division's order carrying the division formation
    // of `slot` when it stands in another one.
    auto takeSlotFormation = [&](CDivision* d, int slot) {
        // Without an army formation the wanted id is -1, so a division that also has no formation
        // (-1) is left alone.
        const int wanted = a.m_formation ? a.m_formation->GetDivFormationID(slot) : -1;
        if (DivFormationId(d) == wanted) return;
        // Copies the division's current order and sets `m_targetId` to the wanted formation id
        // before sending the copy.
        auto* order = new CObjective(&d->m_order);
        order->m_targetId = wanted;
        a.SendOrder(d, order, TRUE, 1);
    };
    auto slotEx = [&](CDivision* d, int slot, int dx, int dy, int side, int radius, int reachA, int reachB, int facing,
                      int code) {
        if (!d) return;
        const CPoint s = SlotTarget(slot, dx, dy);
        SetDivisionTargetEx(a, d, side, s.x, s.y, radius, reachA, reachB, facing, code, 0);
    };

    if (form94) {
        int i = 0;
        for (POSITION pos = spare.GetHeadPosition(); pos; ++i) {
            CDivision* d = spare.GetDivision(pos);
            if (posture == 4) {
                // Position 0 takes slot 1 and position 1 takes slot 4. Every later position takes
                // slot 8.
                takeSlotFormation(d, i == 0 ? 1 : i == 1 ? 4 : 8);
                standOrAttack(d, p, 500, true);
            } else if (engage) {
                near |= standOrAttack(d, p, 500, false);
            } else {
                bool sweep;
                CPoint q;
                switch (posture) {
                // For posture 128, a division at y 400 and x 1200 facing a target at x 1000 is
                // sent toward (1000, 1600), because it is below y 500 and more than 150 east of
                // the target. Otherwise it attacks.
                case 128: sweep = d->m_y < 500, q = CPoint(p.x, 1600); break;
                case 64: sweep = d->m_y < 1500, q = CPoint(p.x, 1600); break;
                case 256: sweep = d->m_y < 1200, q = CPoint(p.x, 1400); break;
                default: sweep = d->m_y > 800, q = CPoint(p.x, 700); break;
                }
                if (sweep && d->m_x > p.x + 150) {
                    a.OrderDivision(d, 128, q.x, q.y, 0x4000, -2, FALSE, 100, 50);
                } else {
                    AttackOn(d, t, d->IsFresh() ? 1 : 2);
                    near = true;
                }
            }
        }
        // The responders hold close, with short reach.
        auto wide = [&](int k) { return k == 0 && posture != 64 && posture != 128; };
        // A wing list: slots front to rear, the facing modes of its first two.
        auto placeWing = [&](const CDivList& list, const int (&slot)[3], int facing0, int facing1) {
            static const int side[3] = {3, 2, 1}, radius[3] = {100, 100, 200}, reach[3] = {120, 120, 300};
            const int facing[3] = {facing0, facing1, 0};
            for (int k = 0; k < 3; ++k) {
                // The offsets apply in both x and y. Rear slots and the front slot in postures 64
                // and 128 use -100.
                const int o = wide(k) ? -150 : -100;
                slotEx(At(list, k), slot[k], o, o, side[k], radius[k], reach[k], 400, facing[k], 128);
            }
        };
        static const int kSlotsB[3] = {3, 6, 10}, kSlotsA[3] = {2, 5, 9};
        auto placeB = [&] { placeWing(wingB, kSlotsB, 1, 2); };
        auto placeA = [&] { placeWing(wingA, kSlotsA, 7, 6); };
        auto placeC = [&] {
            for (int k = 0; k < 3; ++k) {
                CDivision* d = At(centre, k);
                if (!d) continue;
                // Once any spare division attacks, the centre's second and third divisions join
                // the attack. The front one still takes slot 1.
                if (near && k > 0) {
                    // In postures 64 and 128, "strong" means `m_type` is 0 or 1; elsewhere it
                    // means the division is fresh. A strong division attacks in mode 1, others in
                    // mode 2.
                    const bool strong = (posture == 64 || posture == 128) ? (d->m_type == 0 || d->m_type == 1)
                                                                          : d->IsFresh() != 0;
                    AttackOn(d, t, strong ? 1 : 2);
                    continue;
                }
                static const int slot[3] = {1, 4, 8}, side[3] = {3, 2, 1}, radius[3] = {100, 100, 200},
                                 reach[3] = {120, 120, 300}, code[3] = {128, 128, 2};
                slotEx(d, slot[k], -100, -100, side[k], radius[k], reach[k], 400, 0, code[k]);
            }
        };
        // Only the lists filled for each posture are placed. Posture 4 filled wing B and wing A,
        // postures 64 and 256 filled wing B and the centre, and postures 128 and 512 filled wing A
        // and the centre. The engage postures filled all three through the responder split.
        switch (posture) {
        case 4: placeB(), placeA(); break;
        case 64:
        case 256: placeB(), placeC(); break;
        case 128:
        case 512: placeA(), placeC(); break;
        default: placeB(), placeA(), placeC(); break;
        }
        return;
    }

    if (engage) {
        // For formation 97's engage postures, each spare division stands or attacks at the 500
        // threshold. Any attack sends all three centre divisions in.
        for (POSITION pos = spare.GetHeadPosition(); pos;) near |= standOrAttack(spare.GetDivision(pos), p, 500, false);
        slotEx(At(wingB, 0), 3, -150, 100, 3, 250, 500, 700, 0, 128);
        slotEx(At(wingB, 1), 6, 0, 0, 1, 250, 500, 700, 0, 512);
        slotEx(At(wingB, 2), 10, 100, 100, 1, 250, 500, 700, 0, 2);
        slotEx(At(wingA, 0), 2, -150, -100, 3, 250, 500, 700, 0, 128);
        slotEx(At(wingA, 1), 5, 0, 0, 1, 250, 500, 700, 0, 512);
        slotEx(At(wingA, 2), 9, 100, -100, 1, 250, 500, 700, 0, 2);
        if (near) {
            for (int k = 0; k < 3; ++k)
                if (CDivision* d = At(centre, k)) AttackOn(d, t, d->IsFresh() ? 1 : 2);
        } else {
            slotEx(At(centre, 0), 1, -300, 0, 3, 250, 500, 700, 0, 128);
            slotEx(At(centre, 1), 4, 200, 0, 2, 250, 500, 700, 0, 512);
            slotEx(At(centre, 2), 8, 200, 0, 1, 250, 500, 700, 0, 512);
        }
        return;
    }

    // Five aims: the spare division nearest each aim slot goes for the
    // target or stands ground at its aim point.
    const int wide = posture == 512 ? 150 : 350;
    const CPoint aims[5] = {p, CPoint(p.x - 100, a.m_facing == kPlacementFacingWest ? p.y - wide : p.y + wide),
                            CPoint(p.x - 100, p.y + (posture == 256 ? 150 : 350)), CPoint(p.x - 100, p.y + 150),
                            CPoint(p.x - 100, p.y - 150)};
    static const int kAimSlots[5] = {1, 3, 2, 4, 8};
    for (int k = 0; k < 5; ++k) {
        const CPoint s = SlotTarget(kAimSlots[k], 0, 0);
        CDivision* d = spare.FindNearest(s.x, s.y, TRUE, TRUE, 65535);
        if (!d) continue;
        takeSlotFormation(d, kAimSlots[k]);
        standOrAttack(d, aims[k], 450, true);
        spare.RemoveAt(spare.Find(d));
    }
    // After the five aims, one remaining spare division is sent toward the last aim. Any further
    // spare divisions get no order here.
    if (!spare.IsEmpty()) standOrAttack(spare.PopFront(TRUE), aims[4], 450, true);
    slotEx(At(wingB, 0), 6, 0, 0, 3, 250, 500, 700, 0, 128);
    slotEx(At(wingB, 1), 10, 0, 0, 1, 250, 500, 700, 0, 512);
    slotEx(At(wingA, 0), 2, -150, -150, 3, 250, 500, 700, 0, 128);
    slotEx(At(wingA, 1), 5, -100, -100, 1, 250, 500, 700, 0, 128);
}

void CDeployment::PlaceForm94() { SparePlacement(true); }

void CDeployment::PlaceForm97() { SparePlacement(false); }

void CDeployment::PlaceForm99() {
    // The area for the chase and the target test is the whole field, except in the engage
    // postures, where it is the rear half.
    CRect outer = a.GetZone(CArmy::kWholeField);
    CDivision* t = nullptr;
    switch (a.m_posture) {
    case 2:
    // The posture AI runs for 2 and 4096, but the function goes on to handle the column and the
    // guards with no target.
    case 4096: m_ai.RunPosture(a, 4096); break;
    case 1024:
    case 2048:
        t = FindTargetInRect(a.GetZone(CArmy::kRearHalf), false, true);
        outer = a.GetZone(CArmy::kRearHalf);
        break;
    case 512:
    case 128: t = FindTargetWingB(false, true); break;
    case 256:
    case 64: t = FindTargetWingA(false, true); break;
    case 4: t = FindTargetCentre(false, true); break;
    default: break;
    }

    CDivList column;
    // Divisions 1, 4, 3, 2 and 5 make up the column, in that order, skipping any that are missing.
    for (int i : {1, 4, 3, 2, 5})
        if (CDivision* d = Own(i)) column.AddTail(d);
    // The opponent's army point, or (0, 0) when there is no opponent, serves as the reference for
    // the distance and for the fallback aim.
    const CPoint home = a.m_opponent ? a.m_opponent->m_armyPoint : CPoint(0, 0);
    // With no column division, the same flag clearing and mode switch as in `HandOverToPostures`
    // happen, but no posture is run.
    if (column.IsEmpty()) {
        for (POSITION pos = a.m_divisions.GetHeadPosition(); pos;) a.m_divisions.GetDivision(pos)->m_flags &= ~0x4000;
        a.m_aiMode = 1;
    } else {
        column.SortByX(TRUE);
        const int xMin = column.PopFront(FALSE)->m_x, xMax = column.GetLast()->m_x;
        column.SortByY(TRUE);
        const int yMin = column.PopFront(FALSE)->m_y, yMax = column.GetLast()->m_y;
        const CPoint aim = t ? t->GetPosition() : m_ai.GetHeadquartersTarget(a, home.x, home.y);
        // The distance from the reference point to the middle of the column's x/y extent decides
        // the branch. Under 600, each division moves to its own headquarters target.
        const int d = PlacementDistance(home.x, home.y, (xMin + xMax) / 2, (yMin + yMax) / 2);
        auto everyone = [&](auto&& order) {
            for (POSITION pos = column.GetHeadPosition(); pos;) order(column.GetDivision(pos));
        };
        if (d < 600) {
            everyone([&](CDivision* c) {
                const CPoint q = m_ai.GetHeadquartersTarget(a, c->m_x, c->m_y);
                a.OrderDivision(c, 1, q.x, q.y, 0x4000, -2, FALSE, 50, 50);
            });
        } else if (CRect(xMin, yMin, xMax, yMax).PtInRect(aim)) {
            if (t && AttackGate(a) && t->m_present)
                everyone([&](CDivision* c) { a.OrderDivision(c, 1, t->m_x, t->m_y, 0x4000, -2, FALSE, 100, 0); });
        } else {
            CDivision* g = column.GetHighestGrade();
            // The highest-graded division, if its grade is at least 1, looks for an opponent
            // division within 500. If one is found, the whole column attacks it instead of
            // marching.
            CDivision* n = g && g->m_grade >= 1 && a.m_opponent
                               ? a.m_opponent->m_divisions.FindNearest(g->m_x, g->m_y, TRUE, TRUE, 500)
                               : nullptr;
            if (n) {
                if (AttackGate(a) && n->m_present)
                    everyone([&](CDivision* c) { a.OrderDivision(c, 1, n->m_x, n->m_y, 0x4000, -2, FALSE, 100, 0); });
            } else {
                // The sort direction depends on which side of the column's extremes the aim lies.
                // The y sort runs only when the aim is outside the y span, and then it settles the
                // final order.
                if (aim.x != xMax) column.SortByX(aim.x <= xMax);
                if (aim.y < yMin || aim.y > yMax) column.SortByY(aim.y <= yMax);
                if (t) {
                    CDivision* leader = column.PopFront(TRUE);
                    // A target outside the field area sends the leader after a target in the rear
                    // half, or else 800 ahead of the army's front point.
                    if (!outer.PtInRect(t->GetPosition())) {
                        const CRect rear = a.GetZone(CArmy::kRearHalf);
                        if (CDivision* g2 = FindTargetInRect(rear, true, true)) {
                            ChaseTarget(leader, g2, 500, 512, rear, outer, 0);
                        } else {
                            const int ahead = a.m_facing == kPlacementFacingWest ? -800 : 800;
                            SetDivisionTarget(a, leader, 1, a.m_x + a.m_frontOffset.x + ahead, a.m_y + a.m_frontOffset.y,
                                              500, 0, 512, 0);
                        }
                    } else if (AttackGate(a) && t->m_present) {
                        a.OrderDivision(leader, 1, t->m_x, t->m_y, 0x4000, -2, FALSE, 100, 0);
                    }
                    CDivision* previous = leader;
                    // Each later division follows the one before it at 200, so the column trails
                    // behind its leader in list order.
                    for (POSITION pos = column.GetHeadPosition(); pos;) {
                        CDivision* c = column.GetDivision(pos);
                        FollowDivision(c, previous, 200, 128, 0, 0, 0);
                        previous = c;
                    }
                }
            }
        }
    }

    // Zone guards.
    struct Guard {
        int division;
        std::initializer_list<CArmy::Zone> zones;
    };
    // Each guard tries its zones in order until one holds a target: division 8 tries the middle,
    // then the right wing, then the left wing.
    const Guard guards[4] = {{6, {CArmy::kRightWing, CArmy::kMiddle}},
                             {9, {CArmy::kLeftWing, CArmy::kMiddle}},
                             {8, {CArmy::kMiddle, CArmy::kRightWing, CArmy::kLeftWing}},
                             {10, {CArmy::kRightWing, CArmy::kMiddle}}};
    for (const Guard& g : guards) {
        CDivision* d = a.m_divisions.FindByID(g.division, FALSE, FALSE);
        if (!d) continue;
        CDivision* e = nullptr;
        for (CArmy::Zone z : g.zones)
            if (!e) e = FindNearestTargetInRect(a.GetZone(z), false, true);
        if (e) {
            // A guard chases the target it found within 350, bounded by the rear half and the
            // field area. Without a target it returns near its headquarters target.
            ChaseTarget(d, e, 350, 512, a.GetZone(CArmy::kRearHalf), outer, -3);
        } else {
            const CPoint q = m_ai.GetHeadquartersTarget(a, d->m_x, d->m_y);
            SetDivisionTargetNear(a, d, 1, q.x, q.y, 300, 150, 100, 0, 2, 0);
        }
    }
    // The column was a local view of the army's divisions; it is emptied before the function ends.
    column.RemoveAll(FALSE);
}

void CDeployment::DeployForm133() {
    // Supporters act only after the battle has been joined.
    if (!a.m_battleJoined) return;
    struct Watch {
        int supporter, first, second, slot, dx12, dx3;
    };
    // Division 10 watches 3, or 6 when 3 is missing, and falls back to slot 10. Division 5 watches
    // 2, or 4, and falls back to slot 5, shifted -200 or -300 in x.
    static const Watch kWatches[2] = {{10, 3, 6, 10, 0, 0}, {5, 2, 4, 5, -200, -300}};
    for (const Watch& w : kWatches) {
        CDivision* s = Own(w.supporter);
        if (!s) continue;
        CDivision* watched = Own(w.first);
        if (!watched) watched = Own(w.second);
        if (watched) {
            // A watched division that is not hard pressed needs nothing, so the supporter keeps
            // its current order.
            if (!NeedsSupport(watched)) continue;
            // The supporter attacks the opponent division nearest the watched one within 300, only
            // on an attack tick and only when that division is present.
            CDivision* e = a.m_opponent ? a.m_opponent->m_divisions.FindNearest(watched->m_x, watched->m_y, TRUE, TRUE, 300)
                                        : nullptr;
            if (e && AttackGate(a) && e->m_present) a.OrderDivision(s, 512, e->m_x, e->m_y, 0x4000, -2, FALSE, 100, 0);
            continue;
        }
        // When neither watched division exists, a `m_randomTie` of 3 picks the wider placement:
        // side 3, radius 300, reach 1000, shift `dx3`. Any other value picks side 1, radius 200,
        // reach 400, shift `dx12`.
        if (a.m_randomTie == 3) {
            const CPoint t = SlotTarget(w.slot, w.dx3, 0);
            SetDivisionTargetEx(a, s, 3, t.x, t.y, 300, 1000, 1000, 0, 512, 0);
        } else {
            const CPoint t = SlotTarget(w.slot, w.dx12, 0);
            SetDivisionTargetEx(a, s, 1, t.x, t.y, 200, 400, 400, 0, 512, 0);
        }
    }
    // Division 5, when present, is also sent to slot 5 shifted -300, after the loop above.
    if (CDivision* five = Own(5)) {
        const CPoint t = SlotTarget(5, -300, 0);
        SetDivisionTargetEx(a, five, 3, t.x, t.y, 300, 1000, 1000, 0, 512, 0);
    }
}
