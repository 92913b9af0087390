/*
 * Paints the kit's artwork with cairo: ink-wash landscapes on a paper ground, pines, a castle
 * keep, sun, birds and waves, gold frames and lacquer panels, lettering, plaque buttons and clan
 * crests and banners. A Picture owns one ARGB32 surface and its context. Painters draw through
 * that context or through any cairo_t they are given, and EditPixels gives row access for
 * per-pixel work such as PaintWashi and FlattenOnto. Random detail comes from KitRandom, NoiseRow
 * or Hash3 seeded by the caller, so the same seed redraws the same picture. Most painters wrap
 * their work in cairo_save/cairo_restore so the caller's source, clip and transform survive.
 * SaveForBothLayouts and SavePlaqueButton hand finished pictures to SavePicture, one file per
 * screen layout or per button state.
 */
#include "tools/mkdata/Style.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/afx/LiningFigures.h"

namespace kit {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// Sets a flat source colour; Rgb components are taken as cairo's 0..1 range.
void SetColour(cairo_t* cr, const Rgb& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Adds a closed rounded-rectangle sub-path without stroking or filling it, so callers can fill,
// stroke or clip with it.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side so opposite corner arcs never cross. Example:
    // w=40, h=10, r=8 gives r=5, so the short ends become full semicircles.
    r = std::min(r, std::min(w, h) / 2);
    // Starting a new sub-path keeps the first arc from being joined by a straight line to whatever
    // current point the path already had.
    cairo_new_sub_path(cr);
    // The four quarter arcs run clockwise from the top-right corner; cairo_arc draws the straight
    // edges between them itself.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Maps a 0..1 channel to a byte by rounding, clamping anything out of range. Example: 0.5 gives
// lround(127.5) = 128, and 1.2 clamps to 255.
uint8_t ToByte(double unit) { return uint8_t(std::clamp(std::lround(unit * 255), 0L, 255L)); }

// Packs a colour as an ARGB32 pixel with alpha 255. Because it is fully opaque, premultiplication
// leaves the colour bytes unchanged.
uint32_t OpaquePixel(const Rgb& c) {
    return 0xFF000000u | uint32_t(ToByte(c.r)) << 16 | uint32_t(ToByte(c.g)) << 8 | ToByte(c.b);
}

// Three xorshift steps on the 32-bit state. The sequence depends only on the seed, which is what
// makes every seeded drawing repeatable.
uint32_t KitRandom::Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

// ------------------------------------------------------------------ Picture

Picture::Picture(int width, int height, bool alpha) : m_width(width), m_height(height), m_alpha(alpha) {
    // The surface is ARGB32 even for pictures without alpha, so one pixel format serves
    // EditPixels, FlattenOnto and saving.
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(m_surface);
    // Grey antialiasing with hinting and hint metrics off keeps glyph shapes and advances
    // unsnapped, so measured text widths match the drawn outlines.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(m_cr, fo);
    cairo_font_options_destroy(fo);
    // The SOURCE operator replaces the uninitialised pixels outright: transparent black for an
    // alpha picture, opaque black otherwise. OVER is then restored for ordinary drawing.
    cairo_set_source_rgba(m_cr, 0, 0, 0, alpha ? 0.0 : 1.0);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
}

// The context is destroyed before the surface it targets.
Picture::~Picture() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

// Calls fn once per row, top to bottom, with a pointer to that row's ARGB32 pixels. Rows start
// stride bytes apart, which may exceed width*4.
void Picture::EditPixels(const std::function<void(uint32_t* row, int y)>& fn) {
    // Flushing first makes pending cairo drawing land in memory before fn reads it. mark_dirty
    // afterwards tells cairo the pixels changed behind its back, so later drawing and saving see
    // the edits.
    cairo_surface_flush(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) fn(reinterpret_cast<uint32_t*>(data + size_t(y) * stride), y);
    cairo_surface_mark_dirty(m_surface);
}

// Makes every pixel either fully transparent or fully opaque. Pixels fainter than threshold are
// cleared, and the rest are composited onto the matte colour.
void FlattenOnto(Picture& p, const Rgb& matte, double threshold) {
    const uint32_t mr = ToByte(matte.r), mg = ToByte(matte.g), mb = ToByte(matte.b);
    // threshold is a 0..1 alpha. Example: 0.25 gives cut 64, so a pixel with alpha 63 is cleared
    // and one with alpha 64 is kept.
    const uint32_t cut = uint32_t(std::lround(threshold * 255));
    p.EditPixels([&](uint32_t* row, int) {
        for (int x = 0; x < p.Width(); ++x) {
            uint32_t px = row[x], a = px >> 24;
            // The floor of 1 means that even with threshold 0 a pixel with alpha 0 is cleared,
            // instead of being turned into opaque matte.
            if (a < std::max(1u, cut)) {
                // Cleared pixels become 0, which is transparent black.
                row[x] = 0;
                continue;
            }
            // Premultiplied: colour = c + matte * (1 - a).
            uint32_t r = ((px >> 16) & 255) + mr * (255 - a) / 255;
            uint32_t g = ((px >> 8) & 255) + mg * (255 - a) / 255;
            uint32_t b = (px & 255) + mb * (255 - a) / 255;
            // Clamping guards against the integer sum overshooting 255 before the pixel is
            // repacked as opaque.
            row[x] = 0xFF000000u | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
        }
    });
}

// ------------------------------------------------------------------ layouts

const ScreenLayout kLayouts[2] = {{1280, 1024, ""}, {1024, 768, "1024"}};

// Draws and saves one picture per entry in kLayouts, each the size of that layout. The layout's
// prefix goes in front of the file name. Example: name "Title" as Jpeg writes folder+"Title.jpg"
// and folder+"1024Title.jpg".
void SaveForBothLayouts(const KitContext& kit, const std::string& folder, const std::string& name,
                        PictureFormat format, const std::function<void(Picture&, const ScreenLayout&)>& draw) {
    // Jpeg maps to .jpg and both BMP formats to .bmp; every other format is written with the .giz
    // extension.
    const char* ext = format == PictureFormat::Jpeg                                      ? ".jpg"
                      : (format == PictureFormat::Bmp24 || format == PictureFormat::Bmp8) ? ".bmp"
                                                                                          : ".giz";
    for (const ScreenLayout& layout : kLayouts) {
        // A fresh Picture per layout, so the draw callback always starts from an empty surface of
        // exactly the layout's size.
        Picture p(layout.width, layout.height);
        draw(p, layout);
        SavePicture(kit, folder + layout.prefix + name + ext, p, format);
    }
}

// ------------------------------------------------------------------ grounds

void PaintGrain(Picture& p, double x, double y, double w, double h, uint32_t seed, double strength) {
    // Scatters short curved fibres over a rectangle to suggest paper grain. The clip confines them
    // to the rectangle, and save/restore drops the clip and line cap again afterwards.
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    KitRandom rnd(seed);
    // Fibre count grows with area, one per 700 square pixels. Example: a 1280x1024 ground gets
    // 1872 fibres.
    int fibres = int(w * h / 700.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < fibres; ++i) {
        double fx = x + rnd.Range(0, w), fy = y + rnd.Range(0, h);
        double len = rnd.Range(6, 46);
        // An angle in 0..pi covers every direction, since a fibre looks the same drawn either way.
        double ang = rnd.Range(0, kPi);
        double bend = rnd.Range(-0.6, 0.6);
        // When Unit() is below 0.62 the fibre is light and drawn stronger (0.18–0.42 of strength);
        // otherwise it is a faint brown one (0.06–0.16).
        bool light = rnd.Unit() < 0.62;
        double width = rnd.Range(0.35, 1.05);
        double a = strength * (light ? rnd.Range(0.18, 0.42) : rnd.Range(0.06, 0.16));
        double dx = std::cos(ang) * len, dy = std::sin(ang) * len;
        cairo_move_to(cr, fx, fy);
        // Both control points sit on the straight line at one third and two thirds of its length,
        // pushed sideways along the perpendicular (-dy, dx) by bend. This gives a gentle single
        // curve.
        cairo_curve_to(cr, fx + dx * 0.33 - dy * bend * 0.3, fy + dy * 0.33 + dx * bend * 0.3,
                       fx + dx * 0.66 - dy * bend * 0.3, fy + dy * 0.66 + dx * bend * 0.3, fx + dx, fy + dy);
        if (light)
            cairo_set_source_rgba(cr, 1.0, 0.985, 0.94, a);
        else
            cairo_set_source_rgba(cr, 0.45, 0.38, 0.28, a);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Fills the whole picture pixel by pixel with tinted paper, then adds fibres over it. The seeds
// seed to seed+4 give each noise layer its own independent pattern.
void PaintWashi(Picture& p, uint32_t seed, const Rgb& tint, double tintAmount) {
    Rgb base = ink::Washi.Mix(tint, tintAmount);
    const int w = p.Width(), h = p.Height();
    const double cx = w / 2.0, cy = h / 2.0;
    // rim is the distance from the centre to a corner, so d below runs from 0 at the centre to 1
    // at the corners.
    const double rim = std::hypot(cx, cy);
    p.EditPixels([&](uint32_t* row, int y) {
        // Three noise layers with feature sizes 190, 48 and 7 are rebuilt for each row. Their
        // weights 0.55, 0.30 and 0.15 sum to 1, so n stays in the noise's own range.
        NoiseRow broad(y, 190, seed), middle(y, 48, seed + 1), fine(y, 7, seed + 2);
        for (int x = 0; x < w; ++x) {
            double n = 0.55 * broad.At(x) + 0.30 * middle.At(x) + 0.15 * fine.At(x);
            // The top byte of a per-pixel hash becomes a speckle within ±0.0175.
            double grain = ((Hash3(x, y, seed + 3) >> 24) / 255.0 - 0.5) * 0.035;
            // f brightens or darkens the paper by about ±5.5 % from the noise, plus the speckle.
            double f = 1.0 + (n - 0.5) * 0.11 + grain;
            double d = std::hypot(x - cx, y - cy) / rim;
            // The vignette starts 55 % of the way to the corners and rises to v = 0.55 there.
            // Example: d = 0.775 gives (0.225/0.45)² * 0.55 ≈ 0.14 of WashiShade.
            double v = std::max(0.0, d - 0.55) / 0.45;
            v = v * v * 0.55;
            Rgb c = base.Mix(ink::WashiShade, v).Scaled(f);
            row[x] = OpaquePixel(c);
        }
    });
    // Fibres go on after the pixel pass. EditPixels has already marked the surface dirty, so cairo
    // draws over the new pixels.
    PaintGrain(p, 0, 0, w, h, seed + 4, 1.0);
}

// Returns the ridge height at x by linear interpolation between the stored samples, which are
// spaced evenly from x0 to x1. An empty ridge gives 0.
double Ridge::At(double x) const {
    if (ys.empty()) return 0;
    double t = (x - x0) / (x1 - x0) * double(ys.size() - 1);
    // Positions left of x0 or right of x1 are clamped to the end samples.
    t = std::clamp(t, 0.0, double(ys.size() - 1));
    size_t i = size_t(t);
    if (i + 1 >= ys.size()) return ys.back();
    // Example with 257 samples over x0=0..x1=256: x=10.5 gives t=10.5, so the result lies halfway
    // between ys[10] and ys[11].
    return ys[i] + (ys[i + 1] - ys[i]) * (t - double(i));
}

// Paints one ink-wash mountain range and returns its ridge line, so callers can stand things on
// it. The body is filled with a gradient fading down to ridgeY+fade, then a brush line runs along
// the crest and dry-brush strokes hang down the slopes. Tapered ends sink to the plain and fade
// out sideways.
Ridge PaintMountainRange(cairo_t* cr, double x0, double x1, double ridgeY, double peak, double fade,
                         const Rgb& colour, double alpha, uint32_t seed, int tapered) {
    KitRandom rnd(seed);
    // 257 = 2^8 + 1 samples let midpoint displacement halve each interval exactly down to single
    // steps.
    const int n = 257;
    std::vector<double> hgt(n, 0.0);
    hgt[0] = rnd.Range(0.1, 0.6);
    hgt[n - 1] = rnd.Range(0.1, 0.6);
    double amp = 0.9;
    // Midpoint displacement: step 256 sets sample 128, step 128 sets samples 64 and 192, and so on
    // down to step 2, which sets every odd sample. Each new sample is its neighbours' mean plus
    // noise of amplitude amp.
    for (int step = n - 1; step > 1; step /= 2) {
        for (int i = step / 2; i < n; i += step) {
            hgt[i] = (hgt[i - step / 2] + hgt[i + step / 2]) / 2 + rnd.Range(-amp, amp);
        }
        // While steps are wide, amplitude falls more slowly (×0.62) to keep large shapes bold.
        // From step 64 down it halves, giving a finer, calmer outline.
        amp *= step > 64 ? 0.62 : 0.5;
    }
    double lo = *std::min_element(hgt.begin(), hgt.end()), hi = *std::max_element(hgt.begin(), hgt.end());
    Ridge ridge;
    ridge.x0 = x0;
    ridge.x1 = x1;
    for (int i = 0; i < n; ++i) {
        // Heights are normalised to 0..1, so the tallest sample reaches exactly peak above ridgeY.
        // The 1e-6 floor avoids dividing by zero on a flat profile.
        double v = (hgt[i] - lo) / std::max(1e-6, hi - lo);
        // A tapered end sinks to the plain over the range's last fifth.
        const int fromEnd = std::min(tapered & kTaperStart ? i : n, tapered & kTaperEnd ? n - 1 - i : n);
        // The taper spans a fifth of the samples (51.2). Smoothstep eases v from 0 at the end to
        // full height. Example: i = 25 gives t ≈ 0.49 and scales v by about 0.48.
        const double t = fromEnd / (0.2 * (n - 1));
        if (t < 1) v *= t * t * (3 - 2 * t);
        ridge.ys.push_back(ridgeY - peak * v);
    }

    // Builds only the open crest polyline. The fill closes it down to the foot, while the brush
    // stroke uses it open.
    auto path = [&] {
        for (int i = 0; i < n; ++i) {
            double x = x0 + (x1 - x0) * i / (n - 1);
            if (i == 0)
                cairo_move_to(cr, x, ridge.ys[i]);
            else
                cairo_line_to(cr, x, ridge.ys[i]);
        }
    };
    cairo_save(cr);
    // Unless the range is kCutEnds, all drawing goes into a temporary group so the sideways mask
    // at the end can fade the fill, crest and strokes together.
    if (tapered != kCutEnds) cairo_push_group(cr);
    path();
    cairo_line_to(cr, x1, ridgeY + fade);
    cairo_line_to(cr, x0, ridgeY + fade);
    cairo_close_path(cr);
    // The vertical gradient runs from the highest possible crest (ridgeY - peak) to the foot,
    // keeping near-full strength on the peaks and reaching zero at ridgeY + fade.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, ridgeY - peak, 0, ridgeY + fade);
    cairo_pattern_add_color_stop_rgba(g, 0.0, colour.r, colour.g, colour.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.35, colour.r, colour.g, colour.b, alpha * 0.85);
    cairo_pattern_add_color_stop_rgba(g, 0.75, colour.r, colour.g, colour.b, alpha * 0.30);
    cairo_pattern_add_color_stop_rgba(g, 1.0, colour.r, colour.g, colour.b, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The brush line along the ridge, darker where the brush was loaded.
    path();
    SetColour(cr, colour.Scaled(0.7), std::min(1.0, alpha * 1.1));
    // The crest line thickens with the range's height but never thins below 0.8 px.
    cairo_set_line_width(cr, std::max(0.8, peak * 0.012));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Texture strokes (dry brush) down the slopes.
    for (int i = 0; i < n; i += 3) {
        if (rnd.Unit() < 0.55) continue;
        double x = x0 + (x1 - x0) * i / (n - 1);
        double y = ridge.ys[i];
        // Stroke length is 15–50 % of the drop from the crest to a little below ridgeY, so strokes
        // are long under high peaks and short near the plain.
        double len = rnd.Range(0.15, 0.5) * (ridgeY - y + fade * 0.3);
        cairo_move_to(cr, x, y + 1);
        // These locals shadow the parameter x1 only inside this loop body.
        const double x3 = x + rnd.Range(-8, 8), x2 = x + rnd.Range(-6, 6), x1 = x + rnd.Range(-4, 4);
        cairo_curve_to(cr, x1, y + len * 0.4, x2, y + len * 0.7, x3, y + len);
        SetColour(cr, colour.Scaled(0.8), alpha * rnd.Range(0.15, 0.35));
        cairo_set_line_width(cr, rnd.Range(0.6, 1.8));
        cairo_stroke(cr);
    }
    if (tapered != kCutEnds) {
        // Its mist thins out sideways too, so no edge stands where it ends.
        cairo_pop_group_to_source(cr);
        cairo_pattern_t* sides = cairo_pattern_create_linear(x0, 0, x1, 0);
        cairo_pattern_add_color_stop_rgba(sides, 0.0, 0, 0, 0, tapered & kTaperStart ? 0.0 : 1.0);
        cairo_pattern_add_color_stop_rgba(sides, 0.12, 0, 0, 0, 1.0);
        cairo_pattern_add_color_stop_rgba(sides, 0.88, 0, 0, 0, 1.0);
        cairo_pattern_add_color_stop_rgba(sides, 1.0, 0, 0, 0, tapered & kTaperEnd ? 0.0 : 1.0);
        cairo_mask(cr, sides);
        cairo_pattern_destroy(sides);
    }
    cairo_restore(cr);
    return ridge;
}

void PaintPine(cairo_t* cr, double baseX, double baseY, double height, const Rgb& colour, double alpha,
               uint32_t seed) {
    // Paints a leaning, slightly bent pine from its base upward. It draws a tapered trunk band,
    // then three or more flat needle clouds. The layout comes entirely from the seed, so a given
    // seed redraws the same tree.
    KitRandom rnd(seed);
    cairo_save(cr);
    double lean = rnd.Range(-0.25, 0.25) * height;
    double topX = baseX + lean, topY = baseY - height;
    double w0 = height * 0.045, w1 = height * 0.012;
    double bend = rnd.Range(-0.15, 0.15) * height;
    // Trunk, drawn as a tapering band along a curve.
    auto pt = [&](double t, double side) {
        double x = baseX + (topX - baseX) * t + bend * std::sin(t * kPi);
        double y = baseY + (topY - baseY) * t;
        double w = w0 + (w1 - w0) * t;
        return std::pair<double, double>(x + side * w, y);
    };
    // The left edge is walked upward and the right edge downward, so the 42 points form one closed
    // outline for the fill.
    for (int i = 0; i <= 20; ++i) {
        auto [x, y] = pt(i / 20.0, -1);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    for (int i = 20; i >= 0; --i) {
        auto [x, y] = pt(i / 20.0, 1);
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    SetColour(cr, colour, alpha);
    cairo_fill(cr);
    // Needle clouds on short branches, widest low down: each a flat mass of
    // overlapping dabs with a dark lower edge and needle ticks on top.
    int pads = 3 + int(rnd.Unit() * 3);
    for (int i = 0; i < pads; ++i) {
        // Pads climb the trunk from 35 % of its height upward, each jittered a little within its
        // own share. The min below keeps the trunk point from going past the top.
        double t = 0.35 + 0.65 * (i + rnd.Range(0.0, 0.3)) / pads;
        auto [tx, ty] = pt(std::min(t, 1.0), 0);
        // Alternating signs put successive pads on opposite sides of the trunk.
        double side = (i % 2 ? 1 : -1) * rnd.Range(0.2, 0.8);
        // Pad width shrinks with height, from about 0.43·height at t = 0.35 to 0.22·height at the
        // top, so the lowest clouds are widest.
        double pw = height * (0.55 - 0.33 * t) * rnd.Range(0.85, 1.15);
        double ph = pw * rnd.Range(0.26, 0.34);
        double px = tx + side * pw * 0.35, py = ty - ph * 0.1;
        cairo_move_to(cr, tx, ty + ph * 0.2);
        // A short curved branch runs from the trunk out to the pad centre, stroked at least as
        // thick as the trunk top.
        cairo_curve_to(cr, tx + (px - tx) * 0.4, ty, px - (px - tx) * 0.2, py + ph * 0.3, px, py);
        cairo_set_line_width(cr, std::max(0.6, w1 * 1.8));
        SetColour(cr, colour, alpha);
        cairo_stroke(cr);
        // Six overlapping elliptical dabs across the pad. The ones near the middle sit a little
        // higher, giving the cloud a domed top.
        for (int k = 0; k < 6; ++k) {
            double kx = px + (k - 2.5) / 2.5 * pw * 0.38 + rnd.Range(-0.05, 0.05) * pw;
            double ky = py + rnd.Range(-0.15, 0.1) * ph - (1 - std::abs(k - 2.5) / 2.5) * ph * 0.2;
            cairo_save(cr);
            cairo_translate(cr, kx, ky);
            const double sy = ph * rnd.Range(0.45, 0.6), sx = pw * rnd.Range(0.22, 0.32);
            cairo_scale(cr, sx, sy);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            // The transform is restored before filling. cairo stores the path in device space, so
            // the ellipse keeps its scaled shape while the fill uses the restored state.
            cairo_restore(cr);
            SetColour(cr, colour, alpha * rnd.Range(0.45, 0.7));
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, std::max(0.5, ph * 0.06));
        // Fourteen near-vertical needle ticks above the pad are collected into one path and
        // stroked together.
        for (int k = 0; k < 14; ++k) {
            double nx = px + rnd.Range(-0.5, 0.5) * pw, ny = py - ph * 0.25 + rnd.Range(-0.2, 0.2) * ph;
            cairo_move_to(cr, nx, ny);
            const double ty = ny - ph * rnd.Range(0.2, 0.45), tx = nx + rnd.Range(-0.04, 0.04) * pw;
            cairo_line_to(cr, tx, ty);
        }
        SetColour(cr, colour, alpha * 0.7);
        cairo_stroke(cr);
        // The dark lower edge under the pad is a thick curve in a darkened colour.
        cairo_move_to(cr, px - pw * 0.6, py + ph * 0.3);
        cairo_curve_to(cr, px - pw * 0.25, py + ph * 0.62, px + pw * 0.25, py + ph * 0.62, px + pw * 0.6, py + ph * 0.25);
        cairo_set_line_width(cr, std::max(0.8, ph * 0.2));
        SetColour(cr, colour.Scaled(0.6), alpha);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Paints layered mountain ranges from the horizon down to groundY inside a clipped rectangle, with
// mist between the ranges and groups of pines on the nearest ridge. scale sizes the fixed pixel
// measures, and pinesEnd is the x beyond which no pine may reach.
void PaintLandscape(cairo_t* cr, double x, double y, double w, double h, double horizon, double groundY,
                    double scale, uint32_t seed, double pinesEnd) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    struct Layer {
        double at, peak, alpha;
        Rgb colour;
    };
    const Rgb far = ink::SumiWash.Mix(ink::Indigo, 0.35);
    // Layers run far to near: each sits lower (at, as a fraction of horizon→groundY), is lower
    // relative to the span (peak) and darker and more opaque (alpha).
    const Layer layers[4] = {
        {0.00, 0.55, 0.16, far},
        {0.30, 0.42, 0.26, far.Mix(ink::SumiWash, 0.5)},
        {0.62, 0.30, 0.42, ink::SumiWash},
        {1.00, 0.20, 0.72, ink::Sumi},
    };
    double span = groundY - horizon;
    Ridge nearest;
    for (int i = 0; i < 4; ++i) {
        const Layer& L = layers[i];
        double ridgeY = horizon + span * L.at;
        // Example: span 300 at scale 1 gives a peak of (180 + 160) × 0.55 = 187 px for the
        // farthest layer.
        double peak = (span * 0.6 + 160 * scale) * L.peak;
        // Each layer gets its own seed (seed, seed+17, seed+34, seed+51). Ranges overrun the
        // rectangle by 20 px on each side so no edge shows inside the clip. The loop leaves
        // nearest holding the last, nearest ridge.
        nearest = PaintMountainRange(cr, x - 20, x + w + 20, ridgeY, peak, span * 0.28 + 120 * scale, L.colour,
                                     L.alpha, seed + 17 * i);
        // Mist between the ranges: a band of paper colour over the range's foot.
        double my = ridgeY + span * 0.06;
        // The mist band is 150·scale tall, from my − 60·scale to my + 90·scale. It is clear at
        // both edges and reaches 0.55 paper opacity at 60 % of the way down.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, my - 60 * scale, 0, my + 90 * scale);
        cairo_pattern_add_color_stop_rgba(g, 0.0, ink::Washi.r, ink::Washi.g, ink::Washi.b, 0.0);
        cairo_pattern_add_color_stop_rgba(g, 0.6, ink::Washi.r, ink::Washi.g, ink::Washi.b, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 1.0, ink::Washi.r, ink::Washi.g, ink::Washi.b, 0.0);
        cairo_rectangle(cr, x, my - 60 * scale, w, 150 * scale);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Pines along the nearest ridge, in small groups.
    KitRandom rnd(seed + 99);
    // Groups are spaced 160–380·scale apart and stop once a group's first tree would start past
    // the right edge.
    for (double px = x + rnd.Range(10, 80) * scale; px < x + w; px += rnd.Range(160, 380) * scale) {
        int group = rnd.Int(1, 3);
        for (int k = 0; k < group; ++k) {
            // Trees after the first in a group stand to its right and are drawn at 70 % height.
            double gx = px + k * rnd.Range(22, 40) * scale;
            double hgt = rnd.Range(60, 110) * scale * (k == 0 ? 1.0 : 0.7);
            // The tree's seed is drawn before the pinesEnd check, so skipping a tree does not
            // shift the random values that place the trees after it.
            const uint32_t pineSeed = rnd.Next();
            // A pine's needle clouds reach about half its height sideways.
            if (gx + hgt * 0.6 > pinesEnd) continue;
            // Each trunk base sits 4·scale below the nearest ridge at its x, so the foot is hidden
            // in the range instead of floating on its outline.
            PaintPine(cr, gx, nearest.At(gx) + 4 * scale, hgt, ink::Sumi, 0.82, pineSeed);
        }
    }
    cairo_restore(cr);
}

// Paints a castle keep of width about 1.3·s, standing on baseY and centred on cx. It draws a
// battered stone base, then four storeys that each step narrower, each with windows and a flared
// roof, and ornaments on the top ridge.
void PaintCastleKeep(cairo_t* cr, double cx, double baseY, double s, const Rgb& colour, double alpha) {
    cairo_save(cr);
    SetColour(cr, colour, alpha);
    // Battered stone base.
    double bw = 1.3 * s, tw = 1.0 * s, bh = 0.28 * s;
    cairo_move_to(cr, cx - bw / 2, baseY);
    cairo_curve_to(cr, cx - bw / 2 + 0.08 * s, baseY - bh * 0.5, cx - tw / 2, baseY - bh * 0.8, cx - tw / 2, baseY - bh);
    cairo_line_to(cr, cx + tw / 2, baseY - bh);
    cairo_curve_to(cr, cx + tw / 2, baseY - bh * 0.8, cx + bw / 2 - 0.08 * s, baseY - bh * 0.5, cx + bw / 2, baseY);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Stone courses, paper showing through.
    cairo_save(cr);
    SetColour(cr, ink::Washi, alpha * 0.25);
    cairo_set_line_width(cr, std::max(0.5, 0.006 * s));
    for (int i = 1; i < 4; ++i) {
        double yy = baseY - bh * i / 4.0;
        // Each course's half-width is interpolated between the foot and the top of the base, so
        // the lines follow the sloping sides.
        double half = bw / 2 - (bw - tw) / 2 * i / 4.0;
        cairo_move_to(cr, cx - half + 0.02 * s, yy);
        cairo_line_to(cr, cx + half - 0.02 * s, yy);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // Storeys with their flared roofs.
    double y = baseY - bh;
    const double widths[4] = {0.86, 0.66, 0.50, 0.36};
    const double heights[4] = {0.17, 0.15, 0.13, 0.14};
    for (int i = 0; i < 4; ++i) {
        double ww = widths[i] * s, hh = heights[i] * s;
        // Wall (lighter: plaster) with windows.
        cairo_rectangle(cr, cx - ww / 2, y - hh, ww, hh);
        SetColour(cr, colour.Mix(ink::Washi, 0.55), alpha);
        cairo_fill(cr);
        SetColour(cr, colour, alpha);
        // About one window per 0.12·s of wall, at least one. Example: the lowest storey (0.86·s)
        // gets 7 windows and the top storey (0.36·s) gets 3.
        int windows = std::max(1, int(ww / (0.12 * s)));
        for (int k = 0; k < windows; ++k) {
            double wx = cx - ww / 2 + (k + 0.5) * ww / windows;
            cairo_rectangle(cr, wx - 0.018 * s, y - hh * 0.62, 0.036 * s, hh * 0.32);
        }
        cairo_fill(cr);
        // Roof: eaves sweep out and up at the corners.
        double over = 0.13 * s, rh = hh * 0.55;
        double ry = y - hh;
        cairo_move_to(cr, cx - ww / 2 - over, ry + rh * 0.05);
        cairo_curve_to(cr, cx - ww / 2 - over * 0.4, ry + rh * 0.35, cx - ww / 2, ry + rh * 0.3, cx - ww / 2 + over * 0.3, ry + rh * 0.3);
        cairo_line_to(cr, cx + ww / 2 - over * 0.3, ry + rh * 0.3);
        cairo_curve_to(cr, cx + ww / 2, ry + rh * 0.3, cx + ww / 2 + over * 0.4, ry + rh * 0.35, cx + ww / 2 + over, ry + rh * 0.05);
        // A roof's top edge is as wide as the next storey, so each storey sits on the roof below
        // it. The top roof closes to a ridge point (topHalf 0).
        double topHalf = (i == 3) ? 0.0 : widths[i + 1] * s / 2;
        cairo_curve_to(cr, cx + ww / 2, ry - rh * 0.25, cx + topHalf + over * 0.2, ry - rh * 0.6, cx + topHalf, ry - rh * 0.7);
        cairo_line_to(cr, cx - topHalf, ry - rh * 0.7);
        cairo_curve_to(cr, cx - topHalf - over * 0.2, ry - rh * 0.6, cx - ww / 2, ry - rh * 0.25, cx - ww / 2 - over, ry + rh * 0.05);
        cairo_close_path(cr);
        SetColour(cr, colour, alpha);
        cairo_fill(cr);
        // A chidori gable on the two middle roofs.
        if (i == 1 || i == 2) {
            double gw = ww * 0.28;
            cairo_move_to(cr, cx - gw, ry - rh * 0.1);
            cairo_curve_to(cr, cx - gw * 0.4, ry - rh * 0.4, cx - gw * 0.15, ry - rh * 0.9, cx, ry - rh * 1.05);
            cairo_curve_to(cr, cx + gw * 0.15, ry - rh * 0.9, cx + gw * 0.4, ry - rh * 0.4, cx + gw, ry - rh * 0.1);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // The next storey starts at this roof's top edge; after the loop, y is the top ridge where
        // the ornaments go.
        y = ry - rh * 0.7;
    }
    // Ridge ornaments.
    cairo_set_line_width(cr, std::max(0.6, 0.012 * s));
    cairo_move_to(cr, cx - 0.05 * s, y);
    cairo_curve_to(cr, cx - 0.07 * s, y - 0.03 * s, cx - 0.06 * s, y - 0.05 * s, cx - 0.045 * s, y - 0.055 * s);
    cairo_move_to(cr, cx + 0.05 * s, y);
    cairo_curve_to(cr, cx + 0.07 * s, y - 0.03 * s, cx + 0.06 * s, y - 0.05 * s, cx + 0.045 * s, y - 0.055 * s);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Fills a sun disc with a radial gradient whose bright centre is offset up and to the left. The
// last 7 % of the radius fades to transparent for a soft rim.
void PaintSun(cairo_t* cr, double cx, double cy, double radius, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - radius * 0.2, cy - radius * 0.2, radius * 0.1, cx, cy, radius);
    const Rgb& v = ink::Vermilion;
    // The centre stop lifts the vermilion's components by 8–20 % for the highlight.
    cairo_pattern_add_color_stop_rgba(g, 0.0, v.r * 1.08, v.g * 1.2, v.b * 1.1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.93, v.r, v.g, v.b, alpha * 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1.0, v.r, v.g, v.b, 0.0);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Scatters count birds, each a pair of wing curves meeting at its body point. They fall within
// ±spread horizontally and ±0.35·spread vertically of (x, y).
void PaintBirds(cairo_t* cr, double x, double y, double spread, int count, double size, uint32_t seed) {
    KitRandom rnd(seed);
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        double bx = x + rnd.Range(-spread, spread), by = y + rnd.Range(-spread * 0.35, spread * 0.35);
        double s = size * rnd.Range(0.6, 1.2);
        // flap sets the wingtip height relative to the body, from slightly below to raised.
        double flap = rnd.Range(-0.25, 0.35);
        cairo_move_to(cr, bx - s, by - s * flap);
        cairo_curve_to(cr, bx - s * 0.6, by - s * 0.45, bx - s * 0.2, by - s * 0.3, bx, by);
        cairo_curve_to(cr, bx + s * 0.2, by - s * 0.3, bx + s * 0.6, by - s * 0.45, bx + s, by - s * flap);
        SetColour(cr, ink::Sumi, 0.8);
        cairo_set_line_width(cr, std::max(0.8, s * 0.16));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

namespace {
// Builds a linear gold-leaf gradient along the given diagonal. Its five stops are symmetric (dark,
// gold, light, gold, dark), with the brightest at the middle. The caller owns the returned pattern
// and must destroy it.
cairo_pattern_t* GoldLeafPattern(double x0, double y0, double x1, double y1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    const Rgb stops[5] = {ink::GoldDark, ink::Gold, ink::GoldLight, ink::Gold, ink::GoldDark};
    for (int i = 0; i < 5; ++i) cairo_pattern_add_color_stop_rgb(g, i / 4.0, stops[i].r, stops[i].g, stops[i].b);
    return g;
}
}  // namespace

// Adds a fixed arrow-pointer outline in pixel units, tip at (1.5, 1.5) and about 18 by 27 px. It
// only builds the path, leaving the fill or stroke to the caller.
void TraceArrowPointer(cairo_t* cr) {
    cairo_move_to(cr, 1.5, 1.5);
    cairo_line_to(cr, 1.5, 23);
    cairo_line_to(cr, 7, 18);
    cairo_line_to(cr, 11, 27);
    cairo_line_to(cr, 15, 25.5);
    cairo_line_to(cr, 11, 17);
    cairo_line_to(cr, 18, 17);
    cairo_close_path(cr);
}

// Fills a gold band of width band just inside the rectangle, edges both of its borders in ink and
// runs a fine darker rule down the middle of the band.
void PaintGoldFrame(cairo_t* cr, double x, double y, double w, double h, double band) {
    cairo_save(cr);
    // Under the even-odd rule the inner rectangle cuts a hole in the outer one, leaving only the
    // band.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, x, y, w, h);
    cairo_rectangle(cr, x + band, y + band, w - 2 * band, h - 2 * band);
    cairo_pattern_t* g = GoldLeafPattern(x, y, x + w, y + h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, std::max(1.0, band * 0.12));
    SetColour(cr, ink::Sumi, 0.9);
    // The half-pixel insets centre the one-pixel-class lines on pixel centres, keeping them crisp
    // at integer coordinates.
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + band - 0.5, y + band - 0.5, w - 2 * band + 1, h - 2 * band + 1);
    cairo_stroke(cr);
    // A fine inner rule in the gold.
    SetColour(cr, ink::GoldDark, 0.8);
    cairo_set_line_width(cr, std::max(0.6, band * 0.06));
    cairo_rectangle(cr, x + band * 0.5, y + band * 0.5, w - band, h - band);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Paints a rounded panel with a vertical lacquer gradient and a soft top sheen. When rim > 0 it
// adds a gold rim inside the edge and a thin ink line inside that.
void PaintLacquerPanel(cairo_t* cr, double x, double y, double w, double h, double radius, double rim,
                       const Rgb& lacquer, double alpha) {
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, radius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    Rgb top = lacquer.Mix({1, 1, 1}, 0.10), bottom = lacquer.Scaled(0.7);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.45, lacquer.r, lacquer.g, lacquer.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, g);
    // fill_preserve keeps the rounded outline as the current path, so the clip below confines the
    // sheen to the panel's rounded shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // Sheen: a soft band of light across the upper part.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.10 * alpha);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    cairo_rectangle(cr, x, y, w, h * 0.5);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    cairo_restore(cr);
    if (rim > 0) {
        // A stroke is centred on its path, so a path inset by rim/2 keeps the whole rim width
        // inside the panel. The radius shrinks by the same amount so the rim follows the corner
        // curve.
        RoundedRect(cr, x + rim / 2, y + rim / 2, w - rim, h - rim, std::max(0.0, radius - rim / 2));
        cairo_pattern_t* gold = GoldLeafPattern(x, y, x + w, y + h);
        cairo_set_source(cr, gold);
        cairo_set_line_width(cr, rim);
        cairo_stroke(cr);
        cairo_pattern_destroy(gold);
        RoundedRect(cr, x + rim + 0.5, y + rim + 0.5, w - 2 * rim - 1, h - 2 * rim - 1, std::max(0.0, radius - rim));
        SetColour(cr, ink::Sumi, 0.7 * alpha);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Tiles the rectangle with overlapping fan-shaped wave scales, composed in a group and painted at
// alpha.
void PaintWaves(cairo_t* cr, double x, double y, double w, double h, double radius, const Rgb& colour,
                double alpha) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // Drawn in a layer of its own, row by row: each fan first clears what the
    // fans behind it drew, then draws its own arcs.
    cairo_push_group(cr);
    cairo_set_line_width(cr, std::max(0.6, radius * 0.07));
    const double dy = radius * 0.5;
    int row = 0;
    // Rows sit half a radius apart and start above and end below the rectangle, so the pattern
    // runs past every clipped edge.
    for (double cy = y - radius; cy < y + h + radius * 2; cy += dy, ++row) {
        // Odd rows shift by one radius, half the fan spacing, so each fan sits between the two
        // below it.
        double offset = (row % 2) ? radius : 0;
        for (double cx = x - 2 * radius + offset; cx < x + w + 2 * radius; cx += 2 * radius) {
            // Each fan is the upper half-disc (angles pi to 2pi, with y pointing down). Clearing
            // it removes the arcs of earlier rows that it overlaps, so nearer rows appear in
            // front.
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, radius, kPi, 2 * kPi);
            cairo_close_path(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            for (int k = 1; k <= 3; ++k) {
                cairo_new_sub_path(cr);
                // Three concentric arcs at 0.28, 0.62 and 0.95 of the radius. Each is a new
                // sub-path, so no connecting line joins them.
                cairo_arc(cr, cx, cy, radius * (k - 0.15) / 3.0, kPi, 2 * kPi);
            }
            SetColour(cr, colour);
            cairo_stroke(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Stamps a square vermilion seal centred on (cx, cy), with paper-coloured specks for wear and the
// clan's crest knocked out in paper colour.
void PaintSeal(cairo_t* cr, double cx, double cy, double size, int clan, double alpha) {
    cairo_save(cr);
    RoundedRect(cr, cx - size / 2, cy - size / 2, size, size, size * 0.12);
    SetColour(cr, ink::Vermilion, alpha);
    cairo_fill(cr);
    // The stamp's worn texture: specks of paper showing through.
    KitRandom rnd(uint32_t(clan) * 131 + 7);
    // The speck count grows with the seal's size, about 0.8 per pixel of side. Example: a 50 px
    // seal gets 40 specks.
    for (int i = 0; i < int(size * 0.8); ++i) {
        double px = cx + rnd.Range(-0.48, 0.48) * size, py = cy + rnd.Range(-0.48, 0.48) * size;
        cairo_arc(cr, px, py, rnd.Range(0.3, 1.2) * size / 60.0, 0, 2 * kPi);
        SetColour(cr, ink::Washi, alpha * rnd.Range(0.2, 0.6));
        cairo_fill(cr);
    }
    DrawMon(cr, clan, cx, cy, size * 0.36, ink::Washi, alpha);
    cairo_restore(cr);
}

// ---------------------------------------------------------------- lettering

void SelectFace(cairo_t* cr, Face face, double size) {
    // Selects one of cairo's toy font faces by family and weight, and sets its size. The book and
    // figures families come from kBookFace and kFiguresFace.
    switch (face) {
    case Face::Serif:
        cairo_select_font_face(cr, kBookFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        break;
    case Face::SerifBold:
        cairo_select_font_face(cr, kBookFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        break;
    case Face::Sans:
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        break;
    case Face::SansBold:
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        break;
    case Face::Figures:
        cairo_select_font_face(cr, kFiguresFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        break;
    }
    cairo_set_font_size(cr, size);
}

namespace {
// Measures the pen advance of text in the currently selected font and size, including trailing
// spacing, which the ink extents would leave out.
double Advance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// Calls `write(part)` for each stretch of `text` with the face that writes
// it selected: in the book face, figures in the figures' face, of the
// words' weight; any other face writes the whole at once. The selection is
// as it was afterwards.
template <class Write>
void WithLiningFigures(cairo_t* cr, const std::string& text, Write write) {
    // Text in any face other than the toy book face is handed to write whole, with no splitting
    // into runs.
    cairo_font_face_t* selected = cairo_get_font_face(cr);
    if (cairo_font_face_get_type(selected) != CAIRO_FONT_TYPE_TOY ||
        std::strcmp(cairo_toy_font_face_get_family(selected), kBookFace) != 0) {
        write(text);
        return;
    }
    // An extra reference keeps the book face alive while cairo_select_font_face replaces it on the
    // context, so it can be set back after each figure run. The reference is released at the end.
    cairo_font_face_reference(selected);
    cairo_matrix_t size;
    cairo_get_font_matrix(cr, &size);
    ForEachFigureRun(text, [&](const std::string& part, bool figures) {
        if (!figures) return write(part);
        // Figure runs use the figures family at the book face's own weight, so bold words get bold
        // figures.
        cairo_select_font_face(cr, kFiguresFace, CAIRO_FONT_SLANT_NORMAL, cairo_toy_font_face_get_weight(selected));
        cairo_matrix_t smaller = size;
        // The figure face is set smaller by kFiguresScale on top of the current size matrix.
        cairo_matrix_scale(&smaller, kFiguresScale, kFiguresScale);
        cairo_set_font_matrix(cr, &smaller);
        write(part);
        // The book face and its matrix are restored after every figure run, so the next word run
        // and the caller both see the original selection.
        cairo_set_font_face(cr, selected);
        cairo_set_font_matrix(cr, &size);
    });
    cairo_font_face_destroy(selected);
}
}  // namespace

// Sums the advances of all runs, so figures are measured in the face that actually draws them.
double TextWidth(cairo_t* cr, const std::string& text) {
    double w = 0;
    WithLiningFigures(cr, text, [&](const std::string& part) { w += Advance(cr, part); });
    return w;
}

namespace {
// The letters of a UTF-8 text, one string each (so that tracking never
// splits a character's bytes).
std::vector<std::string> Letters(const std::string& text) {
    std::vector<std::string> letters;
    // A UTF-8 continuation byte has the bit pattern 10xxxxxx, so any such byte is kept with the
    // lead byte before it. Example: a two-byte letter stays one string, while ASCII letters are
    // one byte each.
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        letters.push_back(text.substr(i, n));
        i += n;
    }
    return letters;
}

// Adds the text's outline to the path, letter by letter when tracked.
double TextPath(cairo_t* cr, const std::string& text, double x, double y, double tracking) {
    double pen = x;
    const std::vector<std::string> parts = tracking == 0 ? std::vector<std::string>{text} : Letters(text);
    for (size_t i = 0; i < parts.size(); ++i) {
        WithLiningFigures(cr, parts[i], [&](const std::string& part) {
            // Each run starts at the running pen position, since cairo_text_path moves the current
            // point only within its own call.
            cairo_move_to(cr, pen, y);
            cairo_text_path(cr, part.c_str());
            pen += Advance(cr, part);
        });
        if (i + 1 < parts.size()) pen += tracking;
    }
    return pen - x;
}

// Measures exactly as TextPath lays out: each letter's width, plus tracking between letters.
// Callers can therefore centre or right-align the text before drawing it.
double TrackedWidth(cairo_t* cr, const std::string& text, double tracking) {
    if (tracking == 0) return TextWidth(cr, text);
    double w = 0;
    std::vector<std::string> letters = Letters(text);
    for (size_t i = 0; i < letters.size(); ++i) w += TextWidth(cr, letters[i]) + (i + 1 < letters.size() ? tracking : 0);
    return w;
}
}  // namespace

// Draws a text line from baseline y, aligned to x: Centre shifts it by half its tracked width and
// Right by all of it. It draws an optional ink shadow, then an optional outline, then a vertical
// fill gradient, and returns the tracked width.
double DrawText(cairo_t* cr, const std::string& text, double x, double y, Align align, const TextStyle& st) {
    cairo_save(cr);
    SelectFace(cr, st.face, st.size);
    double w = TrackedWidth(cr, text, st.tracking);
    if (align == Align::Centre) x -= w / 2;
    if (align == Align::Right) x -= w;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The shadow is the same outline offset by shadow pixels down and right. When the text is
    // outlined the shadow is stroked too, so it matches the outlined letters' size.
    if (st.shadow > 0) {
        cairo_new_path(cr);
        TextPath(cr, text, x + st.shadow, y + st.shadow, st.tracking);
        SetColour(cr, ink::Sumi, st.shadowAlpha);
        if (st.outline > 0) {
            // The stroke is twice outline wide because the fill drawn afterwards covers its inner
            // half, leaving exactly outline pixels showing outside the glyphs.
            cairo_set_line_width(cr, st.outline * 2);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    TextPath(cr, text, x, y, st.tracking);
    if (st.outline > 0) {
        SetColour(cr, st.outlineColour);
        cairo_set_line_width(cr, st.outline * 2);
        cairo_stroke_preserve(cr);
    }
    // The gradient runs from about cap height (0.75·size above the baseline) in fill down to just
    // below the baseline in fillLow.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - st.size * 0.75, 0, y + st.size * 0.1);
    cairo_pattern_add_color_stop_rgb(g, 0, st.fill.r, st.fill.g, st.fill.b);
    cairo_pattern_add_color_stop_rgb(g, 1, st.fillLow.r, st.fillLow.g, st.fillLow.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    return w;
}

// Draws text centred on cx as if cut into a surface. A light copy is set down-right, a dark copy
// up-left, and the gradient-filled letters go on top, so a light lower edge and a dark upper edge
// show around them.
void DrawEngraved(cairo_t* cr, const std::string& text, double cx, double baseline, Face face, double size,
                  const Rgb& fill, const Rgb& dark, const Rgb& light, double tracking) {
    cairo_save(cr);
    SelectFace(cr, face, size);
    double x = cx - TrackedWidth(cr, text, tracking) / 2;
    // The offset grows with size but is at least 0.8 px. Example: size 22 gives 1 px down-right
    // for the light copy and 0.8 px up-left for the dark one.
    double d = std::max(0.8, size / 22.0);
    cairo_new_path(cr);
    TextPath(cr, text, x + d, baseline + d, tracking);
    SetColour(cr, light, 0.55);
    cairo_fill(cr);
    cairo_new_path(cr);
    TextPath(cr, text, x - d * 0.8, baseline - d * 0.8, tracking);
    SetColour(cr, dark, 0.9);
    cairo_fill(cr);
    cairo_new_path(cr);
    TextPath(cr, text, x, baseline, tracking);
    // The face darkens from fill at 0.7·size above the baseline down to 72 % of fill at the
    // baseline.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, baseline - size * 0.7, 0, baseline);
    Rgb lo = fill.Scaled(0.72);
    cairo_pattern_add_color_stop_rgb(g, 0, fill.r, fill.g, fill.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// ------------------------------------------------------------------ buttons

void DrawPlaque(Picture& p, const std::string& caption, PlaqueKind kind, bool pressed, double fontSize) {
    // Draws a whole plaque button filling the picture: body gradient, grain for paper, sheen or
    // sunk shadow, gold rim with an ink line, optional studs and a centred engraved caption of one
    // or more lines. pressed selects the sunk look; fontSize is an upper bound that shrinks if the
    // caption will not fit.
    cairo_t* cr = p.cr();
    const double w = p.Width(), h = p.Height();
    const double rim = std::max(1.5, h * 0.07);
    const double radius = std::min(h * 0.28, 10.0);
    Rgb body, captionFill, captionDark, captionLight;
    Face face = Face::Serif;
    switch (kind) {
    case PlaqueKind::Lacquer:
        body = ink::Lacquer;
        captionFill = ink::GoldLight;
        captionDark = {0, 0, 0};
        captionLight = ink::Gold;
        break;
    case PlaqueKind::Vermilion:
        body = ink::Vermilion.Scaled(0.85);
        captionFill = ink::GoldLight;
        captionDark = ink::VermilionDark.Scaled(0.5);
        captionLight = ink::Gold;
        break;
    case PlaqueKind::Paper:
        body = ink::Washi;
        captionFill = ink::Sumi.Mix(ink::Indigo, 0.3);
        captionDark = ink::WashiShade.Scaled(0.6);
        captionLight = {1, 1, 1};
        face = Face::SerifBold;
        break;
    }
    // Pressed: sunk and darker; black lacquer shows the red lacquer beneath
    // where it is worn, so the press reads at a glance.
    if (pressed) body = kind == PlaqueKind::Lacquer ? body.Mix(ink::VermilionDark, 0.75)
                                                    : body.Scaled(kind == PlaqueKind::Paper ? 0.86 : 0.75);
    cairo_save(cr);
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, radius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    Rgb lit = body.Mix({1, 1, 1}, kind == PlaqueKind::Paper ? 0.35 : 0.16);
    Rgb deep = body.Scaled(0.62);
    // Swapping the light and dark ends turns the gradient upside down, so the pressed plaque reads
    // as hollow instead of raised.
    if (pressed) std::swap(lit, deep);
    cairo_pattern_add_color_stop_rgb(g, 0, lit.r, lit.g, lit.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, body.r, body.g, body.b);
    cairo_pattern_add_color_stop_rgb(g, 1, deep.r, deep.g, deep.b);
    cairo_set_source(cr, g);
    // The body outline is kept and becomes the clip, so grain and sheen stop at the rounded
    // corners. reset_clip lifts it before the rim is drawn.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_clip(cr);
    // Paper grain is seeded by caption length, so the same button redraws identically and both its
    // states get the same grain.
    if (kind == PlaqueKind::Paper) PaintGrain(p, 0, 0, w, h, uint32_t(caption.size()) * 7 + 3, 0.8);
    // Lacquer sheen on the raised plaque; a shadow cast into the sunk one.
    cairo_pattern_t* sh = cairo_pattern_create_linear(0, 0, 0, h * 0.55);
    if (pressed) {
        cairo_pattern_add_color_stop_rgba(sh, 0, 0, 0, 0, 0.45);
        cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0, 0.0);
    } else {
        cairo_pattern_add_color_stop_rgba(sh, 0, 1, 1, 1, 0.18);
        cairo_pattern_add_color_stop_rgba(sh, 1, 1, 1, 1, 0.0);
    }
    cairo_rectangle(cr, 0, 0, w, h * 0.55);
    cairo_set_source(cr, sh);
    cairo_fill(cr);
    cairo_pattern_destroy(sh);
    cairo_reset_clip(cr);
    // Gold rim, with a thin ink line inside it.
    RoundedRect(cr, rim / 2 + 0.5, rim / 2 + 0.5, w - rim - 1, h - rim - 1, std::max(1.0, radius - rim / 2));
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, w, h);
    const Rgb stops[4] = {ink::GoldLight, ink::Gold, ink::GoldDark, ink::Gold};
    for (int i = 0; i < 4; ++i) {
        Rgb c = pressed ? stops[i].Scaled(0.8) : stops[i];
        cairo_pattern_add_color_stop_rgb(gold, i / 3.0, c.r, c.g, c.b);
    }
    cairo_set_source(cr, gold);
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);
    RoundedRect(cr, rim + 1, rim + 1, w - 2 * rim - 2, h - 2 * rim - 2, std::max(1.0, radius - rim));
    SetColour(cr, ink::Sumi, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Small gold studs at both ends, as on a temple plaque; a plaque too
    // low for them, or whose caption would have to shrink to pass between
    // them, keeps its width for the caption.
    // The air is a share of the plaque's narrower side: a square button
    // must not give half its width away to it.
    const double air = std::max(w > 2 * h ? 4.0 : 2.0, std::min(h, w / 3) * 0.18);
    // A caption may come in lines ("War\nDrum"), stacked round the middle.
    std::vector<std::string> lines;
    // Splits at each newline. A caption with no newline yields one line, and a trailing newline
    // yields an empty last line.
    for (size_t from = 0;;) {
        const size_t end = caption.find('\n', from);
        lines.push_back(caption.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    // The engraving spaces the letters a little (a twenty-fifth of the
    // size): that counts in a caption's width.
    auto widest = [&] {
        double most = 0;
        // The tracking estimate adds 0.04·fontSize per byte of the line.
        for (const std::string& l : lines) most = std::max(most, TextWidth(cr, l) + fontSize * 0.04 * double(l.size()));
        return most;
    };
    SelectFace(cr, face, fontSize);
    // Studs appear only on a plaque more than three times as wide as it is high and at least 20 px
    // high, and only when the widest line fits beside them. Each stud takes 0.42·h of width on its
    // side.
    const bool studs = w > 3 * h && h >= 20 && widest() <= w - 2 * rim - 2 * air - 2 * h * 0.42;
    if (studs) {
        for (double sx : {rim + h * 0.32, w - rim - h * 0.32}) {
            cairo_arc(cr, sx, h / 2, std::max(1.5, h * 0.09), 0, 2 * kPi);
            SetColour(cr, pressed ? ink::Gold.Scaled(0.75) : ink::Gold);
            cairo_fill(cr);
        }
    }
    // Caption, centred on the cap height. Where it would run past the rim
    // (and the studs) of a narrow plaque it is first set narrower, down to
    // four fifths, and only then smaller, so that its letters keep their
    // height.
    SelectFace(cr, face, fontSize);
    // The caption keeps clear of the studs and the rim by a little air.
    const double room = w - 2 * rim - 2 * air - (studs ? 2 * h * 0.42 : 0);
    constexpr double kNarrowest = 0.8;
    double squeeze = 1.0;
    // Example: room 80 and widest 90 give squeeze 0.89, which fits. Widest 120 gives squeeze 0.8
    // (the floor); 96 still exceeds 80, so the font shrinks by 80/96.
    if (const double tw = widest(); tw > room && tw > 0) {
        squeeze = std::max(kNarrowest, room / tw);
        if (tw * squeeze > room) {
            fontSize *= room / (tw * squeeze);
            SelectFace(cr, face, fontSize);
        }
    }
    cairo_text_extents_t e;
    // The cap height comes from "H": y_bearing is negative (the top sits above the baseline), so
    // subtracting half of it centres the capitals on h/2. Extra lines spread equally above and
    // below.
    cairo_text_extents(cr, "H", &e);
    const double lineStep = fontSize * 1.05;
    double baseline = h / 2 - (e.y_bearing / 2) - lineStep * double(lines.size() - 1) / 2 + (pressed ? 1 : 0);
    Rgb fill = pressed && kind != PlaqueKind::Lacquer ? captionFill.Scaled(0.82) : captionFill;
    for (const std::string& line : lines) {
        cairo_save(cr);
        // A pressed caption moves one pixel down and right along with the sunk body.
        cairo_translate(cr, w / 2 + (pressed ? 1 : 0), baseline);
        // The horizontal scale narrows the letters by squeeze without changing their height.
        // DrawEngraved draws centred on the translated origin.
        cairo_scale(cr, squeeze, 1.0);
        DrawEngraved(cr, line, 0, 0, face, fontSize, fill, captionDark, captionLight, fontSize * 0.04);
        cairo_restore(cr);
        baseline += lineStep;
    }
    cairo_restore(cr);
}

// Writes the released and pressed states of one plaque button as base+" Up.giz" and base+"
// Dn.giz", in Giz8 format.
void SavePlaqueButton(const KitContext& kit, const std::string& folder, const std::string& base, int width,
                      int height, const std::string& caption, PlaqueKind kind, double fontSize, const Rgb* ground) {
    for (int pressed = 0; pressed < 2; ++pressed) {
        // The picture starts transparent. A ground colour, when given, first fills it so the
        // plaque's antialiased edges blend into that colour.
        Picture p(width, height, true);
        if (ground) {
            cairo_rectangle(p.cr(), 0, 0, width, height);
            SetColour(p.cr(), *ground);
            cairo_fill(p.cr());
        }
        DrawPlaque(p, caption, kind, pressed != 0, fontSize);
        SavePicture(kit, folder + base + (pressed ? " Dn.giz" : " Up.giz"), p, PictureFormat::Giz8);
    }
}

// -------------------------------------------------------------------- clans

namespace {
// A clan's main colour and its accent colour, the accent used for crests and bands on top of the
// main colour.
struct ClanLook {
    Rgb colour, accent;
};
// Row 0 is the fallback of a clan number out of range.
const ClanLook kClans[kClanCount + 1] = {
    {{0.58, 0.53, 0.40}, {0.93, 0.88, 0.78}},  // fallback: Independent
    {{0.78, 0.18, 0.11}, {0.98, 0.90, 0.62}},  // Velmor
    {{0.14, 0.20, 0.45}, {0.93, 0.90, 0.82}},  // Karsin
    {{0.15, 0.37, 0.21}, {0.93, 0.88, 0.70}},  // Dorneth
    {{0.86, 0.64, 0.13}, {0.12, 0.10, 0.08}},  // Lask
    {{0.43, 0.21, 0.52}, {0.95, 0.92, 0.85}},  // Zem
    {{0.09, 0.49, 0.52}, {0.96, 0.93, 0.84}},  // Wenmarch
    {{0.11, 0.10, 0.10}, {0.95, 0.93, 0.88}},  // Sabe
    {{0.88, 0.43, 0.10}, {0.15, 0.10, 0.08}},  // Quarnith
    {{0.90, 0.89, 0.84}, {0.10, 0.10, 0.12}},  // Ruel
    {{0.44, 0.27, 0.15}, {0.95, 0.85, 0.55}},  // Feyrond
    {{0.52, 0.55, 0.60}, {0.96, 0.72, 0.25}},  // Warrior Monks
    {{0.55, 0.08, 0.20}, {0.95, 0.80, 0.35}},  // Emperor
    {{0.58, 0.53, 0.40}, {0.93, 0.88, 0.78}},  // Independent
};
// Any clan number outside 1..kClanCount gets row 0, whose look the table's last row repeats.
const ClanLook& Look(int clan) { return (clan >= 1 && clan <= kClanCount) ? kClans[clan] : kClans[0]; }

// Adds a closed rhombus path centred on (cx, cy) with horizontal half-width rx and vertical
// half-height ry.
void Diamond(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_move_to(cr, cx, cy - ry);
    cairo_line_to(cr, cx + rx, cy);
    cairo_line_to(cr, cx, cy + ry);
    cairo_line_to(cr, cx - rx, cy);
    cairo_close_path(cr);
}

// The outer circle runs clockwise and the inner one anticlockwise, so the middle is a hole under
// both the even-odd and the winding fill rule.
void Ring(cairo_t* cr, double cx, double cy, double r, double width) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r - width, 2 * kPi, 0);
}
}  // namespace

Rgb ClanColour(int clan) { return Look(clan).colour; }
Rgb ClanAccent(int clan) { return Look(clan).accent; }

// Returns wanted if it contrasts enough with ground. Otherwise it returns whichever of light gold
// and ink contrasts more with ground.
Rgb ReadableOn(const Rgb& wanted, const Rgb& ground) {
    // The contrast of two colours as the eye takes it: their luminances
    // from linear light, the lighter over the darker, both lifted by a
    // little stray light.
    const auto luminance = [](const Rgb& c) {
        // Channels are linearised with a 2.2 power and weighted 0.2126, 0.7152 and 0.0722 for red,
        // green and blue.
        return 0.2126 * std::pow(c.r, 2.2) + 0.7152 * std::pow(c.g, 2.2) + 0.0722 * std::pow(c.b, 2.2);
    };
    const auto contrast = [&](const Rgb& a) {
        const double la = luminance(a), lb = luminance(ground);
        // The ratio of the lighter to the darker luminance, each plus 0.05. It runs from 1 for
        // equal colours to 21 for white on black.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    constexpr double kLeast = 4.5;
    if (contrast(wanted) >= kLeast) return wanted;
    return contrast(ink::GoldLight) >= contrast(ink::Sumi) ? ink::GoldLight : ink::Sumi;
}

// Draws the clan's crest as one filled figure of radius r centred on (cx, cy), in colour at alpha.
// Under the even-odd rule set here, overlapping shapes cut holes in each other; cases that need
// solid overlaps switch to winding.
void DrawMon(cairo_t* cr, int clan, double cx, double cy, double r, const Rgb& colour, double alpha) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColour(cr, colour, alpha);
    const double ring = r * 0.13;
    // Out-of-range clan numbers draw as clan kClanCount.
    if (clan < 1 || clan > kClanCount) clan = kClanCount;
    switch (clan) {
    case 1:  // four diamonds in a diamond, in a ring
        Ring(cr, cx, cy, r, ring);
        for (int i = 0; i < 4; ++i) {
            double a = i * kPi / 2;
            Diamond(cr, cx + std::cos(a) * r * 0.33, cy + std::sin(a) * r * 0.33, r * 0.3, r * 0.3);
        }
        break;
    case 2:  // two bold bars in a ring
        Ring(cr, cx, cy, r, ring);
        // The ring is filled first; the clip then limits the two bars to the space inside it,
        // leaving a gap of 0.6 of the ring width.
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, r - ring * 1.6, 0, 2 * kPi);
        cairo_clip(cr);
        cairo_rectangle(cr, cx - r, cy - r * 0.42, 2 * r, r * 0.26);
        cairo_rectangle(cr, cx - r, cy + r * 0.16, 2 * r, r * 0.26);
        break;
    case 3:  // tortoise-shell hexagon with a flower point
        // Two nested hexagons under even-odd leave a hexagonal band; the three small circles sit
        // inside the hole and fill solid there.
        for (int k = 0; k < 2; ++k) {
            double rr = k ? r * 0.74 : r;
            for (int i = 0; i < 6; ++i) {
                double a = kPi / 6 + i * kPi / 3;
                if (i == 0)
                    cairo_move_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
                else
                    cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
            }
            cairo_close_path(cr);
        }
        for (int i = 0; i < 3; ++i) {
            double a = -kPi / 2 + i * 2 * kPi / 3;
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + std::cos(a) * r * 0.2, cy + std::sin(a) * r * 0.2, r * 0.17, 0, 2 * kPi);
        }
        cairo_fill(cr);
        // Case 3 fills its own path, so switching the rule here only affects the final fill, which
        // finds an empty path.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        break;
    case 4:  // three rice cakes in a ring
        Ring(cr, cx, cy, r, ring);
        for (int i = 0; i < 3; ++i) {
            double a = -kPi / 2 + i * 2 * kPi / 3;
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + std::cos(a) * r * 0.4, cy + std::sin(a) * r * 0.4, r * 0.3, 0, 2 * kPi);
        }
        break;
    case 5:  // square with a square hole, turned, in a ring
        Ring(cr, cx, cy, r, ring);
        Diamond(cr, cx, cy, r * 0.66, r * 0.66);
        cairo_rectangle(cr, cx - r * 0.2, cy - r * 0.2, r * 0.4, r * 0.4);
        break;
    case 6:  // plum blossom: five petals round a centre
        // Winding makes the overlapping petals merge into one solid blossom, not cut holes where
        // they cross.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (int i = 0; i < 5; ++i) {
            double a = -kPi / 2 + i * 2 * kPi / 5;
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.42, 0, 2 * kPi);
        }
        cairo_fill(cr);
        // A lighter disc covers the petals' centre, and the small dark dot added next is filled by
        // the final fill.
        SetColour(cr, colour.Mix(ink::Washi, 0.8), alpha);
        cairo_arc(cr, cx, cy, r * 0.2, 0, 2 * kPi);
        cairo_fill(cr);
        SetColour(cr, colour, alpha);
        cairo_arc(cr, cx, cy, r * 0.1, 0, 2 * kPi);
        break;
    case 7:  // cross in a ring
        Ring(cr, cx, cy, r, ring);
        // The ring is filled under even-odd. The cross bars then switch to winding so their shared
        // centre square stays solid.
        cairo_fill(cr);
        cairo_rectangle(cr, cx - r * 0.13, cy - r + ring * 0.5, r * 0.26, 2 * r - ring);
        cairo_rectangle(cr, cx - r + ring * 0.5, cy - r * 0.13, 2 * r - ring, r * 0.26);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        break;
    case 8:  // four eyes: four squares turned on their points
        for (int i = 0; i < 4; ++i) {
            double a = i * kPi / 2;
            double ex = cx + std::cos(a) * r * 0.5, ey = cy + std::sin(a) * r * 0.5;
            Diamond(cr, ex, ey, r * 0.46, r * 0.46);
            Diamond(cr, ex, ey, r * 0.17, r * 0.17);
        }
        break;
    case 9:  // crescent moon and star
        // A group lets DEST_OUT bite the moon out of the disc without erasing what is already
        // under the crest. The group is drawn opaque and painted once at alpha, so the star and
        // moon do not double where they meet.
        cairo_push_group(cr);
        SetColour(cr, colour, 1.0);
        cairo_arc(cr, cx - r * 0.1, cy, r * 0.85, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_arc(cr, cx + r * 0.22, cy - r * 0.12, r * 0.72, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_arc(cr, cx + r * 0.48, cy - r * 0.05, r * 0.16, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        // This case restores the state itself and returns, skipping the final fill.
        cairo_restore(cr);
        return;
    case 10:  // crossed arrows' feathers: two crossed bars in a ring
        Ring(cr, cx, cy, r, ring);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (int i = 0; i < 2; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // Bars cross at ±45°; each carries a diamond 0.55·r from the centre along its length.
            cairo_rotate(cr, i ? kPi / 4 : -kPi / 4);
            cairo_rectangle(cr, -r * 0.8, -r * 0.1, r * 1.6, r * 0.2);
            Diamond(cr, -r * 0.55, 0, r * 0.22, r * 0.3);
            cairo_restore(cr);
        }
        break;
    case 11:  // wheel of eight spokes
        // The outer ring and hub ring are filled under even-odd first. The spokes then use
        // winding, so their tapered bars and tip diamonds stay solid where they overlap.
        Ring(cr, cx, cy, r, ring * 1.2);
        Ring(cr, cx, cy, r * 0.3, r * 0.12);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, i * kPi / 4);
            cairo_move_to(cr, -r * 0.06, -r * 0.28);
            cairo_line_to(cr, r * 0.06, -r * 0.28);
            cairo_line_to(cr, r * 0.04, -r * 0.9);
            cairo_line_to(cr, -r * 0.04, -r * 0.9);
            cairo_close_path(cr);
            Diamond(cr, 0, -r * 1.0, r * 0.08, r * 0.1);
            cairo_restore(cr);
        }
        break;
    case 12:  // sixteen-petal chrysanthemum
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Sixteen petals, one every pi/8, each a pair of curves from the centre to the rim.
        // Winding keeps their overlaps at the centre filled.
        for (int i = 0; i < 16; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, i * kPi / 8);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, r * 0.14, -r * 0.3, r * 0.16, -r * 0.8, 0.0, -r);
            cairo_curve_to(cr, -r * 0.16, -r * 0.8, -r * 0.14, -r * 0.3, 0, 0);
            cairo_restore(cr);
        }
        cairo_fill(cr);
        SetColour(cr, colour.Scaled(0.75), alpha);
        cairo_arc(cr, cx, cy, r * 0.24, 0, 2 * kPi);
        break;
    default:  // snake's eye: two rings
        Ring(cr, cx, cy, r, r * 0.3);
        Ring(cr, cx, cy, r * 0.42, r * 0.14);
        break;
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// Paints a clan banner: an upright pole with a cross-arm and a hanging cloth in the clan colour
// with a rippling free edge, an accent band along its top and the clan crest.
void PaintBanner(cairo_t* cr, int clan, double poleX, double baseY, double height, uint32_t seed) {
    KitRandom rnd(seed);
    cairo_save(cr);
    // The cloth is 0.22·height wide and hangs from 4 % to 62 % of the height below the pole top.
    double w = height * 0.22;
    double top = baseY - height;
    double clothTop = top + height * 0.04, clothBottom = top + height * 0.62;
    // Pole and cross-arm.
    SetColour(cr, ink::Sumi, 0.95);
    cairo_set_line_width(cr, std::max(1.0, height * 0.012));
    cairo_move_to(cr, poleX, baseY);
    cairo_line_to(cr, poleX, top);
    cairo_move_to(cr, poleX, clothTop);
    cairo_line_to(cr, poleX + w, clothTop);
    cairo_stroke(cr);
    // The cloth, its free edge rippling.
    double wave = rnd.Range(0.02, 0.05) * height;
    cairo_move_to(cr, poleX, clothTop);
    cairo_line_to(cr, poleX + w, clothTop);
    cairo_curve_to(cr, poleX + w + wave, clothTop + (clothBottom - clothTop) * 0.33, poleX + w - wave,
                   clothTop + (clothBottom - clothTop) * 0.66, poleX + w, clothBottom);
    cairo_line_to(cr, poleX, clothBottom);
    cairo_close_path(cr);
    SetColour(cr, ClanColour(clan));
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, std::max(0.6, height * 0.005));
    cairo_stroke(cr);
    // Accent band and crest.
    cairo_rectangle(cr, poleX + 0.5, clothTop, w - 0.5, height * 0.06);
    SetColour(cr, ClanAccent(clan));
    cairo_fill(cr);
    // The crest sits 0.2·height below the cloth top, with radius 0.34 of the cloth width.
    DrawMon(cr, clan, poleX + w / 2, clothTop + height * 0.2, w * 0.34, ClanAccent(clan));
    cairo_restore(cr);
}

void PaintFootSoldier(cairo_t* cr, int clan, double x, double baseY, double h, int facing, uint32_t seed) {
    KitRandom rnd(seed);
    cairo_save(cr);
    cairo_translate(cr, x, baseY);
    // The figure is drawn in unit coordinates, feet at the origin, about 1.7 units tall with the
    // spear. A negative x scale mirrors him to face left. Line widths are in these units too: at h
    // = 40 the 0.025 spear shaft strokes 1 px wide.
    cairo_scale(cr, facing < 0 ? -h : h, h);  // unit height, looking right
    // lean tilts only the spear tip and blade.
    const double lean = rnd.Range(-0.02, 0.03);
    const Rgb armour = ClanColour(clan).Scaled(0.8);
    // Spear, held upright and a little forward.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0.16, 0.02);
    cairo_line_to(cr, 0.28 + lean, -1.55);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 0.025);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.28 + lean, -1.55);
    cairo_line_to(cr, 0.29 + lean, -1.7);
    cairo_set_line_width(cr, 0.04);
    SetColour(cr, {0.75, 0.75, 0.72});
    cairo_stroke(cr);
    // Back banner on its pole.
    cairo_move_to(cr, -0.1, -0.55);
    cairo_line_to(cr, -0.12, -1.3);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 0.02);
    cairo_stroke(cr);
    cairo_rectangle(cr, -0.32, -1.28, 0.2, 0.34);
    SetColour(cr, ClanColour(clan));
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, 0.012);
    cairo_stroke(cr);
    DrawMon(cr, clan, -0.22, -1.12, 0.07, ClanAccent(clan));
    // Legs.
    cairo_move_to(cr, -0.05, -0.38);
    cairo_line_to(cr, -0.1, 0.0);
    cairo_move_to(cr, 0.06, -0.38);
    cairo_line_to(cr, 0.1, 0.0);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 0.07);
    cairo_stroke(cr);
    // Body armour with its skirt of plates.
    cairo_move_to(cr, -0.15, -0.8);
    cairo_line_to(cr, 0.15, -0.8);
    cairo_line_to(cr, 0.2, -0.36);
    cairo_line_to(cr, -0.2, -0.36);
    cairo_close_path(cr);
    SetColour(cr, armour);
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi);
    cairo_set_line_width(cr, 0.02);
    cairo_stroke(cr);
    // Two horizontal lines across the armour mark its plates.
    for (double yy : {-0.62, -0.48}) {
        cairo_move_to(cr, -0.17, yy);
        cairo_line_to(cr, 0.17, yy);
    }
    cairo_set_line_width(cr, 0.012);
    cairo_stroke(cr);
    // Arm reaching to the spear.
    cairo_move_to(cr, 0.08, -0.74);
    cairo_line_to(cr, 0.2, -0.5);
    cairo_set_line_width(cr, 0.06);
    SetColour(cr, armour.Scaled(0.8));
    cairo_stroke(cr);
    // Head and the wide lacquered hat.
    cairo_arc(cr, 0.02, -0.9, 0.09, 0, 2 * kPi);
    SetColour(cr, {0.80, 0.66, 0.50});
    cairo_fill(cr);
    cairo_move_to(cr, -0.22, -0.93);
    cairo_curve_to(cr, -0.1, -0.98, -0.04, -1.08, 0.02, -1.1);
    cairo_curve_to(cr, 0.08, -1.08, 0.14, -0.98, 0.26, -0.93);
    cairo_close_path(cr);
    SetColour(cr, ink::Sumi);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace kit
