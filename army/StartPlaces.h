// Where an army's divisions stand when a battle begins. The deployment
// screen shows them there and the battle places them there, so both ask
// this one function: a player finds each division where he saw it.
//
// Each army starts on its own ground: the five columns of its grid from its
// own edge (x up to 1250 facing east, from 1750 facing west), so the two
// middle columns lie empty between the armies. A division keeps its place
// in the army formation when the place lies there, on ground its men can
// stand on, clear of the others; otherwise it takes the nearest place that
// is. Pure integer arithmetic,
// the same on every machine: two peers and a demo's playback place alike.
#pragma once

#include <array>

#include "platform/afx/Afx.h"

class CAltitudeMap;
class CArmyFormation;
struct CFormationLists;

namespace StartPlaces {

inline constexpr int kSlots = 12;

// Where the army of each side stands at the start (its army point, the
// middle of its third) and which way it faces.
inline constexpr int kArmyX[2] = {500, 2500};
inline constexpr int kArmyY = 1000;
inline constexpr int kArmyFacing[2] = {2, 6};
// How far from its own edge an army's ground reaches: the five columns of
// its grid (250 each). The two middle columns stay empty, so the armies'
// nearest men start at least 500 apart.
inline constexpr int kOwnFront = 1250;

// The ground an army facing `facing` (2 east, 6 west) starts on, inside
// the field's inner margin; an army facing any other way gets the whole
// inner field.
CRect Zone(int facing);

// The ground a man can stand on at a field point: not water, wall or crag
// of the altitude map (every point, when `ground` is null or not loaded).
bool IsStandable(const CAltitudeMap* ground, int x, int y);

// The field point each division slot 0..11 of `formation` stands on for an
// army at `armyPoint` facing `facing`: the slot's point, or the nearest
// point from which all the division's men stand in the army's own ground,
// on `ground` (may be null) and clear of the divisions placed before it;
// where no such point is left, the nearest on its ground, however
// crowded. The slots whose own places qualify keep them and are placed
// first; the others follow by how far they must move, then by slot. A slot
// whose formations are missing stands at its point pulled into the zone.
// The result never depends on which slots have a division.
std::array<CPoint, kSlots> DivisionPoints(const CFormationLists& lists, const CArmyFormation& formation,
                                          CPoint armyPoint, int facing, const CAltitudeMap* ground);

}  // namespace StartPlaces
