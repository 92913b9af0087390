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
