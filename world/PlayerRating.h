// The range a player's rating is held to. A battle moves a rating by at most
// 39 from its start at 1000, so no real player comes near either end; a
// rating read from the profile or a peer's identity text is held to it, and
// so is every update, so arithmetic on a rating can never overflow.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int32_t kMinRating = 0;
constexpr int32_t kMaxRating = 99999;

inline int32_t ClampRating(int64_t rating) { return int32_t(std::clamp<int64_t>(rating, kMinRating, kMaxRating)); }

// The range a player's battle counts are held to (battles begun and left
// unfinished, battles won and lost, an army slot's wins and losses): the
// identity text gives each five digits, and a lifetime of battles stays far
// below. A count read from the profile or a peer's identity text is held to
// it, and a count the game adds to stops at its end rather than wrapping.
constexpr int32_t kMostBattleCount = 99999;

inline int32_t ClampBattleCount(int64_t count) { return int32_t(std::clamp<int64_t>(count, 0, kMostBattleCount)); }
inline void CountOneMoreBattle(int32_t& count) { count = ClampBattleCount(int64_t(count) + 1); }

// An army slot's points: it starts with 1,500 and a battle earns it some
// hundreds; a slot read from the profile holds at most this, and the points
// a battle adds stop here.
constexpr int32_t kMostArmyPoints = 9999999;

inline int32_t ClampArmyPoints(int64_t points) { return int32_t(std::clamp<int64_t>(points, 0, kMostArmyPoints)); }
