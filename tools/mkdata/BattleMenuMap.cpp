// The single-battle menu's map ("Bkgnd Arrow"): central Japan from the
// inland sea to the Kanto plain as an old ink chart, its coasts the true
// ones, the high ranges of Hida, Kiso and Akaishi and Mount Fuji, the old
// provinces, a battle spot on the place of each historical battle, and a
// small chart of the islands whole with the main chart's stretch marked.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Animate/MenuPictureNames.h"
#include "tools/mkdata/InkMap.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"

namespace kit {
namespace {

using MenuPictures::MapFrame;
using MenuPictures::SpotRect;

const MapFrame& FrameOf(const ScreenLayout& L) { return L.width > 1024 ? MenuPictures::kMapLarge : MenuPictures::kMap1024; }

// A chart: longitude and latitude to pixels, and back for its bounds.
struct Chart {
    double lon0, lat0, x0, y0, ppd;
    double X(double lon) const { return x0 + (lon - lon0) * ppd * 0.809017; }
    double Y(double lat) const { return y0 - (lat - lat0) * ppd; }
    double Lon(double x) const { return lon0 + (x - x0) / (ppd * 0.809017); }
    double Lat(double y) const { return lat0 - (y - y0) / ppd; }
};

// The shores of a level through a chart.
void ShorePaths(cairo_t* cr, const Chart& c, int level, double minPixels) {
    AddShorePaths(cr, [&c](const LonLat& p) { return std::make_pair(c.X(p.lon), c.Y(p.lat)); }, level, minPixels);
}

// The high ranges, as lines the mountains gather along.
struct Range {
    LonLat a, b;
};
const Range kRanges[] = {
    {{137.58, 36.85}, {137.62, 36.0}},  // Hida
    {{137.78, 35.95}, {137.85, 35.55}}, // Kiso
    {{138.22, 35.8}, {138.05, 35.2}},   // Akaishi
    {{138.95, 37.05}, {138.65, 36.7}},  // the Echigo ranges
    {{138.7, 36.05}, {139.15, 35.8}},   // Chichibu
    {{136.42, 35.25}, {136.4, 34.85}},  // Suzuka
    {{136.0, 34.3}, {135.7, 33.85}},    // Kii
    {{136.65, 36.25}, {136.55, 35.8}},  // Haku
};

// The plains of Kanto, Nobi, Echigo, the capital and Surugu stay low.
const LonLat kPlains[] = {{139.55, 35.95}, {139.3, 36.3}, {136.8, 35.25}, {139.1, 37.75}, {138.75, 37.45},
                          {135.75, 34.8}, {138.4, 35.0}, {137.6, 34.8}};

double Height(const Chart& c, double x, double y, double s) {
    double near = 1e9;
    for (const Range& r : kRanges) {
        const double ax = c.X(r.a.lon), ay = c.Y(r.a.lat), bx = c.X(r.b.lon), by = c.Y(r.b.lat);
        const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0, 1.0);
        near = std::min(near, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
    }
    double flat = 0;
    for (const LonLat& p : kPlains)
        flat = std::max(flat, std::exp(-std::hypot(x - c.X(p.lon), y - c.Y(p.lat)) / (70 * s)));
    return ValueNoise(x / s, y / s, 120, 5203) * 0.7 + std::exp(-near / (55 * s)) * 0.5 - flat * 0.6;
}

// Mount Fuji: a broad cone with its snow.
void PaintFuji(cairo_t* cr, double x, double y, double s) {
    const double w = 34 * s, h = 30 * s;
    cairo_move_to(cr, x - w, y);
    cairo_curve_to(cr, x - w * 0.55, y - h * 0.35, x - w * 0.25, y - h * 0.8, x - w * 0.12, y - h);
    cairo_line_to(cr, x + w * 0.12, y - h);
    cairo_curve_to(cr, x + w * 0.25, y - h * 0.8, x + w * 0.55, y - h * 0.35, x + w, y);
    cairo_close_path(cr);
    SetColour(cr, ink::Indigo.Mix(ink::Washi, 0.45));
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, 1.4 * s);
    cairo_stroke(cr);
    // The snow cap with its ragged edge.
    cairo_move_to(cr, x - w * 0.12, y - h);
    cairo_line_to(cr, x + w * 0.12, y - h);
    cairo_line_to(cr, x + w * 0.33, y - h * 0.62);
    for (int k = 5; k >= -5; --k) cairo_line_to(cr, x + k * w * 0.062, y - h * (k % 2 ? 0.58 : 0.7));
    cairo_line_to(cr, x - w * 0.33, y - h * 0.62);
    cairo_close_path(cr);
    SetColour(cr, ink::Washi.Mix({1, 1, 1}, 0.6));
    cairo_fill(cr);
}

struct Label {
    const char* name;
    LonLat at;
};
// The old provinces, their names set clear of the battle spots.
const Label kProvinces[] = {
    {"SHINANO", {137.9, 36.58}}, {"KAI", {138.52, 35.58}},   {"ECHIGO", {138.95, 37.3}}, {"SURUGU", {138.2, 35.2}},
    {"TOTOMI", {137.95, 35.05}}, {"MIKAWA", {137.32, 35.02}}, {"MINO", {137.05, 35.72}},  {"OWARI", {136.88, 35.18}},
    {"OMI", {136.2, 34.92}},     {"HIDA", {137.25, 36.2}},    {"ECCHU", {137.1, 36.62}},  {"KAGA", {136.55, 36.3}},
    {"ECHIZEN", {136.2, 35.92}}, {"ISE", {136.42, 34.55}},    {"KOZUKE", {138.9, 36.45}}, {"MUSASHI", {139.45, 36.0}},
    {"YAMATO", {135.85, 34.42}}, {"KII", {135.65, 34.0}},     {"YAMASHIRO", {135.7, 34.98}},
};
// Seas and the lake, in the chart's blue ink.
const Label kWaters[] = {
    {"NORTHERN SEA", {137.2, 37.85}}, {"SEA OF ENSHU", {137.6, 34.35}}, {"SAGAMI BAY", {139.4, 34.93}},
    {"ISE BAY", {136.75, 34.78}},
};

void PaintLabels(cairo_t* cr, const Chart& c, double s) {
    TextStyle st;
    st.face = Face::Serif;
    st.size = 13 * s;
    st.fill = ink::Sumi.Mix(ink::Washi, 0.35);
    st.tracking = 2.5 * s;
    for (const Label& l : kProvinces) DrawText(cr, l.name, c.X(l.at.lon), c.Y(l.at.lat), Align::Centre, st);
    st.fill = ink::Indigo;
    st.size = 12 * s;
    st.tracking = 3 * s;
    for (const Label& l : kWaters) DrawText(cr, l.name, c.X(l.at.lon), c.Y(l.at.lat), Align::Centre, st);
}

// The land of a chart inside a rectangle: shallows, washed land, its
// mountains when asked for, lakes and an inked coast.
void PaintLand(Picture& p, const Chart& c, double x, double y, double w, double h, double s, bool mountains) {
    cairo_t* cr = p.cr();
    const double minPixels = mountains ? 2.5 * s : 1.5;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const Rgb seaTint = ink::Indigo.Mix(ink::Washi, 0.6);
    for (int ring = mountains ? 3 : 1; ring >= 1; --ring) {
        ShorePaths(cr, c, 1, minPixels);
        SetColour(cr, ink::Indigo, 0.26 - 0.05 * ring);
        cairo_set_line_width(cr, (9.0 * ring + 1.5) * s);
        cairo_stroke(cr);
        ShorePaths(cr, c, 1, minPixels);
        SetColour(cr, ink::Washi.Mix(seaTint, 0.3 + 0.05 * ring));
        cairo_set_line_width(cr, 9.0 * ring * s);
        cairo_stroke(cr);
    }
    const Rgb land = ink::Washi.Mix({0.64, 0.67, 0.46}, 0.42);
    ShorePaths(cr, c, 1, minPixels);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    SetColour(cr, land);
    cairo_fill(cr);
    if (mountains) {
        struct Peak {
            double x, y, w, shade;
        };
        std::vector<Peak> peaks;
        KitRandom rnd(5201);
        const int count = int(1500 * w * h / (1280.0 * 1024.0 * s * s));
        for (int k = 0; k < count; ++k) {
            const double px = x + rnd.Unit() * w, py = y + rnd.Unit() * h;
            const double hgt = Height(c, px, py, s);
            if (hgt < 0.55) continue;
            peaks.push_back({px, py, (8 + 24 * (hgt - 0.5)) * s, std::min(0.55, 0.2 + 0.6 * (hgt - 0.55))});
        }
        std::sort(peaks.begin(), peaks.end(), [](const Peak& l, const Peak& r) { return l.y < r.y; });
        for (const Peak& pk : peaks) PaintInkPeak(cr, pk.x, pk.y, pk.w, land, pk.shade, s);
        PaintFuji(cr, c.X(138.73), c.Y(35.36) + 8 * s, s);
        PaintGrain(p, x, y, w, h, 5204, 0.5);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    ShorePaths(cr, c, 2, minPixels * 2);
    SetColour(cr, ink::Washi.Mix(seaTint, 0.5));
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Indigo, 0.85);
    cairo_set_line_width(cr, 1.2 * s);
    cairo_stroke(cr);
    ShorePaths(cr, c, 1, minPixels);
    SetColour(cr, ink::Sumi, 0.85);
    cairo_set_line_width(cr, (mountains ? 2.0 : 1.0) * s);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A battle spot: an ink ring with a vermilion heart and crossed strokes.
void PaintSpot(cairo_t* cr, const SpotRect& r, double s) {
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rad = std::min(r.right - r.left, r.bottom - r.top) / 2.0 - 1;
    cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
    SetColour(cr, ink::Washi, 0.9);
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 2.2 * s);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, rad * 0.45, 0, 2 * M_PI);
    SetColour(cr, ink::Vermilion);
    cairo_fill(cr);
    for (int k = -1; k <= 1; k += 2) {
        cairo_move_to(cr, cx - rad * 0.8, cy + k * rad * 0.8);
        cairo_line_to(cr, cx + rad * 0.8, cy - k * rad * 0.8);
    }
    SetColour(cr, ink::Sumi, 0.7);
    cairo_set_line_width(cr, 1.2 * s);
    cairo_stroke(cr);
}

// The small chart of the islands whole, on a card with a gold rim, the main
// chart's stretch framed in vermilion.
void PaintIslandsChart(Picture& p, const Chart& main, double W, double H, double x, double y, double w, double h, double s) {
    cairo_t* cr = p.cr();
    PaintLacquerPanel(cr, x - 6 * s, y - 6 * s, w + 12 * s, h + 12 * s, 6 * s, 3 * s, ink::Lacquer, 0.92);
    cairo_rectangle(cr, x, y, w, h);
    SetColour(cr, ink::Washi.Mix(ink::Indigo, 0.3));
    cairo_fill(cr);
    PaintWaves(cr, x, y, w, h, 10 * s, ink::Indigo, 0.1);
    // Kyushu's west to Hokkaido's east, Tanegashima to Hokkaido's north.
    const double ppd = std::min(w / ((146.2 - 129.3) * 0.809017), h / (45.7 - 30.3));
    const Chart c{137.75, 38.0, x + w / 2, y + h / 2, ppd};
    PaintLand(p, c, x, y, w, h, s, false);
    cairo_rectangle(cr, c.X(main.Lon(0)), c.Y(main.Lat(0)), c.X(main.Lon(W)) - c.X(main.Lon(0)),
                    c.Y(main.Lat(H)) - c.Y(main.Lat(0)));
    SetColour(cr, ink::Vermilion, 0.9);
    cairo_set_line_width(cr, 1.6 * s);
    cairo_stroke(cr);
    TextStyle st;
    st.size = 13 * s;
    st.fill = ink::Sumi;
    st.tracking = 3 * s;
    DrawText(cr, "THE HOME ISLANDS", x + w / 2, y + h - 8 * s, Align::Centre, st);
}

void DrawMenuMap(Picture& p, const ScreenLayout& L) {
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    const MapFrame& f = FrameOf(L);
    const Chart chart{f.lon0, f.lat0, f.x0, f.y0, f.pixelsPerDegree};
    PaintWashi(p, 5101, ink::Indigo.Mix(ink::Washi, 0.55), 0.4);
    PaintWaves(cr, 0, 0, W, H, 26 * s, ink::Indigo, 0.12);
    PaintLand(p, chart, 0, 0, W, H, s, true);
    PaintLabels(cr, chart, s);
    for (int i = 0; i < MenuPictures::kSpotCount; ++i)
        PaintSpot(cr, L.width > 1024 ? MenuPictures::kSpotsLarge[i] : MenuPictures::kSpots1024[i], s);
    // The title plaque in the open northern sea, the islands' chart beneath.
    const MenuPictures::SpotRect& title = MenuPictures::kMapTitleUnits;
    PaintLacquerPanel(cr, title.left * s, title.top * s, (title.right - title.left) * s, (title.bottom - title.top) * s,
                      10 * s, 4 * s, ink::Lacquer, 0.94);
    TextStyle st;
    st.size = 38 * s;
    st.fill = ink::GoldLight;
    st.fillLow = ink::Gold;
    st.tracking = 3 * s;
    st.outline = 1.0 * s;
    st.outlineColour = ink::Sumi;
    DrawText(cr, "HISTORICAL BATTLES", 300 * s, 102 * s, Align::Centre, st);
    TextStyle hint;
    hint.size = 20 * s;
    hint.fill = ink::Sumi;
    DrawText(cr, "Choose a battlefield", 300 * s, 170 * s, Align::Centre, hint);
    // The chart's card inside its rim (6 units).
    const MenuPictures::SpotRect& card = MenuPictures::kMapChartUnits;
    PaintIslandsChart(p, chart, W, H, (card.left + 6) * s, (card.top + 6) * s, (card.right - card.left - 12) * s,
                      (card.bottom - card.top - 12) * s, s);
    PaintSeal(cr, W - 70 * s, 70 * s, 50 * s, 1);
    // The map ends at its frame: the margin round it is plain lacquer.
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_rectangle(cr, 10 * s, 10 * s, W - 20 * s, H - 20 * s);
    SetColour(cr, ink::Lacquer);
    cairo_fill(cr);
    cairo_restore(cr);
    PaintGoldFrame(cr, 10 * s, 10 * s, W - 20 * s, H - 20 * s, 6 * s);
}

}  // namespace

KIT_GENERATOR(BattleMenuMap) {
    SaveForBothLayouts(kit, "Pictures\\", MenuPictures::kMenuBackground, PictureFormat::Giz8Dithered, DrawMenuMap);
}

}  // namespace kit
