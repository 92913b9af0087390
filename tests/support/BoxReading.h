// A message box of the real game run headless, read as a player reads it:
// watched from inside the game's loops, it is answered with Enter once it
// has stood for a while, unless something else closed it first.
#pragma once

#include <functional>
#include <memory>

#include "platform/win/Dialog.h"
#include "platform/win/MessageBoxDlg.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/GameRun.h"

struct CBoxReading {
    HWND box = nullptr;
    // The game's passes the box stood before it was read or went.
    int passesUp = 0;
    // It went before it was read; it was read.
    bool gone = false, read = false;
};

// Whether the whole of `box` stands on the screen as it drew itself (every
// other pixel of it compared): nothing over it, nothing of it left out.
inline bool OnScreenWhole(CWnd& box) {
    CRect r;
    box.GetWindowRect(&r);
    CPixelSurface& own = box.GetSurface();
    if (own.IsEmpty()) return false;
    const CPixelSurface& screen = AfxGetScreen();
    for (int y = 0; y < own.GetHeight(); y += 2)
        for (int x = 0; x < own.GetWidth(); x += 2)
            if ((screen.GetPixel(r.left + x, r.top + y) & 0xFFFFFF) != (own.GetPixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

// Watches every 20 ms of the game's clock for the next message box; the
// box is read once it has stood `passes` passes. The watch ends there, or
// when the box goes unread.
inline std::shared_ptr<CBoxReading> ReadNextBox(CGameRun& run, int passes = 25) {
    auto reading = std::make_shared<CBoxReading>();
    auto watch = std::make_shared<std::function<void()>>();
    CGameRun* game = &run;
    *watch = [game, passes, reading, watch] {
        HWND top = AfxGetModal();
        if (!reading->box && dynamic_cast<CMessageBoxDlg*>(top)) reading->box = top;
        if (reading->box) {
            if (top != reading->box) {
                reading->gone = true;
                return;
            }
            if (++reading->passesUp == passes) {
                AfxInputKey(VK_RETURN, true);
                AfxInputKey(VK_RETURN, false);
                reading->read = true;
                return;
            }
        }
        game->Display().After(20, *watch);
    };
    run.Display().After(20, *watch);
    return reading;
}

// Runs the game `ms` of its clock, closing every dialog or box that comes
// up meanwhile (looked at from the game's own loop, whichever runs: a
// box's too); how many came.
inline int RunClosingDialogs(CGameRun& run, int ms) {
    auto count = std::make_shared<int>(0);
    auto last = std::make_shared<const CDialog*>(nullptr);
    auto look = std::make_shared<std::function<void()>>();
    CGameRun* game = &run;
    const DWORD until = run.Now() + DWORD(ms);
    *look = [game, count, last, look, until] {
        if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) {
            if (dlg != *last) ++*count;
            *last = dlg;
            dlg->EndDialog(IDCANCEL);
        }
        if (game->Now() < until) game->Display().After(10, *look);
    };
    run.Display().After(10, *look);
    run.Run(DWORD(ms) + 20);
    // The look holds itself to arm its next pass: let it go, or it outlives
    // the run. A pass still queued finds the time up and arms none.
    *look = nullptr;
    return *count;
}
