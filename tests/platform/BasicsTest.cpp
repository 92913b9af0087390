/*
 * Exercises the platform layer's Windows-style basics: rectangles, strings, times, the replaceable
 * tick source, lists, the record of shown messages, and the file layer, which maps backslashed,
 * any-case names onto the files that exist. The PathTest fixture builds a folder for this process
 * holding one picture, makes it the working directory and clears the record of missing names, so
 * each file test resolves relative names against that folder alone. The fixture restores the old
 * directory before it removes the folder. Safe-file tests check that a save replaces its target
 * only on Commit, and that a failed write or open leaves no temporary behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/Afx.h"
#include "platform/afx/FileKeeping.h"
#include "platform/afx/PathResolver.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

// Rectangles are half-open: (10,20,30,40) holds x from 10 to 29 and y from 20 to 39, so a point on
// the right or bottom edge is outside.
TEST(Rect, WinSemantics) {
    CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 25)));  // right edge excluded
    EXPECT_FALSE(r.PtInRect(CPoint(15, 40)));  // bottom edge excluded

    CRect u;
    // A union with an empty rectangle returns the other one unchanged and still reports success.
    EXPECT_TRUE(u.UnionRect(CRect(0, 0, 0, 0), r));  // empty rectangles are ignored
    EXPECT_EQ(u, r);
    EXPECT_TRUE(u.UnionRect(CRect(5, 5, 5, 50), r));  // zero width is empty too
    EXPECT_EQ(u, r);

    CRect i;
    // r ends at x=30 where the other begins, so they share no pixel; the failed intersection
    // leaves the result all zeros.
    EXPECT_FALSE(i.IntersectRect(r, CRect(30, 20, 50, 40)));  // touching edges do not meet
    EXPECT_TRUE(i.IsRectNull());
    // Traced: left max(10,25)=25, top max(20,0)=20, right min(30,50)=30, bottom min(40,25)=25.
    EXPECT_TRUE(i.IntersectRect(r, CRect(25, 0, 50, 25)));
    EXPECT_EQ(i, CRect(25, 20, 30, 25));
}

TEST(String, FormatAndEditing) {
    CString s;
    // The '*' takes the width 3 from the arguments, so 7 is padded to "007".
    s.Format("%s%0*d.dat", "demo", 3, 7);
    EXPECT_EQ(s, "demo007.dat");
    EXPECT_EQ(s.Left(4), "demo");
    EXPECT_EQ(s.Right(3), "dat");
    EXPECT_EQ(s.Mid(4, 3), "007");
    // Asking for text past the end gives an empty string rather than failing.
    EXPECT_EQ(s.Mid(40), "");
    EXPECT_EQ(s.Find('.'), 7);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    EXPECT_EQ(CString("Profile.VLM").CompareNoCase("profile.vlm"), 0);
    CString big;
    // A 10000-character result must come back whole from Format.
    big.Format("%s", std::string(10000, 'x').c_str());
    EXPECT_EQ(big.GetLength(), 10000);
}

TEST(Time, UtcFieldsAndArchiveForm) {
    CTime t(2000, 1, 1, 1, 15, 30);
    // The fields are read as UTC, so the hour comes back as 1 with no local offset added.
    EXPECT_EQ(t.GetTime(), 946689330);
    EXPECT_EQ(t.GetHour(), 1);
    CTime wrapped(1999, 13, 1, 0, 0, 0);  // month 13 normalises to January
    EXPECT_EQ(wrapped.GetYear(), 2000);
    EXPECT_EQ(wrapped.GetMonth(), 1);
}

TEST(Clock, TickSourceCanBeReplacedAndWraps) {
    DWORD now = 0xFFFFFFF0u;
    // The lambda reads `now` by reference, so the test moves the clock by changing it.
    AfxSetTickSource([&] { return now; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // DWORD arithmetic wraps modulo 2^32: 0xFFFFFFF0 + 0x20 gives 0x10, yet a later tick minus an
    // earlier one is still 0x20.
    now += 0x20;
    EXPECT_EQ(GetTickCount(), 0x10u);
    // A null source puts the default clock back for the tests that follow.
    AfxSetTickSource(nullptr);
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test processes out of each other's folders.
        root = fs::temp_directory_path() / ("velmor-path-" + std::to_string(::getpid()));
        fs::create_directories(root / "Pictures" / "Cmb");
        std::ofstream(root / "Pictures" / "Cmb" / "Cmb Exit Up.giz") << "x";
        old = fs::current_path();
        fs::current_path(root);
        AfxClearMissingNames();
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(root);
    }
    fs::path root, old;
};

TEST_F(PathTest, ResolvesBackslashesDoubledSeparatorsAndCase) {
    // Each part is matched against the disk in any case, backslashes turn into slashes and doubled
    // separators collapse; the result is the spelling on disk.
    EXPECT_EQ(AfxResolvePath("pictures\\\\CMB\\cmb exit up.GIZ"), "Pictures/Cmb/Cmb Exit Up.giz");
    // Leading and trailing separators are dropped from the result.
    EXPECT_EQ(AfxResolvePath("\\Pictures\\Cmb\\"), "Pictures/Cmb");
    std::string abs = (root / "Pictures").string() + "\\cmb\\CMB EXIT UP.giz";
    // An absolute name keeps its existing prefix, and only the parts after it are matched.
    EXPECT_EQ(AfxResolvePath(abs.c_str()), (root / "Pictures/Cmb/Cmb Exit Up.giz").string());
    EXPECT_TRUE(AfxGetMissingNames().empty());
}

TEST_F(PathTest, MissingNamesAreRecordedAndNewFilesKeepTheirName) {
    CFile f;
    EXPECT_FALSE(f.Open("Pictures\\Nothing Here.giz", CFile::modeRead));
    // The missing name is recorded exactly as it was asked for, backslashes included.
    EXPECT_EQ(AfxGetMissingNames(), std::vector<std::string>{"Pictures\\Nothing Here.giz"});

    // The existing folder resolves to "Pictures", while the new file keeps the caller's spelling
    // "New File.DAT", as the check after it shows.
    ASSERT_TRUE(f.Open("pictures\\New File.DAT", CFile::modeCreate | CFile::modeWrite));
    f.Write("abc", 3);
    f.Close();
    EXPECT_TRUE(fs::exists(root / "Pictures" / "New File.DAT"));
    // Another spelling opens the same file.
    ASSERT_TRUE(f.Open("PICTURES\\new file.dat", CFile::modeRead));
    EXPECT_EQ(f.GetLength(), 3u);
}

TEST_F(PathTest, SafeFileReplacesOnlyOnCommit) {
    {
        std::ofstream(root / "Profile.vlm") << "old contents that are long";
    }
    {
        CSafeFile f;
        ASSERT_TRUE(f.Open("profile.VLM", CFile::modeCreate | CFile::modeWrite));
        f.Write("half", 4);
        // Destroyed without Commit: the old file stays, no temporary remains.
    }
    // The save closed without Commit, so the old contents must still be there.
    std::ifstream in1(root / "Profile.vlm");
    std::string s1((std::istreambuf_iterator<char>(in1)), {});
    EXPECT_EQ(s1, "old contents that are long");
    {
        CSafeFile f;
        ASSERT_TRUE(f.Open("profile.VLM", CFile::modeCreate | CFile::modeWrite));
        f.Write("new", 3);
        f.Commit();
    }
    std::ifstream in2(root / "Profile.vlm");
    std::string s2((std::istreambuf_iterator<char>(in2)), {});
    // The old file was longer, so "new" alone shows the target was replaced rather than written
    // over in place.
    EXPECT_EQ(s2, "new");  // no stale tail
    int files = 0;
    for (auto& e : fs::directory_iterator(root)) files += e.is_regular_file();
    // The only regular file left is the target; no temporary survived the commit or the
    // uncommitted destructor.
    EXPECT_EQ(files, 1);
}

TEST_F(PathTest, TwoSafeFilesOfOneNameNeverShareATemporaryAndAFolderIsNeverReplaced) {
    CSafeFile a, b;
    ASSERT_TRUE(a.Open("Shared.sav", CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(b.Open("Shared.sav", CFile::modeCreate | CFile::modeWrite));
    // Two saves to one name must not write into one temporary.
    EXPECT_NE(a.GetSystemPath(), b.GetSystemPath());
    // Both carry the game's own mark: the next start may clear them away
    // after a crash, and nothing else.
    for (const CSafeFile* f : {&a, &b})
        EXPECT_TRUE(IsSafeFileTemporaryOf(fs::path(f->GetSystemPath()).filename().string(), {".sav"}))
            << f->GetSystemPath();
    a.Write("first", 5);
    b.Write("second", 6);
    a.Commit();
    // Both commits succeed; the later one decides the contents.
    b.Commit();
    std::ifstream in(root / "Shared.sav");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "second");

    fs::create_directories(root / "Taken.sav" / "inside");
    CSafeFile c;
    CFileException e;
    // A folder standing at the name fails the open with invalidFile and is left untouched.
    EXPECT_FALSE(c.Open("Taken.sav", CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    EXPECT_TRUE(fs::is_directory(root / "Taken.sav" / "inside"));
    int files = 0;
    for (auto& entry : fs::directory_iterator(root)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary left behind
}

// A file adopted from a descriptor the test opened itself.
class CAdoptedFile : public CFile {
public:
    // Setting the descriptor and name directly skips Open, so the test can read from a descriptor
    // Open would not hand out, such as a folder.
    CAdoptedFile(int fd, const char* name) {
        m_fd = fd;
        m_strFileName = name;
    }
};

TEST_F(PathTest, FileErrorsKeepTheSystemsNumberAndGiveItsReason) {
    // NAME_MAX + 1 characters is one more than a single name part may hold.
    const std::string tooLong(NAME_MAX + 1, 'n');
    // The link points at its own name, so following it gives ELOOP.
    fs::create_symlink("Loop.sav", root / "Loop.sav");
    fs::create_directories(root / "Folder.sav");
    std::vector<char> bytes(8192, 'x');
    struct Case {
        const char* what;
        std::function<void()> fail;  // throws the CFileException under test
        int cause;
        int osError;
        std::string reason;  // the words after the file's name
    } cases[] = {
        {"a device with no room left", [&] {
             // Every write to /dev/full fails with ENOSPC.
             CFile f("/dev/full", CFile::modeWrite);
             f.Write(bytes.data(), UINT(bytes.size()));
             f.Close();
         }, CFileException::diskFull, ENOSPC, "disk full"},
        {"a save past the largest file the player may write", [&] {
             // The limit is the process's own: restored before the case ends.
             const CFileSizeLimit full(1024);
             CSafeFile f;
             ASSERT_TRUE(f.Open("Big.sav", CFile::modeCreate | CFile::modeWrite));
             f.Write(bytes.data(), UINT(bytes.size()));
             f.Commit();
         }, CFileException::diskFull, EFBIG, "disk full"},
        {"a save whose name is too long", [&] {
             CSafeFile f;
             CFileException e;
             if (!f.Open(tooLong.c_str(), CFile::modeCreate | CFile::modeWrite, &e)) throw e;
         }, CFileException::generic, ENAMETOOLONG, std::strerror(ENAMETOOLONG)},
        {"a name that points at itself", [&] {
             CFile f("Loop.sav", CFile::modeRead);
         }, CFileException::generic, ELOOP, std::strerror(ELOOP)},
        {"a read of a folder", [&] {
             CAdoptedFile f(::open((root / "Folder.sav").c_str(), O_RDONLY | O_CLOEXEC), "Folder.sav");
             ASSERT_TRUE(f.IsOpen());
             f.Read(bytes.data(), 16);
         }, CFileException::invalidFile, EISDIR, "a folder stands in its place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool thrown = false;
        try {
            c.fail();
        } catch (const CFileException& e) {
            thrown = true;
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_EQ(e.m_lOsError, c.osError);
            std::string text = e.GetErrorText().GetString();
            EXPECT_EQ(text.rfind("ERROR: File \"", 0), 0u) << text;
            // The -4 covers the quote, colon, space and full stop around the reason; for "disk
            // full" (9 characters) the last 13 characters must be `": disk full.`.
            EXPECT_EQ(text.substr(text.size() - c.reason.size() - 4), "\": " + c.reason + ".") << text;
        }
        EXPECT_TRUE(thrown);
    }
    // Nothing half-written is left where the saves were.
    EXPECT_FALSE(fs::exists(root / "Big.sav"));
    // No name carrying ".sav." may remain in the folder after the failed saves.
    for (auto& entry : fs::directory_iterator(root)) EXPECT_EQ(entry.path().filename().string().find(".sav."), std::string::npos);
}

TEST_F(PathTest, TheSavedDataFolderIsTheUsersDataFolder) {
    CScratchFolder user;
    const std::string data = user.Name("data"), home = user.Name("home");
    struct Case {
        const char* xdg;   // XDG_DATA_HOME, null when unset
        const char* home;  // HOME, null when unset
        std::string folder;  // where "Data\Saved Data\" goes
    } cases[] = {
        {data.c_str(), home.c_str(), data + "/velmor"},
        {"relative/data", home.c_str(), home + "/.local/share/velmor"},  // relative values are ignored
        {nullptr, home.c_str(), home + "/.local/share/velmor"},
        {nullptr, nullptr, "Data/Saved Data"},  // no user folder: the game folder's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        CScopedEnv xdg("XDG_DATA_HOME", c.xdg ? c.xdg : ""), homeEnv("HOME", c.home ? c.home : "");
        if (!c.xdg) unsetenv("XDG_DATA_HOME");
        if (!c.home) unsetenv("HOME");
        // In order: an absolute XDG_DATA_HOME gives data/velmor; a relative one is ignored and
        // HOME/.local/share/velmor is used, as when it is unset; with neither set, the game
        // folder's Data/Saved Data is used.
        EXPECT_EQ(AfxResolvePath("Data\\Saved Data\\Profile.VLM"), c.folder + "/Profile.VLM");
        // Without HOME there is no user folder to store in, so the storing checks are skipped.
        if (!c.home) continue;
        // An absolute name inside the game folder is sent to the same user folder, its case
        // ignored.
        EXPECT_EQ(AfxResolvePath((root.string() + "\\data\\SAVED DATA\\").c_str()), c.folder);
        // A store makes the missing folder, then finds the file again by
        // any spelling.
        CSafeFile f;
        ASSERT_TRUE(f.Open("Data\\Saved Data\\Saved Game 1.sav", CFile::modeCreate | CFile::modeWrite));
        f.Write("game", 4);
        f.Commit();
        EXPECT_TRUE(fs::exists(fs::path(c.folder) / "Saved Game 1.sav"));
        EXPECT_TRUE(CFile::IsFile("DATA\\saved data\\saved game 1.SAV"));
    }
    // Other folders named Data stay in the game folder.
    CScopedEnv xdg("XDG_DATA_HOME", data);
    // Only Data\Saved Data is moved; any other Data folder, or a bare Saved Data, resolves in
    // place.
    EXPECT_EQ(AfxResolvePath("Data\\MapData\\x.TED"), "Data/MapData/x.TED");
    EXPECT_EQ(AfxResolvePath("Saved Data\\x"), "Saved Data/x");
}

TEST(MessageBox, TheRecordKeepsOnlyTheLatestTexts) {
    AfxSetMessageBoxHandler([](const char*, const char*, UINT) { return IDOK; });
    AfxClearShownMessages();
    // Of 1000 messages, only the last kShownMessagesKept are kept, so the oldest kept is the one
    // numbered 1000 - kShownMessagesKept.
    for (int i = 0; i < 1000; ++i) AfxMessageBox(std::to_string(i).c_str());
    std::vector<std::string> shown = AfxGetShownMessages();
    ASSERT_EQ(shown.size(), kShownMessagesKept);
    EXPECT_EQ(shown.front(), std::to_string(1000 - kShownMessagesKept));
    EXPECT_EQ(shown.back(), "999");
    AfxClearShownMessages();
    AfxSetMessageBoxHandler(nullptr);
}

TEST(Lists, InsertRemoveAndFind) {
    CDWordList l;
    // The position returned by AddTail stays valid for the InsertAfter and RemoveAt calls made
    // through it later.
    POSITION p2 = l.AddTail(2);
    l.AddHead(1);
    l.InsertAfter(p2, 4);
    l.InsertBefore(l.Find(4), 3);
    std::vector<DWORD> got;
    for (POSITION p = l.GetHeadPosition(); p;) got.push_back(l.GetNext(p));
    EXPECT_EQ(got, (std::vector<DWORD>{1, 2, 3, 4}));
    l.RemoveAt(p2);
    EXPECT_EQ(l.GetCount(), 3);
    // Once 2 is removed the list is 1,3,4: index 1 is the node holding 3, and index 3 is past the
    // end, which gives null.
    EXPECT_EQ(l.FindIndex(1), l.Find(3));
    EXPECT_EQ(l.FindIndex(3), nullptr);
}

// A list keeps the nodes it frees for its next additions: values and order
// stay right through emptying, refilling past several blocks and removals
// from the middle, and owned values (strings) are destroyed and built anew.
TEST(Lists, NodesAreReusedAcrossRefills) {
    auto contents = [](const CStringList& l) {
        std::vector<std::string> out;
        for (POSITION p = l.GetHeadPosition(); p;) out.emplace_back(l.GetNext(p).GetString());
        return out;
    };
    CStringList l;
    std::vector<std::string> want;
    std::vector<POSITION> filled;
    for (int round = 0; round < 3; ++round) {
        l.RemoveAll();
        want.clear();
        filled.clear();
        // The rounds fill 40, 90 and 140 nodes, so each refill needs more nodes than the one
        // before freed.
        for (int i = 0; i < 40 + 50 * round; ++i) {
            CString s;
            s.Format("unit %d of round %d", i, round);
            filled.push_back(l.AddTail(s));
            want.emplace_back(s.GetString());
        }
        EXPECT_EQ(contents(l), want);
    }
    // Every third removed, then new ones in front and behind.
    POSITION p = l.GetHeadPosition();
    // `p` is moved on before `at` is removed, so the removal does not break the walk.
    for (int i = 0; p; ++i) {
        POSITION at = p;
        l.GetNext(p);
        if (i % 3 == 0) l.RemoveAt(at);
    }
    std::vector<std::string> kept;
    for (size_t i = 0; i < want.size(); ++i)
        if (i % 3 != 0) kept.push_back(want[i]);
    l.AddHead("first");
    l.AddTail("last");
    kept.insert(kept.begin(), "first");
    kept.push_back("last");
    EXPECT_EQ(contents(l), kept);
    EXPECT_EQ(l.GetCount(), int(kept.size()));

    // Emptied after those removals, the list hands out its slots again in
    // the order of its last filling, before it takes any new memory.
    const size_t count = kept.size();
    l.RemoveAll();
    // 95 entries remain (140, less 47 removed, plus 2), so each slot compared has a match among
    // the 140 recorded in the last filling.
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(l.AddTail("again"), filled[i]) << i;
}
