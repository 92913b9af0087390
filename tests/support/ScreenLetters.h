// Reads back from the screen the letters a screen wrote, as a player reads
// them. `ScreenShowsLetters` tells whether a given text stands whole at a
// place, whatever ground the letters stand on; `CScreenLetters` reads what
// a screen wrote over a picture of the kit, cell by cell: each letter cell
// is matched against the picture as it stands bare under it, with and
// without each glyph of the letter set drawn on it. A blank cell reads as a
// blank, a cell that is no glyph as '#'; letters read as capitals (the sets
// have no small ones). `ScreenShowsLetters` also reads a mixed-case twin.
#pragma once

#include <string>
#include <vector>

#include "Animate/DIB.h"
#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"
#include "platform/win/Display.h"
#include "tests/support/TestFolders.h"

// Whether the letter set `name` is a mixed-case twin ("... Mixed Case").
inline bool IsMixedCaseLetters(const std::string& name) {
    const std::string suffix = kMixedCaseSuffix;
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The kit's letter set `name` ("Letter Set", "Letter Sets Small Light
// Gold", a twin "... Mixed Case"), as the screens load it; false when it
// cannot be read.
inline bool LoadKitLetters(CPhasedSprite& set, const std::string& name) {
    return set.LoadPicture(KitFile("Pictures\\" + name + ".giz").c_str(), 24, nullptr) && set.SetRowCount(1) &&
           set.SetColumnCount(IsMixedCaseLetters(name) ? kMixedCaseCells : kLetterSetCells);
}

// Whether the screen shows `text` in the letters `name` with its first cell
// at (x, y); a text with no letter that paints anything is never shown.
inline bool ScreenShowsLetters(const std::string& name, const std::string& text, int x, int y) {
    CPhasedSprite set;
    if (!LoadKitLetters(set, name)) return false;
    const int cw = set.GetWidth(), ch = set.GetHeight();
    const int w = cw * int(text.size() + 1);
    CDIB dark, light;
    dark.CreateEmpty(w, ch);
    light.CreateEmpty(w, ch);
    dark.FillPixels(CRect(0, 0, w, ch), 0x000000);
    light.FillPixels(CRect(0, 0, w, ch), 0xFFFFFF);
    const CRect all(0, 0, w, ch);
    // Laid out in the set's own cells; the game's cell size is given back.
    const int gameWidth = GetLetterWidth(), gameHeight = GetLetterHeight();
    SetLetterCellSize(cw, ch);
    const bool mixed = IsMixedCaseLetters(name);
    DrawLetters(&set, &dark, all, text.c_str(), 0, 0, 1.0, mixed);
    DrawLetters(&set, &light, all, text.c_str(), 0, 0, 1.0, mixed);
    SetLetterCellSize(gameWidth, gameHeight);
    const CPixelSurface& screen = AfxGetScreen();
    int painted = 0;
    for (int py = 0; py < ch; ++py)
        for (int px = 0; px < w; ++px) {
            const BYTE* a = dark.GetPixelAddress(px, py);
            const BYTE* b = light.GetPixelAddress(px, py);
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) continue;
            if (x + px >= screen.GetWidth() || y + py >= screen.GetHeight()) return false;
            const uint32_t want = a[0] | a[1] << 8 | a[2] << 16;
            if ((screen.GetPixel(x + px, y + py) & 0xFFFFFF) != want) return false;
            ++painted;
        }
    return painted > 0;
}

class CScreenLetters {
public:
    // `set` names a letter set of the kit's Pictures folder.
    explicit CScreenLetters(const std::string& set) {
        m_ok = LoadKitLetters(m_set, set);
        for (int c = 126; c >= 32; --c)
            if (LetterGlyph(char(c)) >= 0) m_letter[size_t(LetterGlyph(char(c)))] = char(c);
    }
    bool Loaded() const { return m_ok; }
    int Width() const { return m_set.GetWidth(); }
    int Height() const { return m_set.GetHeight(); }

    // The `cells` letters written at (x, y) of `bare` (true colour), which
    // stands on the screen with its top left corner at `origin`, trailing
    // blanks cut. Only the rows of each cell inside `band` (picture
    // coordinates) are compared, so that the lines above and below, when
    // their cells overlap this one's, do not disturb the reading.
    std::string Read(const CDIB& bare, CPoint origin, int x, int y, int cells, const CRect& band) {
        if (!m_ok) return "#no letters#";
        const int cw = Width(), ch = Height();
        const CPixelSurface& screen = AfxGetScreen();
        std::string read;
        for (int c = 0; c < cells; ++c) {
            const int left = x + c * cw;
            CDIB cell;
            cell.CreateEmpty(cw, ch);
            const auto reset = [&] {
                for (int v = 0; v < ch; ++v)
                    for (int u = 0; u < cw; ++u) {
                        const BYTE* from = bare.GetPixelAddress(left + u, y + v);
                        BYTE* to = cell.GetPixelAddress(u, v);
                        if (from && to) to[0] = from[0], to[1] = from[1], to[2] = from[2];
                    }
                cell.PixelsChanged();
            };
            const auto shown = [&] {
                for (int v = 0; v < ch; ++v)
                    for (int u = 0; u < cw; ++u) {
                        if (!band.PtInRect(CPoint(left + u, y + v)) || !bare.GetPixelAddress(left + u, y + v)) continue;
                        const BYTE* p = cell.GetPixelAddress(u, v);
                        const uint32_t want = p[0] | p[1] << 8 | p[2] << 16;
                        if ((screen.GetPixel(origin.x + left + u, origin.y + y + v) & 0xFFFFFF) != want) return false;
                    }
                return true;
            };
            reset();
            char letter = shown() ? ' ' : '#';
            for (int g = 0; g < kLetterSetCells && letter == '#'; ++g) {
                reset();
                m_set.Move(0, 0, FALSE);
                m_set.SetColumn(g);
                m_set.Draw(&cell, nullptr, 1.0);
                if (shown()) letter = m_letter[size_t(g)];
            }
            read += letter;
        }
        while (!read.empty() && read.back() == ' ') read.pop_back();
        return read;
    }

private:
    CPhasedSprite m_set;
    bool m_ok = false;
    char m_letter[kLetterSetCells] = {};
};
