// Whether the screen shows a wait's sign whole on its plate, as a player
// reads it.
#pragma once

#include <string>
#include <vector>

#include "shell/OrvaneView.h"
#include "tests/support/ScreenLetters.h"

// `sign` stands on the view's waiting plate in the screen's letters or the
// small ones, on one line or broken before its first hint (" [").
inline bool WaitingSignOnScreen(const COrvaneView& view, const std::string& sign) {
    const CRect plate = view.WaitingBannerRect;
    const std::string cut = " [";
    std::vector<std::vector<std::string>> forms = {{sign}};
    if (sign.find(cut) != std::string::npos)
        forms.push_back({sign.substr(0, sign.find(cut)), sign.substr(sign.find(cut) + 1)});
    for (const char* name : {"Letter Set", "Letter Sets Small Light Gold"}) {
        CScreenLetters letters(name);
        if (!letters.Loaded()) continue;
        for (const auto& lines : forms) {
            bool all = true;
            for (size_t i = 0; i < lines.size() && all; ++i)
                all = letters.Shows(CLetterGround::Any(), lines[i], plate.left + COrvaneView::kNoticePad,
                                    plate.top + COrvaneView::kNoticeRise + int(i) * letters.Height());
            if (all) return true;
        }
    }
    return false;
}
