// The maps of a battlefield that the menus and the deployment screen show:
// an ink-and-wash survey on washi paper drawn straight from the field's own
// ground and heights.
#include <algorithm>
#include <cmath>

#include "army/StartPlaces.h"
#include "tools/mkdata/FieldPaint.h"
#include "tools/mkdata/Kit.h"

namespace fields {

namespace {

using kit::Rgb;
namespace ink = kit::ink;

// Map colours: paper for open ground, washes of ink for the rest.
Rgb MapColour(uint8_t m, double dryness) {
    // Each ground gets one flat colour; only grass depends on dryness, so a dryness of 0 mixes
    // 0.35 of the green into the paper and a dryness of 1 mixes only 0.20. Any material not
    // listed, a river among them, falls to the default.
    switch (m) {
        case kGrass: return ink::Washi.Mix({0.62, 0.68, 0.45}, 0.35 - 0.15 * dryness);
        case kForest: return Rgb{0.30, 0.40, 0.28}.Mix(ink::Washi, 0.25);
        case kWater: return ink::Indigo.Mix({0.35, 0.48, 0.62}, 0.55);
        case kFord: return Rgb{0.50, 0.62, 0.68};
        case kRoad: return Rgb{0.58, 0.44, 0.30};
        case kPaddy: return ink::Washi.Mix({0.45, 0.62, 0.55}, 0.45);
        case kEarth: return ink::Washi.Mix({0.70, 0.58, 0.42}, 0.45);
        case kWall: return ink::Sumi;
        case kTower: return ink::Sumi;
        case kKeep: return ink::Vermilion;
        case kBridge: return Rgb{0.48, 0.32, 0.18};
        case kCrag: return ink::SumiWash.Mix(ink::Washi, 0.35);
        case kSand: return ink::Washi.Mix({0.86, 0.78, 0.58}, 0.6);
        case kMarsh: return ink::Washi.Mix({0.42, 0.52, 0.42}, 0.5);
        case kPalisade: return ink::VermilionDark;
        default: return ink::Indigo.Mix({0.45, 0.58, 0.70}, 0.7);  // a river's shallows
    }
}

// Draws a staff from (x, y) up to y - s, then a flag 0.45 s wide and 0.62 s tall at its top,
// filled and outlined on the same path. The width floors keep small banners visible.
void Banner(cairo_t* cr, double x, double y, double s, const Rgb& colour) {
    cairo_set_line_width(cr, std::max(1.0, s * 0.12));
    kit::SetColour(cr, ink::Sumi);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - s);
    cairo_stroke(cr);
    cairo_rectangle(cr, x, y - s, s * 0.45, s * 0.62);
    kit::SetColour(cr, colour);
    cairo_fill_preserve(cr);
    kit::SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, std::max(0.6, s * 0.05));
    cairo_stroke(cr);
}

}  // namespace

// Works in two passes over the rectangle (x0, y0, w, h): first every pixel is written directly
// with shaded ground, then cairo draws trees, buildings, keeps and, if armies is set, the
// deployment areas, all clipped to that rectangle. sx and sy are field units per pixel.
void DrawFieldMap(kit::Picture& p, const FieldRaster& raster, double x0, double y0, double w, double h, bool armies) {
    const FieldDesign& d = raster.Design();
    const double sx = kFieldWidth / w, sy = kFieldHeight / h;
    const int ix0 = int(x0), iy0 = int(y0), iw = int(w), ih = int(h);
    p.EditPixels([&](uint32_t* row, int py) {
        // Rows outside the rectangle are left untouched; columns also stop at the picture's width.
        if (py < iy0 || py >= iy0 + ih) return;
        double fy = (py - y0) * sy;
        for (int px = ix0; px < ix0 + iw && px < p.Width(); ++px) {
            double fx = (px - x0) * sx;
            // The pixel covers a block of sx by sy field units (at least 1 by 1), and
            // DominantMaterial picks the ground that block is coloured by.
            uint8_t m = raster.DominantMaterial(int(fx), int(fy), std::max(1, int(sx)), std::max(1, int(sy)));
            Rgb c = MapColour(m, d.dryness);
            // Wash of the heights: slopes away from the light darker, high
            // ground a touch lighter, contour lines every 11 bytes.
            double hgt = raster.HeightAt(fx, fy);
            // Height samples lie at least 25 units apart, or one pixel's span on coarse maps, so
            // the gradient stays smooth whatever the scale.
            const double step = std::max(25.0, sx);
            double gx = raster.HeightAt(fx + step, fy) - raster.HeightAt(fx - step, fy);
            double gy = raster.HeightAt(fx, fy + step) - raster.HeightAt(fx, fy - step);
            // Central differences, summed along the diagonal and turned into a per-unit gradient,
            // then exaggerated by 14. A slope of 1 gives 1 - 0.3 = 0.7, the darkest allowed.
            double slope = (gx + gy) * 0.7071 / (2 * step) * 14;
            // The clamp holds relief between 0.7 and 1.12. Height then adds to it, for example 50
            // units above baseHeight adds 0.1, and the next line caps the total at 1.1.
            double shade = std::clamp(1.0 - slope * 0.3, 0.7, 1.12) + (hgt - d.baseHeight) / 500;
            // Walls, towers and keeps keep their flat ink colours, unshaded.
            if (m != kWall && m != kTower && m != kKeep) c = c.Scaled(std::min(shade, 1.1));
            if (m == kGrass || m == kForest || m == kCrag || m == kSand) {
                // Heights fall into bands 11 units deep, and a pixel is inked where its band
                // differs from the pixel to its right or below it, giving one-pixel lines. For
                // example 54.9 is band 4 and 55.2 is band 5. int() truncates toward zero, so band
                // 0 spans -11 to 11.
                int band = int(hgt / 11);
                if (band != int(raster.HeightAt(fx + sx, fy) / 11) || band != int(raster.HeightAt(fx, fy + sy) / 11))
                    c = c.Mix(ink::GoldDark, 0.35);
            }
            // Centred noise gives each pixel up to about ±3% paper grain.
            double grain = kit::ValueNoise(px, py, 3, d.seed + 41) - 0.5;
            c = c.Scaled(1 + grain * 0.06);
            row[px] = kit::OpaquePixel(c);
        }
    });
    // The save and clip keep every vector mark inside the map; the restore at the end removes the
    // clip.
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_clip(cr);
    // Woods: a dab of ink for every tree, as a surveyor marks them.
    const double k = w / kFieldWidth;
    for (const PlacedObject& o : raster.Objects()) {
        double ox = x0 + o.x * k, oy = y0 + o.y * k;
        // Objects below type 60 are drawn as round dots (50 to 59 greener), types 60 to 114 as
        // rectangles (104 and up in dark vermilion), and higher types not at all.
        if (o.type < 60) {
            double r = std::max(0.6, 9 * k);
            kit::SetColour(cr, o.type >= 50 ? Rgb{0.22, 0.36, 0.20} : ink::Sumi.Mix({0.15, 0.30, 0.18}, 0.5), 0.55);
            cairo_arc(cr, ox, oy, r, 0, 2 * M_PI);
            cairo_fill(cr);
        } else if (o.type < 115) {
            double r = std::max(0.8, 14 * k);
            cairo_rectangle(cr, ox - r, oy - r * 0.7, 2 * r, 1.4 * r);
            kit::SetColour(cr, o.type >= 104 ? ink::VermilionDark : ink::SumiWash, 0.85);
            cairo_fill(cr);
        }
    }
    // Castle keeps get a gold ring, so the eye finds them at once.
    for (const Castle& c : d.castles) {
        // The ring's radius is 0.9 of the keep's size in pixels, never less than 2.5 so it shows
        // even on the mini-map.
        cairo_arc(cr, x0 + c.keep.x * k, y0 + c.keep.y * k, std::max(2.5, c.keepSize * 0.9 * k), 0, 2 * M_PI);
        kit::SetColour(cr, ink::Gold, 0.95);
        cairo_set_line_width(cr, std::max(1.0, 6 * k));
        cairo_stroke(cr);
    }
    if (armies) {
        // Side 0 is drawn in vermilion, side 1 in indigo.
        static const Rgb kSideColour[2] = {ink::Vermilion, ink::Indigo};
        for (int side = 0; side < 2; ++side) {
            const SidePlan& s = d.sides[side];
            // The side's own ground: where the deployment screen shows its
            // divisions and the battle stands its army, the very area the
            // game places them in.
            const CRect zone = StartPlaces::Zone(StartPlaces::kArmyFacing[side]);
            // The zone's field rectangle is converted to picture pixels.
            double l = x0 + zone.left * k, t = y0 + zone.top * k, r = x0 + zone.right * k, b = y0 + zone.bottom * k;
            cairo_rectangle(cr, l, t, r - l, b - t);
            kit::SetColour(cr, kSideColour[side], 0.14);
            cairo_fill_preserve(cr);
            // Dash and gap lengths scale with the map, with floors so they stay visible on small
            // pictures.
            double dash[2] = {std::max(2.0, 24 * k), std::max(1.5, 14 * k)};
            cairo_set_dash(cr, dash, 2, 0);
            cairo_set_line_width(cr, std::max(1.0, 7 * k));
            kit::SetColour(cr, kSideColour[side], 0.85);
            cairo_stroke(cr);
            // The dash is cleared here, or the arrow and banners would be dashed too.
            cairo_set_dash(cr, nullptr, 0, 0);
            // An arrow toward the enemy from the middle of the area.
            double cx = (l + r) / 2, cy = (t + b) / 2, dir = side == 0 ? 1 : -1, len = 150 * k;
            cairo_move_to(cr, cx - dir * len * 0.4, cy);
            cairo_line_to(cr, cx + dir * len * 0.5, cy);
            cairo_set_line_width(cr, std::max(1.5, 14 * k));
            kit::SetColour(cr, kSideColour[side], 0.7);
            cairo_stroke(cr);
            cairo_move_to(cr, cx + dir * len * 0.8, cy);
            cairo_line_to(cr, cx + dir * len * 0.4, cy - len * 0.3);
            cairo_line_to(cr, cx + dir * len * 0.4, cy + len * 0.3);
            cairo_close_path(cr);
            cairo_fill(cr);
            // A banner is drawn on each headquarters point, at least 5 px tall.
            for (const Pt& hq : s.hq) Banner(cr, x0 + hq.x * k, y0 + hq.y * k, std::max(5.0, 60 * k), kSideColour[side]);
        }
    }
    cairo_restore(cr);
}

namespace {

void Frame(kit::Picture& p, double band) {
    kit::PaintGoldFrame(p.cr(), 0, 0, p.Width(), p.Height(), band);
}

// Outline and letter tracking scale with the size; the lower part of the fill is darkened toward
// sumi.
void Title(cairo_t* cr, const std::string& text, double x, double baseline, double size, kit::Align align,
           const Rgb& fill = ink::Sumi) {
    kit::TextStyle st;
    st.face = kit::Face::SerifBold;
    st.size = size;
    st.fill = fill;
    st.fillLow = fill.Mix(ink::Sumi, 0.4);
    st.outline = size * 0.05;
    st.outlineColour = ink::Washi;
    st.tracking = size * 0.04;
    kit::DrawText(cr, text, x, baseline, align, st);
}

// A paper label with the field's name, pinned to a corner of a map.
void NameLabel(kit::Picture& p, const std::string& name, double x, double y, double size) {
    cairo_t* cr = p.cr();
    kit::SelectFace(cr, kit::Face::SerifBold, size);
    // Estimates the label's width as the text's width, plus the 0.04 size tracking that Title adds
    // for each char of name, plus 1.6 size of margin; the height is 1.55 size.
    double tw = kit::TextWidth(cr, name) + size * 0.04 * double(name.size()) + size * 1.6, th = size * 1.55;
    cairo_rectangle(cr, x, y, tw, th);
    kit::SetColour(cr, ink::Washi, 0.92);
    cairo_fill_preserve(cr);
    kit::SetColour(cr, ink::Sumi, 0.85);
    cairo_set_line_width(cr, std::max(1.0, size * 0.06));
    cairo_stroke(cr);
    // A vermilion strip inset 2 px on the left edge; the text starts at 0.9 size, clear of it.
    cairo_rectangle(cr, x + 2, y + 2, size * 0.32, th - 4);
    kit::SetColour(cr, ink::Vermilion);
    cairo_fill(cr);
    Title(cr, name, x + size * 0.9, y + th * 0.72, size, kit::Align::Left);
}

// A small compass: north up, a vermilion needle.
void Compass(cairo_t* cr, double cx, double cy, double r) {
    // Draws a paper disc, then the north half of the needle (toward -y) in vermilion and the south
    // half in sumi.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    kit::SetColour(cr, ink::Washi, 0.85);
    cairo_fill_preserve(cr);
    kit::SetColour(cr, ink::Sumi, 0.8);
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - r * 0.85);
    cairo_line_to(cr, cx + r * 0.22, cy);
    cairo_line_to(cr, cx - r * 0.22, cy);
    cairo_close_path(cr);
    kit::SetColour(cr, ink::Vermilion);
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy + r * 0.85);
    cairo_line_to(cr, cx + r * 0.22, cy);
    cairo_line_to(cr, cx - r * 0.22, cy);
    cairo_close_path(cr);
    kit::SetColour(cr, ink::Sumi);
    cairo_fill(cr);
}

// Paints the paper, then the map inset by the frame's band, then the frame over its edge, then the
// name and compass on top. For w = 789 the band is max(5, 8.68) = 8.68, which leaves a map of
// about 771.6 by 508.6.
void Tactic(const KitContext& kit, const FieldRaster& raster, int w, int h, const char* prefix) {
    kit::Picture p(w, h);
    kit::PaintWashi(p, raster.Design().seed + 7);
    double band = std::max(5.0, w * 0.011);
    DrawFieldMap(p, raster, band, band, w - 2 * band, h - 2 * band, true);
    Frame(p, band);
    NameLabel(p, FieldName(raster.Design()), band + 8, band + 8, std::max(13.0, w * 0.026));
    Compass(p.cr(), w - band - w * 0.045, band + w * 0.045, w * 0.03);
    kit::SavePicture(kit, "Data\\MapData\\" + std::string(prefix) + raster.Design().key + " Tactic.giz", p,
                     kit::PictureFormat::Giz8Dithered);
}

// For w = 240: mapH = 160 and h = 200, the band is 4.32, and the title's baseline falls at 160 +
// 40 * 0.66 = 186.4, in size 18.
void Hint(const KitContext& kit, const FieldRaster& raster, int w, const char* prefix) {
    // A small card: the map, the name beneath it.
    int mapH = w * 2 / 3, h = mapH + w / 6;
    kit::Picture p(w, h);
    kit::PaintWashi(p, raster.Design().seed + 9);
    double band = std::max(3.0, w * 0.018);
    // The map's height is mapH - band, so it ends at mapH and leaves the strip below for the name.
    DrawFieldMap(p, raster, band, band, w - 2 * band, mapH - band, false);
    Frame(p, band);
    Title(p.cr(), FieldName(raster.Design()), w / 2.0, mapH + (h - mapH) * 0.66, std::max(11.0, w * 0.075), kit::Align::Centre);
    kit::SavePicture(kit, "Data\\MapData\\" + std::string(prefix) + "Battle " + raster.Design().key + " Hint.giz", p,
                     kit::PictureFormat::Giz8Dithered);
}

}  // namespace

void WriteFieldMenuMaps(const KitContext& kit, const FieldRaster& raster) {
    const FieldDesign& d = raster.Design();
    // The wide map fills the deployment's map area (456, 38 to 1245, 564)
    // to its edge: a smaller one left a dark band of the frame showing.
    Tactic(kit, raster, 789, 526, "");
    Tactic(kit, raster, 600, 400, "1024");
    Hint(kit, raster, 240, "");
    Hint(kit, raster, 192, "1024");
    {  // The roster screen's picture: the field under a title band.
        kit::Picture p(432, 270);
        kit::PaintWashi(p, d.seed + 11);
        // The map starts at y = 44, just under the lacquer title band, which runs from 6 to 42.
        DrawFieldMap(p, raster, 8, 44, 416, 218, true);
        kit::PaintGoldFrame(p.cr(), 0, 0, 432, 270, 6);
        kit::PaintLacquerPanel(p.cr(), 6, 6, 420, 36, 3, 2);
        Title(p.cr(), FieldName(d), 216, 33, 24, kit::Align::Centre, ink::GoldLight);
        kit::SavePicture(kit, "Data\\MapData\\Battle " + d.key + " sbttl.giz", p, kit::PictureFormat::Giz8Dithered);
    }
    {  // The preview of the single-battle menu: a lacquer card with the map.
        const int w = 560, h = 470;
        kit::Picture p(w, h);
        kit::PaintWashi(p, d.seed + 13);
        kit::PaintLacquerPanel(p.cr(), 0, 0, w, 70, 8, 4);
        kit::PaintLacquerPanel(p.cr(), 0, h - 26, w, 26, 6, 3);
        Title(p.cr(), FieldName(d), w / 2.0, 48, 32, kit::Align::Centre, ink::GoldLight);
        // The map is 520 wide and 346.7 tall, ending at y = 430.7, clear of the bottom panel at
        // 444.
        DrawFieldMap(p, raster, 20, 84, w - 40, (w - 40) * 2.0 / 3.0, true);
        // The ink border is stroked after the map so that it lies on top of the map's edge.
        cairo_rectangle(p.cr(), 20, 84, w - 40, (w - 40) * 2.0 / 3.0);
        kit::SetColour(p.cr(), ink::Sumi);
        cairo_set_line_width(p.cr(), 2);
        cairo_stroke(p.cr());
        kit::PaintGoldFrame(p.cr(), 0, 0, w, h, 5);
        kit::SavePicture(kit, "Data\\MapData\\Battle " + d.key + " Info.giz", p, kit::PictureFormat::Giz8Dithered);
    }
    {  // The mini-map of the battle panel: one pixel for 20 field units.
        // This picture has no paper, frame or labels, and it is saved as Giz24 rather than
        // dithered 8-bit.
        kit::Picture p(150, 100);
        DrawFieldMap(p, raster, 0, 0, 150, 100, false);
        kit::SavePicture(kit, "Data\\MapData\\Map Small " + d.key + ".giz", p, kit::PictureFormat::Giz24);
    }
}

}  // namespace fields
