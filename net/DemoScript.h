// A short battle between two players, fought by a script and recorded
// through the game's own recorder: how the data kit makes the demos it
// ships, and how the tests record a battle without a second machine.
//
// The battle is set up as the two-player road leaves it for the battle
// mode (its scenario loaded, the generals rested and their captains named,
// both armies built slot by slot of their clans' generals, the seed, the
// armies written, both placed), both armies are the players' and each
// player sends his divisions across the field at his own moments, beats the
// drum and steps the front forward.
#pragma once

#include <cstdint>

#include "core/GameTime.h"
#include "platform/afx/String.h"

class COrvaneView;

struct CDemoScript {
    int32_t battleNumber = 20;
    CString scenario = "Default.STE";  // a world file of the data folder
    int32_t battleMap = 0;
    int32_t clans[2] = {1, 3};
    int32_t divisions = 3;  // per side
    uint32_t seed = 4242;
    CGameTime date{1988, 6, 15, 9, 15};
    CString names[2] = {"Ann", "Bob"};
    // When each side's divisions march (both sides' first moments) and
    // when they attack all out.
    uint32_t marchTick[2] = {5, 25};
    uint32_t attackTick[2] = {60, 75};
};

// Sets the battle up, starts recording into the player's demo folder and
// enters the battle mode. FALSE, with `error`, when it cannot.
bool StartScriptedDemo(COrvaneView& view, const CDemoScript& script, CString& error);

// The players' orders due at the view's current tick, queued as their
// screens queue them.
void GiveScriptedOrders(COrvaneView& view, const CDemoScript& script);

// Every `every` ticks the view moves to the middle of the men still on the
// field, and the demo keeps the point as a camera record: the watcher sees
// the fighting.
void FollowScriptedBattle(COrvaneView& view, uint32_t every);
