// Turning drawn pictures into the game's picture files: ".giz", BMP and JPEG,
// 8-bit (median-cut palette, key at index 0) or 24-bit.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "Animate/DIB.h"
#include "platform/afx/File.h"
#include "platform/jpeg/Jpeg.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/PictureFile.h"
#include "tools/mkdata/Style.h"

namespace kit {

namespace {

// Gathers histogram colours for median cut. Each box holds its (rgb, count) pairs, and `weight` is
// the sum of their counts, kept up to date whenever the box is split.
struct Box {
    std::vector<std::pair<uint32_t, uint32_t>> colours;  // (rgb, count)
    uint64_t weight = 0;
    // Returns the channel (0 red, 1 green, 2 blue) whose values spread widest, and sets `range` to
    // that spread. A tie keeps the earlier channel, since only a strictly larger range replaces
    // it. For example, 0x102030 and 0x182060 give red 8, green 0, blue 48, so the result is 2 with
    // range 48.
    int Axis(int& range) const {
        int best = 0;
        range = -1;
        for (int a = 0; a < 3; ++a) {
            int lo = 255, hi = 0;
            for (auto& c : colours) {
                // The shift is 16, 8 or 0, taking the red, green or blue byte of the packed
                // colour.
                int v = int((c.first >> (16 - 8 * a)) & 255);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            if (hi - lo > range) {
                range = hi - lo;
                best = a;
            }
        }
        return best;
    }
};

// A colour histogram: (rgb, count) in rising order of rgb, so that the
// palette never depends on hashing.
using Histogram = std::vector<std::pair<uint32_t, uint32_t>>;

// A table from 24-bit colours to a number, by open addressing: the
// per-pixel counting and look-ups of a picture stay off the allocator.
class ColourTable {
public:
    // The table size is the smallest power of two that is at least 1024 and at least twice
    // `expected`. `m_shift` drops by one for each doubling: expected 65536 gives 131072 slots and
    // a shift of 15.
    explicit ColourTable(size_t expected) {
        size_t size = 1024;
        m_shift = 22;
        while (size < expected * 2) size *= 2, --m_shift;
        m_keys.assign(size, kEmpty);
        m_values.assign(size, 0);
    }
    // The number kept for colour c, made 0 when c was not there yet (then
    // `added` is set).
    uint32_t& At(uint32_t c, bool& added) {
        size_t at = Slot(c);
        // Slot stops at either the colour's own slot or the first empty one, so an empty slot
        // means the colour is new.
        added = m_keys[at] == kEmpty;
        if (added) {
            // The load is kept at half or less, so probing always reaches an empty slot. The slot
            // is found again after Grow because every key moves.
            if ((m_used + 1) * 2 > m_keys.size()) {
                Grow();
                at = Slot(c);
            }
            m_keys[at] = c;
            ++m_used;
        }
        // The reference stays valid only until a later insertion grows the table.
        return m_values[at];
    }
    // Every (colour, number), in rising order of colour.
    Histogram Sorted() const {
        Histogram out;
        out.reserve(m_used);
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] != kEmpty) out.push_back({m_keys[i], m_values[i]});
        // Keys are unique, so the pairs sort by colour alone and the counts never decide the
        // order.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    // Packed 24-bit colours keep the top byte zero, so this value never equals a real key.
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour
    size_t Slot(uint32_t c) const {
        const size_t mask = m_keys.size() - 1;
        // The product is a 32-bit unsigned value. Shifting right by `m_shift` keeps exactly
        // log2(size) top bits, so the slot is always less than the size.
        size_t at = size_t((c * 0x9E3779B1u) >> m_shift);  // the product's high bits: all of c stirs them
        while (m_keys[at] != kEmpty && m_keys[at] != c) at = (at + 1) & mask;
        return at;
    }
    // Doubles both arrays and takes one from the shift so that slots get one more bit. Each old
    // entry is then reinserted, and `m_used` stays the same.
    void Grow() {
        std::vector<uint32_t> keys(m_keys.size() * 2, kEmpty), values(keys.size(), 0);
        --m_shift;
        keys.swap(m_keys);
        values.swap(m_values);
        // After the swaps, `keys` and `values` hold the old, smaller arrays.
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) {
                const size_t at = Slot(keys[i]);
                m_keys[at] = keys[i];
                m_values[at] = values[i];
            }
    }
    std::vector<uint32_t> m_keys, m_values;
    size_t m_used = 0;
    int m_shift;  // 32 less the bits of a slot number
};

// Median cut over a colour histogram; at most `maxColours` entries.
std::vector<std::array<uint8_t, 3>> MedianCut(const Histogram& histogram, int maxColours) {
    std::vector<std::array<uint8_t, 3>> palette;
    // An empty histogram gives an empty palette, and the caller then has only its reserved
    // entries.
    if (histogram.empty()) return palette;
    // When the colours already fit, each one becomes its own entry exactly, in rising rgb order.
    if (int(histogram.size()) <= maxColours) {
        for (auto& [rgb, n] : histogram) palette.push_back({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        return palette;
    }
    // Starts with a single box holding every colour and the total pixel count.
    std::vector<Box> boxes(1);
    for (auto& [rgb, n] : histogram) {
        boxes[0].colours.push_back({rgb, n});
        boxes[0].weight += n;
    }
    while (int(boxes.size()) < maxColours) {
        // Split the box with the widest spread, weighted by its population.
        int pick = -1;
        double score = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // A box with one colour cannot be split.
            if (boxes[i].colours.size() < 2) continue;
            int range;
            boxes[i].Axis(range);
            // The score is range squared times the square root of the count. A box with range 40
            // and 100 pixels scores 16000, while one with range 20 and 10000 pixels scores 40000
            // and is chosen. Equal scores keep the earlier box.
            double s = double(range) * double(range) * std::sqrt(double(boxes[i].weight));
            if (s > score) {
                score = s;
                pick = int(i);
            }
        }
        // When every box holds a single colour, the palette ends with fewer than `maxColours`
        // entries.
        if (pick < 0) break;
        Box& b = boxes[size_t(pick)];
        int range;
        int axis = b.Axis(range);
        int shift = 16 - 8 * axis;
        // The sort is stable, so colours with the same value on the axis stay in rising rgb order
        // and the split comes out the same on every run.
        std::stable_sort(b.colours.begin(), b.colours.end(), [shift](const auto& x, const auto& y) {
            return ((x.first >> shift) & 255) < ((y.first >> shift) & 255);
        });
        // The cut falls after the first colour at which the running count reaches half the weight,
        // but never after the last colour, so both halves keep at least one. Counts 5, 1, 1, 10
        // (weight 17, half 8) reach only 7 before the limit, so the cut is 3 and the new box gets
        // the last colour.
        uint64_t half = b.weight / 2, acc = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < b.colours.size(); ++i) {
            acc += b.colours[i].second;
            cut = i + 1;
            if (acc >= half) break;
        }
        Box other;
        other.colours.assign(b.colours.begin() + long(cut), b.colours.end());
        b.colours.resize(cut);
        b.weight = 0;
        for (auto& c : b.colours) b.weight += c.second;
        for (auto& c : other.colours) other.weight += c.second;
        boxes.push_back(std::move(other));
    }
    // Each entry is the count-weighted mean of its box, rounded to the nearest value. Red 10 three
    // times and red 20 once give (50 + 2) / 4 = 13.
    for (auto& b : boxes) {
        uint64_t r = 0, g = 0, bl = 0;
        for (auto& c : b.colours) {
            r += uint64_t((c.first >> 16) & 255) * c.second;
            g += uint64_t((c.first >> 8) & 255) * c.second;
            bl += uint64_t(c.first & 255) * c.second;
        }
        // Taking at least 1 keeps a box whose counts are all zero from dividing by zero.
        uint64_t n = std::max<uint64_t>(1, b.weight);
        palette.push_back({uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((bl + n / 2) / n)});
    }
    return palette;
}

}  // namespace

// Rows are padded up to a multiple of four bytes. A 24-bit picture 3 wide needs 9 bytes and gets a
// stride of 12.
uint32_t DibImage::Stride() const { return ((uint32_t(bitCount) * uint32_t(width) + 31) / 32) * 4; }

namespace {
// The picture as the game holds it, built through the game's own CDIB so
// that the kit's files are written by the code that reads them.
std::unique_ptr<CDIB> ToGameDib(const DibImage& d) {
    auto dib = std::make_unique<CDIB>();
    CPalette palette;
    if (d.bitCount == 8) {
        // An 8-bit picture passes `coloursUsed` entries to the game's palette, and never fewer
        // than one.
        std::vector<PALETTEENTRY> entries(size_t(std::max(1, d.coloursUsed)));
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = {d.palette[i][0], d.palette[i][1], d.palette[i][2], 0};
        palette.CreatePalette(entries.data(), int(entries.size()));
    }
    // The game's row layout must equal this one, because the pixels are then copied as a single
    // block.
    if (!dib->CreateEmpty(d.width, d.height, d.bitCount == 8 ? &palette : nullptr) || dib->GetStride() != d.Stride())
        throw std::runtime_error("cannot create a picture");
    std::memcpy(dib->GetBits(), d.bits.data(), d.bits.size());
    return dib;
}

// Encodes into a memory file through the game's writer, `.giz` when `giz` is set and BMP
// otherwise, and returns the bytes.
std::vector<uint8_t> WriteThrough(const DibImage& d, bool giz) {
    std::unique_ptr<CDIB> dib = ToGameDib(d);
    CMemFile file;
    if (!(giz ? dib->WriteGiz(&file) : dib->Write(&file))) throw std::runtime_error("cannot write a picture");
    return file.Data();
}
}  // namespace

std::vector<uint8_t> EncodeGiz(const DibImage& d) { return WriteThrough(d, true); }

std::vector<uint8_t> EncodeBmp(const DibImage& d) { return WriteThrough(d, false); }

std::vector<uint8_t> EncodeJpeg(const DibImage& d) {
    if (d.bitCount != 24) throw std::runtime_error("JPEG pictures must be 24-bit");
    // The game's JPEG writer takes rows top first.
    const uint32_t stride = d.Stride();
    // DibImage rows are stored bottom first, as ToDib and SaveIndexed write them, so the rows are
    // reversed here.
    std::vector<uint8_t> topDown(d.bits.size());
    for (int y = 0; y < d.height; ++y)
        std::memcpy(topDown.data() + size_t(y) * stride, d.bits.data() + size_t(d.height - 1 - y) * stride, stride);
    std::vector<uint8_t> out;
    std::string error;
    // Pictures are always encoded at quality 75.
    if (!JpegEncode(topDown.data(), d.width, d.height, stride, 75, out, error))
        throw std::runtime_error("JPEG: " + error);
    return out;
}

DibImage ToDib(const Picture& p, bool eightBit, bool dither) {
    DibImage d;
    d.width = p.Width();
    d.height = p.Height();
    d.bitCount = eightBit ? 8 : 24;
    // Every entry starts as the grey i, i, i. Entries past `coloursUsed` keep that grey.
    for (int i = 0; i < 256; ++i) d.palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    const uint32_t stride = d.Stride();
    // The buffer is filled with zeros so that the padding at the end of each row stays zero.
    d.bits.assign(size_t(stride) * size_t(d.height), 0);
    const bool sprite = p.HasAlpha();
    const uint32_t key = 0xFF00FF;

    // Un-premultiplied colours, with the sprite rule: under half cover is key.
    std::vector<uint32_t> rgb(size_t(d.width) * size_t(d.height));
    std::vector<uint8_t> opaque(rgb.size(), 1);
    // The surface is flushed before its memory is read directly. Each pixel is a 32-bit word with
    // alpha in the top byte and colours premultiplied by it.
    cairo_surface_flush(p.Surface());
    const unsigned char* data = cairo_image_surface_get_data(p.Surface());
    const int cstride = cairo_image_surface_get_stride(p.Surface());
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            uint32_t px = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(cstride))[x];
            uint32_t a = px >> 24;
            uint32_t r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
            if (a != 0 && a != 255) {
                // Undoes the premultiplication with rounding. For example, a = 128 and r = 64 give
                // (16320 + 64) / 128 = 128. The cap holds rounding within 255.
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            }
            size_t i = size_t(y) * size_t(d.width) + size_t(x);
            // In a sprite, pixels under half cover and the pixel at (0, 0) always become the key
            // and are left out of the palette.
            if (sprite && (a < 128 || (x == 0 && y == 0))) {
                opaque[i] = 0;
                rgb[i] = key;
            } else {
                uint32_t c = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
                // A real colour equal to the key is moved one step off it, so it stays visible.
                if (sprite && c == key) c = 0xFE00FE;  // never the key by accident
                rgb[i] = c;
            }
        }

    // A 24-bit picture takes the colours as they are, stored blue, green, red in bottom-first
    // rows.
    if (!eightBit) {
        for (int y = 0; y < d.height; ++y) {
            uint8_t* dst = d.bits.data() + size_t(d.height - 1 - y) * stride;
            for (int x = 0; x < d.width; ++x) {
                uint32_t c = rgb[size_t(y) * size_t(d.width) + size_t(x)];
                dst[x * 3] = uint8_t(c);
                dst[x * 3 + 1] = uint8_t(c >> 8);
                dst[x * 3 + 2] = uint8_t(c >> 16);
            }
        }
        return d;
    }

    // A painted picture that a screen shows as a sprite has its transparent
    // index read from pixel (0, 0): the corner keeps its colour at index 0
    // alone, so that no pixel of the picture, however it is dithered,
    // shares it and drops out.
    const bool cornerAlone = dither && !sprite && !rgb.empty();
    // The corner is left out of the histogram, so no other entry is fitted to its colour.
    if (cornerAlone) opaque[0] = 0;
    Histogram histogram;
    {
        // The table starts with room for up to 65536 colours and grows past that if a picture has
        // more.
        ColourTable counts(std::min(rgb.size(), size_t(1) << 16));
        bool added;
        for (size_t i = 0; i < rgb.size(); ++i)
            if (opaque[i]) ++counts.At(rgb[i], added);
        histogram = counts.Sorted();
    }
    // Index 0 is reserved for the key or the corner, so median cut gets at most 255 entries.
    int first = sprite || cornerAlone ? 1 : 0;
    std::vector<std::array<uint8_t, 3>> pal = MedianCut(histogram, 256 - first);
    if (sprite) d.palette[0] = {255, 0, 255};
    if (cornerAlone) d.palette[0] = {uint8_t(rgb[0] >> 16), uint8_t(rgb[0] >> 8), uint8_t(rgb[0])};
    for (size_t i = 0; i < pal.size(); ++i) d.palette[i + size_t(first)] = pal[i];
    d.coloursUsed = int(pal.size()) + first;
    // The nearest palette entry of a colour (the first of equals). The
    // entries are searched in order of green outward from the colour's, and
    // the search stops where the green alone is farther than the best.
    struct Entry {
        int g, r, b, index;
    };
    // Reserved index 0 is not in the search, so an opaque pixel never maps to it when `first` is
    // 1.
    std::vector<Entry> byGreen;
    for (int i = first; i < d.coloursUsed; ++i) {
        const auto& q = d.palette[size_t(i)];
        byGreen.push_back({q[1], q[0], q[2], i});
    }
    std::sort(byGreen.begin(), byGreen.end(),
              [](const Entry& a, const Entry& b) { return a.g != b.g ? a.g < b.g : a.index < b.index; });
    // Caches the chosen index for each colour, including the error-shifted colours that dithering
    // asks for.
    ColourTable nearest(std::min(rgb.size(), size_t(1) << 16));
    auto lookup = [&](uint32_t c) -> uint8_t {
        bool added;
        uint32_t& known = nearest.At(c, added);
        if (!added) return uint8_t(known);
        const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
        int best = first, bestD = 1 << 30;
        auto consider = [&](const Entry& q) {
            // The distance weights red 3, green 4 and blue 2. The green term alone is a lower
            // bound on the distance, which is why both scans stop once the green gap squared times
            // 4 exceeds the best so far.
            const int dd = (r - q.r) * (r - q.r) * 3 + (g - q.g) * (g - q.g) * 4 + (b - q.b) * (b - q.b) * 2;
            // A tie goes to the lower index, so the result does not depend on the order of the
            // search.
            if (dd < bestD || (dd == bestD && q.index < best)) {
                bestD = dd;
                best = q.index;
            }
        };
        const size_t n = byGreen.size();
        // `start` is the first entry whose green is at least the colour's. The first loop climbs
        // from there, and the second goes down from the entry before it.
        const size_t start = size_t(
            std::lower_bound(byGreen.begin(), byGreen.end(), g, [](const Entry& q, int v) { return q.g < v; }) -
            byGreen.begin());
        for (size_t i = start; i < n && (byGreen[i].g - g) * (byGreen[i].g - g) * 4 <= bestD; ++i) consider(byGreen[i]);
        for (size_t i = start; i-- > 0 && (g - byGreen[i].g) * (g - byGreen[i].g) * 4 <= bestD;) consider(byGreen[i]);
        known = uint32_t(best);
        return uint8_t(best);
    };
    if (!dither) {
        for (int y = 0; y < d.height; ++y) {
            uint8_t* dst = d.bits.data() + size_t(d.height - 1 - y) * stride;
            for (int x = 0; x < d.width; ++x) {
                size_t i = size_t(y) * size_t(d.width) + size_t(x);
                // Transparent pixels and the reserved corner get index 0.
                dst[x] = opaque[i] ? lookup(rgb[i]) : 0;
            }
        }
        return d;
    }
    // Floyd-Steinberg, each row walked the other way from the last so that
    // the error leaves no drift; the key colour neither gives nor takes any.
    const int w = d.width;
    // The buffer holds two rows of error, each w + 2 wide, with the pointers set one slot in. This
    // makes x - 1 and x + 1 at the ends valid slots.
    std::vector<std::array<int, 3>> err(size_t(w + 2) * 2, {0, 0, 0});
    for (int y = 0; y < d.height; ++y) {
        uint8_t* dst = d.bits.data() + size_t(d.height - 1 - y) * stride;
        std::array<int, 3>* cur = &err[size_t(y % 2) * size_t(w + 2) + 1];
        std::array<int, 3>* below = &err[size_t((y + 1) % 2) * size_t(w + 2) + 1];
        // The next row is cleared before this row spreads its error into it, which wipes the
        // values left from two rows earlier.
        for (int x = -1; x <= w; ++x) below[x] = {0, 0, 0};
        const bool east = y % 2 == 0;
        const int step = east ? 1 : -1;
        for (int k = 0; k < w; ++k) {
            const int x = east ? k : w - 1 - k;
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!opaque[i]) {
                dst[x] = 0;
                continue;
            }
            int want[3];
            for (int c = 0; c < 3; ++c)
                want[c] = std::clamp(int((rgb[i] >> (16 - 8 * c)) & 255) + (cur[x][size_t(c)] + 8) / 16, 0, 255);
            const uint8_t best = lookup(uint32_t(want[0]) << 16 | uint32_t(want[1]) << 8 | uint32_t(want[2]));
            dst[x] = best;
            for (int c = 0; c < 3; ++c) {
                // Error is the wanted value minus the chosen entry. It is shared out 7/16 to the
                // next pixel along the walk, and 3/16, 5/16 and 1/16 to the row below, behind,
                // under and ahead.
                const int e = want[c] - int(d.palette[best][size_t(c)]);
                cur[x + step][size_t(c)] += e * 7;
                below[x - step][size_t(c)] += e * 3;
                below[x][size_t(c)] += e * 5;
                below[x + step][size_t(c)] += e;
            }
        }
    }
    return d;
}

// The format only chooses the encoder, because the bit depth is already in `d`. All three `.giz`
// formats share the `.giz` writer.
void WriteDib(const KitContext& kit, const std::string& gameName, const DibImage& d, PictureFormat format) {
    switch (format) {
    case PictureFormat::Giz24:
    case PictureFormat::Giz8:
    case PictureFormat::Giz8Dithered:
        kit.WriteBytes(gameName, EncodeGiz(d));
        break;
    case PictureFormat::Bmp24:
    case PictureFormat::Bmp8:
        kit.WriteBytes(gameName, EncodeBmp(d));
        break;
    case PictureFormat::Jpeg:
        kit.WriteBytes(gameName, EncodeJpeg(d));
        break;
    }
}

void SavePicture(const KitContext& kit, const std::string& gameName, const Picture& picture, PictureFormat format) {
    // Only Giz8Dithered dithers. Giz8 and Bmp8 are 8-bit with nearest colours, and the other
    // formats are 24-bit.
    const bool dither = format == PictureFormat::Giz8Dithered;
    const bool eightBit = dither || format == PictureFormat::Giz8 || format == PictureFormat::Bmp8;
    WriteDib(kit, gameName, ToDib(picture, eightBit, dither), format);
}

// Writes a picture that is already indexed, skipping median cut. The palette is used as given and
// each index is copied unchanged.
void SaveIndexed(const KitContext& kit, const std::string& gameName, int width, int height,
                 const std::vector<uint8_t>& indices, const std::vector<Rgb>& palette, PictureFormat format) {
    // JPEG and the 24-bit formats are rejected, because the data here is 8-bit indices.
    if (format == PictureFormat::Jpeg || format == PictureFormat::Giz24 || format == PictureFormat::Bmp24)
        throw std::runtime_error("indexed pictures are 8-bit: " + gameName);
    if (indices.size() != size_t(width) * size_t(height) || palette.size() > 256)
        throw std::runtime_error("indexed picture of the wrong size: " + gameName);
    DibImage d;
    d.width = width;
    d.height = height;
    d.bitCount = 8;
    d.coloursUsed = int(palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
        d.palette[i] = {ToByte(palette[i].r), ToByte(palette[i].g), ToByte(palette[i].b)};
    uint32_t stride = d.Stride();
    d.bits.assign(size_t(stride) * size_t(height), 0);
    // Copies the rows in reverse, since DIB rows are stored bottom first. The padding stays zero.
    for (int y = 0; y < height; ++y)
        std::memcpy(d.bits.data() + size_t(height - 1 - y) * stride, indices.data() + size_t(y) * size_t(width),
                    size_t(width));
    WriteDib(kit, gameName, d, format);
}

}  // namespace kit
