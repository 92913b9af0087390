// A third game that plays the demos two players recorded: headless in the
// test's own process, run step by step.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "net/DemoFile.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"
#include "tests/support/GameRun.h"
#include "tests/support/TestFolders.h"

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

// A demo the kit ships, whole, and where its parts begin: files cut or
// damaged at those places stand in the player's demo folder.
struct CDemoCuts {
    std::filesystem::path folder;
    std::vector<BYTE> good;
    size_t scenarioAt = 0, armiesAt = 0;
    explicit CDemoCuts(COrvaneView& view) : folder(AfxResolvePath(view.GetDemoFolder().GetString())) {
        std::filesystem::create_directories(folder);
        std::filesystem::path shipped;
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(KitFolder() / "Demos"))
            if (e.path().extension() == ".dat" && (shipped.empty() || e.path() < shipped)) shipped = e.path();
        EXPECT_FALSE(shipped.empty()) << "the kit ships no demo";
        std::ifstream in(shipped, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        CDemoFile parsed;
        CString why;
        EXPECT_TRUE(ParseDemo(good.data(), good.size(), parsed, why)) << why.GetString();
        scenarioAt = 4 + size_t(parsed.description.GetLength()) + 1 + 10;
        armiesAt = scenarioAt + parsed.setup.scenario.size();
    }
    std::vector<BYTE> Cut(size_t size) const { return std::vector<BYTE>(good.begin(), good.begin() + long(size)); }
    // The demo with the word at `at` replaced.
    std::vector<BYTE> With(size_t at, uint32_t word) const {
        std::vector<BYTE> b = good;
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = BYTE(word >> (8 * i));
        return b;
    }
    // The demo with its battle's first bytes spoilt: its set-up reads
    // whole (the list offers it), its battle does not load.
    std::vector<BYTE> BattleSpoilt() const {
        std::vector<BYTE> b = good;
        for (size_t i = 0; i < 4; ++i) b[scenarioAt + i] ^= 0xFF;
        return b;
    }
    std::filesystem::path Write(const char* name, const std::vector<BYTE>& bytes) const {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder / name;
    }
};
