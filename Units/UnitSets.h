// The unit sets: one animated picture per kind of soldier and clan, eight
// rows for the eight facings and a column per animation frame. The data kit
// draws the sets at exactly these cell sizes and the game and the tests read
// them from here. A unit's body on the field is not its picture but the
// set's hit rectangle, the small footprint under the man that his icon is
// made with: men stand and fight closer than their pictures are wide.
#pragma once

namespace UnitSets {

struct Spec {
    const char* suffix;  // after the clan's name: "<clan> Infantry"
    int id;              // sprite identifier (both sides use the same ones)
    int slot;            // slot within the side's ten unit-set slots
    int rows;            // facings
    int columns;         // animation frames
    int cellWidth;       // pixels of one frame
    int cellHeight;
    bool mounted;        // drawn on horseback
    int hit[4];          // left, top, right, bottom of the footprint in the cell
};

// The clans whose armies take the field (clan numbers of the world's name
// table): the battle catalogue and the random battle draw from these.
inline constexpr int kFirstBattleClan = 1;
inline constexpr int kLastBattleClan = 8;

// In the order the battle loads them.
inline constexpr Spec kSets[] = {
    {" Infantry", 0, 0, 8, 56, 24, 28, false, {22, 31, 26, 34}},
    {" Captain", 1, 1, 8, 48, 24, 30, false, {22, 31, 26, 34}},
    {" CavalryCaptain", 4, 4, 8, 40, 34, 34, true, {30, 30, 45, 45}},
    {" General", 2, 2, 8, 40, 34, 36, true, {30, 30, 45, 45}},
    {" Marshall", 3, 3, 8, 40, 36, 38, true, {30, 30, 45, 45}},
    {" Cavalry", 5, 5, 8, 40, 34, 34, true, {30, 30, 45, 45}},
    {" Rifleman", 6, 6, 8, 32, 24, 28, false, {22, 31, 26, 34}},
    {" Spearman", 8, 8, 8, 48, 24, 32, false, {33, 44, 37, 47}},
    {" Archer", 7, 7, 8, 40, 24, 28, false, {22, 31, 26, 34}},
};
inline constexpr int kSetCount = sizeof(kSets) / sizeof(kSets[0]);

// The " Dot" set: one small marker frame per side's unit, shown when zoomed out.
inline constexpr Spec kDot = {" Dot", 9, 9, 1, 1, 4, 4, false, {0, 0, 0, 0}};

// The set of a unit-set slot, or null for an empty slot number.
inline const Spec* BySlot(int slot) {
    for (const auto& s : kSets)
        if (s.slot == slot) return &s;
    return slot == kDot.slot ? &kDot : nullptr;
}

// The set that draws a unit of `kind` 0..8 (Swordman .. Captain On Horse),
// or null for another kind.
inline const Spec* ForKind(int kind) {
    constexpr int kSlotOfKind[] = {0, 1, 2, 3, 5, 7, 8, 6, 4};
    return kind >= 0 && kind < 9 ? BySlot(kSlotOfKind[kind]) : nullptr;
}

}  // namespace UnitSets
