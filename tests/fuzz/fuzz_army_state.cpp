// Reads arbitrary bytes as the other player's army state file and merges
// his clan's generals into a world that already holds an army, the way the
// host takes the client's army before a two-player battle.
#include <cstdint>

#include "platform/afx/Afx.h"
#include "world/ArmyState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AfxSetMessageBoxHandler([](const char*, const char*, UINT) { return IDOK; });
    CPersonList persons(true);
    CNationList nations;
    for (int id : {1, 10001}) {
        auto* g = new CPerson;
        g->id = id;
        g->clan = id == 1 ? 1 : 2;
        persons.AddTail(g);
    }
    auto* clan = new CNation;
    clan->id = 2;
    nations.AddTail(clan);
    CMemFile file(data, size);
    CString error;
    for (int remote : {2, 1, -1}) {
        file.SeekToBegin();
        MergeArmyState(file, remote, 1600, persons, nations, error);
    }
    persons.Relink();
    persons.DeleteAll(true);
    return 0;
}
