// Reads text from the screen as a player sees it: whether the window shows
// a text in one of the kit's letter sets at a given place, whatever ground
// the letters stand on. Each glyph is drawn twice, on black and on white;
// the pixels that come out alike are the ones the letter paints whole, and
// every one of them must be on the screen where the text stands.
#pragma once

#include <string>

#include "Animate/DIB.h"
#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"
#include "platform/win/Display.h"
#include "tests/support/TestFolders.h"

// The kit's letter set `name` ("Letter Set", "Letter Sets Small Light
// Gold"), as the screens load it; false when it cannot be read.
inline bool LoadKitLetters(CPhasedSprite& set, const std::string& name) {
    return set.LoadPicture(KitFile("Pictures\\" + name + ".giz").c_str(), 24, nullptr) && set.SetRowCount(1) &&
           set.SetColumnCount(kLetterSetCells);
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
    DrawLetters(&set, &dark, all, text.c_str(), 0, 0, 1.0);
    DrawLetters(&set, &light, all, text.c_str(), 0, 0, 1.0);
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
