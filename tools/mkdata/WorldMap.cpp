// The campaign's world map: the land from the capital to the eastern
// mountains drawn as an old ink map, its coasts taken from a small outline
// of the main islands and bent so that every castle stands on its place of
// the screen; with the clans' logos, strength and information panels, the
// castle flags, the turn buttons and the rest notices.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Animate/CampaignPictureNames.h"
#include "tools/mkdata/CampaignScenes.h"
#include "tools/mkdata/InkMap.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/Style.h"

namespace kit {
namespace {

namespace CP = CampaignPictures;
constexpr double kPi = 3.14159265358979323846;

// Where each castle stands in the world, by the order of kCastleSites; the
// castles of invented names (0, 0) take no part in the fit.
const LonLat kCastleWorld[21] = {
    {138.94, 35.61}, {138.13, 36.0},  {0, 0},          {138.36, 36.85}, {138.18, 36.47}, {138.23, 37.14},
    {0, 0},          {0, 0},          {138.38, 34.98}, {0, 0},          {0, 0},          {137.73, 34.71},
    {137.16, 34.96}, {0, 0},          {136.69, 35.08}, {0, 0},          {135.77, 35.01}, {135.53, 34.69},
    {0, 0},          {0, 0},          {0, 0},
};

// Rivers, from the mountains to the sea: the Tenryu out of lake Suwa, the
// Fuji, the Kiso, the Chikuma running north to the Shinano, the Yodo.
const std::vector<std::vector<LonLat>> kRivers = {
    {{138.08, 36.05}, {137.97, 35.78}, {137.88, 35.45}, {137.82, 35.1}, {137.79, 34.67}},
    {{138.42, 35.72}, {138.5, 35.5}, {138.45, 35.3}, {138.62, 35.1}},
    {{137.72, 35.95}, {137.5, 35.62}, {137.12, 35.45}, {136.85, 35.33}, {136.72, 35.04}},
    {{138.45, 36.18}, {138.22, 36.46}, {138.3, 36.72}, {138.48, 37.0}, {138.82, 37.42}, {139.05, 37.9}},
    {{135.9, 35.0}, {135.72, 34.88}, {135.45, 34.7}},
};

// The map's projection: the affine fit, by least squares, of the castles'
// places in the world to their sites on the screen. The screen's map is a
// painter's map, not a surveyor's: its west is drawn closer than the world
// has it, so a castle stands near, not on, its place in the world; the
// coasts keep their true shapes.
class MapProjection {
public:
    explicit MapProjection(int layout) {
        double m[3][3] = {}, rx[3] = {}, ry[3] = {};
        for (int i = 0; i < 21; ++i) {
            if (!kCastleWorld[i].lon) continue;
            const CP::CastleSite& c = CP::kCastleSites[i];
            const double x = CP::CastleX(c, layout) + CP::kCastleFlagSize.width / 2.0;
            const double y = CP::CastleY(c, layout) + CP::kCastleFlagSize.height - 4;
            const double v[3] = {1, kCastleWorld[i].lon, kCastleWorld[i].lat};
            for (int r = 0; r < 3; ++r) {
                for (int k = 0; k < 3; ++k) m[r][k] += v[r] * v[k];
                rx[r] += v[r] * x;
                ry[r] += v[r] * y;
            }
        }
        Solve(m, rx, m_ax);
        Solve(m, ry, m_ay);
    }

    std::pair<double, double> operator()(LonLat p) const {
        return {m_ax[0] + m_ax[1] * p.lon + m_ax[2] * p.lat, m_ay[0] + m_ay[1] * p.lon + m_ay[2] * p.lat};
    }

private:
    double m_ax[3] = {0, 0, 0}, m_ay[3] = {0, 0, 0};

    static void Solve(const double m0[3][3], const double r0[3], double out[3]) {
        double m[3][4];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] = m0[i][j];
            m[i][3] = r0[i];
        }
        for (int c = 0; c < 3; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 3; ++r)
                if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
            for (int j = 0; j < 4; ++j) std::swap(m[c][j], m[pivot][j]);
            for (int r = 0; r < 3; ++r) {
                if (r == c) continue;
                const double f = m[r][c] / m[c][c];
                for (int j = 0; j < 4; ++j) m[r][j] -= f * m[c][j];
            }
        }
        for (int i = 0; i < 3; ++i) out[i] = m[i][3] / m[i][i];
    }
};

// The islands' true coasts (or lakes, level 2) through the projection.
void LandPaths(cairo_t* cr, const MapProjection& proj, int level = 1) {
    AddShorePaths(cr, [&proj](const LonLat& p) { return proj(p); }, level, 3.0);
}

struct Province {
    const char* name;
    LonLat at;
};
const Province kProvinces[] = {
    {"KAI", {138.7, 35.75}},     {"SHINANO", {137.95, 36.25}}, {"ECHIGO", {138.7, 37.35}}, {"SURUGU", {138.55, 35.28}},
    {"TOTOMI", {137.95, 34.95}}, {"MIKAWA", {137.35, 35.05}},  {"MINO", {137.05, 35.6}},   {"OMI", {136.3, 35.45}},
    {"YAMASHIRO", {135.8, 34.88}}, {"ISE", {136.35, 34.6}},    {"HIDA", {137.25, 36.2}},   {"KOZUKE", {138.95, 36.5}},
};

void DrawWorldMap(Picture& p, const ScreenLayout& L) {
    cairo_t* cr = p.cr();
    const double W = p.Width(), H = p.Height(), s = L.s();
    const int li = CP::LayoutIndex(L.width);
    const MapProjection proj(li);
    // The sea: indigo washed paper with its wave pattern.
    const Rgb seaTint = ink::Indigo.Mix(ink::Washi, 0.55);
    PaintWashi(p, 7101, seaTint, 0.3);
    PaintWaves(cr, 0, 0, W, H, 24 * s, ink::Indigo, 0.13);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Water lines along the shore, then the land, then its coast in ink.
    for (int ring = 3; ring >= 1; --ring) {
        LandPaths(cr, proj);
        SetColour(cr, ink::Indigo, 0.28 - 0.05 * ring);
        cairo_set_line_width(cr, (10.0 * ring + 1.5) * s);
        cairo_stroke(cr);
        LandPaths(cr, proj);
        SetColour(cr, ink::Washi.Mix(seaTint, 0.3 + 0.05 * ring));
        cairo_set_line_width(cr, 10.0 * ring * s);
        cairo_stroke(cr);
    }
    LandPaths(cr, proj);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    const Rgb land = ink::Washi.Mix({0.66, 0.68, 0.48}, 0.4);
    SetColour(cr, land);
    cairo_fill(cr);
    // Mountains over the land where the noise rises, thickest along the
    // high ranges between Hida and Kai; drawn from the back forward.
    const auto [ax, ay] = proj({137.55, 36.3});
    const auto [bx, by] = proj({138.3, 35.5});
    struct Peak {
        double x, y, w, shade;
    };
    std::vector<Peak> peaks;
    KitRandom rnd(7102);
    for (int k = 0; k < 1400; ++k) {
        const double x = rnd.Unit() * W, y = rnd.Unit() * H;
        const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0, 1.0);
        const double range = std::exp(-std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) / (90 * s));
        const double hgt = ValueNoise(x / s, y / s, 140, 7103) * 0.75 + range * 0.45;
        if (hgt < 0.55) continue;
        peaks.push_back({x, y, (9 + 26 * (hgt - 0.5)) * s, hgt});
    }
    std::sort(peaks.begin(), peaks.end(), [](const Peak& l, const Peak& r) { return l.y < r.y; });
    for (const Peak& pk : peaks)
        PaintInkPeak(cr, pk.x, pk.y, pk.w, land, std::min(0.55, 0.2 + 0.6 * (pk.shade - 0.55)), s);
    PaintGrain(p, 0, 0, W, H, 7104, 0.5);
    cairo_restore(cr);
    cairo_new_path(cr);
    // Rivers and lakes in indigo ink.
    for (const std::vector<LonLat>& river : kRivers) {
        for (size_t i = 0; i < river.size(); ++i) {
            const auto [x, y] = proj(river[i]);
            if (i == 0) cairo_move_to(cr, x, y);
            else {
                const auto [px, py] = proj(river[i - 1]);
                const double n = (ValueNoise(x, y, 30, 7105) - 0.5) * 30 * s;
                cairo_curve_to(cr, px + (x - px) / 3 + n, py + (y - py) / 3 - n, px + 2 * (x - px) / 3 - n, py + 2 * (y - py) / 3 + n, x, y);
            }
        }
        SetColour(cr, ink::Indigo, 0.7);
        cairo_set_line_width(cr, 2.2 * s);
        cairo_stroke(cr);
    }
    LandPaths(cr, proj, 2);
    SetColour(cr, ink::Washi.Mix(seaTint, 0.45));
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Indigo, 0.9);
    cairo_set_line_width(cr, 1.8 * s);
    cairo_stroke(cr);
    {
        const auto [x, y] = proj({138.08, 36.05});
        EllipsePath(cr, x, y, 9 * s, 6 * s);
        SetColour(cr, ink::Washi.Mix(seaTint, 0.45));
        cairo_fill_preserve(cr);
        SetColour(cr, ink::Indigo, 0.9);
        cairo_set_line_width(cr, 1.5 * s);
        cairo_stroke(cr);
    }
    LandPaths(cr, proj);
    SetColour(cr, ink::Sumi, 0.9);
    cairo_set_line_width(cr, 2.4 * s);
    cairo_stroke(cr);
    // Provinces in faint capitals.
    TextStyle prov;
    prov.face = Face::Serif;
    prov.size = 17 * s;
    prov.fill = ink::SumiWash;
    prov.fillLow = ink::SumiWash;
    prov.tracking = 6 * s;
    // Whether a name written at (x, y) would lie, even in part, under a
    // clan's logo or strength panel, or just above one, where it would
    // read as its caption.
    const auto underClan = [&](const std::string& text, double x, double y) {
        SelectFace(cr, prov.face, prov.size);
        const double margin = 12 * s;
        const double half = (TextWidth(cr, text) + prov.tracking * double(text.size())) / 2 + 2 * s;
        for (int c = 1; c < int(std::size(CP::kClanBasePoints)); ++c) {
            const CP::BasePoint& b = CP::kClanBasePoints[c];
            const double bx = li ? b.x1280 : b.x1024, by = li ? b.y1280 : b.y1024;
            const double right = bx + (li ? 70 : 56) + CP::kStrengthPanelSize.width;
            const double bottom = by + std::max(CP::kLogoSize.height, CP::kStrengthPanelSize.height);
            if (x + half > bx && x - half < right && y + margin > by && y - prov.size < bottom) return true;
        }
        return false;
    };
    for (const Province& pr : kProvinces) {
        auto [x, y] = proj(pr.at);
        // A name that would lie under a castle moves below it.
        for (const CP::CastleSite& c : CP::kCastleSites) {
            const double cx = CP::CastleX(c, li) + 12, cy = CP::CastleY(c, li) + 30;
            if (std::fabs(cx - x) < 70 * s && y > cy - 40 * s && y < cy + 24 * s) y = cy + 46 * s;
        }
        // One under a clan's logo or panel moves to the nearest place
        // clear of them, down, up, then to either side, where the whole
        // name stays on the map.
        SelectFace(cr, prov.face, prov.size);
        const double half = (TextWidth(cr, pr.name) + prov.tracking * double(std::strlen(pr.name))) / 2;
        const auto onMap = [&](double tx, double ty) {
            return tx - half > 12 * s && tx + half < W - 12 * s && ty - prov.size > 12 * s && ty < H - 20 * s;
        };
        for (double d = 4 * s; underClan(pr.name, x, y) && d <= 160 * s; d += 4 * s) {
            const std::pair<double, double> tries[4] = {{x, y + d}, {x, y - d}, {x + d, y}, {x - d, y}};
            for (const auto& [tx, ty] : tries)
                if (onMap(tx, ty) && !underClan(pr.name, tx, ty)) {
                    x = tx, y = ty;
                    break;
                }
        }
        if (x > 20 * s && x < W - 60 * s && y > 20 * s && y < H - 20 * s) DrawText(cr, pr.name, x, y, Align::Centre, prov);
    }
    // The castles' sites: a small keep at each foot, its name in the box
    // beside it that no clan's logo or panel covers, on a rim of paper where
    // it crosses a coast or a river.
    TextStyle name;
    name.face = Face::SerifBold;
    name.fill = ink::Sumi;
    name.fillLow = ink::Sumi;
    name.outline = 1.6 * s;
    name.outlineColour = land.Mix(ink::Washi, 0.5);
    for (const CP::CastleSite& c : CP::kCastleSites) {
        const double x = CP::CastleX(c, li) + CP::kCastleFlagSize.width / 2.0;
        const double y = CP::CastleY(c, li) + CP::kCastleFlagSize.height - 4;
        cairo_arc(cr, x, y, 9 * s, 0, 2 * kPi);
        SetColour(cr, ink::Washi, 0.8);
        cairo_fill(cr);
        PaintCastleKeep(cr, x, y + 2 * s, 22 * s, ink::Sumi, 0.85);
        const CP::Box box = CP::CastleNameBox(c, li);
        name.size = CP::kCastleNameLetters[li];
        SelectFace(cr, name.face, name.size);
        while (TextWidth(cr, c.name) > box.right - box.left - 4 && name.size > 7) SelectFace(cr, name.face, name.size -= 0.5);
        const CP::NameSide side = li ? c.side1280 : c.side1024;
        const Align align = side == CP::NameSide::Left ? Align::Right : side == CP::NameSide::Right ? Align::Left : Align::Centre;
        const double tx = align == Align::Right ? box.right - 2 : align == Align::Left ? box.left + 2 : (box.left + box.right) / 2.0;
        DrawText(cr, c.name, tx, box.bottom - 4, align, name);
    }
    // A compass rose in the open sea and the year's plaque in the corner.
    const double cx = W * 0.33, cy = H * 0.93;
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4, r = (k % 2 ? 18 : 34) * s;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::sin(a - 0.2) * r * 0.35, cy - std::cos(a - 0.2) * r * 0.35);
        cairo_line_to(cr, cx + std::sin(a) * r, cy - std::cos(a) * r);
        cairo_close_path(cr);
        SetColour(cr, k == 0 ? ink::Vermilion : ink::Sumi, 0.8);
        cairo_fill(cr);
    }
    PaintLacquerPanel(cr, 24, 24, 360, 44, 8, 3, ink::Lacquer, 0.9);
    // The turn buttons' tray.
    const CP::Box& tray = CP::kWorldButtonTray[li];
    PaintLacquerPanel(cr, tray.left, tray.top, tray.right - tray.left, tray.bottom - tray.top, 10 * s, 3 * s, ink::Lacquer, 0.85);
    PaintGoldFrame(cr, 8 * s, 8 * s, W - 16 * s, H - 16 * s, 5 * s);
}

// ---------------------------------------------------------------- pieces

// A clan's logo on the map: its banner of lacquer with the crest, the
// clan's colour along its foot.
void SaveLogo(const KitContext& kit, int index) {
    const std::string clan = CP::kMapClans[index];
    const int c = ClanByName(clan);
    Picture p(CP::kLogoSize.width, CP::kLogoSize.height, true);
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    PaintLacquerPanel(cr, 1, 1, w - 2, h - 2, 6, 2.5, ink::Lacquer, 1.0);
    cairo_rectangle(cr, 5, h - 22, w - 10, 16);
    SetColour(cr, ClanColour(c));
    cairo_fill(cr);
    DrawMon(cr, c, w / 2, h * 0.4, w * 0.36, ReadableOn(ClanColour(c).Mix(ink::GoldLight, 0.55), ink::Lacquer));
    TextStyle st;
    st.face = Face::SansBold;
    st.size = 9;
    // The name in the clan's second colour, unless that fades into its
    // first (the Monks' gold on their grey).
    st.fill = st.fillLow = ReadableOn(ClanAccent(c), ClanColour(c));
    // A name too long for the strip goes by its last word: the Warrior
    // Monks are the "Monks".
    SelectFace(cr, st.face, st.size);
    std::string shortName = clan;
    if (TextWidth(cr, shortName) > w - 12) shortName = clan.substr(clan.rfind(' ') + 1);
    while (TextWidth(cr, shortName) > w - 12 && st.size > 6) SelectFace(cr, st.face, st.size -= 0.5);
    DrawText(cr, shortName, w / 2, h - 10, Align::Centre, st);
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, std::string("Pictures\\") + CP::kWorldFolder + CP::kLogoPrefix + CP::LogoWord(clan) + ".giz", p,
                PictureFormat::Giz8);
}

// The three symbols of the strength panel: the garrison (a helmet), the
// castles (a keep) and the troops (a spear).
void StrengthSymbol(cairo_t* cr, int row, double cx, double cy) {
    SetColour(cr, ink::GoldLight);
    if (row == 0) {
        cairo_arc(cr, cx, cy + 2, 6, kPi, 2 * kPi);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - 8, cy + 2, 16, 2);
        cairo_fill(cr);
    } else if (row == 1) {
        PaintCastleKeep(cr, cx, cy + 6, 14, ink::GoldLight, 1.0);
    } else {
        InkLine(cr, cx - 6, cy + 7, cx + 6, cy - 7, 1.6, ink::GoldLight);
        InkLine(cr, cx + 4, cy - 5, cx + 7, cy - 8, 3, ink::GoldLight);
    }
}

// The panel right of the logo: three labelled rows whose figures the game
// writes into the dark well (72 or 90 pixels in, by layout).
void SaveStrengthPanel(const KitContext& kit, int index) {
    const std::string clan = CP::kMapClans[index];
    Picture p(CP::kStrengthPanelSize.width, CP::kStrengthPanelSize.height, true);
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    PaintLacquerPanel(cr, 1, 1, w - 2, h - 2, 6, 2.5, ink::Lacquer, 0.94);
    TextStyle st;
    st.face = Face::SerifBold;
    st.size = 13;
    st.fill = ink::GoldLight;
    st.fillLow = ink::Gold;
    DrawText(cr, clan, w / 2, 19, Align::Centre, st);
    InkLine(cr, 10, 24, w - 10, 24, 1, ink::Gold.Mix(ink::Lacquer, 0.4));
    // The second figure is what the clan's castles yield, not their number.
    const char* labels[3] = {"Garrison", "Yield", "Troops"};
    TextStyle lab;
    lab.face = Face::Sans;
    lab.size = 9.5;
    lab.fill = ink::Gold;
    lab.fillLow = ink::Gold;
    for (int r = 0; r < 3; ++r) {
        const double y = 28 + 18 * r;
        StrengthSymbol(cr, r, 13, y + 9);
        DrawText(cr, labels[r], 24, y + 13, Align::Left, lab);
        RoundedRect(cr, 68, y + 1, w - 74, 16, 3);
        SetColour(cr, ink::Sumi, 0.9);
        cairo_fill(cr);
    }
    FlattenOnto(p, ink::Lacquer, 0.5);
    SavePicture(kit, "Pictures\\" + std::string(CP::kStrengthPanel) + clan + ".giz", p, PictureFormat::Giz8);
}

// The clan's information panel: its crest, its lord's banner over a small
// painting of its lands, and the labels of the three stock rows the game
// fills in at y 422, 437 and 452 from x 125.
void SaveClanInfo(const KitContext& kit, int index) {
    const std::string clan = CP::kMapClans[index];
    const int c = ClanByName(clan);
    Picture p(CP::kClanInfoSize.width, CP::kClanInfoSize.height, true);
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    PaintWashi(p, 7200 + uint32_t(index), ClanAccent(c), 0.12);
    cairo_save(cr);
    cairo_rectangle(cr, 20, 92, w - 40, 270);
    cairo_clip(cr);
    PaintLandscape(cr, 20, 92, w - 40, 270, 150, 330, 0.55, 7220 + uint32_t(index));
    PaintCastleKeep(cr, w * 0.62, 345, 120, ink::Sumi, 0.85);
    PaintBanner(cr, c, w * 0.22, 360, 190, 7240 + uint32_t(index));
    PaintBanner(cr, c, w * 0.86, 360, 150, 7250 + uint32_t(index));
    cairo_restore(cr);
    cairo_rectangle(cr, 20, 92, w - 40, 270);
    SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    PaintLacquerPanel(cr, 14, 14, w - 28, 64, 8, 3, ink::Lacquer, 0.95);
    DrawMon(cr, c, 50, 46, 22, ReadableOn(ClanColour(c).Mix(ink::GoldLight, 0.4), ink::Lacquer));
    TextStyle t;
    t.face = Face::SerifBold;
    t.size = 28;
    t.fill = ink::GoldLight;
    t.fillLow = ink::Gold;
    t.tracking = 2;
    DrawText(cr, "The " + clan, w / 2 + 20, 56, Align::Centre, t);
    // The stock rows: a label and a dark well for the figures.
    const char* labels[3] = {"Rifles", "Horses", "Men"};
    TextStyle lab;
    lab.face = Face::SerifBold;
    lab.size = 15;
    lab.fill = ink::Sumi;
    lab.fillLow = ink::Sumi;
    TextStyle head = lab;
    head.size = 13;
    head.fill = ink::SumiWash;
    head.fillLow = ink::SumiWash;
    // The game writes each row at (125, 422 + 15 r) of the screen, the
    // panel standing at (30, 30): seven places of stock, "/ ", the income.
    const double rowX = 125 - 30, rowY = 422 - 30, cell = 11;
    DrawText(cr, "stock", rowX + 3.5 * cell, rowY - 9, Align::Centre, head);
    DrawText(cr, "each year", rowX + 9 * cell + 3.5 * cell, rowY - 9, Align::Centre, head);
    for (int r = 0; r < 3; ++r) {
        const double y = rowY + 15 * r;
        RoundedRect(cr, rowX - 4, y - 1, 17 * cell + 8, 16, 3);
        SetColour(cr, ink::Lacquer, 0.88);
        cairo_fill(cr);
        DrawText(cr, labels[r], rowX - 10, y + 12, Align::Right, lab);
    }
    TextStyle hint = head;
    hint.size = 12;
    DrawText(cr, "Click to close", w / 2, h - 18, Align::Centre, hint);
    PaintSeal(cr, w - 44, h - 52, 40, c, 0.8);
    PaintGoldFrame(cr, 4, 4, w - 8, h - 8, 4);
    RoundOffCorners(p, 8);
    SavePicture(kit, "Pictures\\" + std::string(CP::kClanInfoPanel) + clan + ".giz", p, PictureFormat::Giz8Dithered);
}

// A castle's marker: the owner's small flag on its pole.
void SaveCastleFlag(const KitContext& kit, const std::string& name, int c) {
    Picture p(CP::kCastleFlagSize.width, CP::kCastleFlagSize.height, true);
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    InkLine(cr, 5, h - 2, 5, 2, 2.2, ink::Sumi);
    cairo_move_to(cr, 6, 3);
    cairo_line_to(cr, w - 2, 5);
    cairo_curve_to(cr, w - 4, 10, w, 14, w - 3, 19);
    cairo_line_to(cr, 6, 20);
    cairo_close_path(cr);
    SetColour(cr, ClanColour(c));
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    DrawMon(cr, c, 14.5, 11.5, 5.5, ClanAccent(c));
    cairo_arc(cr, 5, h - 4, 3, 0, 2 * kPi);
    SetColour(cr, ink::Gold);
    cairo_fill(cr);
    FlattenOnto(p, ink::Washi, 0.5);
    SavePicture(kit, "Pictures\\" + name + ".giz", p, PictureFormat::Giz8);
}

// The round turn buttons: a lacquer disc with a gold helmet, fan or coin.
void DrawTurnButton(Picture& p, int which, bool pressed) {
    cairo_t* cr = p.cr();
    const double w = p.Width(), r = w / 2 - 2, cx = w / 2, cy = w / 2 + (pressed ? 1 : 0);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    const Rgb body = pressed ? ink::Lacquer.Mix(ink::VermilionDark, 0.75) : ink::Lacquer;
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r);
    const Rgb lit = body.Mix({1, 1, 1}, pressed ? 0.05 : 0.22);
    cairo_pattern_add_color_stop_rgb(g, 0, lit.r, lit.g, lit.b);
    cairo_pattern_add_color_stop_rgb(g, 1, body.r, body.g, body.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, pressed ? ink::GoldDark : ink::Gold);
    cairo_set_line_width(cr, std::max(3.0, r * 0.1));
    cairo_stroke(cr);
    const double u = r * 0.55;
    const Rgb gold = pressed ? ink::Gold : ink::GoldLight;
    SetColour(cr, gold);
    if (which == 0) {  // helmet with its crescent
        cairo_arc(cr, cx, cy + u * 0.25, u * 0.6, kPi, 2 * kPi);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, cx - u * 1.0, cy + u * 0.25);
        cairo_curve_to(cr, cx - u * 0.6, cy + u * 0.55, cx + u * 0.6, cy + u * 0.55, cx + u * 1.0, cy + u * 0.25);
        cairo_line_to(cr, cx + u * 0.9, cy + u * 0.5);
        cairo_curve_to(cr, cx + u * 0.5, cy + u * 0.8, cx - u * 0.5, cy + u * 0.8, cx - u * 0.9, cy + u * 0.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, cx - u * 0.1, cy - u * 0.3);
        cairo_curve_to(cr, cx - u * 0.7, cy - u * 0.6, cx - u * 0.8, cy - u * 1.0, cx - u * 0.5, cy - u * 1.2);
        cairo_move_to(cr, cx + u * 0.1, cy - u * 0.3);
        cairo_curve_to(cr, cx + u * 0.7, cy - u * 0.6, cx + u * 0.8, cy - u * 1.0, cx + u * 0.5, cy - u * 1.2);
        cairo_set_line_width(cr, u * 0.16);
        cairo_stroke(cr);
    } else if (which == 1) {  // folding fan
        for (int k = 0; k <= 8; ++k) {
            const double a = kPi * (1.15 + 0.7 * k / 8.0);
            InkLine(cr, cx, cy + u * 0.7, cx + std::cos(a) * u * 1.25, cy + u * 0.7 + std::sin(a) * u * 1.25, u * 0.06, gold);
        }
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy + u * 0.7, u * 1.25, kPi * 1.15, kPi * 1.85);
        cairo_arc_negative(cr, cx, cy + u * 0.7, u * 0.6, kPi * 1.85, kPi * 1.15);
        cairo_close_path(cr);
        SetColour(cr, gold, 0.75);
        cairo_fill(cr);
        InkDisc(cr, cx, cy + u * 0.7, u * 0.12, ink::Vermilion);
    } else {  // a coin with its square hole
        cairo_arc(cr, cx, cy, u, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - u * 0.28, cy - u * 0.28, u * 0.56, u * 0.56);
        SetColour(cr, body);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, u * 0.8, 0, 2 * kPi);
        SetColour(cr, ink::GoldDark);
        cairo_set_line_width(cr, u * 0.06);
        cairo_stroke(cr);
    }
}

void SaveTurnButtons(const KitContext& kit) {
    for (const ScreenLayout& L : kLayouts) {
        const CP::Size size = CP::kWorldButtonSize[CP::LayoutIndex(L.width)];
        for (int b = 0; b < 3; ++b)
            for (int pressed = 0; pressed < 2; ++pressed) {
                Picture p(size.width, size.height, true);
                DrawTurnButton(p, b, pressed != 0);
                FlattenOnto(p, ink::Lacquer, 0.5);
                SavePicture(kit, std::string("Pictures\\Cmb\\") + L.prefix + CP::kWorldButtons[b] + (pressed ? " Dn.giz" : " Up.giz"),
                            p, PictureFormat::Giz8);
            }
    }
}

// What each turn button does: a small lacquer card with the button's name
// in gold and a line or two of what it does, shown above the tray while the
// pointer rests on the button.
void SaveTurnHints(const KitContext& kit) {
    struct Hint {
        const char* title;
        const char* lines[2];
    };
    const Hint hints[3] = {
        {"March to Battle", {"Your army marches to the next", "battle of the campaign."}},
        {"Rest a Year", {"Your castles raise men, horses and", "rifles. The enemy may not wait."}},
        {"Options", {"Save the campaign, change the", "settings or read the help."}},
    };
    const CP::Size size = CP::kWorldButtonHintSize;
    for (int b = 0; b < 3; ++b) {
        Picture p(size.width, size.height, true);
        cairo_t* cr = p.cr();
        PaintLacquerPanel(cr, 1, 1, size.width - 2, size.height - 2, 8, 2, ink::Lacquer, 0.96);
        TextStyle title;
        title.face = Face::SerifBold;
        title.size = 19;
        title.fill = ink::GoldLight;
        title.fillLow = ink::Gold;
        DrawText(cr, hints[b].title, size.width / 2.0, 26, Align::Centre, title);
        TextStyle line;
        line.face = Face::Sans;
        line.size = 13;
        line.fill = line.fillLow = ink::Washi;
        for (int l = 0; l < 2; ++l) DrawText(cr, hints[b].lines[l], size.width / 2.0, 48 + 17 * l, Align::Centre, line);
        FlattenOnto(p, ink::Lacquer, 0.5);
        SavePicture(kit, std::string("Pictures\\") + CP::kWorldButtonHints[b] + ".giz", p, PictureFormat::Giz8);
    }
}

// The rest notices: the clan's camp at rest, or the generals' refusal.
void SaveRestNotice(const KitContext& kit, bool granted) {
    Scene s;
    s.title = granted ? "A Year of Rest" : "No Rest This Year";
    s.line = granted ? "The army returns to its castles; the fields are tilled and the granaries fill"
                     : "The enemy gathers at the border: the generals will not let the army rest";
    s.place = granted ? Place::Castle : Place::Camp;
    s.hour = granted ? Hour::Dusk : Hour::Dawn;
    s.act = granted ? Act::Homeward : Act::Council;
    s.a = 1;
    s.b = 1;
    s.seed = granted ? 7301 : 7302;
    Picture p(CP::kRestNoticeSize.width, CP::kRestNoticeSize.height);
    PaintScene(p, s);
    // The game names them in "world\", which it finds in the logos' folder:
    // one folder, whatever the case of its name.
    const std::string name = granted ? CP::kRestGranted : CP::kRestRefused;
    SavePicture(kit, std::string("Pictures\\") + CP::kWorldFolder + name.substr(name.find('\\') + 1) + ".giz", p,
                PictureFormat::Giz8Dithered);
}

}  // namespace
}  // namespace kit

KIT_GENERATOR(WorldMap) {
    using namespace kit;
    SaveForBothLayouts(kit, "Pictures\\", CampaignPictures::kWorldBackground, PictureFormat::Giz8Dithered, DrawWorldMap);
}

KIT_GENERATOR(WorldMapPieces) {
    using namespace kit;
    for (int c = 1; c <= 12; ++c) {
        SaveLogo(kit, c);
        SaveStrengthPanel(kit, c);
        SaveClanInfo(kit, c);
        const std::string clan = CampaignPictures::kMapClans[c];
        SaveCastleFlag(kit, CampaignPictures::kCastleFlag + clan, ClanByName(clan));
    }
    SaveCastleFlag(kit, CampaignPictures::kRegionFlag, 1);
    SaveTurnButtons(kit);
    SaveTurnHints(kit);
    SaveRestNotice(kit, true);
    SaveRestNotice(kit, false);
}
