// CWorldLists: the five world lists of one world file or saved game,
// provinces, clans, generals, castles and paths, read apart from the
// document's so that a file is taken over only when it was read whole.
#pragma once

#include "world/Castle.h"
#include "world/Nation.h"
#include "world/Path.h"
#include "world/PersonList.h"
#include "world/State.h"

// Stores or loads the five lists in file order. The one place that order
// is written down: the document stores its own lists through it and loads
// into a CWorldLists, whose Serialize calls it too.
void SerializeWorldLists(CArchive& ar, CStateList& states, CNationList& nations, CPersonList& persons,
                         CCastleList& castles, CPathList& paths);

// Throws the record error of a general whose own number, commander, arm or
// switches are none the game gives a general (his clan is the world's to
// check).
void CheckGeneralRanges(const CPerson& g);

// Sets the castle's region to the id of the province the kit's world
// places it in (kCastleProvinces), when `states` holds a province of that
// name; else leaves it as it is.
void PlaceCastleInProvince(CCastle& castle, const CStateList& states);

class CWorldLists {
public:
    // The five lists in file order.
    void Serialize(CArchive& ar);

    // A damaged file can name one object in two lists (clans and castles
    // share a base class). Keeps each object in the first list that holds
    // it, so that every object is freed once; false when any was shared.
    bool Unshare();

    // Throws the record error of a value no world of the game holds: a clan
    // number outside the game's clans or given twice, a castle, province or
    // path number out of range, a castle, province or general of a clan the
    // file does not hold, a general's number out of range, a switch that is
    // neither on nor off. Read only: lists that share an object may be
    // checked before Unshare.
    void CheckRanges() const;

    // A castle whose region names no province of this world (a campaign
    // saved before castles named their provinces kept a running number
    // there) takes its province from the kit's table; where this world has
    // no province of that name it stays in none. The file's format is
    // unchanged: the next save stores the ids.
    void PlaceCastlesInProvinces();

    CStateList states;
    CNationList nations;
    CPersonList persons{true};
    CCastleList castles;
    CPathList paths;
};
