// What the headless screen shows in an area, and whether it changed only
// inside one: for checks that a drawing kept to its own place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Animate/CommandButton.h"
#include "Animate/Icon.h"
#include "platform/win/Display.h"
#include "shell/OrvaneView.h"
#include "tests/support/GameRun.h"

// The screen's pixels in `area`, row by row.
inline std::vector<uint32_t> PixelsIn(CGameRun& run, const CRect& area) {
    std::vector<uint32_t> out;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) out.push_back(run.ScreenPixel(x, y));
    return out;
}

// The pixels of `area`, outside `except`, where the screen shows something
// other than the view's background picture: what is drawn over the screen's
// ground there (0 for a button hidden, or covered by `except`).
inline int DrawnOverBackground(CGameRun& run, COrvaneView& view, const CRect& area, const CRect& except = CRect()) {
    CDIB& ground = view.GetBackground();
    const int bytes = ground.GetBitCount() / 8;
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (except.PtInRect(CPoint(x, y))) continue;
            const BYTE* p = ground.GetPixelAddress(x, y);
            if (!p || bytes < 3) continue;
            const uint32_t under = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            n += (run.ScreenPixel(x, y) & 0xFFFFFF) != under;
        }
    return n;
}

// Whether the screen differs from `before` only inside `inside`; the
// pixels changed inside it are counted in `changedInside`. What changes in
// `lively` (a line the screen writes on its own meanwhile) is not counted.
inline bool ChangedOnlyIn(const CPixelSurface& before, const CRect& inside, int* changedInside = nullptr,
                          const CRect& lively = CRect(0, 0, 0, 0)) {
    const CPixelSurface& now = AfxGetScreen();
    bool outside = false;
    int in = 0;
    for (int y = 0; y < now.GetHeight(); ++y)
        for (int x = 0; x < now.GetWidth(); ++x)
            if (now.GetPixel(x, y) != before.GetPixel(x, y) && !lively.PtInRect(CPoint(x, y))) {
                if (inside.PtInRect(CPoint(x, y))) ++in;
                else outside = true;
            }
    if (changedInside) *changedInside = in;
    return !outside;
}

// The view's pictures that `area` meets: its icons shown, its buttons and
// (with `sign`) its waiting sign, each named with its place; empty when
// none.
inline std::string PicturesMet(COrvaneView& view, const CRect& area, bool sign = true) {
    std::string met;
    auto note = [&](const char* what, int id, const CRect& r) {
        CRect both;
        if (!both.IntersectRect(&r, &area)) return;
        met += std::string(what) + " " + std::to_string(id) + " at " + std::to_string(r.left) + "," +
               std::to_string(r.top) + "-" + std::to_string(r.right) + "," + std::to_string(r.bottom) + "; ";
    };
    for (POSITION pos = view.GetIcons().GetHeadPosition(); pos;) {
        const auto* icon = static_cast<const CIcon*>(view.GetIcons().GetNext(pos));
        if (icon->m_bEnabled) note("icon", icon->m_nId, icon->GetRect());
    }
    for (POSITION pos = view.GetButtons().GetHeadPosition(); pos;) {
        const auto* b = static_cast<const CCommandButton*>(view.GetButtons().GetNext(pos));
        note("button", b->GetId(), b->GetRect());
    }
    if (sign && !view.WaitingBannerText.IsEmpty()) note("the waiting sign", 0, view.WaitingBannerRect);
    return met;
}
