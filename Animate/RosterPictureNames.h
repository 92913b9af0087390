// The pictures of the army roster screen (two-player play builds its armies
// there), shared by the screen that loads them and the data kit that makes
// them, with the screen's places in both layouts: the kit draws its wells
// and headings where the screen writes.
#pragma once

#include <algorithm>

namespace RosterPictures {

// The background, with "1024" in front in the small layout.
inline constexpr const char* kBackground = "Bkgnd Single Battle";
// Sprite pictures of the button-picture folder: a slot row, up (not picked)
// and down (picked).
inline constexpr const char* kSlotUp = "Cmb SBTTL Army Slot Up";
inline constexpr const char* kSlotDown = "Cmb SBTTL Army Slot Dn";
// Buttons (" Up" / " Dn" pairs in the button-picture folder).
inline constexpr const char* kNewButton = "Cmb SBTTL Army Slot New";
inline constexpr const char* kDeleteButton = "Cmb SBTTL Army Slot Delete";
inline constexpr const char* kRecordButton = "Cmb Record";
inline constexpr const char* kPlusButton = "Cmb Plus";
inline constexpr const char* kMinusButton = "Cmb Minus";
inline constexpr const char* kOkButton = "Cmb OK Med";
inline constexpr const char* kCancelButton = "Cmb Cancel Med";
// Pictures of the pictures folder. The dead-army mark has a "1024" form.
inline constexpr const char* kPointsLeft = "Points Left";
inline constexpr const char* kRecordLabel = "record battle";
inline constexpr const char* kConfirmLabel = "confirm disband";
inline constexpr const char* kDeadArmy = "Icon dead army";
inline constexpr const char* kEmptyArmy = "empty army";

// The popups the screen asks and tells with (pictures folder).
inline constexpr const char* kMustPickArmy = "popup Must Pick Army";
inline constexpr const char* kTooManyDivisions = "popup Too Many Divisions";
inline constexpr const char* kMustRecruit = "popup Must Recruite Div";
inline constexpr const char* kDeleteArmyQuestion = "popup dialog SBTTL delete";
inline constexpr const char* kDisbandQuestion = "dialog confirm delete";

// The icon that shows the battle to be fought in its well.
inline constexpr int kBattlePictureId = 320;

// Sizes the screen places by.
inline constexpr int kSlotWidth = 360, kSlotHeight = 46;
inline constexpr int kSlotButtonWidth = 80, kSlotButtonHeight = 26;
inline constexpr int kDeadWidth = 32, kDeadHeight = 40;
inline constexpr int kRecordSize = 40;
inline constexpr int kPlusSize = 40;
inline constexpr int kLabelWidth = 200, kLabelHeight = 24;
inline constexpr int kPointsWidth = 100, kPointsHeight = 24;
inline constexpr int kEmptyWidth = 400, kEmptyHeight = 46;

struct Rect {
    int left, top, right, bottom;
};
struct Layout {
    int slotY, deadX, deadY, newX, newY, slotPitch;
    int recordX, recordY, confirmY;
    int labelX, labelY, confirmLabelY;
    int plusX, minusX, rowPitch, rowValue;
    int pointsX, pointsY;
    Rect regions[5];
    Rect rowFirst;  // the first recruit row's plate; the others follow at the row pitch
    // OK and Cancel (32 high) stand this far above the screen's foot: the
    // whole button on the screen and clear of its gold frame (4 px in from
    // the edge, 6 px wide at 1280 and 4.5 px at 1024).
    int okFromBottom;
};
// Places of the large (wider than 1024) and the small layout. The slot rows
// stand at x 67 in both; "Points Left" and its figure just above the gold
// frame of the recruit rows' well.
inline constexpr int kSlotX = 67;
inline constexpr Layout kLarge = {96,  433, 99,  467, 112, 51,  721, 655, 702, 770, 668, 715,
                                  508, 552, 80,  86,  480, 574,
                                  {{65, 405, 594, 565}, {65, 405, 572, 534}, {705, 411, 1125, 539},
                                   {697, 108, 1130, 379}, {67, 108, 573, 379}},
                                  {65, 610, 497, 659}, 44};
inline constexpr Layout kSmall = {71,  29,  74,  439, 86,  51,  672, 550, 597, 721, 563, 610,
                                  495, 539, 60,  67,  385, 394,
                                  {{55, 304, 478, 432}, {131, 303, 527, 382}, {611, 382, 990, 486},
                                   {546, 83, 978, 353}, {53, 81, 459, 284}},
                                  {45, 428, 489, 488}, 44};
inline constexpr const Layout& LayoutFor(int screenWidth) { return screenWidth > 1024 ? kLarge : kSmall; }

// Recruit row `row`'s plate: where its soldier and figures are written,
// never taller than the row pitch.
inline constexpr Rect RowPlate(const Layout& lay, int row) {
    const int top = lay.rowFirst.top + row * lay.rowPitch;
    return {lay.rowFirst.left, top, lay.rowFirst.right,
            top + std::min(lay.rowPitch, lay.rowFirst.bottom - lay.rowFirst.top)};
}
// The well behind the five rows, inside its frame: from the first plate to
// the last, wide enough for each row's + and - buttons.
inline constexpr Rect RecruitWell(const Layout& lay) {
    return {lay.rowFirst.left, lay.rowFirst.top, lay.minusX + kPlusSize + 8, RowPlate(lay, 4).bottom};
}
// A row's + and - stand side by side halfway down its plate.
inline constexpr int RowButtonY(const Layout& lay, int row) {
    const Rect plate = RowPlate(lay, row);
    return (plate.top + plate.bottom - kPlusSize) / 2;
}

// The open band between the army slots' well and the recruit rows'
// headings, left of the battle's picture: the chat's entry line stands in
// it, over nothing the screen draws or writes.
inline constexpr Rect ChatBand(const Layout& lay) {
    const int slotsWellBottom = lay.slotY + 4 * lay.slotPitch + kSlotHeight + 6;
    return {lay.rowFirst.left, slotsWellBottom + 8, lay.regions[3].left - 8, lay.pointsY - 4};
}

// Recruit rows 0..4 give these arms (0 sword, 1 cavalry, 2 archer, 3 spear,
// 4 rifle), and the words of the arms' unit icons and of the rows.
inline constexpr int kRowArm[5] = {1, 3, 0, 4, 2};
inline constexpr const char* kArmIconWord[5] = {"Swordman", "Cavalry", "Archer", "Spearman", "Rifleman"};
inline constexpr const char* kRowCaption[5] = {"Cavalry", "Spearmen", "Swordsmen", "Riflemen", "Archers"};
// Each row's arm in two letters, as an army's slot lists its divisions:
// no two alike (spearmen and swordsmen both begin with an S).
inline constexpr const char* kRowShort[5] = {"Ca", "Sp", "Sw", "Ri", "Ar"};

}  // namespace RosterPictures
