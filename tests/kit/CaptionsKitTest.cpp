// Words written on the kit's buttons, read from their pictures as the
// screens load them: the letters of the wide layout's army commands are of
// one size, two long commands on two lines; the tournament's clan tiles name
// their clans in letters tall enough to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Animate/BattlePictureNames.h"
#include "Animate/DIB.h"
#include "Animate/PlayerPictureNames.h"
#include "tests/support/TestFolders.h"

namespace captions_kit_test {

namespace {

// Which pixels are a caption's letters: gold on black lacquer (red well
// above blue), pale gold on a clan's colour (light red with some blue).
bool GoldOnLacquer(const BYTE* p) { return p[2] > 90 && p[2] - p[0] > 40; }
bool PaleGold(const BYTE* p) { return p[2] > 150 && p[0] > 90; }

// The rows, from the top, of a picture's caption: its letters' pixels
// inside the `inset` pixels of rim round the plaque, from row `from` down.
// Empty when the picture cannot be read.
std::vector<bool> CaptionRows(const std::string& name, bool (*letter)(const BYTE*), int inset, int from = 0) {
    CDIB dib;
    const std::string path = KitFolder().string() + "\\Pictures\\Cmb\\" + name + " Up.giz";
    if (!dib.Load(path.c_str())) return {};
    if (dib.GetBitCount() == 8 && !dib.ConvertTo24Bit()) return {};
    std::vector<bool> rows(size_t(dib.GetHeight()), false);
    for (int y = std::max(from, inset); y < dib.GetHeight() - inset; ++y)
        for (int x = inset; x < dib.GetWidth() - inset; ++x) {
            if (letter(dib.GetPixelAddress(x, y))) rows[size_t(y)] = true;
        }
    return rows;
}

// The heights of the caption's lines: runs of rows with caption pixels.
std::vector<int> LineHeights(const std::vector<bool>& rows) {
    std::vector<int> heights;
    int run = 0;
    for (bool on : rows) {
        if (on) ++run;
        else if (run) heights.push_back(run), run = 0;
    }
    if (run) heights.push_back(run);
    return heights;
}

}  // namespace

// Every army command of the wide layout is written in letters of one height
// (each first line, which opens with a capital, within a pixel of the
// others'): "Formation" and "War Drum" on two lines each rather than
// squeezed smaller into one.
TEST(KitCaptions, WideArmyCommandsShareOneLetterSize) {
    std::vector<std::pair<std::string, int>> first;
    for (const char* name : kArmyCommandButtons) {
        const std::vector<int> lines = LineHeights(CaptionRows(name, GoldOnLacquer, 8));
        ASSERT_FALSE(lines.empty()) << name << ": no caption read";
        first.push_back({name, lines[0]});
    }
    const auto [low, high] = std::minmax_element(first.begin(), first.end(),
                                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(high->second - low->second, 1)
        << low->first << " writes a line " << low->second << " high, " << high->first << " " << high->second;
    EXPECT_EQ(LineHeights(CaptionRows("Cmb Army Formation COmmand", GoldOnLacquer, 8)).size(), 2u);
    EXPECT_EQ(LineHeights(CaptionRows("Cmb Army Morale Command", GoldOnLacquer, 8)).size(), 2u);
}

// The tournament's clan tiles write each clan's name under its crest in
// letters at least 7 pixels tall (the longest names set narrower, not
// smaller).
TEST(KitCaptions, TournamentClanTilesNameTheirClansLegibly) {
    for (const TournamentClanButton& b : kTournamentClanButtons) {
        // Below the crest, which ends 20 pixels down.
        const std::vector<int> lines = LineHeights(CaptionRows(b.picture, PaleGold, 6, 23));
        ASSERT_EQ(lines.size(), 1u) << b.picture;
        EXPECT_GE(lines[0], 7) << b.picture;
    }
}

}  // namespace captions_kit_test
