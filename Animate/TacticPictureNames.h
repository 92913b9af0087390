// The pictures of the tactic screen, by name: one table for the screen that
// loads them and for the data kit that draws them. Names are below the
// Pictures folder and go without the ".giz" extension the loaders add;
// command buttons lie in its "Cmb\" folder as the pair " Up"/" Dn". The
// division symbols and strength flags are the battle's (BattlePictureNames.h).
#pragma once

#include <string>
#include <vector>

// The screen's background, "1024" before the name on narrow screens.
inline constexpr const char* kTacticBackground = "Bkgnd Tactic Mode";
// The foot of the generals' gallery (the lacquer panel round its two rows
// of portraits) in the small and the large layout: a notice on the screen
// stands below it.
inline constexpr int kGalleryFoot[2] = {724, 976};

// The picture of each army formation, by formation id; every other id
// shows the castle.
struct TacticFormationPicture {
    int id;
    const char* name;
};
inline constexpr TacticFormationPicture kTacticFormationPictures[] = {
    {3, "Line Formation"},       {10, "Scale Formation"},     {26, "Square2 Formation"},
    {70, "ArrowLine Formation"}, {90, "Circle Formation"},    {92, "HalfMoon Formation"},
    {93, "Fish Formation"},      {94, "Wing Formation"},      {95, "York Formation"},
    {96, "Wave Formation"},      {97, "Tiger Formation"},     {98, "Dragon Formation"},
    {99, "Snake Formation"},     {100, "Spear Formation"},    {101, "Square1 Formation"},
    {102, "Open Wing Formation"},
};
inline constexpr const char* kTacticDefaultFormation = "Default Castle Formation";

inline const char* TacticFormationPictureName(int formationId) {
    for (const TacticFormationPicture& f : kTacticFormationPictures)
        if (f.id == formationId) return f.name;
    return kTacticDefaultFormation;
}

// The formation picture's file: "1024" on narrow screens, then "Tactic ".
inline std::string TacticFormationFile(int screenWidth, const char* pictureName) {
    return std::string(screenWidth <= 1024 ? "1024" : "") + "Tactic " + pictureName;
}

// The commanding general's portrait (up to 1024 wide; wider), in a gold
// frame reaching kCommanderFrameOut beyond it, the "Commander" label's
// baseline kCommanderLabelBaseline below its foot (its letters 15 high),
// in the middle of the room between the frame and the gallery's rim
// below it on wide screens.
struct TacticPlace {
    int x, y;
};
inline constexpr TacticPlace kCommanderPortraitAt[2] = {{38, 564}, {358, 655}};
inline constexpr int kCommanderFrameOut = 6, kCommanderLabelBaseline = 21;
// The room left between the name of the general under the pointer and the
// gold of the commander's frame.
inline constexpr int kNameClearance = 6;
// The letters the screen writes a general's name and a division's strength
// in. Every dialog lays its text out in letters of its own, so the screen
// takes its own again before it measures a name.
inline constexpr const char* kTacticLetters = "Letter Set";

// Where the name of the general under the pointer stands, moved from under
// his portrait to the nearest place clear of the frames: in the gallery
// in the middle of the gap between the rows, for a portrait of either row
// (under the second row is the panel's frame); for a general in a
// slot, in the board's free corner below slot 12, left of slot 15 and above
// the Strike button (up to 1024 wide; wider), since no gap between the
// slots holds a name.
struct TacticNameArea {
    int left, top, right, bottom;
};
inline constexpr TacticNameArea kSlotNameArea[2] = {{19, 350, 133, 386}, {35, 424, 176, 501}};
// The tops of the gallery's two rows of portraits (up to 1024 wide; wider).
inline constexpr int kGalleryRowTop[2][2] = {{497, 634}, {770, 886}};
// The gallery's panel, its gold rim included.
inline constexpr TacticNameArea kGalleryPanel[2] = {{157, 487, 611, 724}, {40, 760, 740, 976}};

// Where the two-player chat stands, three lines of the screen's letters
// (up to 1024 wide; wider): the lines said from its top, the line typed at
// its foot. On narrow screens right of the gallery, under the formation's
// panel and above the corner button; on wide ones across the screen under
// the slots' board and the map, left of OK and above the page buttons, the
// commander's frame and the formation's label. The waiting sign stands
// below either.
inline constexpr TacticNameArea kTacticChatBand[2] = {{620, 650, 1016, 704}, {40, 582, 975, 636}};

// The clan's seal stamped in the screen's bottom right corner (up to 1024
// wide; wider), its edges rounded outward: the waiting sign keeps left of
// it.
inline constexpr TacticNameArea kTacticSeal[2] = {{965, 709, 1003, 747}, {1205, 949, 1255, 999}};
// Where the screen's log stands (up to 1024 wide; wider): in the open
// ground right of the formation's card and its gold frame, inside the
// screen's frame, above the chat band (narrow) or the seal (wide). The
// gallery, the commander's frame and the slots stay clear of it.
inline constexpr TacticNameArea kTacticLogRoom[2] = {{826, 482, 1009, 646}, {1044, 657, 1261, 943}};

// The two lines beside the rows of generals on narrow screens.
inline constexpr const char* kTacticLinePictures[] = {"Line Top", "Line Bottom"};

// The dots of the deployment preview, one a man, by their sprite number: a
// placed division's, the selected one's, an empty place (nothing shows) and
// the enemy's. Cells of 24 x 40 pixels, 7 phase columns across and a phase
// row per facing; every column of a row shows the same man.
struct WorldDot {
    int sprite;
    const char* name;
};
inline constexpr WorldDot kWorldDots[] = {
    {9, "Dot Med"},
    {40, "Dot Med Dark"},
    {21, "Dot Med Highlight"},
    {41, "Dot Med Red"},
};
inline constexpr int kDotCellWidth = 24;
inline constexpr int kDotCellHeight = 40;
inline constexpr int kDotColumns = 7;
inline constexpr int kDotRows = 8;

// The screen's command buttons; the page-turning button of the generals'
// list is "Cmb Tactic Flip " + the side's clan name.
inline constexpr const char* kTacticButtons[] = {"Cmb Strike", "Cmb Delay", "Cmb OK Med", "Cmb Cancel Med"};
inline constexpr const char* kTacticFlipPrefix = "Cmb Tactic Flip ";

// Every picture below the Pictures folder, without extension, that the
// tactic screen loads on a screen of that width for sides of these clans.
inline std::vector<std::string> TacticPictureNames(int screenWidth, const std::vector<std::string>& clans) {
    std::vector<std::string> names;
    names.push_back(std::string(screenWidth <= 1024 ? "1024" : "") + kTacticBackground);
    for (const TacticFormationPicture& f : kTacticFormationPictures)
        names.push_back(TacticFormationFile(screenWidth, f.name));
    names.push_back(TacticFormationFile(screenWidth, kTacticDefaultFormation));
    for (const char* n : kTacticLinePictures) names.push_back(n);
    for (const WorldDot& d : kWorldDots) names.push_back(d.name);
    std::vector<std::string> buttons(std::begin(kTacticButtons), std::end(kTacticButtons));
    for (const std::string& clan : clans) buttons.push_back(kTacticFlipPrefix + clan);
    for (const std::string& b : buttons) {
        names.push_back("Cmb\\" + b + " Up");
        names.push_back("Cmb\\" + b + " Dn");
    }
    return names;
}
