// The army state file of two-player play: a world file whose generals of
// one clan (the other player's army) are merged into the document's world.
#pragma once

#include "platform/afx/Afx.h"

class COrvaneDoc;

// Reads the world file at the machine path `path` whole into fresh lists;
// then every general of clan `clan` moves into the document's general list
// (in use when alive, his last action set by the campaign year) and the
// clan's lord (its record's `group`) is taken over. Generals whose id the
// document already holds are left out: two armies never share an id. False,
// with `error` saying why and the document untouched, when the file cannot
// be opened or read.
bool MergeArmyStateFile(COrvaneDoc& doc, const char* path, int clan, CString& error);
