/*
 * Reads, checks and repairs the five world lists of a file before a document takes them over.
 * SerializeWorldLists fixes the file order, Unshare drops objects a damaged file puts in two
 * lists, CheckRanges throws on any value outside SavedRanges, and PlaceCastlesInProvinces gives
 * castles whose region names no province one found by name.
 */
#include "world/WorldLists.h"

#include <string>
#include <unordered_set>

#include "core/WorldNames.h"
#include "world/SavedRanges.h"

// Loading reads in exactly this order, so reordering these calls breaks every file already
// written.
void SerializeWorldLists(CArchive& ar, CStateList& states, CNationList& nations, CPersonList& persons,
                         CCastleList& castles, CPathList& paths) {
    states.Serialize(ar);
    nations.Serialize(ar);
    persons.Serialize(ar);
    castles.Serialize(ar);
    paths.Serialize(ar);
}

void CWorldLists::Serialize(CArchive& ar) { SerializeWorldLists(ar, states, nations, persons, castles, paths); }

void PlaceCastleInProvince(CCastle& castle, const CStateList& states) {
    const char* province = ProvinceOfCastle(castle.name.GetString());
    // A castle name with no known province gives a null province, which ends the loop at once and
    // leaves the region untouched.
    for (POSITION pos = states.GetHeadPosition(); pos && province;) {
        const CState* p = static_cast<const CState*>(states.GetNext(pos));
        if (p->name == province) {
            castle.region = p->id;
            return;
        }
    }
}

void CWorldLists::PlaceCastlesInProvinces() {
    // Province ids are gathered first, so only castles whose region matches none of them are
    // looked up by name.
    std::unordered_set<int32_t> provinces;
    for (POSITION pos = states.GetHeadPosition(); pos;)
        provinces.insert(static_cast<const CState*>(states.GetNext(pos))->id);
    for (POSITION pos = castles.GetHeadPosition(); pos;) {
        CCastle* c = castles.GetCastle(pos);
        if (!provinces.count(c->region)) PlaceCastleInProvince(*c, states);
    }
}

bool CWorldLists::Unshare() {
    std::unordered_set<CObject*> seen;
    bool unique = true;
    // The lists are walked in this order, so an object held by both clans and castles stays with
    // the clans.
    for (CObList* list : {static_cast<CObList*>(&states), static_cast<CObList*>(&nations),
                          static_cast<CObList*>(&persons), static_cast<CObList*>(&castles),
                          static_cast<CObList*>(&paths)}) {
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            // GetNext has already moved pos past this element, so removing at the saved position
            // keeps the walk going.
            POSITION at = pos;
            CObject* ob = list->GetNext(pos);
            if (!seen.insert(ob).second) {
                list->RemoveAt(at);
                unique = false;
            }
        }
    }
    return unique;
}

void CheckGeneralRanges(const CPerson& g) {
    using namespace SavedRanges;
    if (!IsGeneralId(g.id) || !IsGeneralLink(g.commanderId))
        ThrowRecordError("ERROR: The file holds a general whose number or commander the game does not have.");
    // The arm is kept in the state field.
    if (g.state < 0 || g.state > kLastArm) ThrowRecordError("ERROR: The file holds a general of an unknown arm.");
    if (!IsStock(g.units) || !IsStock(g.horses) || !IsStock(g.rifles))
        ThrowRecordError("ERROR: The file holds a general whose men, horses or rifles no campaign reaches.");
    if (g.alive > 1 || g.active > 1)
        ThrowRecordError("ERROR: The file holds a general whose switch is neither on nor off.");
}

void CWorldLists::CheckRanges() const {
    using namespace SavedRanges;
    // Clan numbers are collected first, because the owner and general clan checks below look them
    // up.
    std::unordered_set<int32_t> clans;
    for (POSITION pos = nations.GetHeadPosition(); pos;) {
        const CNation* n = nations.GetNation(pos);
        if (!IsClanId(n->id)) ThrowRecordError("ERROR: The file holds a clan whose number the game does not have.");
        if (!clans.insert(n->id).second) ThrowRecordError("ERROR: The file holds two clans of one number.");
    }
    // Clans, provinces and castles alike: a place of the world with its
    // number, an owner among the file's clans and a seat switch.
    auto checkPlaces = [&clans](const CObList& list, bool clanList, const char* what) {
        std::unordered_set<int32_t> ids;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            // Clans share the castle's base class, so all three lists are read as castles.
            const CCastle* c = static_cast<const CCastle*>(list.GetNext(pos));
            // Clan numbers were checked above, so only provinces and castles get this test; each
            // list has its own set, so a province and a castle may share a number.
            if (!clanList && (!IsPlaceId(c->id) || !ids.insert(c->id).second))
                ThrowRecordError((std::string("ERROR: The file holds ") + what + " whose number the game does not have.").c_str());
            if (!clans.count(c->owner))
                ThrowRecordError((std::string("ERROR: The file holds ") + what + " owned by no clan of its world.").c_str());
            if (c->isHome > 1)
                ThrowRecordError((std::string("ERROR: The file holds ") + what + " whose seat is neither on nor off.").c_str());
            const CCastleEconomy& e = c->economy;
            if (!IsStock(e.units) || !IsStock(e.horses) || !IsStock(e.rifles))
                ThrowRecordError((std::string("ERROR: The file holds ") + what + " whose stock of men, horses or rifles no campaign reaches.").c_str());
        }
    };
    checkPlaces(nations, true, "a clan");
    checkPlaces(states, false, "a province");
    checkPlaces(castles, false, "a castle");
    for (POSITION pos = nations.GetHeadPosition(); pos;) {
        const CNation* n = nations.GetNation(pos);
        // Only the form of the link is checked (-1, 0 or 1..99999), not that such a general is in
        // the file.
        if (!IsGeneralLink(n->group) || !IsGeneralLink(n->GetLeaderId()))
            ThrowRecordError("ERROR: The file holds a clan led by a general the game does not have.");
    }
    for (POSITION pos = persons.GetHeadPosition(); pos;) {
        const CPerson* g = persons.GetPerson(pos);
        CheckGeneralRanges(*g);
        if (!clans.count(g->clan)) ThrowRecordError("ERROR: The file holds a general of no clan of its world.");
    }
    // Paths get only the range test, with no duplicate check.
    for (POSITION pos = paths.GetHeadPosition(); pos;) {
        const CPath* p = static_cast<const CPath*>(paths.GetNext(pos));
        if (!IsPlaceId(p->id)) ThrowRecordError("ERROR: The file holds a path whose number the game does not have.");
    }
}
