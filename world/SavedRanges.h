// The values a saved game can hold: what the campaign can reach from its
// first year. A loader refuses a file with any value outside them (a flipped
// byte, another program's file) before anything of it is used, so a save
// that is not one never becomes the game on hand, nor the next autosave.
#pragma once

#include <cstdint>

#include "world/Campaign.h"
#include "world/Castle.h"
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

// The world's numbering. Clans are the game's thirteen (1..13); castles,
// provinces and paths are numbered below 1000 (the world file numbers its
// provinces from 100 and its castles from 200); generals from 1, and a
// two-player army's numbers move up by 10000 while it is with the other
// player, which keeps every general the game makes below 100000. A
// general's commander is a general, 0 (none) or -1 (his commander left the
// world); a clan's army lord likewise, -1 when it has no army.
constexpr int32_t kFirstClan = 1;
constexpr int32_t kLastClan = 13;
constexpr int32_t kLastPlaceId = 999;
constexpr int32_t kLastGeneralId = 99999;
// A general's arm: infantry, cavalry, archers, spears, rifles.
constexpr int32_t kLastArm = 4;

// A stock of men, horses or rifles, in a castle or with a general: what
// the game holds every stock to.
inline bool IsStock(int64_t n) { return n >= 0 && n <= CCastleEconomy::kMostStock; }

inline bool IsClanId(int64_t id) { return id >= kFirstClan && id <= kLastClan; }
inline bool IsPlaceId(int64_t id) { return id >= 0 && id <= kLastPlaceId; }
inline bool IsGeneralId(int64_t id) { return id >= 1 && id <= kLastGeneralId; }
inline bool IsGeneralLink(int64_t id) { return id == -1 || id == 0 || IsGeneralId(id); }

// Whether a saved game's header holds what the game writes there.
inline bool IsPlausibleHeader(const CSaveGameInfo& h) { return IsYear(h.year) && IsStage(h.battle); }
}  // namespace SavedRanges
