#include "world/ArmyState.h"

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
    // Two armies never share an id: a general whose id is taken stays out.
    std::set<int32_t> taken;
    for (POSITION pos = persons.GetHeadPosition(); pos;) taken.insert(persons.GetPerson(pos)->id);
    while (!world.persons.IsEmpty()) {
        CPerson* g = static_cast<CPerson*>(world.persons.RemoveHead());
        if (g->clan != clan || !taken.insert(g->id).second) {
            delete g;
            continue;
        }
        g->flags[0] = g->alive;
        g->value19 = g->alive ? 25 : 10;
        g->lastAction = year - g->value19;
        g->subordinateList.RemoveAll();
        g->commander = nullptr;
        persons.AddTail(g);
    }
    if (CNation* from = world.nations.FindByID(clan))
        if (CNation* to = nations.FindByID(clan)) to->group = from->group;
    persons.Relink();
    return true;
}
