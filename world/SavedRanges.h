// The values a saved game can hold: what the campaign can reach from its
// first year. A loader refuses a file with any value outside them (a flipped
// byte, another program's file) before anything of it is used, so a save
// that is not one never becomes the game on hand, nor the next autosave.
#pragma once

#include <cstdint>

#include "world/Campaign.h"
#include "world/SaveGameInfo.h"

namespace SavedRanges {
// The campaign begins in 1542 and ends within some thirty years of its
// end year; a century of rests is more than any campaign sees.
constexpr int32_t kFirstYear = 1542;
constexpr int32_t kLastYear = 1699;
// Stages 0..24 (the end stages included); battles of the catalogue and the
// single battles (56 random, 57 tournament) stay below 100.
constexpr int32_t kLastStage = CCampaign::kLastEndStage;
constexpr int32_t kLastBattle = 99;
// A year of a story event not yet set.
constexpr int32_t kUnsetYear = 100000;
// More story events than the game has, shown or pending.
constexpr int32_t kMostEvents = 1000;

inline bool IsYear(int64_t y) { return y >= kFirstYear && y <= kLastYear; }
inline bool IsStage(int64_t s) { return s >= 0 && s <= kLastStage; }

// Whether a saved game's header holds what the game writes there.
inline bool IsPlausibleHeader(const CSaveGameInfo& h) { return IsYear(h.year) && IsStage(h.battle); }
}  // namespace SavedRanges
