// What a clan holds this year: the men, horses and rifles of its generals
// free to lead (veterans alive and rested) and of its castles, as the world
// map's clan panel shows them. The region's army page shows the figures the
// map's troops are weighed from (COrvaneDoc::CountTroopFigures): the same
// castles, and the veterans free to act this year, whose rest is a year
// shorter than the panel's.
#pragma once

#include "shell/OrvaneDoc.h"

struct CClanStock {
    long long men = 0, horses = 0, rifles = 0;
};

// Rifles count from 1550 on, when the campaign has them.
inline CClanStock GetClanStock(const COrvaneDoc& doc, int clan) {
    const int year = doc.m_campaign.m_nYear;
    CClanStock s;
    CPersonList generals(false);
    doc.m_persons.CollectCandidates(clan, generals, year, 1, true);
    for (POSITION pos = generals.GetHeadPosition(); pos;) {
        const CPerson* g = static_cast<const CPerson*>(generals.GetNext(pos));
        s.men += g->units;
        s.horses += g->horses;
        s.rifles += g->rifles;
    }
    CCastleEconomy stock;
    doc.m_castles.GetTotals(clan, stock);
    s.men += stock.units;
    s.horses += stock.horses;
    s.rifles += stock.rifles;
    if (year < 1550) s.rifles = 0;
    return s;
}
