// Reads the message log back from the screen as a player reads it: every
// letter cell of the log's plate is matched against the glyphs of the kit's
// mixed-case letters of the plate's size (their capitals and marks are the
// log's own letters too). A blank cell reads as a blank, a cell that is no
// glyph as '#'. Lines are joined by a blank, last drawn last, as LogHolds
// reads the log's entries.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Animate/DIB.h"
#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"
#include "platform/win/Display.h"
#include "shell/OrvaneView.h"
#include "tests/support/TestFolders.h"

inline std::string ReadLogFromScreen(COrvaneView& view) {
    const CRect plate = view.GetLogArea();
    const int lines = int(view.NoticeLinesDrawn.size());
    if (lines == 0 || plate.Width() <= 1) return "";
    const int pad = COrvaneView::kNoticePad, rise = COrvaneView::kNoticeRise;
    const int lh = (plate.Height() - 2 * rise) / lines;
    const std::string name = lh >= 18 ? "Letter Set" : "Letter Sets Small Light Gold";
    CPhasedSprite set;
    if (!set.LoadPicture(KitFile("Pictures\\" + name + kMixedCaseSuffix + ".giz").c_str(), 24, nullptr) ||
        !set.SetRowCount(1) || !set.SetColumnCount(kMixedCaseCells))
        return "#no letters#";
    const int cw = set.GetWidth(), ch = set.GetHeight();
    const CPixelSurface& screen = AfxGetScreen();
    const uint32_t ink = screen.GetPixel(plate.left + 1, plate.top + 1) & 0xFFFFFF;
    // Every glyph as it stands on the plate.
    std::vector<CDIB> glyphs(kMixedCaseCells);
    for (int g = 0; g < kMixedCaseCells; ++g) {
        glyphs[size_t(g)].CreateEmpty(cw, ch);
        glyphs[size_t(g)].FillPixels(CRect(0, 0, cw, ch), ink);
        set.Move(0, 0, FALSE);
        set.SetColumn(g);
        set.Draw(&glyphs[size_t(g)], nullptr, 1.0);
    }
    auto cellIs = [&](const CDIB* glyph, int left, int top) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                uint32_t want = ink;
                if (glyph) {
                    const BYTE* p = glyph->GetPixelAddress(x, y);
                    want = p[0] | p[1] << 8 | p[2] << 16;
                }
                if ((screen.GetPixel(left + x, top + y) & 0xFFFFFF) != want) return false;
            }
        return true;
    };
    std::string text;
    const int columns = (plate.Width() - 2 * pad) / cw;
    for (int line = 0; line < lines; ++line) {
        std::string read;
        const int top = plate.top + rise + line * lh;
        for (int c = 0; c < columns; ++c) {
            const int left = plate.left + pad + c * cw;
            char letter = '#';
            if (cellIs(nullptr, left, top)) letter = ' ';
            for (int g = 0; g < kMixedCaseCells && letter == '#'; ++g)
                if (cellIs(&glyphs[size_t(g)], left, top)) letter = char('!' + g);
            read += letter;
        }
        while (!read.empty() && read.back() == ' ') read.pop_back();
        text += (text.empty() ? "" : " ") + read;
    }
    return text;
}

// The home folder set to `home` for the object's lifetime: a test's own
// folders then stand in the player's home, as a player's files do, and the
// log tells them with "~".
class CHomeFolderAs {
public:
    explicit CHomeFolderAs(const std::filesystem::path& home) {
        if (const char* old = std::getenv("HOME")) m_old = old;
        setenv("HOME", home.c_str(), 1);
    }
    ~CHomeFolderAs() {
        if (m_old) setenv("HOME", m_old->c_str(), 1);
        else unsetenv("HOME");
    }
    CHomeFolderAs(const CHomeFolderAs&) = delete;
    CHomeFolderAs& operator=(const CHomeFolderAs&) = delete;

private:
    std::optional<std::string> m_old;
};
