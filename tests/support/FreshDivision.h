// The division a fresh build gives a general, without leaving a mark on the
// world: building one takes captains and gives them its arms.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Units/Division.h"
#include "world/Person.h"
#include "world/PersonList.h"

// The battalions a fresh build of `general`'s division in his arm gives;
// every general of `persons` is left as he was.
inline int FreshBattalions(CPersonList& persons, CPerson* general) {
    std::vector<std::tuple<CPerson*, uint8_t, int32_t>> kept;
    for (POSITION pos = persons.GetHeadPosition(); pos;) {
        CPerson* p = persons.GetPerson(pos);
        kept.emplace_back(p, p->assigned, p->state);
    }
    CDivision d;
    d.CreateBattalions(general->id, persons);
    const int n = d.m_battalions.GetCount();
    for (auto& [p, assigned, state] : kept) p->assigned = assigned, p->state = state;
    return n;
}
