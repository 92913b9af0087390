// Clicks into a modal dialog of the real game run headless: scheduled
// before the dialog opens, they reach whatever dialog holds the mouse then.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Animate/GameDialog.h"
#include "tests/support/GameRun.h"

// Clicks at points of the dialog that holds the mouse (relative to its
// corner), one every 20 ms from `start` on.
inline void ClickDialog(CGameRun& run, DWORD start, std::vector<CPoint> points) {
    DWORD at = start;
    for (CPoint p : points) {
        run.Display().After(at, [p] {
            CWnd* dlg = CWnd::GetCapture();
            ASSERT_NE(dlg, nullptr);
            CRect r;
            dlg->GetWindowRect(&r);
            AfxInputMouseButton(0, true, r.left + p.x, r.top + p.y);
            AfxInputMouseButton(0, false, r.left + p.x, r.top + p.y);
        });
        at += 20;
    }
}

// A click on the button `id` of the innermost modal dialog, as a step to
// schedule before the dialog opens.
inline std::function<void()> ClickOnDialogButton(int id) {
    return [id] {
        auto* dlg = dynamic_cast<CGameDialog*>(AfxGetModal());
        CCommandButton* b = dlg ? dlg->GetButtons().FindById(id) : nullptr;
        ASSERT_NE(b, nullptr) << "no button " << id;
        CRect w;
        dlg->GetWindowRect(&w);
        const CPoint at = b->GetRect().CenterPoint();
        AfxInputMouseButton(0, true, w.left + at.x, w.top + at.y);
        AfxInputMouseButton(0, false, w.left + at.x, w.top + at.y);
    };
}
