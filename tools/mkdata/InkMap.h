// The pieces the kit's ink maps share (the single-battle menu's chart and
// the campaign's world map): the true shores and the ink mountains.
#pragma once

#include <cairo.h>

#include <functional>
#include <utility>

#include "tools/mkdata/Coasts.h"
#include "tools/mkdata/Style.h"

namespace kit {

// A map's projection: degrees east and north to pixels.
using MapProjector = std::function<std::pair<double, double>(const LonLat&)>;

// Adds every shore of `level` (1 coasts, 2 lakes of the islands) as a closed
// sub-path through `to`; shores smaller than `minPixels` across on the map
// are left out, and points within half a pixel of the last one drawn.
void AddShorePaths(cairo_t* cr, const MapProjector& to, int level, double minPixels);

// One ink mountain standing on (x, y), `w` wide: washed with ink by
// `shade` over the land colour, its far flank in shadow.
void PaintInkPeak(cairo_t* cr, double x, double y, double w, const Rgb& land, double shade, double s);

}  // namespace kit
