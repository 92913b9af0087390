// The one rule for figures written in the game's book face. Its figures are
// old-style: a 0 reads as an o ("demo05" as "demoo5") and a 3, 4, 5, 7 or 9
// hangs below the line. Wherever its words carry figures (the letter sets,
// the message boxes, the kit's pictures) the figures are set in a serif
// with lining ones, a little smaller so that they stand as high as the
// capitals; the words around them stay in the book face.
#pragma once

#include <string>

inline constexpr const char* kBookFace = "EB Garamond";
inline constexpr const char* kFiguresFace = "Liberation Serif";
// The figures' size to the book face's.
inline constexpr double kFiguresScale = 0.86;

inline bool IsFigure(char c) { return c >= '0' && c <= '9'; }

// Calls `run(part, figures)` for each stretch of `text`, in order, that is
// all figures (`figures` true) or holds none.
template <class Run>
void ForEachFigureRun(const std::string& text, Run run) {
    for (size_t at = 0; at < text.size();) {
        const bool figures = IsFigure(text[at]);
        size_t end = at;
        while (end < text.size() && IsFigure(text[end]) == figures) ++end;
        run(text.substr(at, end - at), figures);
        at = end;
    }
}
