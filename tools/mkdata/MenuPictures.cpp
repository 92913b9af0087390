// The single-battle menu and the results screen: the map of the country
// (drawn by BattleMenuMap.cpp), the fire marker that burns
// on the spot under the mouse, the menu's buttons, the results screen's
// background, the clans' result panels and the division heading.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Animate/DialogPictureNames.h"
#include "Animate/MenuPictureNames.h"
#include "Animate/PlayerPictureNames.h"
#include "core/WorldNames.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"

namespace kit {
namespace {

// One frame of the fire marker: tongues of flame that rise and sway.
void PaintFlame(cairo_t* cr, double x0, double cell, int frame) {
    const double cx = x0 + cell / 2, base = cell * 0.92;
    const double phase = frame * 2 * M_PI / 12.0;
    struct Tongue {
        double dx, height, width;
        Rgb colour;
        double alpha;
    };
    const Tongue tongues[] = {
        {0.0, 0.80, 0.34, ink::VermilionDark, 0.95},
        {0.0, 0.66, 0.26, ink::Vermilion, 1.0},
        {0.0, 0.46, 0.16, ink::Gold, 1.0},
        {0.0, 0.28, 0.08, ink::GoldLight, 1.0},
    };
    for (int i = 0; i < 4; ++i) {
        const Tongue& t = tongues[i];
        double sway = std::sin(phase + i * 0.9) * cell * 0.06;
        double h = cell * t.height * (0.9 + 0.1 * std::sin(phase * 2 + i));
        double w = cell * t.width;
        cairo_move_to(cr, cx - w, base);
        cairo_curve_to(cr, cx - w * 1.1, base - h * 0.5, cx + sway - w * 0.2, base - h * 0.8, cx + sway, base - h);
        cairo_curve_to(cr, cx + sway + w * 0.2, base - h * 0.8, cx + w * 1.1, base - h * 0.5, cx + w, base);
        cairo_close_path(cr);
        SetColour(cr, t.colour, t.alpha);
        cairo_fill(cr);
    }
}

void SaveFireSet(const KitContext& kit, const ScreenLayout& L) {
    const int cell = MenuPictures::kFireCell[L.width > 1024 ? 1 : 0];
    Picture p(cell * MenuPictures::kFireFrames, cell, true);
    for (int f = 0; f < MenuPictures::kFireFrames; ++f) PaintFlame(p.cr(), f * cell, cell, f);
    SavePicture(kit, std::string("Pictures\\") + L.prefix + MenuPictures::kFireSet + ".giz", p, PictureFormat::Giz8);
}

void DrawResultsBackground(Picture& p, const ScreenLayout& L) {
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    PaintWashi(p, 6101);
    PaintLandscape(cr, 0, H * 0.62, W, H * 0.38, H * 0.70, H * 0.95, s * 0.8, 6102);
    // The lacquer scroll that holds the panels, the row of divisions, the
    // table of battalions under it and the buttons' column on its right.
    const MenuPictures::ResultsScrollEdges& e = MenuPictures::kResultsScrollPermille;
    const double x = W * e.left / 1000, y = H * e.top / 1000, w = W * (e.right - e.left) / 1000,
                 h = H * (e.bottom - e.top) / 1000;
    PaintLacquerPanel(cr, x, y, w, h, 14 * s, 4 * s, ink::Lacquer, 0.9);
    PaintWaves(cr, x, y, w, h, 22 * s, ink::Gold, 0.05);
    TextStyle st;
    st.size = 30 * s;
    st.fill = ink::Sumi;
    st.tracking = 6 * s;
    DrawText(cr, "THE BATTLE IS DONE", W / 2, H * 0.042, Align::Centre, st);
    PaintGoldFrame(cr, 10 * s, 10 * s, W - 20 * s, H - 20 * s, 6 * s);
}

// The small cross laid over a lost battalion's leader and its fallen men,
// and over a tournament clan that is out. A rim of paper round a dark red
// edge keeps it plain on every ground it falls on: the pale rim on a red or
// dark tile, the dark edge and the vermilion on a light one.
void SaveLittleCross(const KitContext& kit) {
    Picture p(28, 32, true);
    cairo_t* cr = p.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const Rgb colours[3] = {ink::Washi, ink::VermilionDark, ink::Vermilion};
    const double widths[3] = {8.5, 5.5, 3};
    for (int pass = 0; pass < 3; ++pass) {
        SetColour(cr, colours[pass], 1.0);
        cairo_set_line_width(cr, widths[pass]);
        cairo_move_to(cr, 5, 5);
        cairo_curve_to(cr, 11, 12, 17, 20, 23, 27);
        cairo_move_to(cr, 23, 5);
        cairo_curve_to(cr, 17, 13, 11, 20, 5, 27);
        cairo_stroke(cr);
    }
    FlattenOnto(p, ink::Washi, 0.5);
    SavePicture(kit, "Pictures\\AFBT Little Red X.giz", p, PictureFormat::Giz8);
}

// A clan's result panel: lacquer with its crest and its name in gold.
void SaveResultPanel(const KitContext& kit, int clan) {
    const int w = 200, h = 80;
    Picture p(w, h, true);
    cairo_t* cr = p.cr();
    PaintLacquerPanel(cr, 1, 1, w - 2, h - 2, 8, 3, ink::Lacquer, 1.0);
    DrawMon(cr, clan, 40, h / 2.0, 26, ReadableOn(ClanColour(clan).Mix(ink::GoldLight, 0.3), ink::Lacquer));
    TextStyle st;
    st.face = Face::SerifBold;
    st.size = 22;
    st.fill = ink::GoldLight;
    st.fillLow = ink::Gold;
    DrawText(cr, kClanNames[clan], 128, h / 2.0 + 8, Align::Centre, st);
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + MenuPictures::kResultsPanel + kClanNames[clan] + ".giz", p,
                PictureFormat::Giz8);
}

void SaveHeading(const KitContext& kit) {
    const int w = 180, h = 36;
    Picture p(w, h, true);
    cairo_t* cr = p.cr();
    PaintLacquerPanel(cr, 1, 1, w - 2, h - 2, 6, 2, ink::VermilionDark, 1.0);
    DrawEngraved(cr, "DIVISIONS", w / 2.0, h / 2.0 + 7, Face::SerifBold, 19, ink::GoldLight, ink::Sumi, ink::Gold, 2);
    FlattenOnto(p, ink::VermilionDark, 0.5);
    SavePicture(kit, std::string("Pictures\\") + MenuPictures::kResultsHeading + ".giz", p, PictureFormat::Giz8);
}

// The gold cords that join the divisions' portraits and frame the table of
// a division's battalions: a horizontal piece one division step long and a
// vertical piece, each with a keyed edge so that pixel (0, 0) stays clear.
void SaveResultLines(const KitContext& kit) {
    using namespace MenuPictures;
    const int t = kLineThickness;
    for (int layout = 0; layout < 2; ++layout)
        for (int vertical = 0; vertical < 2; ++vertical) {
            const int w = vertical ? t : kLineStep[layout], h = vertical ? kLinePiece : t;
            Picture p(w, h, true);
            cairo_t* cr = p.cr();
            if (vertical)
                cairo_rectangle(cr, 1, 0, t - 2, h);
            else
                cairo_rectangle(cr, 0, 1, w, t - 2);
            SetColour(cr, ink::Gold);
            cairo_fill(cr);
            // The light falls from the upper left along the cord.
            if (vertical)
                cairo_rectangle(cr, 1, 0, 1, h);
            else
                cairo_rectangle(cr, 0, 1, w, 1);
            SetColour(cr, ink::GoldLight);
            cairo_fill(cr);
            FlattenOnto(p, ink::Lacquer, 0.5);
            SavePicture(kit,
                        std::string("Pictures\\") + (layout == 0 ? "1024" : "") +
                            (vertical ? kLineVertical : kLineHorizontal) + ".giz",
                        p, PictureFormat::Giz8);
        }
}

// Two brush strokes crossing, as the red crosses are drawn, in `colour`.
void PaintCross(cairo_t* cr, double w, double h, const Rgb& colour, const Rgb& edge, double stroke) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        SetColour(cr, pass ? colour : edge, pass ? 0.95 : 0.8);
        cairo_set_line_width(cr, pass ? stroke : stroke * 1.4);
        cairo_move_to(cr, w * 0.16, h * 0.15);
        cairo_curve_to(cr, w * 0.38, h * 0.38, w * 0.62, h * 0.62, w * 0.84, h * 0.85);
        cairo_move_to(cr, w * 0.83, h * 0.14);
        cairo_curve_to(cr, w * 0.62, h * 0.40, w * 0.38, h * 0.62, w * 0.17, h * 0.86);
        cairo_stroke(cr);
    }
}

// The crosses of each side, white and black, in the sizes of the red ones
// (a portrait's and a unit icon's), and their masks: 8 bits whose index is
// the opacity.
void SaveSideCrosses(const KitContext& kit) {
    using namespace MenuPictures;
    const int sizes[2][2] = {{64, 80}, {28, 32}};
    const double strokes[2] = {8, 4};
    const Rgb inks[2][2] = {{ink::Washi, ink::WashiShade}, {ink::Sumi, ink::SumiWash}};
    for (int big = 0; big < 2; ++big) {
        const int w = sizes[big][0], h = sizes[big][1];
        for (int side = 0; side < 2; ++side) {
            Picture p(w, h, true);
            PaintCross(p.cr(), w, h, inks[side][0], inks[side][1], strokes[big]);
            FlattenOnto(p, side == 0 ? ink::Sumi : ink::Washi, 0.5);
            SavePicture(kit, std::string("Pictures\\") + kSideCrosses[side][big] + ".giz", p, PictureFormat::Giz8);
        }
        Picture mask(w, h, true);
        PaintCross(mask.cr(), w, h, ink::Sumi, ink::Sumi, strokes[big]);
        std::vector<uint8_t> alpha(size_t(w) * h);
        mask.EditPixels([&](uint32_t* row, int y) {
            for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = uint8_t(row[x] >> 24);
        });
        std::vector<Rgb> grey(256);
        for (int i = 0; i < 256; ++i) grey[size_t(i)] = {i / 255.0, i / 255.0, i / 255.0};
        SaveIndexed(kit, std::string("Pictures\\") + kCrossMasks[big] + ".giz", w, h, alpha, grey,
                    PictureFormat::Giz8);
    }
}

// The arrows beside a strength figure, one per phase down the sheet: eleven
// gold arrows rising, from a short one to a tall one, then eleven vermilion
// arrows falling the same way.
void SaveArrowIndicators(const KitContext& kit) {
    using namespace MenuPictures;
    const int c = 18;
    Picture p(c, c * kArrowIndicatorPhases, true);
    cairo_t* cr = p.cr();
    const int half = kArrowIndicatorPhases / 2;
    for (int i = 0; i < kArrowIndicatorPhases; ++i) {
        const bool up = i < half;
        const double len = 5 + (i % half) * 1.0, top = i * c, mid = top + c / 2.0;
        const double dir = up ? -1 : 1;
        cairo_move_to(cr, c / 2.0, mid + dir * len * 0.5 - dir * 0.5);
        cairo_line_to(cr, c / 2.0 + 5, mid + dir * (len * 0.5 - 5));
        cairo_line_to(cr, c / 2.0 + 2, mid + dir * (len * 0.5 - 5));
        cairo_line_to(cr, c / 2.0 + 2, mid - dir * len * 0.5);
        cairo_line_to(cr, c / 2.0 - 2, mid - dir * len * 0.5);
        cairo_line_to(cr, c / 2.0 - 2, mid + dir * (len * 0.5 - 5));
        cairo_line_to(cr, c / 2.0 - 5, mid + dir * (len * 0.5 - 5));
        cairo_close_path(cr);
        SetColour(cr, up ? ink::Gold : ink::Vermilion);
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Sumi);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + kArrowIndicators + ".giz", p, PictureFormat::Giz8);
}

// A lacquer panel with a gold title: the campaign's strength panel (in both
// layouts) and a tournament player's performance panel.
// The clan badge sits 5 px in from the panel's top left corner, so the title
// is centred in what is left right of it, and made smaller if it would not
// fit there.
void SaveSidePanel(const KitContext& kit, const std::string& name, int w, int h, const char* title) {
    Picture p(w, h, true);
    cairo_t* cr = p.cr();
    PaintLacquerPanel(cr, 1, 1, w - 2, h - 2, 8, 3, ink::Lacquer, 1.0);
    const double left = 5 + kTournamentClanButtonWidth + 6, right = w - 10;
    double size = 17;
    for (; size > 9; size -= 1) {
        SelectFace(cr, Face::SerifBold, size);
        if (TextWidth(cr, title) + 2.0 * (std::string(title).size() - 1) <= right - left) break;
    }
    DrawEngraved(cr, title, (left + right) / 2, 28, Face::SerifBold, size, ink::GoldLight, ink::Sumi, ink::Gold, 2);
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, "Pictures\\" + name + ".giz", p, PictureFormat::Giz8);
}

// The masks of the unit-type icons: the soldier card's shape, opaque but for
// its rounded corners.
void SaveUnitMasks(const KitContext& kit) {
    const int w = kUnitIconSize[0], h = kUnitIconSize[1];
    std::vector<uint8_t> alpha(size_t(w) * h, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::max({0, 3 - x, x - (w - 4)}), dy = std::max({0, 3 - y, y - (h - 4)});
            if (dx * dx + dy * dy > 9) alpha[size_t(y) * w + x] = 0;
        }
    std::vector<Rgb> grey(256);
    for (int i = 0; i < 256; ++i) grey[size_t(i)] = {i / 255.0, i / 255.0, i / 255.0};
    for (const char* name : MenuPictures::kUnitMasks)
        SaveIndexed(kit, std::string("Pictures\\") + name + ".giz", w, h, alpha, grey, PictureFormat::Giz8);
}

}  // namespace
}  // namespace kit

KIT_GENERATOR(SingleBattleMenu) {
    using namespace kit;
    for (const ScreenLayout& L : kLayouts) SaveFireSet(kit, L);
    // At 18 pixels "Strength" keeps clear of the plaque's studs; "Tournament"
    // gives them up to stand in the same letters as its neighbours.
    for (const MenuPictures::ButtonPicture& b : MenuPictures::kButtons)
        SavePlaqueButton(kit, "Pictures\\Cmb\\", b.name, 120, 32, b.caption, PlaqueKind::Lacquer, 18);
}

KIT_GENERATOR(ResultsScreen) {
    using namespace kit;
    SaveForBothLayouts(kit, "Pictures\\", MenuPictures::kResultsBackground, PictureFormat::Giz8Dithered,
                       DrawResultsBackground);
    for (int clan = 1; clan <= kClanCount; ++clan) SaveResultPanel(kit, clan);
    SaveHeading(kit);
    SaveLittleCross(kit);
    SaveResultLines(kit);
    SaveSideCrosses(kit);
    SaveArrowIndicators(kit);
    SaveUnitMasks(kit);
    SaveSidePanel(kit, MenuPictures::kStrengthPanels[0], 180, 250, "STRENGTH");
    SaveSidePanel(kit, MenuPictures::kStrengthPanels[1], 230, 330, "STRENGTH");
    // "Player Performance Panel" is the tournament dialog's, drawn with the
    // player dialogs' pictures.
    // The clan's plaque beside the strength panel; the eight clans of the
    // tournament have theirs drawn with the tournament dialog's buttons,
    // which the two screens share.
    for (int clan = 1; clan <= kClanCount; ++clan) {
        const std::string name = std::string("Cmb ") + kClanNames[clan] + "2";
        const bool tournament = std::any_of(std::begin(kTournamentClanButtons),
                                            std::end(kTournamentClanButtons),
                                            [&](const auto& b) { return name == b.picture; });
        if (!tournament)
            SavePlaqueButton(kit, "Pictures\\Cmb\\", name, 120, 32, kClanNames[clan], PlaqueKind::Lacquer, 18);
    }
}
