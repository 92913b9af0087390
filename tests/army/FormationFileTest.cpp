// Formation classes and the formation list file: construction, the checked
// accessors, the stored layouts by version, and the loader's behaviour on
// files it cannot read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "army/FormationList.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/KitFormations.h"

namespace {

// Compares each shown message with the text exactly, so a test passes only if that message itself
// was reported, however many others came with it.
bool Shown(const char* text) {
    for (const std::string& m : AfxGetShownMessages())
        if (m == text) return true;
    return false;
}

// At facing 0 the twelve army slots lie on a line at 100-step intervals, odd slots to the left and
// even slots to the right. Facing 3 reads -1 for every slot, and division formation ids start at
// -1.
TEST(FormationClasses, ConstructionLaysSlotsOnALineAcrossTheFront) {
    CArmyFormation army(93);
    EXPECT_STREQ(army.m_strName, "Formation 93");
    EXPECT_FLOAT_EQ(army.m_fInPlace, 1.0f);
    // x is ±100·⌈s/2⌉, with odd s negative: slot 5 gives -300 and slot 10 gives 500.
    const int xs[12] = {0, -100, 100, -200, 200, -300, 300, -400, 400, -500, 500, -600};
    for (int s = 0; s < 12; ++s) {
        EXPECT_EQ(army.GetSlotPoint(s, 0).x, xs[s]);
        EXPECT_EQ(army.GetSlotPoint(s, 3).x, -1);
        EXPECT_EQ(army.GetDivFormationID(s), -1);
    }
    // Battalion formation 4 has depth 70 and width 280 at facing 0, but depth 10 at facing 5, so
    // the extents are kept for each facing.
    CBattFormation batt(4);
    EXPECT_EQ(batt.GetSlotPoint(0, 0).y, -30);
    EXPECT_EQ(batt.GetSlotPoint(9, 0).x, -150);
    EXPECT_EQ(batt.GetDepth(0), 70);
    EXPECT_EQ(batt.GetWidth(0), 280);
    EXPECT_EQ(batt.GetDepth(5), 10);
    // A division formation starts with an in-place value of 0.9, where the army formation above
    // starts with 1.0.
    CDivFormation div(15);
    EXPECT_EQ(div.GetSlotPoint(3, 0).x, -200);
    EXPECT_EQ(div.GetBattFormationID(2), -1);
    EXPECT_FLOAT_EQ(div.m_fInPlace, 0.9f);
}

// Each read goes just past one bound: army slots 0..11 and facings 0..7, battalion rows 0..9, and
// division rows 0..3. Every one must give 0 and show the out-of-range message.
TEST(FormationClasses, AccessOutsideTheTablesReportsAndGivesZeros) {
    CArmyFormation army(3);
    CBattFormation batt(1);
    CDivFormation div(15);
    // A non-zero code, so the low-byte read at the end has something to find.
    army.m_codes[0][0] = 5;
    struct Case {
        const char* what;
        std::function<int()> read;
    } cases[] = {
        {"army slot 12", [&] { return army.GetSlotPoint(12, 0).x + army.GetSlotPoint(12, 0).y; }},
        {"army facing 8", [&] { return army.GetSlotPoint(1, 8).x; }},
        {"army slot -1 code", [&] { return int(army.GetSlotValue(-1, 0)); }},
        {"army facing -1", [&] { return int(army.GetSlotValue(0, -1)); }},
        {"battalion row 10", [&] { return int(batt.GetSlotCode(10, 0)); }},
        {"battalion row -1", [&] { return batt.GetSlotPoint(-1, 0).y; }},
        {"division row 4", [&] { return div.GetSlotPoint(4, 0).x + int(div.GetSlotCode(4, 0)); }},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message left by an earlier read cannot satisfy this one.
        AfxClearShownMessages();
        EXPECT_EQ(c.read(), 0) << c.what;
        EXPECT_TRUE(Shown("ERROR: Array out of range!")) << c.what;
    }
    // Only the facing's low byte counts.
    AfxClearShownMessages();
    // The low byte of 0x100 is 0, so this reads facing 0 and gets the 5 set above, with no message
    // shown.
    EXPECT_EQ(army.GetSlotValue(0, 0x100), 5);
    EXPECT_TRUE(AfxGetShownMessages().empty());
}

// With only key 5 mapped to 40, type 6 resolves to 40. Once key 6 is mapped, its own entry, 38,
// wins.
TEST(FormationClasses, MappedIdsRatiosAndSlotSearch) {
    CDivFormation div(15);
    EXPECT_EQ(div.LookupMappedID(6), 0);
    div.m_linkedIDs[5] = 40;
    EXPECT_EQ(div.LookupMappedID(6), 40);
    div.m_linkedIDs[6] = 38;
    EXPECT_EQ(div.LookupMappedID(6), 38);

    const struct {
        int first, second;
        double ratio;
    } ratios[] = {{0, 0, 0.0}, {3, 1, 0.0}, {3, 0, 1.0}, {0, 5, 0.0}};
    for (const auto& r : ratios) {
        CFormation f;
        f.m_nCounter1 = r.first;
        f.m_nCounter2 = r.second;
        EXPECT_EQ(f.GetCounterRatio(), r.ratio) << r.first << "/" << r.second;
    }

    CArmyFormation army(3);
    // The bytes run down from 11 to 0, so FindSlot(v) gives 11 - v: 11 gives 0 and 1 gives 10. 12
    // matches no slot and gives -1.
    for (int s = 0; s < 12; ++s) army.m_slotBytes[s] = BYTE(11 - s);
    EXPECT_EQ(army.FindSlot(11), 0);
    EXPECT_EQ(army.FindSlot(1), 10);
    EXPECT_EQ(army.FindSlot(12), -1);
}

// The common part as an older program stored it.
std::vector<BYTE> BasePart(int version, int id) {
    // Each field is written only from the version that holds it, so every version's layout can be
    // fed to the same reader.
    std::vector<BYTE> v;
    PutD(v, version);
    PutD(v, id);
    v.push_back(4);
    PutS(v, "Fish");
    if (version >= 2) v.push_back(0);  // second name
    if (version >= 6) v.push_back(3);  // level
    if (version >= 5) PutD(v, 0x3f000000);  // 0.5f
    PutD(v, 0x1000);                         // flags
    // The second of these two words is the one the read test checks, as m_nCounter2.
    PutD(v, 7);
    PutD(v, 2);
    if (version >= 3) PutD(v, 93);  // parent
    // From version 4 a linked-id table follows: a word count of 1, then the single pair 5 → 40.
    if (version >= 4) {
        PutW(v, 1);
        PutD(v, 5);
        PutD(v, 40);
    }
    return v;
}

// Fields a version lacks keep their defaults after the read: parent -1, no linked ids, level 0 and
// in-place 0.9.
TEST(FormationClasses, TheCommonPartReadsEveryOlderLayout) {
    for (int version = 1; version <= 6; ++version) {
        CFormation f;
        LoadBytes(BasePart(version, 120), [&](CArchive& ar) { f.Serialize(ar); });
        EXPECT_EQ(f.m_nVersionRead, version);
        EXPECT_EQ(f.m_nID, 120);
        EXPECT_STREQ(f.m_strName, "Fish");
        EXPECT_EQ(f.m_dwFlags, 0x1000u) << version;
        EXPECT_EQ(f.m_nCounter2, 2) << version;
        EXPECT_EQ(f.m_nParentID, version >= 3 ? 93 : -1) << version;
        EXPECT_EQ(f.m_linkedIDs.GetCount(), version >= 4 ? 1 : 0) << version;
        EXPECT_EQ(f.m_nLevel, version >= 6 ? 3 : 0) << version;
        EXPECT_FLOAT_EQ(f.m_fInPlace, version >= 5 ? 0.5f : 0.9f) << version;
    }
}

// The common part is version 6 with level 3, and the army part's own version 7 carries a level of
// 4 that replaces it. Each slot then holds eight facings of point and code, a division formation
// id, a word, the slot byte and three values.
TEST(FormationClasses, AVersionSevenArmyFormationTakesItsLevelFromItsOwnPart) {
    std::vector<BYTE> v = BasePart(6, 97);
    PutD(v, 7);
    v.push_back(4);  // level, in the army part
    for (int s = 0; s < 12; ++s) {
        for (int f = 0; f < 8; ++f) {
            PutD(v, DWORD(10 * s));
            PutD(v, DWORD(f));
            v.push_back(BYTE(f));
        }
        PutD(v, 40);
        PutD(v, 128);
        v.push_back(BYTE(s));
        for (int k = 0; k < 3; ++k) PutD(v, DWORD(k + 1));
    }
    CArmyFormation f;
    LoadBytes(v, [&](CArchive& ar) { f.Serialize(ar); });
    EXPECT_EQ(f.m_nLevel, 4);
    // Slot 11 at facing 6 was written as x = 10·11 = 110 and y = 6.
    EXPECT_EQ(f.GetSlotPoint(11, 6).x, 110);
    EXPECT_EQ(f.GetSlotPoint(11, 6).y, 6);
    EXPECT_EQ(f.GetDivFormationID(11), 40);
    // Only three values are written for each slot, k + 1 for k = 0..2. So index 2 holds 3 and
    // index 3 keeps its 0.
    EXPECT_EQ(f.m_slotValues[11][2], 3);
    EXPECT_EQ(f.m_slotValues[11][3], 0);
}

// Storing the reloaded objects must give the same bytes again, so every field written is also read
// back in the same order.
TEST(FormationClasses, EachKindStoresAndLoadsItsWholeTable) {
    CArmyFormation army(26);
    army.m_nLevel = 2;
    army.m_nParentID = 3;
    army.m_points[7][5] = CPoint(-70, 33);
    army.m_codes[7][5] = 3;
    army.m_slotValues[4][3] = 9;
    army.m_linkedIDs[2] = 70;
    CBattFormation batt(6);
    batt.m_points[9][7] = CPoint(5, -5);
    batt.m_codes[9][7] = 0x107;
    // The extents are computed here so the reloaded width can be compared with the original.
    batt.ComputeExtents();
    CDivFormation div(41);
    div.m_points[3][1] = CPoint(12, 13);
    div.m_battFormationIDs[3] = 6;
    std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) {
        army.Serialize(ar);
        batt.Serialize(ar);
        div.Serialize(ar);
    });
    CArmyFormation army2;
    CBattFormation batt2;
    CDivFormation div2;
    LoadBytes(bytes, [&](CArchive& ar) {
        army2.Serialize(ar);
        batt2.Serialize(ar);
        div2.Serialize(ar);
    });
    EXPECT_EQ(bytes, StoreBytes([&](CArchive& ar) {
                  army2.Serialize(ar);
                  batt2.Serialize(ar);
                  div2.Serialize(ar);
              }));
    EXPECT_EQ(army2.m_nLevel, 2);
    EXPECT_EQ(army2.GetSlotPoint(7, 5).y, 33);
    EXPECT_EQ(army2.m_slotValues[4][3], 9);
    // The code stored as 0x107 reads back through GetSlotCode as 7.
    EXPECT_EQ(batt2.GetSlotCode(9, 7), 7);
    EXPECT_EQ(batt2.GetWidth(7), batt.GetWidth(7));
    EXPECT_EQ(div2.GetBattFormationID(3), 6);
    EXPECT_EQ(div2.GetSlotPoint(3, 1).y, 13);
}

TEST(FormationClasses, VersionsTheGameDoesNotKnowStopTheRead) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        std::function<void(CArchive&)> read;
    };
    // A valid version-6 common part followed by the given version for the class's own part, so the
    // read fails only on that version.
    auto withOwnVersion = [](int own) {
        std::vector<BYTE> v = BasePart(6, 1);
        PutD(v, DWORD(own));
        return v;
    };
    CFormation base;
    CArmyFormation army;
    CBattFormation batt;
    CDivFormation div;
    Case cases[] = {
        {"common part 7", BasePart(7, 1), [&](CArchive& ar) { base.Serialize(ar); }},
        {"common part 0", BasePart(0, 1), [&](CArchive& ar) { base.Serialize(ar); }},
        {"army 3", withOwnVersion(3), [&](CArchive& ar) { army.Serialize(ar); }},
        {"army 10", withOwnVersion(10), [&](CArchive& ar) { army.Serialize(ar); }},
        {"battalion 2", withOwnVersion(2), [&](CArchive& ar) { batt.Serialize(ar); }},
        {"division 3", withOwnVersion(3), [&](CArchive& ar) { div.Serialize(ar); }},
    };
    // Each unknown version, above or below the known ones, must end the read with a
    // CArchiveException.
    for (Case& c : cases) EXPECT_THROW(LoadBytes(c.bytes, c.read), CArchiveException) << c.what;
}

// A loaded file and the lists it leaves.
class FormationFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is named by process id so separate runs do not share the file, and
        // TearDown removes it.
        m_dir = std::filesystem::temp_directory_path() / ("velmor-formations-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // Every test starts from the kit's lists, so a failed load can be checked against the
        // kit's counts.
        ASSERT_TRUE(m_lists.Load(KitFormationFile().c_str()));
        m_kitBytes = ReadAll(KitFormationFile());
        // Messages from the kit load are dropped, so only those of the test's own Load are
        // checked.
        AfxClearShownMessages();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    static std::vector<BYTE> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string Write(const std::vector<BYTE>& bytes) {
        // Every write goes to the same lists.fed and replaces it, which is why the damaged message
        // must name that file.
        std::string path = (m_dir / "lists.fed").string();
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    // The lists are those of the kit, untouched, and the failure was told:
    // a missing file as one that cannot be opened, a damaged one as damaged.
    void ExpectRefusedAndKept(bool missing = false) {
        if (missing) {
            EXPECT_TRUE(Shown("ERROR: Default Formation Lists could not be opened!"));
        } else {
            // The message must begin with the read-failure prefix and also say that lists.fed is
            // damaged.
            bool damaged = false;
            for (const std::string& m : AfxGetShownMessages())
                damaged |= m.rfind("ERROR: Default Formation Lists could not be read: ", 0) == 0 &&
                            m.find("lists.fed is damaged") != std::string::npos;
            EXPECT_TRUE(damaged) << "a damaged file is not said to be damaged";
        }
        EXPECT_EQ(m_lists.army.GetCount(), KitFormationLists().army.GetCount());
        EXPECT_EQ(m_lists.div.GetCount(), KitFormationLists().div.GetCount());
        EXPECT_EQ(m_lists.batt.GetCount(), KitFormationLists().batt.GetCount());
        // Formation 93 must still be found, which checks the kit's content and not only the list
        // lengths.
        EXPECT_NE(m_lists.army.GetFormation(93), nullptr);
    }

    std::filesystem::path m_dir;
    CFormationLists m_lists;
    std::vector<BYTE> m_kitBytes;
};

TEST_F(FormationFile, AMissingFileIsReportedNotCreated) {
    std::string path = (m_dir / "none.fed").string();
    EXPECT_FALSE(m_lists.Load(path.c_str()));
    ExpectRefusedAndKept(true);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FormationFile, ShortOrDamagedFilesLeaveTheListsAsTheyWere) {
    // One cut ends halfway through the file. The other keeps only the first 200 bytes.
    std::vector<BYTE> cut(m_kitBytes.begin(), m_kitBytes.begin() + m_kitBytes.size() / 2);
    std::vector<BYTE> cutInBattalions(m_kitBytes.begin(), m_kitBytes.begin() + 200);
    // An army list whose first entry is a formation already listed.
    CFormationLists twice;
    // This holds a battalion list, an empty division list, then an army count of 2 with the same
    // object written twice, so on reading, the second entry is the formation already listed.
    twice.batt.AddTail(new CBattFormation(1));
    CArmyFormation* shared = new CArmyFormation(3);
    std::vector<BYTE> repeated = StoreBytes([&](CArchive& ar) {
        twice.batt.Serialize(ar);
        twice.div.Serialize(ar);
        ar.WriteCount(2);
        ar.WriteObject(shared);
        ar.WriteObject(shared);
    });
    delete shared;
    // A division formation in the battalion list.
    std::vector<BYTE> wrongKind = StoreBytes([&](CArchive& ar) {
        CDivFormation div(15);
        ar.WriteCount(1);
        ar.WriteObject(&div);
    });
    for (const auto* bytes : {&cut, &cutInBattalions, &repeated, &wrongKind}) {
        AfxClearShownMessages();
        EXPECT_FALSE(m_lists.Load(Write(*bytes).c_str()));
        ExpectRefusedAndKept();
    }
    // An empty file must also be refused without touching the lists.
    EXPECT_FALSE(m_lists.Load(Write({}).c_str()));
    ExpectRefusedAndKept();
}

// A whole file replaces the lists rather than adding to them: one army formation remains, and the
// kit's 93 is gone.
TEST_F(FormationFile, AWholeFileReplacesTheLists) {
    CFormationLists small;
    small.batt.AddTail(new CBattFormation(1));
    small.div.AddTail(new CDivFormation(15));
    small.army.AddTail(new CArmyFormation(3));
    std::string path = Write(StoreBytes([&](CArchive& ar) { small.Serialize(ar); }));
    EXPECT_TRUE(m_lists.Load(path.c_str()));
    EXPECT_EQ(m_lists.army.GetCount(), 1);
    EXPECT_EQ(m_lists.army.GetFormation(93), nullptr);
    EXPECT_NE(m_lists.army.GetFormation(3), nullptr);
    // A successful load shows no message at all.
    EXPECT_TRUE(AfxGetShownMessages().empty());
}

}  // namespace
