// Reads back from the screen the letters a screen wrote, as a player reads
// them. One reader for every screen: what differs is the ground the letters
// stand on, which the caller names.
//
// A letter cell is matched against the glyphs of the letter set drawn, as
// the game draws them, over that ground: a plain colour, a picture standing
// bare on the screen (a kit picture, a dialog's background), or any ground
// at all, when only the glyph's solid pixels can be known. A cell matches
// to the byte or not at all. A blank cell reads as ' ', a cell that is no
// glyph (cut, covered, written over, off the screen) as `kUnreadLetter`;
// letters read as capitals, but in a set's mixed-case twin ("... Mixed
// Case"), which writes them as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Animate/DIB.h"
#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"
#include "platform/win/Display.h"
#include "tests/support/TestFolders.h"

// What a cell that holds no glyph reads as (no letter set draws it).
inline constexpr char kUnreadLetter = '#';

// What lies under the letters on the screen.
class CLetterGround {
public:
    // Anything, or nothing known: only the pixels a glyph paints whatever
    // lies under it are compared; a blank cell cannot be told from a glyph
    // that paints nothing there.
    static CLetterGround Any() { return CLetterGround(); }
    // One colour (0xRRGGBB) everywhere.
    static CLetterGround Colour(uint32_t rgb) {
        CLetterGround g;
        g.m_kind = Kind::Colour;
        g.m_colour = rgb & 0xFFFFFF;
        return g;
    }
    // `bare`, as it stands with no letters on it, with its top left corner
    // at `at` of the screen. Only the screen's pixels over the picture and
    // inside `band` (screen coordinates; everywhere when empty) are
    // compared: a band of a line's own rows keeps the lines above and below
    // out when their cells overlap.
    static CLetterGround Picture(const CDIB& bare, CPoint at, const CRect& band = CRect()) {
        CLetterGround g;
        g.m_kind = Kind::Picture;
        g.m_picture = std::make_shared<CDIB>(bare, 0, 0, nullptr);
        if (g.m_picture->GetBitCount() != 24 && !g.m_picture->ConvertTo24Bit()) g.m_picture.reset();
        g.m_at = at;
        g.m_band = band;
        return g;
    }

    // Whether the ground under screen pixel (x, y) is known; with `rgb`,
    // its colour.
    bool Known(int x, int y, uint32_t* rgb = nullptr) const {
        switch (m_kind) {
        case Kind::Any: return false;
        case Kind::Colour:
            if (rgb) *rgb = m_colour;
            return true;
        case Kind::Picture: {
            if (!m_band.IsRectEmpty() && !m_band.PtInRect(CPoint(x, y))) return false;
            const BYTE* p = m_picture ? m_picture->GetPixelAddress(x - m_at.x, y - m_at.y) : nullptr;
            if (p && rgb) *rgb = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            return p != nullptr;
        }
        }
        return false;
    }
    bool IsAny() const { return m_kind == Kind::Any; }

private:
    enum class Kind { Any, Colour, Picture };
    Kind m_kind = Kind::Any;
    uint32_t m_colour = 0;
    std::shared_ptr<CDIB> m_picture;
    CPoint m_at;
    CRect m_band;
};

class CScreenLetters {
public:
    // `set` names a letter set of the kit's Pictures folder ("Letter Set",
    // "Letter Sets Small Light Gold"), loaded as the screens load it.
    explicit CScreenLetters(const std::string& set) {
        const std::string twin = kMixedCaseSuffix;
        m_mixed = set.size() > twin.size() && set.compare(set.size() - twin.size(), twin.size(), twin) == 0;
        m_cells = m_mixed ? kMixedCaseCells : kLetterSetCells;
        m_ok = m_set.LoadPicture(KitFile("Pictures\\" + set + ".giz").c_str(), 24, nullptr) && m_set.SetRowCount(1) &&
               m_set.SetColumnCount(m_cells);
        m_letter.assign(size_t(m_cells), kUnreadLetter);
        for (int c = 126; c > 32; --c)
            if (Glyph(char(c)) >= 0) m_letter[size_t(Glyph(char(c)))] = char(c);
    }
    bool Loaded() const { return m_ok; }
    // The cell size.
    int Width() const { return m_set.GetWidth(); }
    int Height() const { return m_set.GetHeight(); }

    // The `cells` letters standing on `ground` from screen point (x, y)
    // on, trailing blanks cut. Of the glyphs a cell matches, the one that
    // paints most reads (on a known ground at most one matches).
    std::string Read(const CLetterGround& ground, int x, int y, int cells) {
        if (!m_ok) return "#no letters#";
        std::string read;
        for (int c = 0; c < cells; ++c) {
            const int left = x + c * Width();
            char letter = kUnreadLetter;
            int most = -1;
            for (int g = -1; g < m_cells; ++g) {
                const int compared = CellShows(ground, g, left, y);
                if (compared > most) {
                    most = compared;
                    letter = g < 0 ? ' ' : m_letter[size_t(g)];
                }
            }
            read += letter;
        }
        while (!read.empty() && read.back() == ' ') read.pop_back();
        return read;
    }

    // Whether the screen shows `text` on `ground` with its first cell at
    // (x, y), laid out as the game lays out a line (a character the set
    // has no glyph for takes no room). Something must be compared: on any
    // ground, a text of blanks is never shown.
    bool Shows(const CLetterGround& ground, const std::string& text, int x, int y) {
        if (!m_ok) return false;
        int compared = 0, left = x;
        for (char ch : text) {
            const int g = ch == ' ' ? -1 : Glyph(ch);
            if (g < 0 && ch != ' ') continue;
            const int n = CellShows(ground, g, left, y);
            if (n < 0) return false;
            compared += n;
            left += Width();
        }
        return compared > 0;
    }

private:
    // The cell of `ch` in this set, as the game's writing picks it.
    int Glyph(char ch) const { return m_mixed ? MixedCaseGlyph(ch) : LetterGlyph(ch); }

    // Whether the cell at screen (x, y) shows glyph `g` (-1: none) on
    // `ground`: the number of pixels compared, -1 when one differs or lies
    // off the screen.
    int CellShows(const CLetterGround& ground, int g, int x, int y) {
        const int cw = Width(), ch = Height();
        // The glyph over the ground, or over black and over white where the
        // ground is not known: a pixel both agree on is the glyph's own.
        CDIB over[2];
        for (int k = 0; k < 2; ++k) {
            over[k].CreateEmpty(cw, ch);
            for (int v = 0; v < ch; ++v)
                for (int u = 0; u < cw; ++u) {
                    uint32_t rgb = k ? 0xFFFFFF : 0;
                    ground.Known(x + u, y + v, &rgb);
                    BYTE* p = over[k].GetPixelAddress(u, v);
                    p[0] = BYTE(rgb), p[1] = BYTE(rgb >> 8), p[2] = BYTE(rgb >> 16);
                }
            over[k].PixelsChanged();
            if (g < 0) continue;
            m_set.SetRow(0);
            m_set.Move(0, 0, FALSE);
            m_set.SetColumn(g);
            m_set.Draw(&over[k], nullptr, 1.0);
        }
        const CPixelSurface& screen = AfxGetScreen();
        int compared = 0;
        for (int v = 0; v < ch; ++v)
            for (int u = 0; u < cw; ++u) {
                const BYTE* a = over[0].GetPixelAddress(u, v);
                const BYTE* b = over[1].GetPixelAddress(u, v);
                const bool agree = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
                if (!agree || (!ground.IsAny() && !ground.Known(x + u, y + v))) continue;
                if (x + u < 0 || y + v < 0 || x + u >= screen.GetWidth() || y + v >= screen.GetHeight()) return -1;
                const uint32_t want = uint32_t(a[0]) | uint32_t(a[1]) << 8 | uint32_t(a[2]) << 16;
                if ((screen.GetPixel(x + u, y + v) & 0xFFFFFF) != want) return -1;
                ++compared;
            }
        return compared;
    }

    CPhasedSprite m_set;
    bool m_ok = false;
    bool m_mixed = false;
    int m_cells = kLetterSetCells;
    std::vector<char> m_letter;
};
