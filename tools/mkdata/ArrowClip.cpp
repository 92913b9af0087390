// The arrow clip shown on the way into the single-battle menu: an ink arrow
// with vermilion fletching crosses the washi ground over a misty landscape
// and strikes a target, one "ANIM" clip per layout ("Bkgnd Arrow.anm" and
// "1024Bkgnd Arrow.anm", played at 0, 0 over the whole screen).
//
// The clip's first frame is the whole picture; every later frame is a
// change list against the one before it, so only the arrow's path is
// stored again. Its pixels are palette indices (the game expands them
// through the clip's palette): the ground is dithered once through its own
// palette and keeps the same indices in every frame, the arrow takes the
// nearest colours of that palette, and index 0, which only the ground's
// top-left pixel holds, is the skip marker.
#include <cairo.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/afx/Bytes.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/PictureFile.h"
#include "tools/mkdata/Style.h"

namespace {

constexpr int kFrames = 12;
// The skip marker of the change lists: the index only the ground's corner
// holds, never written by a change.
constexpr uint8_t kKey = 0;

// A frame as packed red x 65536 + green x 256 + blue values, top row first.
std::vector<uint32_t> Grab(kit::Picture& p) {
    std::vector<uint32_t> px(size_t(p.Width()) * p.Height());
    p.EditPixels([&](uint32_t* row, int y) {
        for (int x = 0; x < p.Width(); ++x) px[size_t(y) * p.Width() + x] = row[x] & 0xFFFFFF;  // opaque
    });
    return px;
}

// The change list from `before` to `after`: unchanged runs as the key and a
// count of at most 255, changed pixels as themselves.
std::vector<uint8_t> ChangeList(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < after.size();) {
        if (after[i] != before[i]) {
            if (after[i] == kKey) throw std::runtime_error("arrow clip: a change writes the skip marker");
            out.push_back(after[i++]);
            continue;
        }
        size_t run = 1;
        while (i + run < after.size() && run < 255 && after[i + run] == before[i + run]) ++run;
        out.push_back(kKey);
        out.push_back(uint8_t(run));
        i += run;
    }
    return out;
}

void PaintArrow(cairo_t* cr, double tipX, double tipY, double length, double s) {
    const double tail = tipX - length;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    kit::SetColour(cr, kit::ink::Sumi);
    cairo_set_line_width(cr, 5 * s);
    cairo_move_to(cr, tail, tipY);
    cairo_line_to(cr, tipX - 18 * s, tipY);
    cairo_stroke(cr);
    // The head.
    cairo_move_to(cr, tipX, tipY);
    cairo_line_to(cr, tipX - 26 * s, tipY - 10 * s);
    cairo_line_to(cr, tipX - 20 * s, tipY);
    cairo_line_to(cr, tipX - 26 * s, tipY + 10 * s);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Vermilion fletching.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, tail + 6 * s, tipY);
        cairo_line_to(cr, tail + 44 * s, tipY);
        cairo_line_to(cr, tail + 30 * s, tipY + side * 16 * s);
        cairo_line_to(cr, tail - 2 * s, tipY + side * 16 * s);
        cairo_close_path(cr);
        kit::SetColour(cr, kit::ink::Vermilion);
        cairo_fill(cr);
    }
}

void PaintTarget(cairo_t* cr, double cx, double cy, double r) {
    const kit::Rgb rings[] = {kit::ink::Lacquer, kit::ink::Washi, kit::ink::Vermilion, kit::ink::Washi,
                              kit::ink::Gold};
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, cx, cy, r * (1.0 - i * 0.2), 0, 6.283185307179586);
        kit::SetColour(cr, rings[i]);
        cairo_fill(cr);
    }
}

std::vector<uint8_t> MakeClip(const kit::ScreenLayout& layout) {
    const int w = layout.width, h = layout.height;
    const double s = layout.s();
    kit::Picture ground(w, h);
    kit::PaintWashi(ground, 4101);
    kit::PaintLandscape(ground.cr(), 0, h * 0.45, w, h * 0.55, h * 0.55, h * 0.9, s, 4102);
    const double targetX = w * 0.78, targetY = h * 0.42, targetR = 90 * s;
    PaintTarget(ground.cr(), targetX, targetY, targetR);

    // The ground through its own palette, dithered, its corner alone at
    // index 0 (the skip marker).
    const kit::DibImage dib = kit::ToDib(ground, true, true);
    const std::vector<uint32_t> groundPixels = Grab(ground);
    std::vector<uint8_t> groundIndex(groundPixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            groundIndex[size_t(y) * w + x] = dib.bits[size_t(h - 1 - y) * dib.Stride() + size_t(x)];
    std::map<uint32_t, uint8_t> nearest;
    auto indexOf = [&](uint32_t c) {
        auto it = nearest.find(c);
        if (it != nearest.end()) return it->second;
        const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
        int best = 1, bestD = 1 << 30;
        for (int i = 1; i < dib.coloursUsed; ++i) {
            const auto& q = dib.palette[size_t(i)];
            const int d = (r - q[0]) * (r - q[0]) * 3 + (g - q[1]) * (g - q[1]) * 4 + (b - q[2]) * (b - q[2]) * 2;
            if (d < bestD) bestD = d, best = i;
        }
        return nearest[c] = uint8_t(best);
    };

    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < kFrames; ++f) {
        kit::Picture frame(w, h);
        cairo_t* cr = frame.cr();
        cairo_set_source_surface(cr, ground.Surface(), 0, 0);
        cairo_paint(cr);
        // The arrow flies in a shallow arc and stops in the target's centre.
        const double t = double(f) / (kFrames - 1);
        const double tipX = -40 * s + (targetX + 40 * s) * t;
        const double tipY = targetY + (1.0 - t) * (40 * s) - 4.0 * t * (1.0 - t) * 90 * s;
        PaintArrow(cr, tipX, tipY, 260 * s, s);
        const std::vector<uint32_t> pixels = Grab(frame);
        std::vector<uint8_t> indices(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            indices[i] = pixels[i] == groundPixels[i] ? groundIndex[i] : indexOf(pixels[i]);
        frames.push_back(std::move(indices));
    }

    std::vector<std::vector<uint8_t>> data;
    data.push_back(frames[0]);
    for (int f = 1; f < kFrames; ++f) data.push_back(ChangeList(frames[f - 1], frames[f]));

    std::vector<uint8_t> out = {'A', 'N', 'I', 'M'};
    AfxPutLE32(out, kFrames);
    AfxPutLE32(out, 1);
    AfxPutLE32(out, uint32_t(kKey) * 0x010101u);
    AfxPutLE32(out, uint32_t(w));
    AfxPutLE32(out, uint32_t(h));
    uint32_t at = 24 + 8 * kFrames + 1024;
    for (const auto& d : data) {
        AfxPutLE32(out, at);
        AfxPutLE32(out, uint32_t(d.size()));
        at += uint32_t(d.size());
    }
    for (const auto& c : dib.palette) {  // blue, green, red, 0
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    for (const auto& d : data) out.insert(out.end(), d.begin(), d.end());
    return out;
}

}  // namespace

KIT_GENERATOR(ArrowClip) {
    for (const kit::ScreenLayout& layout : kit::kLayouts)
        kit.WriteBytes(std::string("Pictures\\") + layout.prefix + "Bkgnd Arrow.anm", MakeClip(layout));
}
