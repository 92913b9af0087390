// What the battle catalogue names for a battle number, for tools that set
// a battle up without the menus.
#pragma once

#include <string>

// The world file battle `battleNumber` is fought on and the name of the
// house that opposes the player's; false for a number without a row of its
// own (the random and tournament battles draw theirs).
bool FindCatalogueBattle(int battleNumber, std::string& scenario, std::string& opposingClan);
