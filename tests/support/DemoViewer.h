// A third game that plays the demos two players recorded: headless in the
// test's own process, run step by step.
#pragma once

#include "shell/OrvaneView.h"
#include "tests/support/GameRun.h"

// Starts `run` and takes it to the main menu at the fastest speed, where
// demos are played from; null when it does not get there.
inline COrvaneView* StartDemoViewer(CGameRun& run) {
    if (!run.Start()) return nullptr;
    COrvaneView* view = run.View();
    run.Click(500, 500);
    if (!view || view->GameMode != MODE_MAIN_MENU) return nullptr;
    view->GetDocument()->GetRoster().SpeedValue = 0;
    return view;
}

// Steps the demo `view` plays until its battle ends, at most `steps` steps;
// the view is left at the battle's last step. False when it did not end.
inline bool PlayDemoToItsEnd(COrvaneView& view, int steps) {
    for (int i = 0; i < steps && view.GameMode == MODE_BATTLE; ++i) {
        if (!view.RunBattleStep()) return true;
        view.StepDemoPlayback();
    }
    return false;
}
