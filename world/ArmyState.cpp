#include "world/ArmyState.h"

#include <algorithm>
#include <map>
#include <set>

#include "world/WorldLists.h"

bool MergeArmyState(CFile& file, int clan, int year, CPersonList& persons, CNationList& nations, CString& error) {
    CWorldLists world;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        world.Serialize(ar);
        ar.Close();
        // Every general of the file, taken or not: a file holding one the
        // game never makes is not an army of the game.
        for (POSITION pos = world.persons.GetHeadPosition(); pos;) CheckGeneralRanges(*world.persons.GetPerson(pos));
    } catch (const CException& e) {
        error = e.GetErrorText();
        world.Unshare();
        return false;
    }
    if (!world.Unshare()) {
        error = "ERROR: The file holds one record in two lists.";
        return false;
    }
    // Two generals never share an id: an army that would lose one to
    // another's id is refused whole, before anything changes.
    std::set<int32_t> taken;
    for (POSITION pos = persons.GetHeadPosition(); pos;)
        if (const CPerson* g = persons.GetPerson(pos); g->clan != clan) taken.insert(g->id);
    int collided = 0;
    for (POSITION pos = world.persons.GetHeadPosition(); pos;)
        if (const CPerson* g = world.persons.GetPerson(pos); g->clan == clan && !taken.insert(g->id).second) ++collided;
    if (collided > 0) {
        error.Format("ERROR: %d of the army's generals bear an id that another general already bears; the army was "
                     "not taken.",
                     collided);
        return false;
    }
    // The file's army is the clan's whole army now: what the clan held
    // before (an earlier battle's army of the same player) goes, so that no
    // stale division rides along into this battle.
    for (POSITION pos = persons.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CPerson* g = persons.GetPerson(pos);
        if (g->clan != clan) continue;
        persons.RemoveAt(at);
        delete g;
    }
    while (!world.persons.IsEmpty()) {
        CPerson* g = static_cast<CPerson*>(world.persons.RemoveHead());
        if (g->clan != clan) {
            delete g;
            continue;
        }
        g->flags[0] = g->alive;
        g->value19 = g->alive ? 25 : 10;
        g->lastAction = year - g->value19;
        g->subordinateList.RemoveAll();
        g->commander = nullptr;
        // Both players' rosters name their new generals from the same
        // tables with the same draws, and the clans of one world file share
        // some names: one who bears the name of a general already here
        // takes a free one, so that no general serves two clans.
        persons.GiveFreeName(*g);
        persons.AddTail(g);
    }
    if (CNation* from = world.nations.FindByID(clan))
        if (CNation* to = nations.FindByID(clan)) to->group = from->group;
    persons.Relink();
    return true;
}

int MoveGeneralsBelow(CPersonList& persons, CNationList& nations, int32_t limit) {
    std::set<int32_t> used;
    int32_t largest = 0;
    int above = 0;
    for (POSITION pos = persons.GetHeadPosition(); pos;) {
        const int32_t id = persons.GetPerson(pos)->id;
        used.insert(id);
        if (id < limit) largest = std::max(largest, id);
        else ++above;
    }
    if (above == 0) return 0;
    // One above the largest below the limit while there is room for all,
    // else the holes from 1 upwards.
    int32_t next = int64_t(largest) + 1 + above <= limit ? largest + 1 : 1;
    auto freeId = [&] {
        while (used.count(next)) ++next;
        used.insert(next);
        return next;
    };
    std::map<int32_t, int32_t> moved;
    for (POSITION pos = persons.GetHeadPosition(); pos;) {
        CPerson* g = persons.GetPerson(pos);
        if (g->id < limit || moved.count(g->id)) continue;
        const int32_t to = freeId();
        moved[g->id] = to;
        g->id = to;
    }
    for (POSITION pos = persons.GetHeadPosition(); pos;) {
        CPerson* g = persons.GetPerson(pos);
        if (auto chief = moved.find(g->commanderId); chief != moved.end()) g->commanderId = chief->second;
    }
    for (POSITION pos = nations.GetHeadPosition(); pos;) {
        CNation* n = nations.GetNation(pos);
        if (auto lord = moved.find(n->group); lord != moved.end()) n->group = lord->second;
        if (auto leader = moved.find(n->GetLeaderId()); leader != moved.end()) n->SetLeaderId(leader->second);
    }
    persons.Relink();
    return int(moved.size());
}
