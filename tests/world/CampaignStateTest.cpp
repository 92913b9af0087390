// Campaign battles, the campaign state's saved-game record, story records
// and the event media table.
#include <gtest/gtest.h>

#include "world/BattleRecord.h"
#include "world/Castle.h"
#include "world/Nation.h"
#include "world/StoryEvent.h"
#include "world/Campaign.h"
#include "world/EventMedia.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/LoadFailure.h"

// An empty record scores 0. Setting c19 to 1 makes both scores 1000. AddScore routes score kind 7
// into c1 and kind 1 into c2, leaving the other counters untouched.
TEST(BattleRecord, ScoresAndArchiveForm) {
    CBattleRecord r;
    EXPECT_EQ(r.GetMeritScore(), 0);
    EXPECT_EQ(r.GetKillScore(), 0);
    r.c19 = 1;
    EXPECT_EQ(r.GetMeritScore(), 1000);
    EXPECT_EQ(r.GetKillScore(), 1000);
    r.AddScore(7, 10);
    EXPECT_EQ(r.c1, 10);
    EXPECT_EQ(r.c2 + r.c3 + r.c4 + r.c5 + r.c6, 0);
    r.AddScore(1, 5);
    EXPECT_EQ(r.c2, 5);

    r.c7 = 70;
    std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { r.Serialize(ar); });
    // The record is stored as a fixed 84 bytes, version included.
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(bytes[4], 70);  // c7 comes first after the version
    CBattleRecord back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_TRUE(back == r);

    // ExpectLoadFailure requires the load of the altered version to fail rather than return.
    bytes[0] = 2;  // a version of unknown length cannot be skipped
    ExpectLoadFailure(bytes, [](CArchive& ar) { CBattleRecord x; x.Serialize(ar); });
}

// The format-3 bytes are stored, loaded back and stored again. The bytes must match exactly.
TEST(Battle, ReadsEveryFormat) {
    CBattle b;
    b.flagA = 0;
    b.flagB = 1;
    b.number = 3;
    b.battleId = 20;
    b.stage = 2;
    b.sideValue[1] = 77;
    b.sideClan[1] = 8;
    b.sideRecord[1].c12 = 5;
    std::vector<BYTE> three = StoreBytes([&](CArchive& ar) { b.Serialize(ar); });
    CBattle back;
    LoadBytes(three, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { back.Serialize(ar); }), three);

    // Format 1: no flagA, no side figures. Rebuilt from the format-3 bytes:
    // the common head (25 bytes), then the dates, then clan and record.
    std::vector<BYTE> one(three.begin(), three.begin() + 25);
    one[0] = 1;
    // Byte 25 is flagA in format 3, and it is left out here.
    one.insert(one.end(), three.begin() + 26, three.begin() + 50);  // two dates
    for (int side = 0; side < 2; ++side) {
        // Each side takes 92 bytes from offset 50: a 4-byte clan, a 4-byte side figure, then the
        // 84-byte record. Format 1 keeps the clan and the record and drops the figure.
        size_t at = 50 + side * 92;
        one.insert(one.end(), three.begin() + at, three.begin() + at + 4);
        one.insert(one.end(), three.begin() + at + 8, three.begin() + at + 92);
    }
    CBattle old;
    LoadBytes(one, [&](CArchive& ar) { old.Serialize(ar); });
    // A format-1 battle has no flagA on disk, so it loads as 1. The side figure stays 0.
    EXPECT_EQ(old.flagA, 1);
    EXPECT_EQ(old.sideValue[1], 0);
    EXPECT_EQ(old.sideClan[1], 8);
    EXPECT_EQ(old.sideRecord[1].c12, 5);
    EXPECT_EQ(old.battleId, 20);

    // Version 4 is beyond the known formats and must fail to load.
    three[0] = 4;
    ExpectLoadFailure(three, [](CArchive& ar) { CBattle x; x.Serialize(ar); });
}

// The list is added to in the order 4, 9, 2, 7. The battle numbered 7 is an attack, with stage 13.
TEST(BattleList, Keys) {
    CBattleList list;
    auto add = [&](int number, int id, int stage) {
        CBattle* b = new CBattle;
        b->number = number;
        b->battleId = id;
        b->stage = stage;
        list.AddTail(b);
        return b;
    };
    EXPECT_EQ(list.GetMaxNumber(), 0);
    CBattle* open = add(4, 5, 2);
    add(9, 2, 5);
    add(2, 2, 5);
    add(7, 3, 13);
    EXPECT_EQ(list.GetMaxNumber(), 9);
    // CountByKeys takes the stage first: stage 5 with id 2 matches the battles numbered 9 and 2.
    EXPECT_EQ(list.CountByKeys(5, 2), 2);
    // FindByKeys takes the id first: id 5 in stage 2 is `open`.
    EXPECT_EQ(list.FindByKeys(5, 2), open);
    // The choice goes by list position, not by number. 9 is larger, but 2 was added after it.
    EXPECT_EQ(list.FindFirstOpen()->number, 2);  // the newest that is no attack

    CBattleList attacks;
    CBattle* a = new CBattle;
    a->stage = 13;
    attacks.AddTail(a);
    // A list holding only a stage-13 battle has nothing open.
    EXPECT_EQ(attacks.FindFirstOpen(), nullptr);
}

namespace {
// A campaign record of the given version with two shown events, one pending
// and (version 8) the introduction of stage `owed` still to be shown.
std::vector<BYTE> CampaignRecord(int version, int owed = 6) {
    // The field order is the version, then year 1550, battle 20, battle stage 2, stage 3, story
    // flags, clan flags and fallen mask. Next come three flag bytes and a stage-jump byte from
    // version 6 on. Then event-5 year, event-9 year and end year, the level from version 7, and
    // the owed intro in version 8. The record ends with the shown and pending event lists and the
    // battle count.
    std::vector<BYTE> v;
    PutD(v, version);
    for (int x : {1550, 20, 2, 3, 16, 0x800000, 1}) PutD(v, x);
    v.push_back(1);  // attack this year
    v.push_back(1);  // economy
    v.push_back(0);  // year done
    if (version >= 6) v.push_back(1);  // stage jump
    for (int x : {1553, 100000, 1570}) PutD(v, x);
    if (version >= 7) PutD(v, 2);
    if (version >= 8) PutD(v, owed);
    PutD(v, 2); PutD(v, 27); PutD(v, 28);
    PutD(v, 1); PutD(v, 40);
    PutW(v, 0);  // no battles fought
    return v;
}
}  // namespace

// A default campaign stores 64 bytes with both event lists empty, plus the 2-byte count of an
// empty history.
TEST(Campaign, StoresSixtyFourBytesAndTheHistory) {
    CCampaign c;
    std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { c.Serialize(ar); });
    EXPECT_EQ(bytes.size(), 64u + 2u);
    // Loading into a second campaign and storing it again must reproduce the same 66 bytes.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { CCampaign d; LoadBytes(bytes, [&](CArchive& in) { d.Serialize(in); }); d.Serialize(ar); }), bytes);
}

// Fields that a version lacks keep their value from before the load. Version 5 has no jump byte,
// so the jump stays 0. Before version 7 there is no level, so the level stays 1.
TEST(Campaign, ReadsVersionsFiveToEight) {
    for (int version : {5, 6, 7, 8}) {
        // The shown messages are cleared each round, so only the current version's message is
        // counted.
        AfxClearShownMessages();
        CCampaign c;
        c.m_nLevel = 1;
        c.m_bStageJump = 0;
        bool ok = false;
        LoadBytes(CampaignRecord(version), [&](CArchive& ar) { ok = c.Serialize(ar); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.m_nYear, 1550);
        EXPECT_EQ(c.m_nStage, 3);
        EXPECT_EQ(c.m_nEvent5Year, 1553);
        EXPECT_EQ(c.m_nLevel, version >= 7 ? 2 : 1);
        EXPECT_EQ(c.m_nIntroOwed, version == 8 ? 6 : 0);
        EXPECT_EQ(c.m_bStageJump, version == 5 ? 0 : 1);
        EXPECT_EQ(c.m_lstShownEvents.GetCount(), 2);
        EXPECT_EQ(c.m_lstShownEvents.GetTail(), 28u);
        EXPECT_EQ(c.m_lstPendingEvents.GetHead(), 40u);
        std::vector<std::string> shown = AfxGetShownMessages();
        EXPECT_EQ(shown.size(), version == 5 ? 1u : 0u);
        if (version == 5) {
            EXPECT_EQ(shown[0], "Old format (5) saved game.  Converting.");
        }
    }
    CCampaign c;
    bool ok = true;
    // Version 9 is unknown: Serialize returns false.
    LoadBytes(CampaignRecord(9), [&](CArchive& ar) { ok = c.Serialize(ar); });
    EXPECT_FALSE(ok);
    // An owed stage past the last one is none.
    LoadBytes(CampaignRecord(8, 99), [&](CArchive& ar) { ok = c.Serialize(ar); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(c.m_nIntroOwed, 0);

    // A damaged count is told as what it is, not as a version.
    std::vector<BYTE> negative = CampaignRecord(7);
    // For version 7, the shown-event count sits at offset 52. That is 4 + 28 for the version and
    // seven numbers, 4 for the flag and jump bytes, 12 for the three years and 4 for the level.
    const size_t shownCount = 52;
    // Four 0xFF bytes read as -1 in a 32-bit two's-complement count.
    for (size_t i = 0; i < 4; ++i) negative[shownCount + i] = 0xFF;
    try {
        LoadBytes(negative, [](CArchive& ar) { CCampaign x; x.Serialize(ar); });
        ADD_FAILURE();
    } catch (const CException& e) {
        EXPECT_STREQ(e.GetErrorText(), "ERROR: The campaign record holds a negative count of story events.");
    }
}

TEST(Campaign, TheCurrentFormatFieldByField) {
    // Every field lands where the hand-built record puts it, and storing
    // writes the same bytes: a field written in the wrong place on both
    // sides would pass a round trip but not this.
    const std::vector<BYTE> bytes = CampaignRecord(8);
    CCampaign c;
    bool ok = false;
    LoadBytes(bytes, [&](CArchive& ar) { ok = c.Serialize(ar); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(c.m_nBattle, 20);
    EXPECT_EQ(c.m_nBattleStage, 2);
    EXPECT_EQ(c.m_nStage, 3);
    EXPECT_EQ(c.m_nStoryFlags, 16);
    EXPECT_EQ(c.m_nClanFlags, 0x800000);
    EXPECT_EQ(c.m_nFallenMask, 1);
    EXPECT_EQ(c.m_bAttackThisYear, 1);
    EXPECT_EQ(c.m_bEconomyFlag, 1);
    EXPECT_EQ(c.m_bYearDone, 0);
    EXPECT_EQ(c.m_nEvent9Year, 100000);
    EXPECT_EQ(c.m_nEndYear, 1570);
    EXPECT_EQ(c.m_nIntroOwed, 6);
    // Storing must rebuild the hand-built version-8 record byte for byte.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { c.Serialize(ar); }), bytes);
}

// Each BuildCatalogue call adds 54 battles, numbered up to 54.
TEST(Campaign, ResetKeepsTheCatalogueAndTheLevel) {
    CCampaign c;
    c.BuildCatalogue(nullptr);
    c.BuildCatalogue(nullptr);
    ASSERT_EQ(c.m_lstCatalogue.GetCount(), 108);
    EXPECT_EQ(c.m_lstCatalogue.GetMaxNumber(), 54);
    c.m_nLevel = 1;
    c.m_nYear = 1560;
    c.m_lstHistory.AddTail(new CBattle);
    c.m_lstPendingEvents.AddTail(3);
    // Reset sets the year back to 1542 and empties the history and the pending events. It keeps
    // the catalogue and the level.
    c.Reset();
    EXPECT_EQ(c.m_nYear, 1542);
    EXPECT_EQ(c.m_nLevel, 1);
    EXPECT_EQ(c.m_lstCatalogue.GetCount(), 108);
    EXPECT_TRUE(c.m_lstHistory.IsEmpty());
    EXPECT_TRUE(c.m_lstPendingEvents.IsEmpty());
}

// Only the nation with id 1 exists. One castle has owner -1 and the other owner 1.
TEST(Campaign, ClanMissingFromTheWorldHoldsNoCastle) {
    CNationList nations;
    CNation* velmor = new CNation;
    velmor->id = 1;
    velmor->name = "Velmor";
    nations.AddTail(velmor);
    CCastleList castles;
    for (int owner : {-1, 1}) {
        CCastle* c = new CCastle;
        c->owner = owner;  // -1: a damaged or foreign world file
        castles.AddTail(c);
    }
    CCampaign c;
    c.LinkNations(&castles, &nations, nullptr);
    // Only clan 1 is reported as present. The castle owned by -1 marks no clan.
    EXPECT_TRUE(c.IsFlagSet(1));
    for (int k = 2; k <= 12; ++k) EXPECT_FALSE(c.IsFlagSet(k)) << k;
}

// A CStoryEvent's bytes load into a CScene with the same id and text2.
TEST(StoryRecords, OnlyVersionOneLoads) {
    CStoryEvent e;
    e.id = 5;
    e.text2 = "two";
    std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { e.Serialize(ar); });
    CScene s;
    LoadBytes(bytes, [&](CArchive& ar) { s.Serialize(ar); });  // one layout for both
    EXPECT_EQ(s.id, 5);
    EXPECT_EQ(s.text2, "two");
    // Only version 1 is accepted, so version 2 must fail to load.
    bytes[0] = 2;
    ExpectLoadFailure(bytes, [](CArchive& ar) { CStoryEvent x; x.Serialize(ar); });
}

// Each event id maps to a file stem and a choice flag. Ids 0, 29 and 70 have no media, and 48 and
// 51 share a stem.
TEST(EventMedia, Table) {
    struct Case {
        int event;
        const char* stem;
        bool choice;
    } cases[] = {
        {1, "events\\attack_echigo", true},
        {29, "", false},
        {0, "", false},
        {70, "", false},
        {48, "events\\stage_timeout_n_shinano_late", false},
        {51, "events\\stage_timeout_n_shinano_late", false},
        {47, "events\\stage_end_warning_kyoto", false},
        {66, "events\\clan_elimination_warrior_monks", false},
        {69, "events\\clan_arrival_sabe", false},
        {30, "events\\the_rebel_of_velmor", true},
        {34, "events\\death_of_kagemura_tokinari", false},
    };
    for (const Case& c : cases) {
        CEventMedia m(c.event);
        EXPECT_EQ(std::string(m.GetFileStem()), c.stem) << c.event;
        EXPECT_EQ(m.GetFlag(), c.choice) << c.event;
        // The id comes back exactly as it was passed to the constructor.
        EXPECT_EQ(m.GetID(), c.event);
    }
    // An entry reused for event 37 does not keep another event's question.
    CEventMedia m(1);
    m.SetEvent(37);
    EXPECT_FALSE(m.GetFlag());
    // Sixteen characters is the length of "events\death_of_", with the backslash counted once.
    EXPECT_EQ(m.GetFileStem().Left(16), "events\\death_of_");
}
