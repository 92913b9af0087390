// What the test control channel's "state" tells a test about the game.
#pragma once

#include <cstdint>
#include <string>

class COrvaneView;

// The view's state as tab-separated key=value pairs: mode, battle tick,
// counted draws, a digest of the battle's units (in battle), the last
// message box, the newest log and chat lines, the link to the peer.
std::string DescribeViewForTest(COrvaneView& view);
// FNV-1a over every battle unit's place, morale and fate in the battle's
// own order: two peers that computed the same battle give the same number.
uint64_t BattleUnitDigest(COrvaneView& view);
// The battle as it stands, as "ended" reports a networked battle's end:
// tick, draws and unit digest.
std::string DescribeBattleEnd(COrvaneView& view);
// Makes the channel's "state" describe `view` (null: nothing).
void InstallTestReporter(COrvaneView* view);
