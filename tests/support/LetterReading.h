// Reads back from a dialog's pixels the letters it wrote with a letter set.
// Each cell of a line is matched against every glyph of the set drawn, as
// the game draws it, on the dialog's own background: a letter reads only
// when it stands whole where it was written, over bare ground. A cell that
// is cut, covered or written over reads as '?'.
#pragma once

#include <cstdlib>
#include <string>

#include "Animate/GameDialog.h"
#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"

// What the letter sets of the kit hold that the dialogs write.
inline constexpr const char* kReadableLetters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;-/()!?'%";

// The `cells` letters of `letterSet` written at (x, y) on `dlg`'s surface,
// spaces included; empty when the set, the surface or the background is
// missing.
inline std::string ReadLetterLine(CGameDialog& dlg, const char* letterSet, int x, int y, int cells) {
    CPhasedSprite set;
    const CString file = dlg.m_strPictureFolder + letterSet + ".giz";
    if (!set.LoadPicture(file, dlg.m_nColourDepth, nullptr) || !set.SetRowCount(1) ||
        !set.SetColumnCount(kLetterSetCells))
        return {};
    CDIB* surface = dlg.GetSurface();
    if (!surface || dlg.GetBackground().IsEmpty()) return {};
    const int w = set.GetWidth(), h = set.GetHeight();
    std::string read;
    for (int i = 0; i < cells; ++i) {
        const CRect cell(x + i * w, y, x + (i + 1) * w, y + h);
        char best = '?';
        long bestApart = -1;
        for (const char* c = kReadableLetters; *c; ++c) {
            CDIB drawn(dlg.GetBackground(), 0, 0, &cell);
            if (drawn.GetWidth() != w || drawn.GetHeight() != h) return read + '?';
            if (drawn.GetBitCount() != 24 && !drawn.ConvertTo24Bit()) return {};
            const char text[2] = {*c, 0};
            DrawLetters(&set, &drawn, drawn.GetBounds(), text, 0, 0, 1.0);
            long apart = 0;
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px) {
                    const BYTE* a = drawn.GetPixelAddress(px, py);
                    const BYTE* b = surface->GetPixelAddress(cell.left + px, cell.top + py);
                    if (!a || !b) return read + '?';
                    for (int k = 0; k < 3; ++k) apart += std::abs(int(a[k]) - int(b[k]));
                }
            if (bestApart < 0 || apart < bestApart) {
                bestApart = apart;
                best = *c;
            }
        }
        // A letter drawn as the game draws it matches to the byte, bar the
        // rounding of a blend.
        read += bestApart <= long(w) * h ? best : '?';
    }
    return read;
}
