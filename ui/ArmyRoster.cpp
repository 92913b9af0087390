// The army roster's rules: the command tree of an army, recruiting and
// disbanding against the army's points, the five army slots of the player
// (picked, made, deleted and stored) and the commit that decides who goes
// into battle. The screen's drawing is in ui/RosterDrawing.cpp.
#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "Animate/RosterPictureNames.h"
#include "core/Random.h"
#include "core/WorldNames.h"
#include "shell/OrvaneView.h"

namespace {

using namespace RosterPictures;

// A new army's budget.
constexpr int kStartingPoints = 1500;
// An army takes at most this many divisions.
constexpr int kMaxDivisions = 30;

// What a general's division is worth: its men, horses and rifles at the
// clan's prices, each term truncated.
int DivisionWorth(const int32_t prices[3], const CPerson& g) {
    return prices[2] * g.units / 30 + prices[0] * g.horses / 30 + prices[1] * g.rifles / 30;
}

// A division of `arm` made fresh on `g`: abilities reset, the arm's two
// attribute bytes drawn (two counted draws) and the troops of the arm. The
// tables he keeps follow, so that the battle's set-up, which rebuilds his
// working tables from them and his record, gives him what was drawn here.
void FitDivision(CPerson& g, int arm) {
    g.state = arm;
    g.InitAbilities(1.5);
    for (int a = 0; a < 5; ++a) g.workTableB.ArmAttributeRef(a) = int8_t(g.armSnapshot[a]);
    g.version = 11;
    g.SetPercent(0.3);
    g.units = 30;
    g.workTableA.ArmAttributeRef(arm) = int8_t(40 + CountedRand() % 40);
    g.workTableB.ArmAttributeRef(arm) = int8_t(40 + CountedRand() % 40);
    g.horses = arm == 1 ? 30 : 0;
    g.rifles = arm == 4 ? 30 : 0;
    g.KeepWorkingFigures();
}

// The order of an army's generals: the larger arm first, then fewer men,
// fewer rifles, fewer horses.
bool CompareRosterArmies(const CPerson& a, const CPerson& b) {
    if (a.state != b.state) return a.state > b.state;
    if (a.units != b.units) return a.units < b.units;
    if (a.rifles != b.rifles) return a.rifles < b.rifles;
    return a.horses < b.horses;
}

// A general made on the roster and left without a division leaves the
// world with his officers; they wait on `deleted` until the commit.
void DropMadeGeneral(CPersonList& persons, CPerson* g, CPersonList& deleted) {
    CPersonList officers;
    persons.CollectSubordinates(g, officers, INT_MAX, false);
    officers.AddTail(g);
    for (POSITION pos = officers.GetHeadPosition(); pos;) {
        CPerson* p = officers.GetPerson(pos);
        if (POSITION at = persons.Find(p)) persons.RemoveAt(at);
        deleted.AddTail(p);
    }
}

// The packed division counts a slot record keeps for its row: six bits an
// arm, so a slot shows its army without its file being read.
int32_t PackCounts(const int counts[5]) {
    int32_t packed = 0;
    for (int a = 0; a < 5; ++a) packed |= (counts[a] & 0x3F) << (6 * a);
    return packed;
}

}  // namespace

int COrvaneView::RosterClanId() const { return BattleClans[LocalSide & 1]; }

int COrvaneView::CountRosterDivisions(int arm) const {
    int n = 0;
    for (POSITION pos = RosterArmy.GetHeadPosition(); pos;) {
        const CPerson* g = RosterArmy.GetPerson(pos);
        if (g->flags[0] && (arm < 0 || g->state == arm)) ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------
// The command tree

CPerson* COrvaneView::FindRosterArmy(int clan) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return nullptr;
    if (clan == -1) clan = RosterClanId();
    CNation* nation = doc->m_nations.FindByID(clan);
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        p->subordinateList.RemoveAll();
        p->commander = nullptr;
    }
    if (!nation || nation->group == -1) return nullptr;
    CPerson* lord = doc->m_persons.FindByID(nation->group);
    // A lord of another clan or none at all: the clan has no army.
    if (!lord || lord->clan != clan) return nullptr;
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        if (p == lord || p->clan != clan || p->merit >= 1000) continue;
        p->commander = lord;
        lord->subordinateList.AddTail(p);
    }
    return lord;
}

void COrvaneView::RebuildCommandTree(int clan) { FindRosterArmy(clan); }

void COrvaneView::SelectRosterArmy() {
    RosterArmy.RemoveAll();
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    const int clan = RosterClanId();
    CPerson* lord = FindRosterArmy(clan);
    if (lord) RosterArmy.AddTail(lord);
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        if (p != lord && p->clan == clan && p->merit >= 1000) RosterArmy.AddTail(p);
    }
    // Every general's officers for the year again, so that none names one
    // the roster has raised, revived, sent home or let go since.
    doc->m_persons.Relink();
    RosterRecruited = CountRosterDivisions();
}

void COrvaneView::ShiftGeneralIds(int delta, int clan, int minId, int maxId) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    if (clan == -1) clan = RosterClanId();
    CPerson* lord = FindRosterArmy(clan);
    if (!lord) return;
    // Every general of the clan's army moves (the lord, his officers and
    // the army list): the peer merges the whole army by its clan.
    std::map<int32_t, int32_t> moved;
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        if (p->clan != clan) continue;
        if (minId != -1 && maxId != -1 && (p->id < minId || p->id > maxId)) continue;
        moved[p->id] = p->id + delta;
    }
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        auto self = moved.find(p->id);
        if (self != moved.end() && p->clan == clan) p->id = self->second;
        auto chief = moved.find(p->commanderId);
        if (chief != moved.end()) p->commanderId = chief->second;
    }
    doc->m_persons.Relink();
    if (CNation* nation = doc->m_nations.FindByID(clan)) {
        nation->group = lord->id;
        // The clan's leader moves with his id: new generals are raised
        // under him.
        if (auto leader = moved.find(nation->GetLeaderId()); leader != moved.end()) nation->SetLeaderId(leader->second);
    }
    FindRosterArmy(clan);
}

BOOL COrvaneView::StoreJoinerArmyFile(const char* path) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return FALSE;
    // Every general's id and link as they stand, put back exactly after
    // the file is written (a shift back by range could catch a general
    // that was never moved).
    struct Kept {
        CPerson* person;
        int32_t id, commanderId;
    };
    std::vector<Kept> kept;
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        kept.push_back({p, p->id, p->commanderId});
    }
    const int clan = RosterClanId();
    CNation* nation = doc->m_nations.FindByID(clan);
    const int32_t group = nation ? nation->group : -1, leader = nation ? nation->GetLeaderId() : -1;
    ShiftGeneralIds(kClientIdShift, clan, 0, kClientIdShift);
    const bool stored = doc->SerializeWorldFile(path, true);
    for (const Kept& k : kept) {
        k.person->id = k.id;
        k.person->commanderId = k.commanderId;
    }
    if (nation) {
        nation->group = group;
        nation->SetLeaderId(leader);
    }
    doc->m_persons.Relink();
    FindRosterArmy(clan);
    return stored;
}

void COrvaneView::PruneRosterArmies() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    const int clan = RosterClanId();
    const int year = doc->GetCurrentYear();
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        POSITION at = pos;
        CPerson* p = doc->m_persons.GetPerson(pos);
        const bool namedForBattle =
            std::find(BattleCaptainIds.begin(), BattleCaptainIds.end(), p->id) != BattleCaptainIds.end();
        if (p->clan != clan || namedForBattle) {
            doc->m_persons.RemoveAt(at);
            // The results of the battle just left may still name him.
            for (CSideResult& r : SideResults) r.Forget(p);
            delete p;
            continue;
        }
        p->value19 = p->alive ? 25 : 10;
        p->lastAction = year - p->value19;
    }
    BattleCaptainIds.clear();
    for (POSITION pos = doc->m_nations.GetHeadPosition(); pos;) {
        CNation* n = doc->m_nations.GetNation(pos);
        if (n->id != clan) n->group = -1;
    }
    doc->m_persons.Relink();
    FindRosterArmy(clan);
}

void COrvaneView::SortRosterArmies() {
    COrvaneDoc* doc = GetDocument();
    if (!doc || doc->m_persons.GetCount() < 2) return;
    // Larger arm first, then fewer men, rifles and horses; the order of
    // the list otherwise kept (a stable sort, the same on every machine).
    std::vector<CPerson*> all;
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) all.push_back(doc->m_persons.GetPerson(pos));
    auto inArmy = [&](const CPerson* p) {
        for (POSITION pos = RosterArmy.GetHeadPosition(); pos;)
            if (RosterArmy.GetPerson(pos) == p) return true;
        return false;
    };
    std::stable_sort(all.begin(), all.end(), [&](const CPerson* a, const CPerson* b) {
        const bool ia = inArmy(a), ib = inArmy(b);
        if (ia != ib) return ia;
        return ia && CompareRosterArmies(*a, *b);
    });
    doc->m_persons.RemoveAll();
    for (CPerson* p : all) doc->m_persons.AddTail(p);
    SelectRosterArmy();
}

void COrvaneView::RebuildRosterSlots() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    SelectRosterArmy();
    const int year = doc->GetCurrentYear();
    CPerson* lord = RosterArmy.IsEmpty() ? nullptr : static_cast<CPerson*>(RosterArmy.GetHead());
    std::vector<CPerson*> dropped;
    for (POSITION pos = RosterArmy.GetHeadPosition(); pos;) {
        CPerson* g = RosterArmy.GetPerson(pos);
        if (g == lord || g->merit <= 200) continue;
        g->value2 = -1;
        if (g->flags[0]) {
            g->alive = 1;
            g->value19 = 25;
        } else {
            g->alive = 0;
            g->value19 = 10;
            if (g->flags[1]) dropped.push_back(g);
        }
        g->lastAction = year - g->value19;
    }
    // Generals made here and left without a division do not stay in the
    // world; their officers go with them.
    for (CPerson* g : dropped) DropMadeGeneral(doc->m_persons, g, RosterDeleted);
    SortRosterArmies();
    SelectRosterArmy();
    RosterDeleted.DeleteAll(true);
    // The slot remembers what its army holds, for its row.
    if (CGameInfoRecord* rec = PickedArmy >= 0 ? doc->GetCurrentPlayerSlot(PickedArmy) : nullptr) {
        int counts[5];
        for (int a = 0; a < 5; ++a) counts[a] = CountRosterDivisions(a);
        rec->ValueA = PackCounts(counts);
    }
}

void COrvaneView::ResetRosterSlots() { RosterSelection[0] = RosterSelection[1] = -1; }

// ---------------------------------------------------------------------------
// Recruiting and disbanding

BOOL COrvaneView::OnRosterButton(int row, int) {
    COrvaneDoc* doc = GetDocument();
    if (!doc || PickedArmy < 0 || row < 0 || row > 4) return FALSE;
    const int playerClan = std::clamp(SideClan[LocalSide & 1], 1, 8);
    if (RosterShownClan != playerClan) DrawArmyDetail(playerClan);
    const int32_t* price = RosterPrices[playerClan - 1];
    const int arm = kRowArm[row];
    const int cost = price[2] * 30 / 30 + (arm == 1 ? price[0] * 30 / 30 : 0) + (arm == 4 ? price[1] * 30 / 30 : 0);
    if (RosterPoints - cost < 0) {
        // Nothing is bought; the player hears why.
        PrintMessage("Not enough points: %s cost %d, %d left.", kRowCaption[row], cost, int(RosterPoints));
        return FALSE;
    }
    if (CountRosterDivisions() >= kMaxDivisions) return FALSE;

    const int clan = RosterClanId();
    SelectRosterArmy();
    CPerson* g = nullptr;
    for (POSITION pos = RosterArmy.GetHeadPosition(); pos && !g;) {
        CPerson* p = RosterArmy.GetPerson(pos);
        if (!p->flags[0] && p->alive && p->IsVeteran()) g = p;
    }
    if (!g) {
        // New generals are raised under the clan's leader. A world whose
        // leader is gone (an army stored by an older game after a joiner's
        // battle names one under an id no general bears) has the army's
        // lord lead the clan, as he does in battle.
        const CPerson* leader = doc->GetNationLeader(clan);
        CNation* nation = doc->m_nations.FindByID(clan);
        const CPerson* lord = nation && nation->group != -1 ? doc->m_persons.FindByID(nation->group) : nullptr;
        if (lord && lord->clan == clan && !(leader && leader->clan == clan)) nation->SetLeaderId(lord->id);
        g = doc->NameNewGenerals(clan, 1000, 1.0, false, true);
        if (!g) {
            // A rule of the game, not a fault: new generals serve under
            // the clan's leader.
            ShowMessage("Every general of this army already leads a division. New generals are raised under the "
                        "clan's leader, who is not with this army.");
            return FALSE;
        }
        for (int a = 0; a < 5; ++a) g->armSnapshot[a] = uint8_t(g->workTableB.GetArmAttribute(a));
        g->version = 11;
        g->flags[1] = 1;
        g->alive = 1;
    }
    RosterPoints -= cost;
    CNation* nation = doc->m_nations.FindByID(clan);
    if (nation && !FindRosterArmy(clan)) nation->group = g->id;
    g->flags[0] = 1;
    FitDivision(*g, arm);
    // The officers who serve him follow his arm.
    CPersonList officers;
    doc->m_persons.CollectSubordinates(g, officers, doc->GetCurrentYear(), false);
    for (POSITION pos = officers.GetHeadPosition(); pos;) {
        CPerson* o = officers.GetPerson(pos);
        if (o->merit <= 200) FitDivision(*o, arm);
    }
    SelectRosterArmy();
    DrawRosterUnitRow(row);
    DrawRosterPoints();
    return TRUE;
}

BOOL COrvaneView::ConfirmDeleteArmy(CPerson* general) { return DoConfirmPopup(kDisbandQuestion, general); }

void COrvaneView::OnRosterDeleteButton(int id) {
    COrvaneDoc* doc = GetDocument();
    const int row = id - 232;
    if (!doc || PickedArmy < 0 || row < 0 || row > 4) return;
    const int arm = kRowArm[row];
    SelectRosterArmy();
    CPerson* lord = RosterArmy.IsEmpty() ? nullptr : static_cast<CPerson*>(RosterArmy.GetHead());
    // The newest division of the row's arm, the lord's last.
    CPerson* g = nullptr;
    for (POSITION pos = RosterArmy.GetHeadPosition(); pos;) {
        CPerson* p = RosterArmy.GetPerson(pos);
        if (p->flags[0] && p->state == arm && (!g || g == lord)) g = p;
    }
    if (!g) return;
    if (ConfirmDisband && !ConfirmDeleteArmy(g)) return;
    if (GameMode != MODE_SINGLE_BATTLE) return;
    if (g == lord) {
        // The lord stays: his division goes to another general of the army
        // who leads one, and that one is disbanded instead. With no other
        // division in the army the lord's own is disbanded.
        CPerson* other = nullptr;
        for (POSITION pos = RosterArmy.GetHeadPosition(); pos && !other;) {
            CPerson* p = RosterArmy.GetPerson(pos);
            if (p != lord && p->flags[0]) other = p;
        }
        if (other) {
            std::swap(lord->state, other->state);
            std::swap(lord->units, other->units);
            std::swap(lord->horses, other->horses);
            std::swap(lord->rifles, other->rifles);
            other->flags[0] = 1;
            g = other;
        }
    }
    const int playerClan = std::clamp(SideClan[LocalSide & 1], 1, 8);
    RosterPoints += DivisionWorth(RosterPrices[playerClan - 1], *g);
    g->flags[0] = 0;
    g->state = 2;
    g->horses = 0;
    g->rifles = 0;
    // No men left either, so a stored army reads him as without a division.
    g->units = 0;
    if (g->flags[1] && g != lord) DropMadeGeneral(doc->m_persons, g, RosterDeleted);
    SelectRosterArmy();
    for (int r = 0; r < 5; ++r) DrawRosterUnitRow(r);
    DrawRosterPoints();
    RefreshRosterPanel();
}

// ---------------------------------------------------------------------------
// The army slots

void COrvaneView::PickRosterSlot(int slot) {
    COrvaneDoc* doc = GetDocument();
    if (!doc || slot < 0 || slot > 4 || slot == PickedArmy || RosterNameEntry) return;
    CGameInfoRecord* rec = doc->GetCurrentPlayerSlot(slot);
    if (!rec || rec->FileName.IsEmpty() || rec->Flag) return;
    if (PickedArmy >= 0) {
        // The army left is stored as it stands, with its points.
        const int previous = PickedArmy;
        if (CGameInfoRecord* old = doc->GetCurrentPlayerSlot(previous)) old->PointsB = RosterPoints;
        SelectRosterArmy();
        if (CountRosterDivisions() == 0)
            if (CNation* nation = doc->m_nations.FindByID(RosterClanId())) nation->group = -1;
        RebuildRosterSlots();
        doc->SerializePlayerSlot(previous, true);
        PickedArmy = -1;
        DrawArmySlot(previous, FALSE);
    }
    if (!doc->SerializePlayerSlot(slot, false)) {
        RosterPoints = 0;
        SelectRosterArmy();
        RefreshRosterPanel();
        return;
    }
    ResetRosterSlots();
    PickedArmy = slot;
    RosterPoints = rec->PointsB;
    SelectRosterArmy();
    // The in-use mark is not kept in the file: a general of the army leads
    // a division when he stands (alive) with men.
    for (POSITION pos = RosterArmy.GetHeadPosition(); pos;) {
        CPerson* g = RosterArmy.GetPerson(pos);
        g->flags[0] = g->alive && g->units > 0 ? 1 : 0;
    }
    RosterRecruited = CountRosterDivisions();
    // An army whose only general fell in its last battle gets him back.
    if (RosterArmy.GetCount() == 1) {
        CPerson* only = static_cast<CPerson*>(RosterArmy.GetHead());
        if (!only->alive) {
            only->alive = 1;
            only->value2 = -1;
            only->flags[0] = only->flags[1] = 0;
            if (CNation* nation = doc->m_nations.FindByID(RosterClanId())) nation->group = only->id;
            SelectRosterArmy();
        }
    }
    RefreshRosterPanel();
}

void COrvaneView::RefreshRoster(int slot) { PickRosterSlot(slot); }

void COrvaneView::NewRosterArmy(int slot) {
    COrvaneDoc* doc = GetDocument();
    if (!doc || slot < 0 || slot > 4 || RosterNameEntry) return;
    CGameInfoRecord* rec = doc->GetCurrentPlayerSlot(slot);
    if (!rec || !rec->FileName.IsEmpty()) return;
    if (PickedArmy >= 0) {
        // The army left is stored first: its recruits were paid for.
        const int previous = PickedArmy;
        if (CGameInfoRecord* old = doc->GetCurrentPlayerSlot(previous)) old->PointsB = RosterPoints;
        RebuildRosterSlots();
        doc->SerializePlayerSlot(previous, true);
        PickedArmy = -1;
        DrawArmySlot(previous, FALSE);
    }
    if (!SetupBattle(BattleNumber, false, doc->GetDataPath() + "Default.ste")) return;
    PruneRosterArmies();
    // A new army has no lord yet: its first recruit becomes it.
    if (CNation* nation = doc->m_nations.FindByID(RosterClanId())) nation->group = -1;
    RosterPoints = kStartingPoints;
    rec->PointsB = kStartingPoints;
    rec->PointsA = kStartingPoints;
    rec->ValueA = 0;
    ResetRosterSlots();
    PickedArmy = slot;
    SelectRosterArmy();

    // The name is typed on the slot's row.
    const Layout& lay = LayoutFor(m_nScreenWidth);
    CString name;
    RosterNameEntry = 1;
    const int lw = std::max(1, GetLetterWidth());
    const bool named =
        EditTextOnScreen(name, kSlotX + 12, lay.slotY + slot * lay.slotPitch + 6, (kSlotWidth - 24) / lw, 0);
    RosterNameEntry = 0;
    // An entry cut off (the screen left, the session lost) names nothing:
    // no army is stored under a name the player did not give.
    if (!named || GameMode != MODE_SINGLE_BATTLE) return;
    name.Trim();
    if (name.IsEmpty()) name.Format("Army %d", slot + 1);
    rec->Title = name;
    rec->Created = rec->Modified = CTime::GetCurrentTime();
    RebuildRosterSlots();
    doc->SerializePlayerSlot(slot, true);
    doc->StoreProfile();
    RefreshRosterPanel();
}

void COrvaneView::DeleteRosterArmy(int slot) {
    COrvaneDoc* doc = GetDocument();
    if (!doc || slot < 0 || slot > 4 || RosterNameEntry) return;
    CGameInfoRecord* rec = doc->GetCurrentPlayerSlot(slot);
    if (!rec || rec->FileName.IsEmpty()) return;
    if (!DoChoicePopup(kDeleteArmyQuestion)) return;
    if (GameMode != MODE_SINGLE_BATTLE || !(IsConnected() || SinglePlayRoster)) return;
    doc->DeleteSlotFile(slot);
    rec->Reset();
    rec->FileName.Empty();
    rec->Title.Empty();
    doc->StoreProfile();
    if (slot == PickedArmy) {
        // The army on the screen is gone with its slot.
        PickedArmy = -1;
        RosterPoints = 0;
        if (CNation* nation = doc->m_nations.FindByID(RosterClanId())) nation->group = -1;
    }
    SelectRosterArmy();
    RefreshRosterPanel();
}

void COrvaneView::OnRecordToggle() {
    // The demo's file is opened at once; switched off before the battle it
    // goes again, empty ("Recording cancelled").
    if (!RecordBattle)
        StartDemoRecording();
    else if (Recording)
        StopDemoRecording();
    // A recording that could not start (no free name, no file) leaves the
    // switch off.
    RecordBattle = Recording;
    ShowRecordSwitch();
}

void COrvaneView::ShowRecordSwitch() {
    if (GameMode == MODE_SINGLE_BATTLE) SetButtonState(225, RecordBattle ? FALSE : TRUE, FALSE, TRUE);
}
