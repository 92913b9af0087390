// The files of the single-battle menu and the results screen, shared by the
// screens that load them and the data kit that makes them: the battles'
// scenario files, the map's spots, the pictures and the buttons.
#pragma once

#include <string>
#include <vector>

namespace MenuPictures {

// The scenario files of the historical battles, in the data folder.
inline constexpr const char* kScenarioFiles[18] = {
    "Sezawa.vmd",       "Uehara.vmd",      "Shiojinitouge.vmd", "Hayashi.vmd",    "Temmokuzan.vmd",
    "Iwadono.vmd",      "Uedahara.vmd",    "Kawanakajima.vmd",  "Katsurao.vmd",   "Kasugayamajo.vmd",
    "Brenmoor.vmd",     "Mimasetoge.vmd",  "Sunpu.vmd",         "Mikata ga Hara.vmd", "Nagashino.vmd",
    "Gifu.vmd",         "Sekigahara.vmd",  "Anegawa.vmd",
};

// The sixteen battle spots of the map: left, top, right, bottom.
struct SpotRect {
    int left, top, right, bottom;
};
inline constexpr int kSpotCount = 16;

// Where each spot's battle was fought, degrees east and north.
struct MapPlace {
    double lon, lat;
};
inline constexpr MapPlace kSpotPlaces[kSpotCount] = {
    {138.24, 35.89},  // Sezawa
    {137.99, 36.22},  // Hayashi
    {138.17, 36.50},  // Katsurao
    {138.19, 36.62},  // Kawanakajima
    {138.22, 37.13},  // Kasugayama
    {138.29, 36.37},  // Uedahara
    {139.15, 35.25},  // Brenmoor, the siege by the western sea of Sagami
    {138.38, 34.98},  // Sunpu
    {137.72, 34.76},  // Mikata ga Hara
    {137.56, 34.92},  // Nagashino
    {136.78, 35.43},  // Gifu
    {136.29, 35.41},  // Anegawa
    {136.47, 35.37},  // Sekigahara
    {138.80, 35.67},  // Temmokuzan
    {138.95, 35.62},  // Iwadono
    {139.22, 35.52},  // Mimase pass
};

// The menu's map of central Japan: a plain chart in which a degree of
// latitude is `pixelsPerDegree` tall and a degree of longitude that times
// the cosine of 36 degrees wide; (lon0, lat0) lies at (x0, y0). The scale is
// the least that keeps the spots of neighbouring battles apart.
struct MapFrame {
    double lon0, lat0, x0, y0, pixelsPerDegree;
    int spotSize;
    constexpr double X(double lon) const { return x0 + (lon - lon0) * pixelsPerDegree * 0.809017; }
    constexpr double Y(double lat) const { return y0 - (lat - lat0) * pixelsPerDegree; }
};
inline constexpr MapFrame kMapLarge{137.75, 35.95, 700, 470, 280, 30};
inline constexpr MapFrame kMap1024{137.75, 35.95, 560, 352, 224, 24};

constexpr SpotRect SpotOnMap(const MapFrame& f, const MapPlace& p) {
    const int left = int(f.X(p.lon) + 0.5) - f.spotSize / 2, top = int(f.Y(p.lat) + 0.5) - f.spotSize / 2;
    return {left, top, left + f.spotSize, top + f.spotSize};
}
struct SpotTable {
    SpotRect rect[kSpotCount];
    constexpr const SpotRect& operator[](int i) const { return rect[i]; }
    constexpr operator const SpotRect*() const { return rect; }
};
constexpr SpotTable SpotsOnMap(const MapFrame& f) {
    SpotTable t{};
    for (int i = 0; i < kSpotCount; ++i) t.rect[i] = SpotOnMap(f, kSpotPlaces[i]);
    return t;
}
inline constexpr SpotTable kSpotsLarge = SpotsOnMap(kMapLarge);
inline constexpr SpotTable kSpots1024 = SpotsOnMap(kMap1024);

constexpr bool SpotsApart(const SpotTable& t) {
    for (int i = 0; i < kSpotCount; ++i)
        for (int j = i + 1; j < kSpotCount; ++j)
            if (t[i].left < t[j].right && t[j].left < t[i].right && t[i].top < t[j].bottom && t[j].top < t[i].bottom)
                return false;
    return true;
}
static_assert(SpotsApart(kSpotsLarge) && SpotsApart(kSpots1024), "two battle spots overlap on the map");

// The map's title plaque at its top left and the islands' chart under it,
// each with its lacquer rim, in the map's units: pixels of the large layout,
// scaled on a smaller screen by its width over 1280 or height over 1024,
// whichever is less.
inline constexpr SpotRect kMapTitleUnits = {40, 40, 560, 136};
inline constexpr SpotRect kMapChartUnits = {40, 194, 282, 456};
// The open sea right of the plaque, short of the first province's name,
// where the lines of the two players' chat stand (in map units; its top
// and height go by the screen's frame and letters), and the open ground
// under the chart, short of the provinces' names and the battles' spots,
// where the link's statistics stand.
inline constexpr int kMapChatLeft = 572, kMapChatRight = 980;
inline constexpr int kMapStatisticsRight = 300;

// Spot -> battle number.
inline constexpr int kSpotBattles[kSpotCount] = {9, 12, 19, 18, 23, 15, 25, 29, 41, 43, 50, 55, 51, 13, 14, 26};

// The menu's background (with "1024" in front in the small layout) and the
// fire marker: 25 frames in one row, each a square of kFireCell pixels.
inline constexpr const char* kMenuBackground = "Bkgnd Arrow";
inline constexpr const char* kFireSet = "Fire Set";
inline constexpr int kFireFrames = 25;
inline constexpr int kFireCell[2] = {32, 40};  // 1024, large

// The results screen.
inline constexpr const char* kResultsBackground = "Bkgnd After Battle";
// The background's lacquer scroll, in thousandths of the screen's width
// (left, right) and height (top, bottom): wide enough that the column of
// OK, Strength and the strength panel on its right stands on it, not across
// its gilt edge.
struct ResultsScrollEdges {
    int left, top, right, bottom;
};
inline constexpr ResultsScrollEdges kResultsScrollPermille = {17, 55, 983, 975};
// Where OK and Strength stand on the scroll (1024 layout; large layout):
// in the small layout Strength stands above OK, since below it would run
// off the scroll's foot.
struct ResultsButtonPlace {
    int x1024, y1024, xLarge, yLarge;
};
inline constexpr ResultsButtonPlace kResultsOkAt = {877, 704, 980, 956};
inline constexpr ResultsButtonPlace kResultsStrengthAt = {877, 668, 1115, 956};
inline constexpr const char* kResultsPanel = "Battle Results ";  // + clan name
inline constexpr const char* kResultsHeading = "Battle Results Div Heading";
inline constexpr const char* kLostCross = "AFBT Big Red X";
inline constexpr const char* kLittleLostCross = "AFBT Little Red X";
// The arrows of the strength figures, 22 phases down, and the symbols of a
// commander's figures, 7 phases down.
inline constexpr const char* kArrowIndicators = "Arrow Indicators";
inline constexpr int kArrowIndicatorPhases = 22;
inline constexpr const char* kPersonDataSymbols = "Person Data Symbols";
inline constexpr int kPersonDataPhases = 7;
// The crosses' masks, the crosses of each side (white for the first side,
// black for the second) and the side panels of the campaign's strength and
// of a tournament player's performance ("1024" before the strength panel's
// name in the small layout).
inline constexpr const char* kCrossMasks[2] = {"Big X alpha", "Little X alpha"};
inline constexpr const char* kSideCrosses[2][2] = {{"AFBT Big White X", "AFBT Little White X"},
                                                   {"AFBT Big Black X", "AFBT Little Black X"}};
inline constexpr const char* kStrengthPanels[2] = {"1024AFBT Velmor Strength", "AFBT Velmor Strength"};
inline constexpr const char* kPerformancePanel = "Player Performance Panel";
// The clan's button picture: "Cmb " + clan name + this, in the button folder.
inline constexpr const char* kClanButtonSuffix = "2 Up";
// The lines that join the divisions and frame the battalion table ("1024"
// before the name in the small layout): a horizontal piece as long as the
// step between two divisions and a vertical piece of kLinePiece pixels.
inline constexpr const char* kLineHorizontal = "line horizontal";
inline constexpr const char* kLineVertical = "line vertical";
inline constexpr int kLineStep[2] = {77, 94};  // 1024, large
inline constexpr int kLinePiece = 23;
inline constexpr int kLineThickness = 5;
// The unit-type icons' masks.
inline constexpr const char* kUnitMasks[9] = {
    "Icon Archer Alpha",   "Icon Captain On Horse Alpha", "Icon Captain Alpha",
    "Icon Cavalry Alpha",  "Icon General Alpha",          "Icon Rifleman Alpha",
    "Icon Spearman Alpha", "Icon Swordman Alpha",         "Icon Marshall Alpha",
};

// Command buttons of the two screens (" Up" / " Dn" in the button folder).
struct ButtonPicture {
    const char* name;
    const char* caption;
};
inline constexpr ButtonPicture kButtons[] = {
    {"Cmb Random", "Random"},
    // The tournament's button keeps the picture name it has always had.
    {"Cmb Campaign Med", "Tournament"},
    {"Cmb Velmor Strength", "Strength"},
};

// Every picture below the Pictures folder, without extension, that the
// results screen loads on a screen of that width for sides of these clans
// (the clans' unit icons and the generals' portraits aside); the clan
// buttons as "Cmb\\" + name.
inline std::vector<std::string> ResultsPictureNames(int screenWidth, const std::vector<std::string>& clans) {
    const std::string small = screenWidth <= 1024 ? "1024" : "";
    std::vector<std::string> names = {kArrowIndicators, kPersonDataSymbols, kResultsHeading, kLostCross,
                                      kLittleLostCross, kPerformancePanel,  kStrengthPanels[small.empty() ? 1 : 0],
                                      small + kLineHorizontal, small + kLineVertical};
    for (const char* n : kCrossMasks) names.push_back(n);
    for (const auto& side : kSideCrosses)
        for (const char* n : side) names.push_back(n);
    for (const char* n : kUnitMasks) names.push_back(n);
    for (const std::string& clan : clans) {
        names.push_back(kResultsPanel + clan);
        names.push_back("Cmb\\Cmb " + clan + kClanButtonSuffix);
    }
    return names;
}

}  // namespace MenuPictures
