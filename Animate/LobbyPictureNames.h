// The pictures of the two-player lobby, shared by the lobby that loads them
// and the data kit that makes them, and the lobby's places on the screen in
// both layouts (the kit draws the panels where the lobby writes).
#pragma once

#include <string>
#include <vector>

#include "core/WorldNames.h"

namespace LobbyPictures {

// With "1024" in front in the small layout: the background and the two role
// pictures. The clan logos, the version and the score picture have one size.
inline constexpr const char* kBackground = "Bkgnd Dual Mode";
inline constexpr const char* kHost = "dual host";
inline constexpr const char* kJoin = "dual join";
inline constexpr const char* kLogoPrefix = "Dual Mini ";  // + clan name
inline constexpr const char* kLogoSuffix = " Logo";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kScore = "dual mode score";
// The other player's pointer on the battle menu: where it is, and where the
// smooth curve through its last points has reached.
inline constexpr const char* kGhostCursor = "dual sbttl ghost cursor";
inline constexpr const char* kGhostCursor2 = "dual sbttl ghost cursor2";
inline constexpr const char* kOkButton = "Cmb OK med";
inline constexpr const char* kCancelButton = "Cmb Cancel Med";

// OK and Cancel (32 high) stand this far from the screen's right edge and
// foot, and the version picture this far in from its top left corner: each
// wholly inside the screen's gold frame (its inner edge 10 px in at 1280,
// 8.5 at 1024) with a clear gap, never on its line.
inline constexpr int kOkFromRight = 268, kCancelFromRight = 134, kButtonsFromBottom = 48;
inline constexpr int VersionInset(int screenWidth) { return screenWidth > 1024 ? 16 : 14; }
// The version picture's icon on the lobby.
inline constexpr int kVersionIconId = 903;

// The clans whose logos the lobby loads, in sprite-id order.
inline constexpr int kLogoClans[8] = {1, 4, 3, 7, 8, 5, 6, 2};
// Clan 1..8 -> logo sprite id.
inline constexpr int kClanLogo[9] = {-1, 0, 7, 2, 1, 5, 6, 3, 4};
inline constexpr int kLogoSize = 20;

struct Rect {
    int left, top, right, bottom;
};
struct Layout {
    Rect list, status, host, join, player;
    int hostX, hostY, joinX, joinY;
    int localX, localY, localRight, remoteX, remoteY;
};
inline constexpr Layout kLarge = {{430, 409, 864, 858}, {430, 283, 864, 319}, {284, 332, 398, 472},
                                  {903, 334, 1017, 474}, {430, 162, 864, 198}, 301, 387, 924, 387,
                                  50, 600, 429, 900, 600};
inline constexpr Layout kSmall = {{344, 307, 691, 643}, {344, 212, 691, 238}, {226, 250, 319, 354},
                                  {721, 251, 814, 355}, {344, 121, 691, 147}, 248, 296, 746, 296,
                                  40, 450, 342, 720, 450};
inline constexpr const Layout& LayoutFor(int screenWidth) { return screenWidth > 1024 ? kLarge : kSmall; }

// The labels of a record panel's lines after the name line, drawn by the
// background left of the record's colons.
inline constexpr const char* kRecordLabels[6] = {"Rating", "Rank", "Battles", "Wins", "Losses", "Unfinished"};

// Every picture, without extension, the lobby and the two-player battle
// menu load on a screen of `screenWidth`.
inline std::vector<std::string> Names(int screenWidth) {
    const std::string prefix = screenWidth > 1024 ? "" : "1024";
    std::vector<std::string> names = {prefix + kBackground, prefix + kHost, prefix + kJoin, kVersion, kScore,
                                      kGhostCursor, kGhostCursor2};
    for (int clan : kLogoClans) names.push_back(std::string(kLogoPrefix) + kClanNames[clan] + kLogoSuffix);
    return names;
}

}  // namespace LobbyPictures
