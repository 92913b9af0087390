// The army state file of two-player play: a world file from the other
// player, of which only his clan's generals are taken.
#pragma once

#include "platform/afx/Afx.h"
#include "world/Nation.h"
#include "world/PersonList.h"

// Reads the world file in `file` whole into fresh lists; then the generals
// of clan `clan` that `persons` held go (the file's army replaces them) and
// every general of that clan in the file moves into `persons` (in use when
// alive, his last action set from `year`, and under a name of the tables
// that no general there bears when his own is borne already), and the
// clan's lord (its record's `group`) is copied into the clan of the same id
// in `nations`.
// The rest is freed. False, with `error` saying why and nothing changed,
// when the file cannot be read whole or its army would not come whole: one
// of its generals bears an id that another general of the file or of
// `persons` (outside the clan) already bears.
bool MergeArmyState(CFile& file, int clan, int year, CPersonList& persons, CNationList& nations, CString& error);

// Gives every general of `persons` whose id is `limit` or above a free id
// below it (one above the largest in use there, else the lowest free),
// with the links to him: his officers' commander, and a clan's lord and
// leader in `nations`. Returns how many moved.
int MoveGeneralsBelow(CPersonList& persons, CNationList& nations, int32_t limit);
