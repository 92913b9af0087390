#include "ui/ArmyStateFile.h"

#include <set>

#include "shell/OrvaneDoc.h"
#include "world/WorldLists.h"

bool MergeArmyStateFile(COrvaneDoc& doc, const char* path, int clan, CString& error) {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        error.Format("ERROR: could not open state file \"%s\"\n", path);
        return false;
    }
    CWorldLists world;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        world.Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        error.Format("%s\nERROR: The army file \"%s\" cannot be read.", (const char*)e.GetErrorText(), path);
        world.Unshare();
        return false;
    }
    if (!world.Unshare()) {
        error.Format("ERROR: The army file \"%s\" holds one record in two lists.", path);
        return false;
    }
    std::set<int32_t> taken;
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) taken.insert(doc.m_persons.GetPerson(pos)->id);
    const int year = doc.GetCurrentYear();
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
        doc.m_persons.AddTail(g);
    }
    if (CNation* from = world.nations.FindByID(clan))
        if (CNation* to = doc.m_nations.FindByID(clan)) to->group = from->group;
    doc.m_persons.Relink();
    return true;
}
