/*
 * Maps characters to glyph cells of a letter set, measures text and draws it one cell at a time.
 * All of it uses the cell size stored by SetLetterCellSize. DrawLetters moves a pen by that size,
 * and LetterTextRect uses the same size to predict the area the text covers.
 */
#include "Animate/LetterSet.h"

#include <cstring>

namespace {
// Both stay zero until SetLetterCellSize is called, so until then text measures zero wide and the
// pen never moves.
int g_letterWidth = 0;
int g_letterHeight = 0;
}  // namespace

int LetterGlyph(char ch) {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a';
    if (ch >= '0' && ch <= '9') return 26 + ch - '0';
    static const char marks[] = "/.,;:'\"?-%![]()+*@\\";
    // The null check is needed because strchr finds the string's own terminator when asked for
    // '\0'. Example: '?' is mark 7, so it maps to cell 43.
    const char* at = ch ? std::strchr(marks, ch) : nullptr;
    return at ? 36 + int(at - marks) : -1;
}

int MixedCaseGlyph(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // '!' gives 0 and '~' gives 93. A space, a control byte or a byte above 126 gets cell 30, the
    // question mark's.
    return c > ' ' && c <= '~' ? int(c - '!') : int('?' - '!');
}

void SetLetterCellSize(int width, int height) {
    g_letterWidth = width;
    g_letterHeight = height;
}
int GetLetterWidth() { return g_letterWidth; }
int GetLetterHeight() { return g_letterHeight; }

CRect LetterTextRect(const char* text, int x, int y) {
    int lines = 1, longest = 0, length = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n') {
            ++lines;
            // The newline itself starts the new line's count at 1. Example: "AB\nC" gives 2 lines
            // with the longest 2 long. Null or empty text gives a zero-wide rectangle one line
            // tall.
            length = 1;
        } else {
            ++length;
        }
        longest = std::max(longest, length);
    }
    return CRect(x, y, x + longest * g_letterWidth, y + lines * g_letterHeight);
}

void DrawLetters(CPhasedSprite* set, CDIB* target, const CRect& bounds, const char* text, int x, int y, double factor,
                 bool mixedCase) {
    if (set == nullptr || target == nullptr || text == nullptr) return;
    // Only row 0 is used; each glyph then picks its column.
    set->SetRow(0);
    int penX = x, penY = y;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            penX = x;
            penY += g_letterHeight;
            continue;
        }
        if (*p == ' ') {
            penX += g_letterWidth;
            continue;
        }
        int glyph = mixedCase ? MixedCaseGlyph(*p) : LetterGlyph(*p);
        // An unmapped character does not move the pen, unlike a space.
        if (glyph < 0) continue;
        set->Move(penX, penY, TRUE);
        CRect cell = set->GetBounds();
        // IntersectRect is nonzero only when the overlap is non-empty, and it trims the cell so a
        // glyph only partly inside `bounds` draws only its inside part.
        if (cell.IntersectRect(&cell, &bounds)) {
            set->SetColumn(glyph);
            if (factor == 1.0)
                set->Draw(target, &cell, 1.0);
            else
                set->DrawPhaseClipped(target, &cell, factor);
        }
        penX += g_letterWidth;
    }
}
