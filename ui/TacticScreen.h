// The deployment screen's state: what the view keeps while the player puts
// generals into the fifteen division slots of his army, picks the army
// formation and looks at the enemy's set-up before the battle.
//
// The view owns one CTacticState for its life; entering the screen resets
// it. The armies themselves are the view's (COrvaneView::OwnedArmies): the
// screen builds them and the battle takes them over.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afx/Afx.h"

class CAltitudeMap;

class CDivFormationList;
class CDivision;
class CIcon;
class CSpriteList;

// Where a detachment of an army facing east (2) or west (6) waits before it
// comes: off the field beyond the enemy's line, north or south, in a
// division formation drawn for it, and how many ticks until it arrives.
// Four counted draws: the formation, the place along the field, north or
// south, the delay. An army facing any other way draws only the formation
// and its detachment stays where it is (far off the field, no countdown).
struct CDetachmentPlace {
    int formation = -1;
    CPoint at{-5000, -5000};
    int facing = 2;
    int countdown = 0;
};
CDetachmentPlace PlanDetachment(const CDivFormationList& formations, int armyFacing);

// Takes the sprite of `id` out of the list and deletes it (nothing when
// there is none).
void DeleteSpriteById(CSpriteList& sprites, int id);

// The fifteen division slots: 0 carries the commander, 0..11 stand in the
// army formation's slots, 12..14 are the detachments.
inline constexpr int kTacticSlots = 15;
inline constexpr int kTacticPreviewSlots = 12;
// Icon numbers of the screen.
inline constexpr int kTacticMapIcon = 51;
inline constexpr int kTacticFormationIcon = 52;
inline constexpr int kPortraitIconBase = 10000;
// The preview soldiers: own side 1001 + 40 slot + 10 row + unit, the enemy's
// 2001 + ...
inline constexpr int kOwnPreviewBase = 1001;
inline constexpr int kEnemyPreviewBase = 2001;
// The picture sets of the preview soldiers.
inline constexpr int kPreviewPlaced = 9;
inline constexpr int kPreviewSelected = 21;
inline constexpr int kPreviewEmpty = 40;
inline constexpr int kPreviewEnemy = 41;
// The division symbols (sprites of the symbol index 4..23 above this base)
// and the strength flags, five levels across from full strength to spent;
// the icons of the symbols (one per slot) and of the flag.
inline constexpr int kTacticSymbolSpriteBase = 300;
inline constexpr int kStrengthFlagSprite = 330;
inline constexpr int kStrengthFlagLevels = 5;
inline constexpr int kDivisionSymbolIcon = 3100;
// The scouted enemy divisions' symbols, one per slot.
inline constexpr int kEnemySymbolIcon = 3120;
inline constexpr int kStrengthFlagIcon = 3150;
// Over the soldiers, under the popups and a dragged portrait.
inline constexpr int kSymbolDepth = 30000;
// The grade of a general's division symbol by his ability in its arm:
// 0 gold (75 and more), 1 silver, 2 metal, 3 wooden (below 25).
int TacticSymbolGrade(int ability);
// The strength flag's level 0 (full) to 4 (spent) of a division of `units`
// standing units against a full one of forty.
int StrengthFlagLevel(int units);
// The men of a division's standing units; their count in `units`.
int SumDivisionStrength(const CDivision& division, int* units = nullptr);
// The posture mask a fresh screen starts from.
inline constexpr DWORD kFirstPostureMask = 0x1000000;
// The popups of the screen: a battle needs a commander, too many divisions,
// no detachments on this field.
inline constexpr int kPopupSelectGeneral = 9;
inline constexpr int kPopupMaxDivisions = 10;
inline constexpr int kPopupNoDetachment = 11;
// The screen's command buttons.
enum : int {
    kTacticOK = 1,
    kTacticCancel = 2,
    kTacticStrike = 3,
    kTacticDelay = 4,
    kTacticNextPage = 252,
    kTacticPreviousPage = 253,
};

// The way a press on a page bar turns the gallery: each bar carries a left
// and a right arrow, and the arrow pressed (the bar's half) turns back (-1)
// or on (+1), whichever bar it is.
inline int PageStepAt(const CRect& bar, CPoint at) { return at.x < (bar.left + bar.right) / 2 ? -1 : 1; }

// Whether a preview soldier's rectangle lies wholly inside the map area
// (only those are shown).
inline bool LiesWhollyInside(const CRect& r, const CRect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// The ground an army facing `facing` (2 or 6) starts on, as the tactic map
// `map` draws it, kept within the screen's map area.
CRect DeploymentZoneOnMap(const CRect& map, const CRect& mapArea, int facing);

class COrvaneView;

// Writes the name of general `generalId` under his portrait, taking the one
// shown before down; -1 only takes it down.
void ShowTacticGeneralName(COrvaneView& view, int generalId);

struct CTacticState {
    // The general id in each slot, -1 empty.
    int32_t slotGenerals[kTacticSlots];
    // Where a slot's general was picked up in the list, (-1, -1) empty.
    CPoint slotHome[kTacticSlots];
    CRect slotRects[kTacticSlots];
    CRect mapArea;
    int32_t portraitCount = 13;

    int32_t armyFormationId = -1;
    int32_t postureFormationId = -1;
    DWORD postureMask = kFirstPostureMask;
    int32_t scenario = 0;
    // The slot shown in the selected look, and the one before it.
    int32_t selectedSlot = -1;
    int32_t previousSlot = -1;

    // Dragging a portrait: its icon number (-1 none) and where it was
    // picked up.
    int32_t draggedIcon = -1;
    CPoint pickUp{0, 0};
    // Where the pointer was last seen: a drag cut short by the loss of the
    // focus ends there.
    CPoint lastPointer{0, 0};
    // The icon the last hit test found (-1 none) and where.
    int32_t hitIcon = -1;
    CPoint hitPoint{0, 0};
    // The pressed command button, -1 none, and where it was pressed.
    int32_t pressedButton = -1;
    CPoint pressedAt{0, 0};

    // The generals offered for the slots, the page of them shown (from 1)
    // and the number of pages.
    int32_t commanderId = -1;
    std::vector<int32_t> offered;
    std::vector<int32_t> pageGenerals;
    int32_t page = 1;
    int32_t pageCount = 1;
    // Set while the commander stands in a slot.
    BYTE commanderPlaced = 0;
    // General portraits in the first and second row of the list (narrow
    // screens) and the two line pictures beside them.
    int32_t rowCounts[2] = {0, 0};
    CIcon* lines[2] = {nullptr, nullptr};
    // The deployment choice of buttons 3 and 4; 2 while no detachment is
    // placed.
    int32_t sideChoice = 2;
    // The last popup the screen showed (-1 none).
    int32_t lastPopup = -1;
    // The division whose strength the mouse shows (-1 none) and where its
    // figure was written.
    int32_t strengthSlot = -1;
    CRect strengthRect{0, 0, 0, 0};
    // The general whose name the mouse shows under his portrait (-1 none)
    // and where it was written.
    int32_t nameShown = -1;
    CRect nameRect{0, 0, 0, 0};

    // The ground of the battlefield being deployed on (the altitude map of
    // `groundMap`, loaded once): where the armies' men can stand.
    std::shared_ptr<CAltitudeMap> ground;
    int32_t groundMap = -1;

    CTacticState() { Reset(); }
    void Reset();
    // The first slot whose rectangle holds the point, -1 none.
    int SlotAt(CPoint p) const;
    int FilledSlots() const;
};

class COrvaneView;
class CArmyFormation;

// The battlefield's ground the armies deploy on, loaded once for the
// battle's field (null when its altitude map cannot be read: then every
// place will do).
const CAltitudeMap* DeploymentGround(COrvaneView& view);
// Where each division slot of `formation` stands at the start of the
// battle for the army of `side`, relative to its army point: the
// deployment screen shows it there and the battle places it there.
std::array<CPoint, 12> StartOffsets(COrvaneView& view, const CArmyFormation& formation, int side);
// Where the division of `slot` (0..11) of the player's army stands on the
// tactic map at the start of the battle, in the formation the screen shows;
// false when no formation is chosen.
bool OwnStartOnMap(COrvaneView& view, int slot, CPoint& out);
