/*
 * Draws the ink maps' shared pieces on a cairo context: shores go in as closed sub-paths left for
 * the caller to fill or stroke, while a peak is filled, outlined and shaded at once.
 */
#include "tools/mkdata/InkMap.h"

#include <algorithm>
#include <cmath>

namespace kit {

void AddShorePaths(cairo_t* cr, const MapProjector& to, int level, double minPixels) {
    for (const Shore& s : JapanShores()) {
        if (s.level != level) continue;
        if (level == 2 && s.west < 129) continue;  // the mainland's lakes
        const auto [x0, y0] = to({s.west, s.north});
        const auto [x1, y1] = to({s.east, s.south});
        // A shore's size is its bounding box projected, measured by the larger side; with
        // minPixels 4, a shore 3 pixels across is dropped.
        if (std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) < minPixels) continue;
        // With no current point, cairo makes the first line_to act as a move_to.
        cairo_new_sub_path(cr);
        double lx = -1e9, ly = -1e9;
        for (const LonLat& p : s.points) {
            const auto [px, py] = to(p);
            // Only drawn points update lx and ly, so many tiny steps still add up to a drawn one.
            if (std::fabs(px - lx) + std::fabs(py - ly) < 0.5) continue;
            cairo_line_to(cr, px, py);
            lx = px;
            ly = py;
        }
        cairo_close_path(cr);
    }
}

void PaintInkPeak(cairo_t* cr, double x, double y, double w, const Rgb& land, double shade, double s) {
    cairo_move_to(cr, x - w, y);
    cairo_curve_to(cr, x - w * 0.4, y - w * 0.7, x - w * 0.1, y - w * 0.95, x, y - w);
    cairo_curve_to(cr, x + w * 0.2, y - w * 0.8, x + w * 0.5, y - w * 0.5, x + w, y);
    cairo_close_path(cr);
    SetColour(cr, land.Mix(ink::SumiWash, shade));
    // Preserving the path lets the outline stroke the same shape.
    cairo_fill_preserve(cr);
    SetColour(cr, ink::Sumi, 0.45);
    cairo_set_line_width(cr, 1.1 * s);
    cairo_stroke(cr);
    // The shaded flank away from the light.
    cairo_move_to(cr, x, y - w);
    // Reuses the right flank's curve, closed back to the base just right of the peak.
    cairo_curve_to(cr, x + w * 0.2, y - w * 0.8, x + w * 0.5, y - w * 0.5, x + w, y);
    cairo_line_to(cr, x + w * 0.15, y);
    cairo_close_path(cr);
    SetColour(cr, ink::Sumi, 0.12);
    cairo_fill(cr);
}

}  // namespace kit
