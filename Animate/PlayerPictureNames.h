// The pictures of the player dialogs and the tournament dialog, by name: one
// table for the dialogs that load them and for the data kit that draws them.
// Names are below the Pictures folder without the ".giz" the loaders add;
// command buttons lie in its "Cmb\" folder as the pair " Up"/" Dn".
#pragma once

#include <string>
#include <vector>

// ------------------------------------------------------- player dialogs

inline constexpr const char* kPlayerInputBackground = "Bkgnd Dual Player Input";
inline constexpr const char* kPlayerListBackground = "Bkgnd Dual Player List";
inline constexpr const char* kPlayerBar = "Cmb Dual Player Bar";
inline constexpr const char* kPlayerNew = "Cmb Dual Player New";
inline constexpr const char* kPlayerDelete = "Cmb Dual Player Delete";
// Eight frames across, frame clan - 1.
inline constexpr const char* kClanLogos = "Clan Logos";
inline constexpr int kClanLogoSize = 36;
// The sizes the dialogs lay their places out for.
inline constexpr int kPlayerInputWidth = 460, kPlayerInputHeight = 160;
inline constexpr int kPlayerListWidth = 460, kPlayerListHeight = 530;
inline constexpr int kPlayerBarWidth = 350, kPlayerBarHeight = 40;

// A clan button of the player dialogs, with its id and place (the id of a
// clan button stands for clan id - 2).
struct PlayerClanButton {
    const char* picture;
    int id;
    int x;
};
inline constexpr PlayerClanButton kPlayerClanButtons[8] = {
    {"Cmb Velmor", 3, 15}, {"Cmb Lask", 6, 68},     {"Cmb Dorneth", 5, 121},  {"Cmb Sabe", 9, 174},
    {"Cmb Quarnith", 10, 227}, {"Cmb Zem", 7, 280}, {"Cmb Wenmarch", 8, 333}, {"Cmb Karsin", 4, 386},
};
inline constexpr int kPlayerClanButtonSize = 48;
// The roster's row of clan buttons, x by clan button (ids 30 above the
// input dialog's).
inline constexpr int kRosterClanX[8] = {10, 51, 91, 131, 171, 211, 251, 291};

// ---------------------------------------------------- tournament dialog

inline constexpr const char* kTournamentBackground = "Bkgnd Dlg Tournament";
inline constexpr const char* kTournamentVictory = "Bkgnd Dlg Tournament Victory";
inline constexpr const char* kTournamentDefeated = "Bkgnd Dlg Tournament Defeated";
inline constexpr const char* kPerformancePanel = "Player Performance Panel";
inline constexpr const char* kTournamentRedX = "AFBT Little Red X";
inline constexpr const char* kResignQuestion = "Afx msg\\Afx_DELETE_THIS_PLAYER";
inline constexpr const char* kResignButton = "Cmb Resign Med";
inline constexpr int kTournamentWidth = 540, kTournamentHeight = 420;
inline constexpr int kPerformanceWidth = 300, kPerformanceHeight = 136;
// The performance panel's figures, from its corner: the mean figure at
// the top, then two columns of four of the campaign's battle statistics
// (their numbers from 1) beside the panel's labels.
inline constexpr int kPerformanceMeanX = 82, kPerformanceMeanY = 27;
inline constexpr int kPerformanceColumnX[2] = {95, 200};
inline constexpr int kPerformanceRowY[4] = {69, 85, 101, 117};
inline constexpr int kPerformanceColumns[2][4] = {{1, 4, 6, 7}, {2, 3, 5, 8}};
// The note on the paper beside the performance panel: the background says,
// from kTournamentNoteY, what the strip's figures are, what troops count and
// where a clan is out; below it the dialog writes in small ink what a
// defeat costs and, from kTournamentMusterY, a table of the player's
// clan's and his opponent's troops in all and the men they bring.
inline constexpr int kTournamentNoteX = 334, kTournamentNoteY = 262, kTournamentNotePitch = 15, kTournamentNoteLines = 4;
// Right under the background's note the dialog says what a defeat costs at
// the least; the table follows a little apart, a line a row.
inline constexpr int kTournamentDefeatCostY = 316, kTournamentMusterPitch = 13;
inline constexpr int kTournamentMusterY = kTournamentDefeatCostY + kTournamentMusterPitch + 3;
inline constexpr const char* kTournamentMusterLetters = "Letter Sets Small Black";
// The tournament's clan buttons are wider than the player dialogs' square
// ones, so that each clan's name reads in letters as tall as the dialog's.
inline constexpr int kTournamentClanButtonWidth = 54, kTournamentClanButtonHeight = 40;
// The tournament's clan buttons "Cmb <clan>2": the id is the clan number.
struct TournamentClanButton {
    const char* picture;
    int clan;
    int x;
};
inline constexpr TournamentClanButton kTournamentClanButtons[8] = {
    {"Cmb Velmor2", 1, 15},   {"Cmb Lask2", 4, 68},  {"Cmb Dorneth2", 3, 121},  {"Cmb Sabe2", 7, 174},
    {"Cmb Quarnith2", 8, 227}, {"Cmb Zem2", 5, 280}, {"Cmb Wenmarch2", 6, 333}, {"Cmb Karsin2", 2, 386},
};

// Every picture, without extension, these dialogs load.
inline std::vector<std::string> PlayerPictureNames() {
    std::vector<std::string> names = {kPlayerInputBackground, kPlayerListBackground, kClanLogos,
                                      kTournamentBackground,  kTournamentVictory,    kTournamentDefeated,
                                      kPerformancePanel,      kTournamentRedX,       kResignQuestion};
    std::vector<std::string> buttons = {kPlayerBar, kPlayerNew, kPlayerDelete, kResignButton, "Cmb OK Med",
                                        "Cmb Cancel Med"};
    for (const PlayerClanButton& b : kPlayerClanButtons) buttons.push_back(b.picture);
    for (const TournamentClanButton& b : kTournamentClanButtons) buttons.push_back(b.picture);
    for (const std::string& b : buttons) {
        names.push_back("Cmb\\" + b + " Up");
        names.push_back("Cmb\\" + b + " Dn");
    }
    return names;
}
