// The pictures of the campaign's screens, by name and size: one table for
// the screens that load them and for the data kit that draws them. Names are
// below the Pictures folder and go without the ".giz" extension the loaders
// add (the battle descriptions are JPEG files, ".jpg"); command buttons lie
// in its "Cmb\" folder as the pair " Up"/" Dn". Full-screen pictures carry
// "1024" before the name in the narrow layout.
//
// The stems of the story events and of the battle and stage descriptions
// come from the campaign's own records (CEventMedia, CCampaign); this table
// gives the suffixes the screens add to them and the sizes they are drawn
// at, which the screens centre and slide by.
#pragma once

#include <string>
#include <vector>

#include "core/WorldNames.h"

namespace CampaignPictures {

struct Size {
    int width, height;
};

// The twelve clans of the world map in the order of its clan index 1..12
// (index 0 unused), and the word each one's logo is named by.
inline constexpr const char* kMapClans[13] = {"",     "Velmor",   "Karsin", "Dorneth", "Lask",          "Zem",
                                              "Wenmarch", "Sabe", "Quarnith", "Ruel", "Feyrond", "Warrior Monks", "Emperor"};
// "logo_" + the clan's name in lower case with spaces as underscores.
inline std::string LogoWord(const std::string& clan) {
    std::string w;
    for (char c : clan) w += c == ' ' ? '_' : char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return w;
}

// ---------------------------------------------------------- the world map

inline constexpr const char* kWorldBackground = "Bkgnd World Mode";
inline constexpr const char* kWorldFolder = "World\\";
inline constexpr const char* kLogoPrefix = "logo_";                          // in kWorldFolder
inline constexpr const char* kStrengthPanel = "WRLD Clan Strength Info ";    // + clan name
inline constexpr const char* kClanInfoPanel = "WRLD Clan Info ";             // + clan name
inline constexpr const char* kCastleFlag = "WRLD Flag ";                     // + clan name
// The logo stands at the clan's base point, its strength panel 56 (narrow)
// or 70 (wide) pixels right of it, so a logo is no wider than 56; the
// panel's three figures stand 72 or 90 pixels into it, 28, 46 and 64 down.
inline constexpr Size kLogoSize{54, 84};
inline constexpr Size kStrengthPanelSize{160, 84};
// Opened at (30, 30); its three stock rows are written at x 125, y 422,
// 437 and 452.
inline constexpr Size kClanInfoSize{420, 480};
// A castle's marker: the owner's flag over the castle's place, its
// top-left corner at the castle's point of the map.
inline constexpr Size kCastleFlagSize{24, 34};
// The turn buttons: helmet (fight), fan (rest), money (options).
inline constexpr const char* kWorldButtons[3] = {"Cmb Helmet", "Cmb Fan", "Cmb Money"};
inline constexpr Size kWorldButtonSize[2] = {{80, 80}, {100, 100}};  // narrow, wide
// What each turn button does, on a card shown above the buttons' tray while
// the pointer rests on the button: the same cards in both layouts.
inline constexpr const char* kWorldButtonHints[3] = {"WRLD Hint Helmet", "WRLD Hint Fan", "WRLD Hint Money"};
inline constexpr Size kWorldButtonHintSize{300, 78};
// The rest notices shown in the picture dialog.
inline constexpr const char* kRestGranted = "world\\dlg_rest";
inline constexpr const char* kRestRefused = "world\\dlg_no_rest";
inline constexpr Size kRestNoticeSize{460, 280};

// The frame of the turn buttons' tray the map is drawn with, by layout
// index (1024, then 1280): no castle or name of the map stands in it.
struct Box {
    int left, top, right, bottom;
};
inline constexpr Box kWorldButtonTray[2] = {{720, 654, 1015, 759}, {900, 874, 1268, 1012}};

// Where a castle's name is written on the map, beside its marker.
enum class NameSide { Below, Above, Left, Right };

// The castle sites of the world map in drawing order, with their places in
// the narrow and the wide layout (the markers' top-left corners) and the
// side of the marker each name is written on.
//
// The clans' logos and panels are the same pictures in both layouts, so on
// the narrow map they cover a larger share of the land: a castle drawn
// under one (Katsurao under the Quarnith panel, Sunpu under the Dorneth's,
// Ruel Castle under its own clan's) could not be seen. The places below
// keep every marker and name clear of every clan's logo and panel, of the
// buttons' tray and of each other, in both layouts; the kit draws the map
// to them, and a test on the real screen holds them to it.
struct CastleSite {
    const char* name;
    int x1024, y1024;
    NameSide side1024;
    int x1280, y1280;
    NameSide side1280;
};
inline constexpr CastleSite kCastleSites[21] = {
    {"Iwadono", 866, 408, NameSide::Below, 1083, 544, NameSide::Below},
    {"Uehara", 736, 273, NameSide::Below, 920, 365, NameSide::Below},
    {"Merrowby", 679, 339, NameSide::Below, 849, 452, NameSide::Below},
    {"Iiyamajo", 791, 156, NameSide::Below, 989, 209, NameSide::Below},
    {"Katsurao", 812, 222, NameSide::Below, 1016, 296, NameSide::Right},
    {"Kasugayamajo", 811, 60, NameSide::Above, 1014, 80, NameSide::Left},
    {"Totsusaka", 829, 100, NameSide::Below, 1037, 134, NameSide::Below},
    {"Brenmoor", 980, 489, NameSide::Left, 1223, 652, NameSide::Below},
    {"Sunpu", 786, 587, NameSide::Below, 983, 786, NameSide::Below},
    {"Hanazawa", 841, 546, NameSide::Below, 1052, 728, NameSide::Below},
    {"Hollendane", 689, 652, NameSide::Above, 862, 872, NameSide::Above},
    {"Hamamatsu", 589, 626, NameSide::Left, 737, 845, NameSide::Above},
    {"Okazaki", 438, 599, NameSide::Below, 548, 799, NameSide::Below},
    {"Gifu", 255, 375, NameSide::Right, 278, 500, NameSide::Below},
    {"Nagashima", 303, 495, NameSide::Right, 364, 649, NameSide::Below},
    {"Azuchi", 169, 252, NameSide::Below, 210, 315, NameSide::Below},
    {"Kyoto", 28, 452, NameSide::Below, 35, 615, NameSide::Below},
    {"Osaka", 32, 616, NameSide::Below, 37, 759, NameSide::Below},
    {"Fukazawajo", 901, 531, NameSide::Below, 1127, 708, NameSide::Below},
    {"Warrior Monk Castle", 128, 675, NameSide::Left, 180, 880, NameSide::Left},
    {"Ruel Castle", 200, 328, NameSide::Left, 140, 567, NameSide::Below},
};
inline int CastleX(const CastleSite& c, int layout) { return layout ? c.x1280 : c.x1024; }
inline int CastleY(const CastleSite& c, int layout) { return layout ? c.y1280 : c.y1024; }

// The castles' names are lettered this many pixels high, by layout index.
inline constexpr int kCastleNameLetters[2] = {11, 14};
// The box a castle's name is written in: wide enough for its letters at
// half their height each (the kit writes smaller a name that would not
// fit), beside the marker on the side the table gives.
inline Box CastleNameBox(const CastleSite& c, int layout) {
    const int size = kCastleNameLetters[layout];
    int letters = 0;
    while (c.name[letters]) ++letters;
    const int w = (size * letters + 1) / 2 + 6, h = size + 5;
    const int x = CastleX(c, layout), y = CastleY(c, layout);
    const int cx = x + kCastleFlagSize.width / 2, foot = y + kCastleFlagSize.height;
    switch (layout ? c.side1280 : c.side1024) {
    case NameSide::Below: return {cx - w / 2, foot, cx - w / 2 + w, foot + h};
    case NameSide::Above: return {cx - w / 2, y - h, cx - w / 2 + w, y};
    case NameSide::Left: return {x - 2 - w, foot - h, x - 2, foot};
    case NameSide::Right: break;
    }
    return {x + kCastleFlagSize.width + 2, foot - h, x + kCastleFlagSize.width + 2 + w, foot};
}

// The clans' base points (the logos' top-left corners), by clan index.
//
// In the narrow layout the Karsin, Quarnith, Velmor, Lask and Dorneth stand
// off the eastern castles they used to hide (Kasugayamajo, Katsurao,
// Iwadono, Brenmoor, Fukazawajo, Sunpu), over the sea and the mountains
// west of them; in the wide layout the Lask's panel, which hid Fukazawajo
// and Hanazawa, stands in the Shinano mountains likewise.
struct BasePoint {
    int x1024, y1024, x1280, y1280;
};
inline constexpr BasePoint kClanBasePoints[13] = {
    {0, 0, 0, 0},         {800, 314, 1006, 454}, {560, 40, 1040, 38},  {560, 525, 776, 699}, {590, 430, 737, 573},
    {331, 427, 414, 570}, {421, 663, 527, 885},  {63, 587, 79, 783},   {470, 175, 780, 265}, {36, 364, 35, 480},
    {239, 282, 320, 325}, {172, 672, 235, 900},  {83, 477, 90, 635},
};

// ---------------------------------------------------------- story events

// A story event's picture is its stem; a choice event's answers add these.
inline constexpr const char* kEventResultSuffix[2] = {"_result_n", "_result_y"};  // no, yes
inline constexpr Size kEventSize{560, 400};
inline constexpr Size kEventResultSize{480, 320};
inline constexpr int kFirstEvent = 1, kLastEvent = 69;

// ---------------------------------------------------------------- stages

// A stage's introduction: its description stem + "_m" once the stage's
// first battle was fought, else "_f".
inline constexpr const char* kStageIntroSuffix[2] = {"_f", "_m"};
inline constexpr Size kStageIntroSize{580, 410};
inline constexpr int kFirstStage = 1, kLastStage = 12;

// --------------------------------------------------------------- battles

// The battle descriptions (JPEG): the outcome "_v" won, "_d" lost; the
// preview "_pre" + "_m" when the battle was fought before, else "_f"; an
// enemy attack's preview is "_pre" alone.
inline constexpr const char* kBattleOutcomeSuffix[2] = {"_d", "_v"};
inline constexpr const char* kBattlePreviewSuffix = "_pre";
inline constexpr const char* kBattleExtension = ".jpg";
inline constexpr Size kBattleDescriptionSize{560, 420};
inline constexpr int kEnemyAttackStage = 13;

// ------------------------------------------- campaign setting, new, load

inline constexpr const char* kSettingBackground = "Bkgnd New Campaign Setting";
// The five campaigns' buttons (ids 256..260), then the levels (261..263).
inline constexpr const char* kCampaignButtons[5] = {"Cmb invasion_of_shinano", "Cmb invasion_of_n_shinano",
                                                    "Cmb invasion_of_surugu", "Cmb on_to_mikawa",
                                                    "Cmb road_to_kyoto"};
inline constexpr const char* kCampaignTitles[5] = {"Invasion of Shinano", "Northern Shinano", "Invasion of Surugu",
                                                   "On To Mikawa", "The Road to Kyoto"};
inline constexpr const char* kLevelButtons[3] = {"Cmb easy", "Cmb normal", "Cmb hard"};
inline constexpr const char* kSettingOk = "Cmb OK Big";
inline constexpr const char* kSettingCancel = "Cmb Cancel Big";
inline constexpr Size kCampaignButtonSize[2] = {{260, 50}, {320, 64}};  // narrow, wide
inline constexpr Size kLevelButtonSize[2] = {{160, 48}, {200, 60}};
inline constexpr Size kBigButtonSize{180, 48};
// "New Campaign Map" + n (with "1024" before it in the narrow layout) and
// "Campaign_Text" + n (one size for both), n = 1..5.
inline constexpr const char* kCampaignMap = "New Campaign Map";
inline constexpr const char* kCampaignText = "Campaign_Text";
inline constexpr Size kCampaignMapSize[2] = {{620, 330}, {780, 430}};
inline constexpr Size kCampaignTextSize{300, 380};
// The title shown while a campaign's world loads: the name, then the
// campaign's number for campaigns 2..5.
inline constexpr const char* kNewCampaignBackground = "Bkgnd New Campaign";
inline std::string NewCampaignBackground(int campaign) {
    return std::string(kNewCampaignBackground) + (campaign > 1 ? std::to_string(campaign) : "");
}

// The load screen: its background and six slot buttons.
inline constexpr const char* kLoadScreenBackground = "Bkgnd Loading Interface";
inline constexpr const char* kLoadSlotButton = "Cmb Load ";  // + 1..6
inline constexpr Size kLoadSlotSize{140, 190};
struct Place {
    int x, y;
};
// The answers' buttons over a question's picture (their top-left corners
// on the screen, by layout index: 1024, then 1280) and their size: the
// picture keeps that corner clear for them. On the wide screen they are
// moved 8 right and 22 up, to stand where they stand on the narrow one over
// the centred picture: one answer plate then holds both layouts' buttons
// and ends well above the picture's line of text.
inline constexpr Place kAnswerYesAt[2] = {{580, 450}, {708, 578}};
inline constexpr Place kAnswerNoAt[2] = {{580, 480}, {708, 608}};
inline constexpr Size kAnswerButtonSize{110, 30};
// The slots' places: on the wide screen where the slots stand; the narrow
// screen has them in two rows of three.
inline constexpr Place kLoadSlotPlaces[2][6] = {
    {{172, 160}, {422, 160}, {672, 160}, {172, 420}, {422, 420}, {672, 420}},
    {{111, 257}, {264, 237}, {459, 258}, {638, 238}, {807, 258}, {1011, 238}},
};
// The load dialog's background (its slots are "Cmb file scroll 0".."5").
inline constexpr const char* kLoadDialogBackground = "Bkgnd Load Campaign";
inline constexpr Size kLoadDialogSize{620, 480};

// ---------------------------------------------------------- region screen

inline constexpr const char* kRegionBackground = "Bkgnd Region Mode";
// A clan's region picture and its six pages are named by its record in the
// world file (RegionPictureName of core/WorldNames.h).
inline constexpr int kRegionPages = 6;
inline constexpr const char* kRegionFlag = "flag";
inline constexpr Size kRegionPictureSize{800, 600};
inline constexpr Size kRegionPageSize{160, 130};
// Where the region's picture and its row of pages stand, by layout index
// (1024, then 1280): the narrow screen's fill it edge to edge; on the wide
// screen both are centred across it, the picture in the room above the
// pages' panel (kRegionPanel, which the background draws behind the row).
inline constexpr Place kRegionPictureAt[2] = {{24, 22}, {240, 128}};
struct PageRow {
    int left, top, step;
};
inline constexpr PageRow kRegionPageRow[2] = {{24, 630, 164}, {135, 867, 170}};
inline constexpr Box kRegionPanel{118, 855, 1162, 1009};
// A chosen page's picture drawn large, laid over the region's picture
// between the foot of its title band (kRegionTitleFoot, from its top) and
// the top of its line of text (kRegionLineTop), so that both stay whole;
// the first page's is the region's own. It stands at kRegionViewTop from
// the region picture's top, centred across it: the place nearest the
// picture's middle where it covers neither.
inline constexpr Size kRegionViewSize{560, 420};
inline constexpr int kRegionTitleFoot = 86, kRegionLineTop = 537;
inline constexpr int kRegionViewTop = (kRegionTitleFoot + kRegionLineTop - kRegionViewSize.height) / 2;
// The picture shown for page `page` (1..6): the region's own (`label`) for
// the first page, else the page's picture (`pageName`) drawn large, named
// after it.
inline std::string RegionViewName(const std::string& label, const std::string& pageName, int page) {
    return page <= 1 ? label : pageName + "_view";
}
// The pages that tell of the clan as the campaign stands (its castles, its
// lord, its army) are drawn by the kit without their words, figures and
// lord; the game writes them over the page in this lettering when the page
// is chosen, at these places of the large picture (top-left corners of
// the lines).
inline constexpr const char* kRegionLetters = "Letter Sets Black";
inline constexpr int kRegionCastlesPage = 2, kRegionLordPage = 3, kRegionArmyPage = 4;
inline constexpr int kRegionLineStep = 20;
// The castles page: a column right of the painted keep.
inline constexpr Box kRegionCastlesText{200, 84, 540, 408};
// The lord page: his portrait, three times its 64 x 80, in the frame the
// kit draws; his name and what he holds in the column right of it. The
// page's small picture shows his face as it is, at its top.
inline constexpr Place kRegionLordPortraitAt{36, 84};
inline constexpr int kRegionLordPortraitScale = 3;
inline constexpr Box kRegionLordText{256, 110, 548, 400};
inline constexpr Place kRegionLordFaceAt{48, 12};
// The army page: a heading centred under the soldiers, then its rows of
// figures, the names ending and the figures starting either side of the
// page's middle.
inline constexpr int kRegionArmyHeadingTop = 262, kRegionArmyRowsTop = 292, kRegionArmyGap = 14;

// ------------------------------------------------------- results screen

// The results screen's pictures, the campaign's strength panel among them,
// are named in MenuPictureNames.h with the single battle's: one screen, one
// table.

// ----------------------------------------------------------------- lists

// A picture a campaign screen asks for, with the size it is drawn at.
struct Named {
    std::string name;
    Size size;
};

inline int LayoutIndex(int width) { return width > 1024 ? 1 : 0; }
inline std::string Layout(int width) { return width > 1024 ? "" : "1024"; }

// Every fixed-named picture of the campaign's screens on a screen of this
// width (the stems of events, stages and battles are added by their owners'
// records).
inline std::vector<Named> ScreenPictures(int width) {
    const int li = LayoutIndex(width);
    const std::string pre = Layout(width);
    const Size screen{width, width > 1024 ? 1024 : 768};
    std::vector<Named> all;
    auto button = [&](const std::string& name, Size size) {
        all.push_back({"Cmb\\" + name + " Up", size});
        all.push_back({"Cmb\\" + name + " Dn", size});
    };
    all.push_back({pre + kWorldBackground, screen});
    for (int c = 1; c <= 12; ++c) {
        all.push_back({std::string(kWorldFolder) + kLogoPrefix + LogoWord(kMapClans[c]), kLogoSize});
        all.push_back({std::string(kStrengthPanel) + kMapClans[c], kStrengthPanelSize});
        all.push_back({std::string(kClanInfoPanel) + kMapClans[c], kClanInfoSize});
        all.push_back({std::string(kCastleFlag) + kMapClans[c], kCastleFlagSize});
        all.push_back({RegionPictureName(c, 0), kRegionPictureSize});
        for (int k = 1; k <= kRegionPages; ++k) {
            all.push_back({RegionPictureName(c, k), kRegionPageSize});
            if (k > 1)
                all.push_back({RegionViewName(RegionPictureName(c, 0), RegionPictureName(c, k), k), kRegionViewSize});
        }
    }
    for (const char* b : kWorldButtons) button(pre + b, kWorldButtonSize[li]);
    for (const char* h : kWorldButtonHints) all.push_back({h, kWorldButtonHintSize});
    all.push_back({kRestGranted, kRestNoticeSize});
    all.push_back({kRestRefused, kRestNoticeSize});
    all.push_back({pre + kSettingBackground, screen});
    for (const char* b : kCampaignButtons) button(pre + b, kCampaignButtonSize[li]);
    for (const char* b : kLevelButtons) button(pre + b, kLevelButtonSize[li]);
    button(kSettingOk, kBigButtonSize);
    button(kSettingCancel, kBigButtonSize);
    for (int n = 1; n <= 5; ++n) {
        all.push_back({pre + kCampaignMap + std::to_string(n), kCampaignMapSize[li]});
        all.push_back({kCampaignText + std::to_string(n), kCampaignTextSize});
        all.push_back({pre + NewCampaignBackground(n), screen});
    }
    all.push_back({pre + kLoadScreenBackground, screen});
    for (int n = 1; n <= 6; ++n) button(kLoadSlotButton + std::to_string(n), kLoadSlotSize);
    all.push_back({kLoadDialogBackground, kLoadDialogSize});
    all.push_back({pre + kRegionBackground, screen});
    all.push_back({kRegionFlag, kCastleFlagSize});
    return all;
}

}  // namespace CampaignPictures
