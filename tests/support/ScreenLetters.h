// Reads back from the screen the letters a screen wrote over a picture of
// the kit, as a player reads them: each letter cell is matched against the
// picture as it stands bare under it, with and without each glyph of the
// letter set drawn on it. A blank cell reads as a blank, a cell that is no
// glyph as '#'; letters read as capitals (the sets have no small ones).
#pragma once

#include <string>
#include <vector>

#include "Animate/DIB.h"
#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"
#include "platform/win/Display.h"
#include "tests/support/TestFolders.h"

class CScreenLetters {
public:
    // `set` names a letter set of the kit's Pictures folder.
    explicit CScreenLetters(const std::string& set) {
        m_ok = m_set.LoadPicture(KitFile("Pictures\\" + set + ".giz").c_str(), 24, nullptr) && m_set.SetRowCount(1) &&
               m_set.SetColumnCount(kLetterSetCells);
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
