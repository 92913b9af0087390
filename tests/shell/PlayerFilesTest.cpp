// The player's own files met through the real game: what start-up does with
// a profile that is not one or one of a newer game, with the settings and
// with what a save cut short left behind; demos that are damaged, and
// demos whose recording cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/afx/Bytes.h"
#include "platform/afx/File.h"
#include "platform/afx/FileKeeping.h"
#include "platform/afx/MessageBox.h"
#include "tests/support/ArchiveBytes.h"
#include "net/DemoFile.h"
#include "net/DemoList.h"
#include "net/DemoScript.h"
#include "platform/afx/PathResolver.h"
#include "shell/Settings.h"
#include "ui/DemoSelectDlg.h"
#include "tests/support/BoxReading.h"
#include "tests/support/DemoViewer.h"
#include "tests/support/DialogClicks.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenChanges.h"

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

// Whether a message box or a line of the log said `part`.
bool ToldAnywhere(COrvaneView* view, const std::string& part) {
    return AnyShownMessageHas(part) || (view && LogHolds(view, part));
}

// A whole profile as the game writes it, with one named player.
std::vector<BYTE> ProfileOfOnePlayer() {
    CPlayerRoster roster;
    roster.Players[3].Name = "Hana";
    roster.Players[3].Rating = 1234;
    roster.CurrentPlayer = 3;
    return StoreBytes([&](CArchive& ar) { roster.Serialize(ar); });
}

// `bytes` with their first four bytes the little-endian `word`.
std::vector<BYTE> WithFirstWord(std::vector<BYTE> bytes, uint32_t word) {
    for (size_t i = 0; i < 4; ++i) bytes[i] = BYTE(word >> (8 * i));
    return bytes;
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
        {"a version far past any game's", WithFirstWord(ProfileOfOnePlayer(), 0xDEADBEEF), 0},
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

// A game killed while writing leaves its temporary beside the file, marked
// as the game's own; the next start removes those of the game's own files
// once they are stale, and nothing else: not a name a person gave, however
// much it looks like one (a backup, a copy kept before an edit).
TEST(PlayerFiles, StartUpRemovesOnlyTheGamesOwnStaleTemporaries) {
    CGameRun run;
    const fs::path saved = run.SavedDataFolder();
    const fs::path config = fs::path(run.ConfigFolder()) / "velmor";
    fs::create_directories(saved);
    fs::create_directories(config);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const std::string mark = kSafeFileTemporaryMark;
    struct Case {
        fs::path file;
        bool stale;
        bool removed;
    } cases[] = {
        {saved / ("Autosave.sav.AbC123" + mark), true, true},
        {saved / ("Saved Game 3.sav.x9Y8z7" + mark), true, true},
        {saved / ("Profile.VLM.Q1w2E3" + mark), true, true},
        {saved / ("Single Campaign.ssv.000aaa" + mark), true, true},
        {saved / ("D2A0.sav.kLmNoP" + mark), true, true},
        {config / ("settings.ZZzz99" + mark), true, true},
        {saved / ("Saved Game 1.sav.R4t5Y6" + mark), false, false},  // another game may be writing it
        {saved / ("notes.txt.ABCDEF" + mark), true, false},           // not a name of the game's
        {saved / ("Autosave.sav.AB" + mark), true, false},            // not the temporary's tail
        // The player's own names: a dot and six letters or digits.
        {saved / "Saved Game 1.sav.backup", true, false},
        {saved / "Profile.VLM.backup", true, false},
        {saved / "Single Campaign.ssv.before", true, false},
        {saved / "Saved Game 1.sav.orig01", true, false},
        {saved / "D0A1.sav.AbC123", true, false},
        {config / "settings.backup", true, false},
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
    EXPECT_TRUE(LogHolds(view, "ERROR: The demo " + cut.string() + " was cut short"));
    view->LeaveDemoPlayback(FALSE);

}

// A profile a newer game made is refused in words and never written over:
// through a whole session (the start, the menu, the profile stored as the
// screens store it) it stays as it was to the byte, and nothing is kept
// aside as damaged. Its newer parts may be the profile's own version, a
// player's or an army slot's.
TEST(PlayerFiles, AProfileOfANewerGameStaysByteForByteThroughASession) {
    const std::vector<BYTE> whole = ProfileOfOnePlayer();
    // Where the version words stand: the profile's first; the first
    // player's after the settings; his first army slot's after his fields.
    const size_t firstPlayer = 51, firstSlot = firstPlayer + 4 + 20 + 3 + 24;
    struct Case {
        const char* what;
        size_t at;
        uint32_t version;
    } cases[] = {{"a profile of version 9", 0, 9}, {"a player of version 4", firstPlayer, 4},
                 {"an army slot of layout 4", firstSlot, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = whole;
        ASSERT_EQ(AfxGetLE32(bytes.data() + c.at), c.at == 0 ? 8u : 3u) << "not a version word";
        for (size_t i = 0; i < 4; ++i) bytes[c.at + i] = BYTE(c.version >> (8 * i));
        CGameRun run;
        fs::create_directories(run.SavedDataFolder());
        const fs::path profile = run.SavedDataFolder() / "Profile.vlm";
        std::ofstream(profile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(AnyShownMessageHas("ERROR: Unknown version of"));
        EXPECT_TRUE(AnyShownMessageHas("The player profile " + profile.string() + " was made by a newer version of the game"));
        run.Click(500, 500);
        EXPECT_EQ(run.View()->GameMode, MODE_MAIN_MENU);
        COrvaneDoc* doc = run.View()->GetDocument();
        doc->SetMusicLevel(3);
        doc->StoreProfile();
        EXPECT_FALSE(doc->SerializeProfile(1));
        EXPECT_EQ(ReadAll(profile), bytes);
        EXPECT_FALSE(fs::exists(run.SavedDataFolder() / "Profile damaged.vlm"));
        for (const fs::directory_entry& e : fs::directory_iterator(run.SavedDataFolder()))
            EXPECT_EQ(e.path().filename().string().find("Profile"), e.path().filename() == "Profile.vlm" ? 0u : std::string::npos)
                << e.path();
    }
}

// With every backup name of the profile taken, a damaged profile stays
// where it is: no kept copy is written over, and the player is told.
TEST(PlayerFiles, ADamagedProfileWithEveryBackupNameTakenIsLeftWhereItIs) {
    CGameRun run;
    const fs::path saved = run.SavedDataFolder();
    fs::create_directories(saved);
    std::ofstream(saved / "Profile damaged.vlm") << "the first";
    for (int n = 2; n <= kMostKeptCopies; ++n)
        std::ofstream(saved / ("Profile damaged " + std::to_string(n) + ".vlm")) << "copy " << n;
    const std::vector<BYTE> zeros(200, 0);
    const fs::path profile = saved / "Profile.vlm";
    std::ofstream(profile, std::ios::binary).write(reinterpret_cast<const char*>(zeros.data()), std::streamsize(zeros.size()));
    ASSERT_TRUE(run.Start());
    AfxClearShownMessages();
    run.View()->GetDocument()->StoreProfile();
    EXPECT_TRUE(AnyShownMessageHas("cannot be kept aside (999 damaged copies are kept already"));
    EXPECT_EQ(ReadAll(profile), zeros);
    std::ifstream last(saved / "Profile damaged 999.vlm");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(last), std::istreambuf_iterator<char>()), "copy 999");
    EXPECT_FALSE(fs::exists(saved / "Profile damaged 1000.vlm"));
}

// The settings file: one far past any settings' size (a sparse 5 GiB) is
// refused in words at once, the game reaches its menu and the file is left
// as it is; a folder in its place is told with its path. A value already
// stored is not written again.
TEST(PlayerFiles, SettingsThatCannotBeUsedAreToldAndLeftAsTheyAre) {
    struct Case {
        const char* what;
        bool folder;
        std::string told;
    } cases[] = {{"a sparse file of 5 GiB", false, " is 5368709120 bytes, far more than the game's settings take"},
                 {"a folder in its place", true, " is a folder; it is left as it is."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameRun run;
        const fs::path settings = GetSettingsPath();
        ASSERT_EQ(settings.string().rfind(run.ConfigFolder(), 0), 0u);
        fs::create_directories(settings.parent_path());
        if (c.folder) {
            fs::create_directory(settings);
        } else {
            std::ofstream(settings, std::ios::binary) << "SOFTWARE\\Pelliwar Corporation\\Velmor\\install_path=/x\n";
            fs::resize_file(settings, uint64_t(5) << 30);
        }
        const auto written = fs::last_write_time(settings);
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(AnyShownMessageHas("ERROR: The settings file " + settings.string() + c.told));
        run.Click(500, 500);
        EXPECT_EQ(run.View()->GameMode, MODE_MAIN_MENU);
        EXPECT_EQ(fs::is_directory(settings), c.folder);
        if (!c.folder) EXPECT_EQ(fs::file_size(settings), uint64_t(5) << 30);
        EXPECT_EQ(fs::last_write_time(settings), written);
    }

    CGameRun run;
    ASSERT_TRUE(run.Start());
    const std::string settings = GetSettingsPath();
    struct stat before {}, after {};
    ASSERT_EQ(stat(settings.c_str(), &before), 0);
    CString value, error;
    ASSERT_TRUE(ReadSettingString("SOFTWARE\\Pelliwar Corporation\\Velmor\\", "install_path", value));
    EXPECT_TRUE(WriteSettingString("SOFTWARE\\Pelliwar Corporation\\Velmor\\", "install_path", value, error));
    ASSERT_EQ(stat(settings.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the settings were written again unchanged";
}

// What the player met after choosing one demo of the list from the main
// menu and pressing OK: each box that came up, as it stood on the screen.
struct CListChoice {
    int boxes = 0;           // boxes that came up, one after the other
    std::string text;        // what the first said
    bool whole = true;       // each stood whole on the screen
    int menuShown = 0;       // pixels of the menu's buttons showing beside a box
    int menuAfter = 0;       // pixels of the menu's buttons once all is answered
    int modeAfter = -1;
};

// Opens the demo list from the main menu of `run`, chooses the row of
// `file` (scrolled to, then clicked) and presses OK, or with no file
// presses Random; every box that comes up is looked at and answered with
// Enter.
CListChoice ChooseFromTheDemoList(CGameRun& run, COrvaneView& view, const fs::path& file) {
    CListChoice met;
    std::vector<CRect> menu;
    for (POSITION pos = view.GetButtons().GetHeadPosition(); pos;)
        menu.push_back(static_cast<const CCommandButton*>(view.GetButtons().GetNext(pos))->GetRect());
    EXPECT_EQ(menu.size(), 8u) << "not on the main menu";
    AfxSetMessageBoxHandler(AfxShowMessageBoxDialog);
    AfxClearShownMessages();
    run.Display().After(100, [&] {
        auto* dlg = dynamic_cast<CDemoSelectDlg*>(AfxGetModal());
        ASSERT_NE(dlg, nullptr) << "the list did not open";
        if (file.empty()) return;
        int row = -1;
        for (size_t i = 0; i < dlg->Entries.size(); ++i)
            if (fs::path(AfxResolvePath(dlg->Entries[i].file)).filename() == file.filename()) row = int(i);
        ASSERT_GE(row, 0) << "left off the list";
        dlg->TopRow = std::clamp(row, 0, std::max(0, int(dlg->Entries.size()) - dlg->VisibleRows()));
        dlg->Redraw();
        CRect w;
        dlg->GetWindowRect(&w);
        const CPoint at = dlg->RowTextAt(row - dlg->TopRow) + CPoint(w.left + 20, w.top + 4);
        AfxInputMouseButton(0, true, at.x, at.y);
        AfxInputMouseButton(0, false, at.x, at.y);
    });
    run.Display().After(140, ClickOnDialogButton(file.empty() ? int(CDemoSelectDlg::kRandom) : int(CDemoSelectDlg::kOk)));
    auto look = std::make_shared<std::function<void()>>();
    auto over = std::make_shared<bool>(false);
    HWND seen = nullptr;
    *look = [&, look, over] {
        if (*over) return;
        if (auto* box = dynamic_cast<CMessageBoxDlg*>(AfxGetModal()); box && box != seen) {
            seen = box;
            ++met.boxes;
            CRect r;
            box->GetWindowRect(&r);
            met.whole = met.whole && OnScreenWhole(*box);
            for (const CRect& b : menu) met.menuShown += DrawnOverBackground(run, view, b, r);
            AfxInputKey(VK_RETURN, true);
            AfxInputKey(VK_RETURN, false);
        }
        run.Display().After(40, *look);
    };
    run.Display().After(160, *look);
    const CPoint demos = view.GetButtons().FindById(2)->GetRect().CenterPoint();
    run.Click(demos.x, demos.y);
    run.Run(300);
    *over = true;
    AfxSetMessageBoxHandler(nullptr);
    if (!AfxGetShownMessages().empty()) met.text = AfxGetShownMessages()[0];
    met.modeAfter = view.GameMode;
    for (const CRect& b : menu) met.menuAfter += DrawnOverBackground(run, view, b);
    return met;
}

// One box, whole on the screen, saying `text` (or beginning so, with
// `more`), with none of the menu's buttons showing beside it; after it the
// menu stands, its buttons back.
void ExpectOneBoxOverTheMenu(const CListChoice& met, const std::string& text, bool more = false) {
    EXPECT_EQ(met.boxes, 1) << "one box for one refusal";
    if (more) {
        EXPECT_EQ(met.text.rfind(text, 0), 0u) << met.text;
    } else {
        EXPECT_EQ(met.text, text);
    }
    EXPECT_TRUE(met.whole) << "the box did not stand whole";
    EXPECT_EQ(met.menuShown, 0) << "a menu button showing beside the box";
    EXPECT_EQ(met.modeAfter, MODE_MAIN_MENU);
    EXPECT_GT(met.menuAfter, 0) << "the menu's buttons gone after the box";
}

// Every kind of file the demo list meets in the player's demo folder, as
// the list shows it and as it fares when chosen: one that cannot be played
// is a "Damaged:" row whose reason is, word for word, the one its box gives
// when it is chosen (one reader says both); a row the list offers as a demo
// plays. Random never takes a damaged one. The one row refused is a demo
// whose set-up is whole but whose battle does not load (the list does not
// load battles): it is told with the demo's own path, never that of the
// game's copy of it.
TEST(PlayerFiles, EveryFileTheDemoListMeetsPlaysOrIsRefusedWithTheListsReason) {
    CGameRun run;
    COrvaneView* view = StartDemoViewer(run);
    ASSERT_NE(view, nullptr);
    const CDemoCuts demos(*view);
    std::vector<BYTE> noise(3000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = BYTE((i * 2654435761u) >> 13);
    std::vector<BYTE> endless(DemoFormat::kMagic, DemoFormat::kMagic + 4);
    endless.resize(300, 'a');
    struct Case {
        fs::path file;
        const char* why;  // null: a demo that plays
        const char* fault;
    } cases[] = {
        {demos.Write("demo50.dat", {}), "empty", "an empty file"},
        {demos.Write("demo51.dat", std::vector<BYTE>(5000, 0)), kDemoNotADemo, "zeros"},
        {demos.Write("demo52.dat", noise), kDemoNotADemo, "noise"},
        {demos.Write("demo05.dat", demos.Cut(10)), kDemoDescriptionCut, "a demo cut in its description"},
        {demos.Write("demo53.dat", endless), kDemoDescriptionLong, "a description without its line end"},
        {demos.folder / "demo54.dat", "a folder, not a file", "a folder of a demo's name"},
        {demos.folder / "demo55.dat", "5120 MB, far larger than any demo", "a file far larger than any demo"},
        {demos.Write("demo56.dat", demos.Cut(demos.scenarioAt - 4)), kDemoBattleCut, "cut in the battle's head"},
        {demos.Write("demo57.dat", demos.Cut(demos.scenarioAt + 500)), kDemoBattleCut, "cut inside the battle"},
        {demos.Write("demo58.dat", demos.Cut(demos.armiesAt + 40)), kDemoArmiesCut, "cut inside the armies"},
        {demos.Write("demo59.dat", demos.Cut(demos.good.size() - 30)), nullptr, "cut among its records: it plays"},
    };
    fs::create_directory(demos.folder / "demo54.dat");
    std::ofstream(demos.folder / "demo55.dat", std::ios::binary).write(reinterpret_cast<const char*>(demos.good.data()), 64);
    fs::resize_file(demos.folder / "demo55.dat", uint64_t(5) << 30);
    const fs::path broken = demos.Write("demo60.dat", demos.BattleSpoilt());

    const std::vector<CDemoEntry> list = CollectDemos({view->GetDemoFolder()}, {false});
    auto listed = [&](const fs::path& file) {
        return std::find_if(list.begin(), list.end(), [&](const CDemoEntry& e) {
            return fs::path(AfxResolvePath(e.file)).filename() == file.filename();
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string name = c.file.filename().string();
        auto entry = listed(c.file);
        ASSERT_NE(entry, list.end()) << "left off the list";
        EXPECT_EQ(entry->Damaged(), c.why != nullptr);
        AfxClearShownMessages();
        view->GetMessageLog().RemoveAll();
        const BOOL played = view->PlayDemo(entry->file);
        if (!c.why) {
            EXPECT_TRUE(played) << "a row of the list that does not play";
            EXPECT_EQ(view->GameMode, MODE_BATTLE);
            EXPECT_TRUE(LogHolds(view, "ERROR: The demo " + c.file.string() + " is damaged"));
            view->LeaveDemoPlayback(FALSE);
            continue;
        }
        EXPECT_EQ(entry->damage, CString(c.why));
        EXPECT_EQ(entry->description, CString(("Damaged: " + name + " (" + c.why + ")").c_str()));
        EXPECT_FALSE(played);
        EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
        ASSERT_EQ(AfxGetShownMessages().size(), 1u) << "one box";
        const std::string box = "ERROR: The demo " + PathToTell(c.file.string()) + " is not played: " +
                                entry->damage.GetString() + ".";
        EXPECT_EQ(AfxGetShownMessages()[0], box) << "the box and the list differ";
        ExpectOneBoxOverTheMenu(ChooseFromTheDemoList(run, *view, c.file), box);
    }
    for (int i = 0; i < 20; ++i) {
        CString picked;
        view->PickRandomDemo(picked);
        for (const Case& c : cases)
            if (c.why) EXPECT_EQ(picked.Find(c.file.filename().string().c_str()), -1) << picked.GetString();
    }

    // Rows the list offers whose playback is refused, each in one box: the
    // battle's own loader's reason stands in it, under the demo's name.
    const struct {
        fs::path file;
        std::string box;
    } refused[] = {
        {broken, "its battle does not load.\nA list of the file holds an empty entry."},
        {demos.Write("demo61.dat", demos.With(demos.armiesAt + 9, 0x7777)), "an army's formation is unknown."},
        {demos.Write("demo62.dat", demos.With(demos.armiesAt + 13, 999999)), "a general of it is unknown."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file.filename().string());
        const std::vector<CDemoEntry> now = CollectDemos({view->GetDemoFolder()}, {false});
        EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](const CDemoEntry& e) {
            return fs::path(AfxResolvePath(e.file)).filename() == r.file.filename() && !e.Damaged();
        })) << "not an ordinary row";
        const CListChoice met = ChooseFromTheDemoList(run, *view, r.file);
        ExpectOneBoxOverTheMenu(met, "ERROR: The demo " + PathToTell(r.file.string()) + " cannot be played: " + r.box);
        EXPECT_EQ(met.text.find(".tmp"), std::string::npos) << "the game's copy named";
    }
}

// Random, from the menu or the loop of demos, over a list that holds demos
// cut in their set-up (listed as damaged, never taken) and demos it must
// refuse (their formation or general unknown, their battle not loading): it
// plays one that plays, with no box in its way, and tells those it passed
// over in the log; with none left it says so in one box, and the menu
// stands.
TEST(PlayerFiles, RandomPassesOverTheDemosItCannotPlay) {
    const CFixedWallClock clock;
    CGameRun run;
    COrvaneView* view = StartDemoViewer(run);
    ASSERT_NE(view, nullptr);
    const CDemoCuts demos(*view);
    // Only the player's demos: the kit's leave the run's folder.
    for (const fs::directory_entry& e : fs::directory_iterator(KitFolder() / "Demos"))
        ReplaceKitFile(run.WorkFolder(), "Demos\\" + e.path().filename().string(), nullptr);
    demos.Write("demo10.dat", demos.Cut(demos.scenarioAt + 500));
    demos.Write("demo11.dat", demos.Cut(demos.armiesAt + 40));
    const fs::path refused[] = {demos.Write("demo12.dat", demos.With(demos.armiesAt + 9, 0x7777)),
                                demos.Write("demo13.dat", demos.With(demos.armiesAt + 13, 999999)),
                                demos.Write("demo15.dat", demos.BattleSpoilt())};
    const fs::path good = demos.Write("demo14.dat", demos.good);
    auto toldOf = [&](const fs::path& file) { return LogHolds(view, "ERROR: The demo " + file.string() + " cannot be played: "); };

    int passedOver = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        AfxClearShownMessages();
        view->GetMessageLog().RemoveAll();
        // Every other start is the loop's: a demo ended, the next is taken.
        if (i % 2 == 0) {
            ASSERT_TRUE(view->PlayRandomDemo());
        } else {
            view->DemoLoop = 1;
            view->LeaveDemoPlayback(TRUE);
        }
        EXPECT_EQ(view->GameMode, MODE_BATTLE) << "Random stopped at a demo it cannot play";
        EXPECT_TRUE(view->DemoPlayback);
        EXPECT_TRUE(AfxGetShownMessages().empty()) << "a box stood in Random's way";
        for (const fs::path& r : refused) passedOver += toldOf(r);
        // The battle that does not load: its loader's reason, in the log too.
        if (toldOf(refused[2])) {
            EXPECT_TRUE(LogHolds(view, "A list of the file holds an empty entry."));
        }
        if (i % 2 == 0) continue;
        view->DemoLoop = 0;
        view->LeaveDemoPlayback(FALSE);
    }
    EXPECT_GT(passedOver, 0) << "no refused demo was ever passed over";
    view->DemoLoop = 0;
    view->LeaveDemoPlayback(FALSE);

    // None left that plays, Random pressed in the list: said in one box
    // over the menu, naming the refused; the menu after it.
    fs::remove(good);
    const CListChoice met = ChooseFromTheDemoList(run, *view, {});
    ExpectOneBoxOverTheMenu(met, "ERROR: No demo can be played: all 3 demos are refused.", true);
    for (const fs::path& r : refused) EXPECT_NE(met.text.find(r.string()), std::string::npos) << met.text;
    EXPECT_NE(met.text.find("A list of the file holds an empty entry."), std::string::npos) << met.text;
    // Nothing that is not damaged.
    for (const fs::path& r : refused) fs::remove(r);
    AfxClearShownMessages();
    EXPECT_FALSE(view->PlayRandomDemo());
    ASSERT_EQ(AfxGetShownMessages().size(), 1u);
    EXPECT_EQ(AfxGetShownMessages()[0], "ERROR: There is no demo to play: the demo list holds none that is not damaged.");
}

// A recording whose disk fills up stops and says so with the demo's path
// and the system's reason; the demo keeps the battle up to its last whole
// record, without an end, and its playback says it was cut short. A demo
// that cannot be made at all is told likewise, and nothing is recorded.
TEST(PlayerFiles, ARecordingThatCannotBeWrittenStopsAndSaysWhereAndWhy) {
    CGameRun run;
    COrvaneView* view = StartDemoViewer(run);
    ASSERT_NE(view, nullptr);
    const CDemoScript script;
    CString error;
    ASSERT_TRUE(StartScriptedDemo(*view, script, error)) << error.GetString();
    ASSERT_TRUE(view->Recording);
    const fs::path demo = AfxResolvePath(view->DemoPath.GetString());
    const uintmax_t before = fs::file_size(demo);
    view->GetMessageLog().RemoveAll();
    {
        const CFileSizeLimit full(before + 30);
        for (int i = 0; i < 400 && view->Recording && view->GameMode == MODE_BATTLE; ++i) {
            GiveScriptedOrders(*view, script);
            FollowScriptedBattle(*view, 4);
            view->LastBattleStep = GetTickCount() - COrvaneView::kFastestStep;
            view->BattleStep();
        }
    }
    EXPECT_FALSE(view->Recording);
    EXPECT_EQ(view->DemoStream, nullptr);
    EXPECT_TRUE(ToldAnywhere(view, "ERROR: The demo " + demo.string() + " could not be written: File too large."));
    const std::vector<BYTE> bytes = ReadAll(demo);
    EXPECT_LE(bytes.size(), before + 30);
    CDemoFile parsed;
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), parsed, error)) << error.GetString();
    EXPECT_EQ(parsed.endTick, -1) << "a demo that lost its records ends as if whole";
    EXPECT_TRUE(parsed.problems.empty()) << "a record was left half written";
    view->ChangeMode(MODE_MAIN_MENU);
    view->GetMessageLog().RemoveAll();
    ASSERT_TRUE(view->PlayDemo(demo.string().c_str()));
    EXPECT_TRUE(LogHolds(view, "ERROR: The demo " + demo.string() + " was cut short"));
    view->LeaveDemoPlayback(FALSE);

    // The demo folder cannot be made: a file stands in its place.
    fs::rename(demo.parent_path(), demo.parent_path().string() + " moved");
    std::ofstream(demo.parent_path()) << "not a folder";
    AfxClearShownMessages();
    view->StartDemoRecording();
    EXPECT_FALSE(view->Recording);
    EXPECT_TRUE(AnyShownMessageHas("ERROR: The demo " + (demo.parent_path() / "demo00.dat").string() + " cannot be made: "));
}
