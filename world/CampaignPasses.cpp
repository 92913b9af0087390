// The passes over the generals that run each time the world map comes up:
// the succession of dead veterans and the arms of the living ones.
#include <vector>

#include "world/Campaign.h"
#include "world/Castle.h"
#include "world/PersonList.h"

void CCampaign::RunSuccessionPass() {
    if (m_pPersons == nullptr) return;
    const int year = m_nYear;
    for (POSITION pos = m_pPersons->GetHeadPosition(); pos;) {
        CPerson* g = m_pPersons->GetPerson(pos);
        if (!g->IsVeteran() || g->alive) continue;
        std::vector<CPerson*> candidates;
        for (POSITION m = g->subordinates.GetStartPosition(); m;) {
            DWORD key, value;
            g->subordinates.GetNextAssoc(m, key, value);
            CPerson* c = m_pPersons->FindByID(int(key));
            if (c && c->IsCaptain() && c->CanActAgain(year)) candidates.push_back(c);
        }
        if (!candidates.empty()) {
            // His chosen heir among them when there is one, else the longest
            // rested; the first of equals.
            CPerson* s = nullptr;
            for (int pass = 0; pass < 2 && s == nullptr; ++pass)
                for (CPerson* c : candidates)
                    if ((pass == 1 || c->value13 == g->id) && (s == nullptr || c->lastAction < s->lastAction)) s = c;
            std::erase(candidates, s);
            s->merit = 500;
            if (CPerson* commander = g->commanderId ? m_pPersons->FindByID(g->commanderId) : nullptr) {
                commander->subordinates[DWORD(s->id)] = DWORD(s->id);
                if (commander->subordinateList.Find(s) == nullptr) commander->subordinateList.AddTail(s);
                s->commanderId = commander->id;
                s->commander = commander;
            } else {
                s->commanderId = 0;
                s->commander = nullptr;
            }
            s->state = g->state;
            s->units = g->units;
            s->horses = g->horses;
            s->rifles = g->rifles;
            for (CPerson* c : candidates) {
                c->commanderId = s->id;
                c->commander = s;
                s->subordinates[DWORD(c->id)] = DWORD(c->id);
                if (s->subordinateList.Find(c) == nullptr) s->subordinateList.AddTail(c);
            }
            // His men and his captains have gone over: nothing is left to
            // hand on a second time.
            g->subordinates.RemoveAll();
            g->subordinateList.RemoveAll();
            g->units = g->horses = g->rifles = 0;
        } else if (CCastle* home = m_pCastles ? m_pCastles->FindLinked(g->clan) : nullptr) {
            CCastleEconomy::AddStock(home->economy.units, g->units / 4);
            CCastleEconomy::AddStock(home->economy.rifles, g->rifles / 2);
            CCastleEconomy::AddStock(home->economy.horses, g->horses / 3);
            g->units = g->horses = g->rifles = 0;
        }
    }
}

void CCampaign::RunLeaderStatePass() {
    if (m_pPersons == nullptr) return;
    for (POSITION pos = m_pPersons->GetHeadPosition(); pos;) {
        CPerson* g = m_pPersons->GetPerson(pos);
        if (!g->CanActAgain(m_nYear) || !g->IsVeteran()) continue;
        const int s = g->state;
        if (!g->PassesCheck(s, 0.7, 1)) g->state = s == 1 ? 0 : s == 4 ? 2 : 3;
    }
}
