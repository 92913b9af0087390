// The computer's army on the deployment screen: its commander, detachments,
// formation and generals, and the glimpse of its set-up the player may get.
// Every choice is a counted draw, in the order the comments give.
#include <algorithm>
#include <climits>

#include "army/Army.h"
#include "core/Random.h"
#include "core/WorldNames.h"
#include "field/BattlefieldTables.h"
#include "shell/OrvaneView.h"
#include "ui/TacticScreen.h"
#include "Units/Battalion.h"
#include "Units/Division.h"

namespace {
// Posture masks of the formation kept for one general, by rand() % 20.
DWORD PostureMaskFor(int draw) {
    // Draws 5, 9, 14 and 15 fall to the default. The masks for draws 2 and 3 each cover three of
    // the twenty draws (with 16–17 and 18–19), so each comes up three times as often as a
    // single-draw mask.
    switch (draw) {
    case 0: return 0x10000;
    case 1: return 0x20000;
    case 2: case 16: case 17: return 0x40000;
    case 3: case 18: case 19: return 0x80000;
    case 4: return 0x100000;
    case 6: return 0x200000;
    case 7: return 0x400000;
    case 8: return 0x800000;
    case 10: return 0x1000000;
    case 11: return 0x2000000;
    case 12: return 0x40000000;
    case 13: return 0x20000000;
    default: return 4096;
    }
}

// The candidates who qualify for a kind with the given strength.
int CountQualified(const CPersonList& candidates, int kind, int strength) {
    int n = 0;
    // The loop has no step of its own, so pos moves on only through GetPerson. Each candidate who
    // passes adds one.
    for (POSITION pos = candidates.GetHeadPosition(); pos;) n += candidates.GetPerson(pos)->PassesCheck(kind, 0.7, strength);
    return n;
}

// How many kind-1 (a) and kind-4 (b) generals a clan keeps back from the
// ordinary divisions on a battlefield.
void HeldBack(int clan, int field, int& a, int& b) {
    // These defaults hold for every clan not tested below. At most one clan test matches: clan 2
    // on field 9, for example, keeps one kind-1 general and no kind-4 general, and clan 7 on field
    // 34 keeps none.
    a = 5, b = 3;
    if (clan == 7) a = field == 34 ? 0 : 4, b = field == 34 ? 0 : 3;
    if (clan == 2) {
        if (field == 9) a = 1, b = 0;
        else if (field == 14) a = 0, b = 0;
        else a = 4, b = 3;
    }
    if (clan == 8) a = (field == 6 || field == 11) ? 0 : 4, b = (field == 6 || field == 11) ? 0 : 3;
    if (clan == 3) {
        if (field == 15) a = 4, b = 4;
        else if (field == 18) a = 3, b = 3;
        else a = 4, b = 5;
    }
}

void Forget(CPersonList& list, CPerson* p) {
    // A person not in the list leaves it unchanged.
    if (POSITION pos = list.Find(p)) list.RemoveAt(pos);
}

// Gives `general` the division of `index` with `kind` as his division type.
void Assign(CArmy& army, CPersonList& persons, CPersonList& candidates, CPerson* general, int index, int kind) {
    // The state is set and the general leaves the candidates even when the division is missing, so
    // he cannot be picked twice.
    general->state = kind;
    if (CDivision* d = army.GetDivision(index, FALSE)) d->CreateBattalions(general->id, persons);
    Forget(candidates, general);
}
}  // namespace

void COrvaneView::SetupEnemyArmy(BOOL reset) {
    COrvaneDoc* doc = GetDocument();
    // The enemy is the other low bit: LocalSide 0 gives side 1, and LocalSide 1 gives side 0.
    int side = (LocalSide & 1) ^ 1;
    int field = BattleMap;
    int year = doc ? doc->GetCurrentYear() : 1572;
    int kind = PlayKind == 2 ? 2 : 1;
    // The army exists before the document check, so an early return leaves it empty with
    // detachment mode 2.
    CArmy& army = NewBattleArmy(side, kTacticSlots - 1);
    army.m_detachmentMode = 2;
    if (!doc) return;

    // 1. The clan's generals by rank; the first commands. In a campaign
    // battle a lord who leaves the command to his generals gives it to the
    // next of them, unless the player's clan is his rival; he stays among
    // the generals for the divisions. No draw either way.
    CPersonList candidates;
    doc->m_persons.CollectCandidates(BattleClans[side], candidates, INT_MAX, 0, true);
    CPerson* commander = nullptr;
    POSITION chosen = candidates.GetHeadPosition();
    // Needs at least two candidates, so a lord who stands back still leaves someone to command.
    if (PlayKind == 2 && candidates.GetCount() > 1) {
        const CString clan = doc->m_nations.GetNameByID(BattleClans[side]);
        const CString opponent = doc->m_nations.GetNameByID(BattleClans[side ^ 1]);
        const char* lord = LordLeavingTheCommand(clan, opponent);
        POSITION next = chosen;
        if (lord && candidates.GetPerson(next)->GetFullName() == lord) chosen = next;
    }
    // With no candidates there is no commander. The detachments and every division are then
    // skipped, and the final sweep removes all slots.
    if (chosen) {
        commander = static_cast<CPerson*>(candidates.GetAt(chosen));
        candidates.RemoveAt(chosen);
        army.SetCommander(commander);
    }

    // 2. Detachments, in campaign battles of the later years and the
    // tournament's campaign only.
    int n = std::min(candidates.GetCount() + 1, 12);
    // k1 and k4 are the field's allowances of kind-1 and kind-4 generals. Each one placed counts
    // them down.
    int k1 = GetBattlefieldEnemyClan(field, 1, 1, year, kind);
    int k4 = GetBattlefieldEnemyClan(field, 1, 4, year, kind);
    int v = GetBattlefieldDivisionLimit(field, side, kind);
    int d = 0;
    if (commander && IsBattlefieldSideOption(field, side) && n > 3 && ((PlayKind == 2 && year > 1545) || SingleCampaign)) {
        // The more generals beyond the field's limit, the lower the bar. With v = 8 and n = 10 the
        // threshold is 4, so draws 5..10 out of 0..10 (6 in 11) give full detachments.
        int threshold = v - n + 6;
        int r = CountedRand() % (n + 1);
        if (r > threshold) {
            army.m_detachmentMode = 0;
            // A high-ranked commander on a flagged field takes all three detachments without a
            // draw, so the count of draws depends on this branch.
            if (commander->GetRankLevel() > 3 && GetBattlefieldFlag(side, field))
                d = 3;
            else
                d = CountedRand() % 3 + 1;
        } else {
            // A second try is made only after the first fails, with the same threshold, and gives
            // one or two detachments in mode 1. If both fail, d stays 0 and the mode stays 2.
            r = CountedRand() % (n + 1);
            if (r > threshold) {
                army.m_detachmentMode = 1;
                d = CountedRand() % 2 + 1;
            }
        }
        d = std::clamp(d, 0, 3);
        int clan = BattleClans[side];
        // This is the percentage chance that a full-mode detachment asks for kind 4: 25 for clan
        // 5, 10 for clans 6 and 7, none for the others.
        int chance = clan == 5 ? 25 : (clan == 6 || clan == 7) ? 10 : 0;
        for (int index = 12; index < 12 + d; ++index) {
            int want = 3, strength = 10;
            // Only full-mode detachments choose kinds; mode 1 asks for kind 3 at strength 10.
            if (army.m_detachmentMode == 0) {
                strength = 15;
                if (CountedRand() % 100 + 1 <= chance) {
                    // The allowance is used only while above 1, so one stays for the divisions.
                    // With k4 = 3, at most two detachments take kind 4.
                    want = k4 > 1 ? 4 : 0;
                    if (k4 > 1) --k4;
                } else if (k1 > 1) {
                    want = 1;
                    --k1;
                } else {
                    want = CountedRand() % 100 + 1 <= 30 ? 3 : 0;
                }
            }
            int found = want;
            CPerson* g = candidates.FindFreeGeneral(want, strength);
            if (!g) {
                // A high-ranked commander swaps between kinds 1 and 4 (any want other than 1
                // becomes 1), then tries kind 0, with no draw. A lower one draws kind 3 at 20%,
                // else kind 0.
                if (commander->GetRankLevel() > 3) {
                    found = want == 1 ? 4 : 1;
                    g = candidates.FindFreeGeneral(found, strength - 3);
                    if (!g) g = candidates.FindFreeGeneral(found = 0, strength - 3);
                } else {
                    found = CountedRand() % 10 + 1 <= 2 ? 3 : 0;
                    g = candidates.FindFreeGeneral(found, strength - 3);
                }
            }
            // The first unfilled detachment ends the loop, so later detachment slots stay empty.
            if (!g) break;
            // The kind stored is the one actually found, which may differ from the kind wanted.
            Assign(army, doc->m_persons, candidates, g, index, found);
        }
    }

    // 3. The formation.
    CArmyFormationList& list = FormationLists.army;
    CArmyFormation* formation = nullptr;
    if (GetBattlefieldFlag(side, field) || GetBattlefieldWeatherFlag(side, field)) {
        // Either flag fixes the formation from the field type with no draw.
        formation = list.GetByTypeAndSide(field, 0, commander, 1);
    } else if (commander && commander->GetFullName() == GeneralsOwnFormationHolder() &&
               CountedRand() % 100 + 1 > 25) {
        // The posture draw is made only after the name matches and the 75% draw succeeds.
        formation = list.GetByTypeAndSide(-1, PostureMaskFor(CountedRand() % 20), commander, 1);
    } else {
        formation = list.GetFormation(-2);
    }
    // If nothing matched, the list's head is used. An empty list leaves no formation, so no
    // divisions are built and nothing is placed.
    if (!formation && !list.IsEmpty()) formation = list.At(list.GetHeadPosition());
    army.m_formation = formation;
    army.m_formationList = &list;

    // 4. The ordinary divisions, in the order of the formation's slot bytes;
    // each slot asks for the kinds its slot values name, strongest first.
    int m = std::min(n - d, v);
    bool fieldFlag = GetBattlefieldFlag(side, field);
    int a = 0, b = 0;
    HeldBack(BattleClans[side], field, a, b);
    // Qualified candidates beyond the clan's reserve; the result may be negative. Field 22 clears
    // both, so a slot's first value is never swapped there.
    int q4 = CountQualified(candidates, 4, 25) - b;
    int q1 = CountQualified(candidates, 1, 25) - a;
    if (field == 22) q1 = q4 = 0;
    // c walks the formation's order from 1 to m, with FindSlot turning it into a slot index. With
    // n = 10, d = 2 and v = 8, m is 8.
    for (int c = 1; formation && commander && c <= m; ++c) {
        int slot = formation->FindSlot(c);
        if (slot < 0) continue;
        // Slot 0 is the commander's own division and takes no candidate.
        if (slot == 0) {
            int k = 0;
            if (commander->PassesCheck(1, 0.7, 1) && !GetBattlefieldFlag(1, field)) {
                k = 1;
            } else {
                for (int j = 0; j < 4; ++j) {
                    // Slot values of 2 ask for kind 4. If he fails kind 4, kind 2 is accepted. For
                    // values {2, 3, …}, a commander who fails kind 4 but passes kind 2 gets k = 2.
                    // If none pass, k stays 0.
                    int value = formation->m_slotValues[0][j] == 2 ? 4 : formation->m_slotValues[0][j];
                    if (commander->PassesCheck(value, 0.7, 1)) {
                        k = value;
                        break;
                    }
                    if (value == 4 && commander->PassesCheck(2, 0.7, 1)) {
                        k = 2;
                        break;
                    }
                }
            }
            commander->state = k;
            // His cavalry or riflemen count against what the field allows.
            if (k == 1) --k1;
            if (k == 4) --k4;
            if (CDivision* div = army.GetDivision(0, FALSE)) div->CreateBattalions(commander->id, doc->m_persons);
            continue;
        }
        // Once the candidates run out, the remaining slots stay empty and are removed at the end.
        if (candidates.IsEmpty()) break;
        CPerson* g = nullptr;
        int found = 3;
        // The rounds lower the strength asked: 16, 12, 8 and 4 on the first rounds.
        for (double ratio = 0.5; !g && ratio > 0;) {
            ratio -= 0.1;
            int strength = int(ratio * 40);
            // Each round tries only the first value not skipped by a spent allowance. It tries
            // that kind at the round's strength, then a fallback kind at strength 5, and the round
            // ends.
            for (int j = 0; j < 4 && !g; ++j) {
                int value = formation->m_slotValues[slot][j];
                int k = value;
                // While surplus and allowance remain, the slot's first value is replaced by kind
                // 4, or else kind 1, except on a flagged field.
                if (j == 0 && !fieldFlag) {
                    if (q4 > 0 && k4 > 0) k = 4;
                    else if (q1 > 0 && k1 > 0) k = 1;
                }
                if (k == 1 && k1 <= 0) continue;
                if (k == 4 && value != 2) {
                    if (k4 <= 0 && !fieldFlag) continue;
                    // On a flagged field a spent kind-4 allowance turns the request into kind 2
                    // instead of skipping it.
                    if (k4 <= 0) k = 2;
                }
                // A slot value of 2 reaches kind 4 here without the allowance check above.
                if (value == 2 && k == 2) k = 4;
                if (k != 0 && k != 1 && k != 2 && k != 3 && k != 4) k = 3;
                g = candidates.FindFreeGeneral(k, strength);
                if (g) {
                    found = k;
                    break;
                }
                // A failed preferred kind clears its surplus, so later slots stop substituting it.
                if (k == 4 && q4 > 0) q4 = 0;
                if (k == 1 && q1 > 0) q1 = 0;
                // Kind 2 is the fallback for kind 4 on a flagged field, or for any kind on field
                // 22. Otherwise a counted draw picks kind 3 or kind 0.
                if ((k == 4 && fieldFlag) || field == 22) {
                    k = 2;
                } else {
                    k = CountedRand() % 2 == 0 ? 3 : 0;
                }
                g = candidates.FindFreeGeneral(k, 5);
                if (g) found = k;
                // Nobody at the lowest strength either: the next round.
                break;
            }
        }
        // The check above ensures a head exists; it is taken as kind 3.
        if (!g) {
            POSITION head = candidates.GetHeadPosition();
            g = candidates.GetPerson(head);
            found = 3;
        }
        if (found == 1) --k1, --q1;
        if (found == 4) --k4, --q4;
        Assign(army, doc->m_persons, candidates, g, slot, found);
    }
    army.SetCommander(commander);
    for (int index = 0; index < kTacticSlots; ++index) {
        CDivision* div = army.GetDivision(index, FALSE);
        // Slots that got no general, such as unused detachments, are dropped.
        if (div && !div->m_general) army.RemoveDivision(index);
    }
    if (formation) PlaceEnemyArmy(formation, reset);
}

void COrvaneView::PlaceEnemyArmy(CArmyFormation* formation, BOOL redraw) {
    CTacticState& t = GetTacticState();
    int side = (LocalSide & 1) ^ 1;
    CArmy* army = Armies[side];
    if (!army || !formation) return;
    CIcon* map = GetIcons().FindById(kTacticMapIcon);
    CRect m = map ? map->GetRect() : t.mapArea;
    // The enemy's ground is the map's right third. For a map from 0 to 900, left is 600 and
    // origin.x is 750.
    int left = m.left + 2 * (m.right - m.left) / 3;
    // Formation offsets are scaled so that 1000 units span the third's width and 2000 span the
    // map's height.
    float xFactor = float((m.right - left) * 0.001);
    float yFactor = float((m.bottom - m.top) * 0.0005);
    CPoint origin((m.right + left) / 2, (m.top + m.bottom) / 2);
    // The formation is stored before the sight test, so it is kept even when the preview stays
    // hidden.
    army->m_formation = formation;

    // The player sees the enemy's deployment only when his scouts beat the
    // enemy commander's rank.
    int draw = CountedRand() % 7;
    CPerson* commander = army->GetCommander();
    if (!IsConnected() && commander && draw <= commander->GetRankLevel()) return;
    if (IsConnected()) return;
    CSprite* set = GetSprites().Find(kPreviewEnemy);
    if (!set) return;
    // Facing 6 serves both as the soldiers' phase row and as the column of slot values read.
    const int facing = 6;
    // The enemy's own ground on the map: his divisions' symbols stand
    // inside it.
    const CRect zone = DeploymentZoneOnMap(m, t.mapArea, facing);
    const std::array<CPoint, 12> offsets = StartOffsets(*this, *formation, side);
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot) {
        // The old symbol is removed even when the slot is now empty.
        GetIcons().RemoveById(kEnemySymbolIcon + slot, TRUE);
        CDivision* d = army->GetDivision(slot, FALSE);
        const CDivFormation* df = FormationLists.div.FindByID(formation->GetDivFormationID(slot));
        if (!d || !df) continue;
        int men = 0;
        const CPoint s = offsets[size_t(slot)];
        int code = formation->GetSlotValue(slot, facing);
        int row = 0;
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp && row < CDivFormation::kRows; ++row) {
            CBattalion* b = d->m_battalions.GetBattalion(bp);
            const CBattFormation* bf = FormationLists.batt.FindByID(df->GetBattFormationID(row));
            if (!bf) continue;
            CPoint r = df->GetSlotPoint(row, code);
            int rowCode = df->GetSlotCode(row, code);
            int units = std::min(b->m_units.GetCount(), CBattFormation::kRows);
            for (int u = 0; u < units; ++u) {
                CPoint p = bf->GetSlotPoint(u, rowCode);
                int x = origin.x + int((s.x + r.x + p.x) * xFactor);
                int y = origin.y + int((s.y + r.y + p.y) * yFactor);
                // Ids are laid out as 40 per slot and 10 per row: slot 2, row 1, unit 3 is base +
                // 93. A stale icon with the same id goes first.
                int id = kEnemyPreviewBase + 40 * slot + 10 * row + u;
                GetIcons().RemoveById(id, TRUE);
                CIcon* icon = AddIcon(set, x, y, id, TRUE, 0, 24, 40, 29, 42);
                icon->m_nPhaseColumn = 0;
                icon->m_nPhaseRow = icon->m_nFacing = facing;
                icon->SetDepth(y, TRUE);
                // A negative key makes DropTacticIcon's marker search skip these soldiers.
                icon->m_dKey = -1.0;
                // His men carry the places; the division shows as its symbol.
                icon->m_bEnabled = FALSE;
                ++men;
            }
        }
        CSprite* symbol = nullptr;
        if (d->m_general) {
            const int arm = d->m_general->state;
            const int index = TacticSymbolIndex(arm, TacticSymbolGrade(d->m_general->GetAbilityValue(arm)));
            if (index != -1) symbol = GetSprites().Find(kTacticSymbolSpriteBase + index);
        }
        // A division with no symbol, or none of whose soldiers were drawn, shows no symbol.
        if (!symbol || men == 0) continue;
        const int w = symbol->GetWidth(), h = symbol->GetHeight();
        // Where the battle will place the division.
        const int cx = origin.x + int(s.x * xFactor), cy = origin.y + int(s.y * yFactor);
        // The upper bound never falls below the lower, as std::clamp requires. In a zone from 600
        // to 700 with w = 40, cx = 690 gives 670, clamped to 660.
        const int x = std::clamp(cx - w / 2, int(zone.left), std::max(int(zone.left), int(zone.right) - w));
        const int y = std::clamp(cy - h / 2, int(zone.top), std::max(int(zone.top), int(zone.bottom) - h));
        CIcon* mark = AddIcon(symbol, x, y, kEnemySymbolIcon + slot, TRUE, 0, 24, 40, 29, 42);
        mark->SetDepth(kSymbolDepth, TRUE);
    }
    RedrawRect(nullptr, &GetIcons());
    // Icons are always redrawn; the screen is rendered only on request.
    if (redraw) Render();
}
