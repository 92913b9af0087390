// Words written on the kit's buttons, read from their pictures as the
// screens load them: the letters of the wide layout's army commands are of
// one size, two long commands on two lines; the tournament's and the player
// dialogs' clan tiles name their clans, and the formation buttons their
// formations, in letters tall enough to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Animate/BattlePictureNames.h"
#include "Animate/DIB.h"
#include "Animate/PlayerPictureNames.h"
#include "tests/support/TestFolders.h"
#include "tools/mkdata/Style.h"

namespace captions_kit_test {

namespace {

// Which pixels are a caption's letters: gold on black lacquer (red well
// above blue).
bool GoldOnLacquer(const BYTE* p) { return p[2] > 90 && p[2] - p[0] > 40; }

// The rows, from the top, of a picture's caption: its letters' pixels
// inside the `inset` pixels of rim round the plaque, from row `from` down.
// Empty when the picture cannot be read.
std::vector<bool> CaptionRows(const std::string& name, bool (*letter)(const BYTE*), int inset, int from = 0,
                              const std::string& folder = "Cmb") {
    CDIB dib;
    const std::string path = KitFolder().string() + "\\Pictures\\" + folder + "\\" + name + " Up.giz";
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
// others'), no smaller than the narrow layout's: "Formation" whole on one
// line, set narrower, and "War Drum" on two.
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
    EXPECT_EQ(LineHeights(CaptionRows("Cmb Army Formation COmmand", GoldOnLacquer, 8)).size(), 1u);
    EXPECT_EQ(LineHeights(CaptionRows("Cmb Army Morale Command", GoldOnLacquer, 8)).size(), 2u);
    for (const char* name : kNarrowArmyCommandButtons) {
        const std::vector<int> narrow = LineHeights(CaptionRows(name, GoldOnLacquer, 3));
        ASSERT_EQ(narrow.size(), 1u) << name;
        EXPECT_GE(low->second, narrow[0]) << low->first << " is written smaller than " << name;
    }
}

// The tournament's clan tiles write each clan's name under its crest in
// letters at least 7 pixels tall (the longest names set narrower, not
// smaller), pale gold on a dark clan's colour and ink on a light one, and
// keep two pixels of the clan's colour between the name and the tile's
// border (4 pixels in) on either side.
TEST(KitCaptions, TournamentClanTilesNameTheirClansLegiblyInsideTheirBorders) {
    for (const TournamentClanButton& b : kTournamentClanButtons) {
        SCOPED_TRACE(b.picture);
        CDIB dib;
        ASSERT_TRUE(dib.Load((KitFolder().string() + "\\Pictures\\Cmb\\" + b.picture + " Up.giz").c_str()));
        if (dib.GetBitCount() == 8) ASSERT_TRUE(dib.ConvertTo24Bit());
        // The clan's colour, beside the crest; a letter's pixel stands out
        // from it by far.
        const BYTE* field = dib.GetPixelAddress(8, 14);
        ASSERT_NE(field, nullptr);
        const int ground = field[0] + field[1] + field[2];
        std::vector<bool> rows(size_t(dib.GetHeight()), false);
        int left = dib.GetWidth(), right = -1;
        // Below the crest, which ends 20 pixels down, inside the border.
        for (int y = 23; y < dib.GetHeight() - 5; ++y)
            for (int x = 4; x < dib.GetWidth() - 4; ++x) {
                const BYTE* p = dib.GetPixelAddress(x, y);
                if (std::abs(p[0] + p[1] + p[2] - ground) < 150) continue;
                rows[size_t(y)] = true;
                // Above the field's rounded lower corners.
                if (y < dib.GetHeight() - 10) left = std::min(left, x), right = std::max(right, x);
            }
        // The name's letters from the top of its tallest to its foot (an
        // engraved letter's thin middle may stand out less than its edges).
        std::string seen;
        for (bool on : rows) seen += on ? '#' : '.';
        const size_t first = seen.find('#'), last = seen.rfind('#');
        ASSERT_NE(first, std::string::npos) << "no name read";
        EXPECT_GE(int(last - first) + 1, 7) << seen;
        EXPECT_LE(int(last - first) + 1, 12) << "more than the name: " << seen;
        EXPECT_GE(left, 4 + 2) << "the name against the tile's left border";
        EXPECT_LE(right, dib.GetWidth() - 4 - 3) << "the name against the tile's right border";
    }
}

// A tournament tile keeps its name's letters when pressed: a name written
// light on the tile's colour stays light on the pressed tile, whose colour
// is deepened where the light letters would not read on it (the Wenmarch's
// teal), never turned to ink. Letters are the pixels that stand far from
// the clan's colour below the crest; most of them lighter or darker.
TEST(KitCaptions, PressedTournamentTilesKeepTheirNamesLetters) {
    for (const TournamentClanButton& b : kTournamentClanButtons) {
        SCOPED_TRACE(b.picture);
        int light[2] = {}, dark[2] = {};
        for (int pressed : {0, 1}) {
            CDIB dib;
            const std::string name = std::string(b.picture) + (pressed ? " Dn" : " Up") + ".giz";
            ASSERT_TRUE(dib.Load((KitFolder().string() + "\\Pictures\\Cmb\\" + name).c_str()));
            if (dib.GetBitCount() == 8) ASSERT_TRUE(dib.ConvertTo24Bit());
            const BYTE* field = dib.GetPixelAddress(8, 14);
            ASSERT_NE(field, nullptr);
            const int ground = field[0] + field[1] + field[2];
            for (int y = 23; y < dib.GetHeight() - 5; ++y)
                for (int x = 8; x < dib.GetWidth() - 8; ++x) {
                    const BYTE* p = dib.GetPixelAddress(x, y);
                    const int d = p[0] + p[1] + p[2] - ground;
                    light[pressed] += d >= 150;
                    dark[pressed] += d <= -150;
                }
            EXPECT_GT(light[pressed] + dark[pressed], 20) << name << ": no name read";
        }
        EXPECT_EQ(light[1] > dark[1], light[0] > dark[0])
            << "up: " << light[0] << " light, " << dark[0] << " dark letters; pressed: " << light[1] << " light, "
            << dark[1] << " dark";
    }
}

// The army formations' buttons and the division formations' buttons write
// each name in letters at least 7 pixels tall: a long name is set narrower
// to fit, never so small that it cannot be read.
TEST(KitCaptions, FormationButtonsNameTheirFormationsLegibly) {
    struct Case {
        const char* folder;
        const char* name;
    } cases[] = {
        {"Cmb", kFormationButtons[3]},                // "Dragon"
        {"Cmb", kFormationButtons[13]},               // "Crescent"
        {"Formation Cmb", kFormationCommandButtons[1]},  // "Crescent"
        {"Formation Cmb", kFormationCommandButtons[5]},  // "Spear II"
        {"Formation Cmb", kFormationCommandButtons[6]},  // "Cross II"
        {"Formation Cmb", kFormationCommandButtons[8]},  // "Column"
        {"Formation Cmb", kFormationCommandButtons[9]},  // "Standby"
    };
    for (const Case& c : cases) {
        const std::vector<bool> rows = CaptionRows(c.name, GoldOnLacquer, 6, 0, c.folder);
        std::string seen;
        for (bool on : rows) seen += on ? '#' : '.';
        const std::vector<int> lines = LineHeights(rows);
        ASSERT_FALSE(lines.empty()) << c.name << ": no caption read";
        EXPECT_GE(*std::max_element(lines.begin(), lines.end()), 7) << c.name << ": " << seen;
    }
}

// The player dialogs' clan tiles name their clans under the crest (which
// ends 32 pixels down) in pale letters at least 7 pixels tall, on a tile
// not chosen too, where the clan's colour is dimmed.
TEST(KitCaptions, PlayerClanTilesNameTheirClans) {
    const auto pale = [](const BYTE* p) { return p[0] + p[1] + p[2] > 420 && p[1] > 120; };
    for (const PlayerClanButton& b : kPlayerClanButtons) {
        const std::vector<int> lines = LineHeights(CaptionRows(b.picture, pale, 4, 33));
        ASSERT_EQ(lines.size(), 1u) << b.picture << ": no name read under the crest";
        EXPECT_GE(lines[0], 7) << b.picture;
    }
}

// The kit writes every word of its pictures through one writer, in three
// ways (plain, tracked, engraved). In the book face its figures read as
// figures: each stands as high as a capital and none hangs below the line
// (old-style, a 0 reads as an o and 3, 4, 5, 7, 9 drop under the line), in
// the normal and the bold weight; and the width the kit measures a line by
// is the width it writes.
TEST(KitLettering, FiguresInTheBookFaceReadAsFigures) {
    using namespace kit;
    // The first and last rows of ink of `text` written with its baseline
    // at row 50, and the width written.
    auto inkRows = [](const std::string& text, Face face, int way, double* width = nullptr) {
        Picture p(200, 80, false);
        cairo_t* cr = p.cr();
        SetColour(cr, {1, 1, 1});
        cairo_paint(cr);
        TextStyle st;
        st.face = face;
        st.size = 30;
        st.tracking = way == 1 ? 2.0 : 0.0;
        double w = 0;
        if (way == 2) DrawEngraved(cr, text, 100, 50, face, 30, ink::Sumi, ink::Sumi, ink::Sumi, 0);
        else w = DrawText(cr, text, 10, 50, Align::Left, st);
        if (width) *width = w;
        std::pair<int, int> rows{1 << 20, -1};
        p.EditPixels([&](uint32_t* row, int y) {
            for (int x = 0; x < p.Width(); ++x)
                if ((row[x] & 0xFF) < 100) rows = {std::min(rows.first, y), std::max(rows.second, y)};
        });
        return rows;
    };
    for (Face face : {Face::Serif, Face::SerifBold})
        for (int way : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(int(face)) + " written " + std::to_string(way));
            const std::pair<int, int> capital = inkRows("H", face, way), small = inkRows("o", face, way);
            ASSERT_LT(capital.first, small.first - 3) << "no ink read";
            for (char f = '0'; f <= '9'; ++f) {
                const std::pair<int, int> ink = inkRows(std::string(1, f), face, way);
                EXPECT_LE(ink.first, small.first - 2) << f << ": no taller than a small letter";
                EXPECT_LE(std::abs(ink.first - capital.first), 3) << f << ": not as high as a capital";
                EXPECT_LE(ink.second, capital.second + 1) << f << ": below the line";
            }
        }
    Picture p(10, 10, false);
    SelectFace(p.cr(), Face::Serif, 30);
    const double measured = TextWidth(p.cr(), "Divisions 10 to 12");
    double written = 0;
    inkRows("Divisions 10 to 12", Face::Serif, 0, &written);
    EXPECT_DOUBLE_EQ(measured, written) << "a line measured by other figures than it is written in";
}

}  // namespace captions_kit_test
