// The player's own files met through the real game: what start-up does with
// a profile that is not one, and what it leaves behind a save cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/afx/MessageBox.h"
#include "tests/support/ArchiveBytes.h"
#include "net/DemoFile.h"
#include "tests/support/DemoViewer.h"
#include "tests/support/GameRun.h"

namespace fs = std::filesystem;

namespace {
std::vector<BYTE> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool AnyShownMessageHas(const std::string& part) {
    for (const std::string& m : AfxGetShownMessages())
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// A whole profile as the game writes it, with one named player.
std::vector<BYTE> ProfileOfOnePlayer() {
    CPlayerRoster roster;
    roster.Players[3].Name = "Hana";
    roster.Players[3].Rating = 1234;
    roster.CurrentPlayer = 3;
    return StoreBytes([&](CArchive& ar) { roster.Serialize(ar); });
}
}  // namespace

// A profile that cannot be the game's is damaged: start-up says so, leaves
// it as it is and keeps it aside at the first store, as a cut one; it is
// never read as a roster of no players and written over with the defaults.
TEST(PlayerFiles, StartUpKeepsAProfileOfZerosOrWithBytesPastItsEndAside) {
    const size_t wholeLength = ProfileOfOnePlayer().size();
    const uint64_t fiveGiB = uint64_t(5) << 30;
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        uint64_t sparseLength;  // the file is extended (with zeros) to this
    } cases[] = {
        {"zeros of an empty roster's length", std::vector<BYTE>(4 + 10 * (4 + 5 * 4), 0), 0},
        {"zeros of a real profile's length", std::vector<BYTE>(wholeLength, 0), 0},
        {"a sparse file of 5 GiB of zeros", {}, fiveGiB},
        {"a real profile followed by 5 GiB of zeros", ProfileOfOnePlayer(), fiveGiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameRun run;
        fs::create_directories(run.SavedDataFolder());
        const fs::path profile = run.SavedDataFolder() / "Profile.vlm";
        {
            std::ofstream out(profile, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        }
        if (c.sparseLength) fs::resize_file(profile, c.sparseLength);
        const uint64_t length = fs::file_size(profile);
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(AnyShownMessageHas("ERROR: The player profile is damaged"));
        EXPECT_TRUE(AnyShownMessageHas(profile.string() + " cannot be loaded!"));
        // Start-up wrote nothing over it: it is where it was, or kept aside
        // already by a store of the start-up.
        const fs::path kept = run.SavedDataFolder() / "Profile damaged.vlm";
        if (!fs::exists(kept)) {
            EXPECT_EQ(fs::file_size(profile), length);
            // The first store keeps it aside, whole, and says so.
            AfxClearShownMessages();
            run.View()->GetDocument()->StoreProfile();
        }
        ASSERT_TRUE(fs::exists(kept));
        EXPECT_EQ(fs::file_size(kept), length);
        if (!c.sparseLength) EXPECT_EQ(ReadAll(kept), c.bytes);
        EXPECT_TRUE(AnyShownMessageHas("It is kept as " + kept.string()));
        EXPECT_FALSE(fs::exists(run.SavedDataFolder() / "Profile damaged 2.vlm"));
    }
}

// A game killed while writing leaves "<name>.XXXXXX" beside the file; the
// next start removes those of the game's own files once they are stale,
// and nothing else.
TEST(PlayerFiles, StartUpRemovesStaleTemporaryFilesOfItsOwnNamesOnly) {
    CGameRun run;
    const fs::path saved = run.SavedDataFolder();
    const fs::path config = fs::path(run.ConfigFolder()) / "velmor";
    fs::create_directories(saved);
    fs::create_directories(config);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    struct Case {
        fs::path file;
        bool stale;
        bool removed;
    } cases[] = {
        {saved / "Autosave.sav.AbC123", true, true},
        {saved / "Saved Game 3.sav.x9Y8z7", true, true},
        {saved / "Profile.vlm.Q1w2E3", true, true},
        {saved / "Single Campaign.ssv.000aaa", true, true},
        {saved / "D2A0.sav.kLmNoP", true, true},
        {config / "settings.ZZzz99", true, true},
        {saved / "Saved Game 1.sav.R4t5Y6", false, false},  // another game may be writing it
        {saved / "notes.txt.ABCDEF", true, false},           // not a name of the game's
        {saved / "Autosave.sav.AB", true, false},            // not a temporary's tail
        {saved / "Autosave.sav.AB-CDE", true, false},
    };
    for (const Case& c : cases) {
        std::ofstream(c.file, std::ios::binary) << std::string(1000, 'x');
        if (c.stale) fs::last_write_time(c.file, old);
    }
    ASSERT_TRUE(run.Start());
    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
}

// A demo far larger than any demo is refused in words, not passed over in
// silence; a demo whose recording never ended (the game was killed while it
// recorded) plays, and says it was cut short.
TEST(PlayerFiles, AHugeDemoIsRefusedInWordsAndACutOneSaysSoWhenItPlays) {
    CGameRun run;
    COrvaneView* view = StartDemoViewer(run);
    ASSERT_NE(view, nullptr);
    const fs::path demos = fs::path(view->GetDemoFolder().GetString());
    fs::create_directories(demos);

    const fs::path huge = demos / "demo90.dat";
    std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(DemoFormat::kMagic), 4);
    fs::resize_file(huge, uint64_t(81) << 20);
    AfxClearShownMessages();
    EXPECT_FALSE(view->PlayDemo(huge.string().c_str()));
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    EXPECT_TRUE(AnyShownMessageHas("ERROR: The demo " + huge.string() + " is not played"));

    fs::path recorded;
    for (const fs::directory_entry& e : fs::directory_iterator(KitFolder() / "Demos"))
        if (e.path().extension() == ".dat" && (recorded.empty() || e.path() < recorded)) recorded = e.path();
    ASSERT_FALSE(recorded.empty()) << "the kit ships no demo";
    std::vector<BYTE> bytes = ReadAll(recorded);
    const std::vector<BYTE> end = EncodeDemoEnd(0);
    ASSERT_GE(bytes.size(), end.size());
    ASSERT_TRUE(std::equal(end.begin(), end.begin() + 4, bytes.end() - std::ptrdiff_t(end.size())))
        << "a recorded demo ends with its end record";
    bytes.resize(bytes.size() - end.size());
    const fs::path cut = demos / "demo91.dat";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(view->PlayDemo(cut.string().c_str()));
    EXPECT_EQ(view->GameMode, MODE_BATTLE);
    EXPECT_TRUE(LogHas(view, "ERROR: The demo was cut short"));
    view->LeaveDemoPlayback(FALSE);

}
