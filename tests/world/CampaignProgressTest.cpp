// The campaign's chain of stages: the next battle from the last result, the
// stage time-outs, the castles a battle or a new stage hands over, and the
// stage names and pictures.
#include <gtest/gtest.h>

#include "tests/support/KitCampaign.h"
#include "world/Campaign.h"
#include "world/Castle.h"

namespace {

// A campaign of no world whose history ends in the given battles.
struct History {
    // One past battle: its stage, its battle id and whether it was won.
    int stage, battle;
    bool won;
};
// Appends one CBattle per entry, in order. Afterwards m_nBattleStage and m_nBattle hold the last
// entry's stage and battle, which GetNextEvent takes as the last result. An empty list adds
// nothing and leaves both fields as they were. flagA is not set, so each battle keeps the CBattle
// default for it.
void Fill(CCampaign& c, std::initializer_list<History> battles) {
    for (const History& h : battles) {
        CBattle* b = new CBattle;
        // Numbers run on from the history's length. For example, three entries on an empty history
        // get numbers 1, 2 and 3.
        b->number = c.m_lstHistory.GetCount() + 1;
        b->stage = h.stage;
        b->battleId = h.battle;
        // flagB carries the outcome as 1 for a win and 0 for a defeat.
        b->flagB = h.won ? 1 : 0;
        c.m_lstHistory.AddTail(b);
        // Each entry overwrites these two fields, so only the last entry counts as the current
        // battle.
        c.m_nBattleStage = h.stage;
        c.m_nBattle = h.battle;
    }
}

}  // namespace

// The stage always comes back unchanged, and only the battle varies. The loop covers both sides of
// each range. Stage 3 gives 21, stage 13 gives 0, stage 20 gives 1, and -1, 25 and 26 give 0.
TEST(CampaignProgress, StageStarts) {
    // The table is indexed by stage 0 to 12. Stages 10 and 11 share battle 13.
    const int first[13] = {0, 9, 15, 21, 24, 32, 41, 46, 48, 52, 13, 13, 54};
    for (int stage = -1; stage <= 26; ++stage) {
        CNextEvent out;
        CCampaign::GetStageStart(stage, out);
        EXPECT_EQ(out.stage, stage);
        // Outside 0–12, only stages 14 to 24 start at battle 1. Everything else starts at 0.
        int want = stage >= 0 && stage <= 12 ? first[stage] : stage >= 14 && stage <= 24 ? 1 : 0;
        EXPECT_EQ(out.battle, want) << stage;
    }
}

TEST(CampaignProgress, NextBattleFollowsTheResultTheYearAndTheFlags) {
    struct Case {
        // The campaign's own stage. It differs from last.stage only in the final case, where the
        // stage's start is chosen instead of a follow-up.
        int stage;  // m_nStage
        History last;
        int year, clanFlags, storyFlags;
        int battle, nextStage;
        const char* why;
    } cases[] = {
        {1, {1, 9, false}, 1542, 0, 0, 9, 1, "a first defeat is fought again"},
        {1, {1, 9, false}, 1543, 0, 0, 13, 10, "a later one brings the enemy to Kai"},
        {1, {1, 9, true}, 1542, 0, 0, 10, 1, ""},
        {1, {1, 12, true}, 1544, 0, 0, 15, 2, "the last battle won opens the next stage"},
        {1, {1, 30, true}, 1544, 0, 0, 0, 1, "an unknown battle of stage 1 stays in stage 1"},
        {4, {4, 9, true}, 1560, 0, 0, 0, 0, "an unknown battle elsewhere leads nowhere"},
        {2, {2, 15, false}, 1545, 0, 0, 16, 2, "won or lost"},
        {2, {2, 19, true}, 1545, 0, 0, 24, 4, "without the alliance on to Surugu"},
        {2, {2, 19, true}, 1545, 1, 0, 17, 2, "allied, Kawanakajima"},
        {2, {2, 20, true}, 1545, 1, 2, 21, 3, "the attack on Echigo accepted"},
        {2, {2, 20, true}, 1545, 1, 0, 32, 5, "allied: to Dorneth's rescue"},
        {2, {2, 20, true}, 1545, 0, 0, 24, 4, ""},
        {3, {3, 23, true}, 1560, 1, 0, 32, 5, ""},
        {5, {5, 35, false}, 1570, 0, 0, 13, 11, ""},
        {5, {5, 40, false}, 1570, 0, 0, 35, 5, "36 and 40 share a row"},
        {6, {6, 41, false}, 1575, 0, 0, 46, 7, "defeat at Mikatagahara: the retreat"},
        {7, {7, 38, true}, 1585, 0, 0, 41, 6, ""},
        {7, {7, 47, true}, 1586, 0, 0, 1, 23, "too late to turn back: a standstill"},
        {8, {8, 55, true}, 1580, 0, 0, 54, 8, "an even year"},
        {8, {8, 55, true}, 1581, 0, 0, 53, 8, "an odd year"},
        {8, {8, 51, true}, 1590, 0, 0, 1, 16, "the road to Kyoto ends in victory"},
        {9, {9, 53, false}, 1590, 0, 0, 1, 18, ""},
        {10, {10, 13, true}, 1547, 0, 0, 9, 1, "Kai held early: back to Shinano"},
        {10, {10, 13, true}, 1548, 0, 0, 1, 21, ""},
        {10, {10, 14, true}, 1549, 0, 0, 13, 10, ""},
        {11, {11, 14, false}, 1580, 0, 0, 1, 20, ""},
        {12, {12, 54, true}, 1600, 0, 0, 1, 14, ""},
        {12, {12, 54, false}, 1600, 0, 0, 1, 15, ""},
        {5, {4, 30, true}, 1570, 0, 0, 32, 5, "a battle of another stage: the stage's start"},
    };
    // Each case gets a fresh campaign whose history holds just the one battle, so no earlier
    // result can leak in.
    for (const Case& c : cases) {
        CCampaign campaign;
        campaign.m_nStage = c.stage;
        campaign.m_nYear = c.year;
        campaign.m_nClanFlags = c.clanFlags;
        campaign.m_nStoryFlags = c.storyFlags;
        Fill(campaign, {c.last});
        CNextEvent next;
        // The second argument is FALSE here, and every case expects a FALSE result. In
        // StageTimeOuts the same call with TRUE returns whether a time-out fired.
        EXPECT_FALSE(campaign.GetNextEvent(next, FALSE));
        EXPECT_EQ(next.battle, c.battle) << c.last.stage << "/" << c.last.battle << " " << c.why;
        EXPECT_EQ(next.stage, c.nextStage) << c.last.stage << "/" << c.last.battle << " " << c.why;
    }

    // With no history at all, the first event is battle 9 of stage 1, the same as
    // GetStageStart(1).
    CCampaign fresh;
    CNextEvent next;
    fresh.GetNextEvent(next, TRUE);
    EXPECT_EQ(next.battle, 9);
    EXPECT_EQ(next.stage, 1);

    // m_bStageJump makes the next event the start of m_nStage. That gives battle 13, the stage-10
    // entry of the StageStarts table, even though the history's last battle is 1/9.
    CCampaign jumped;
    jumped.m_nStage = 10;
    jumped.m_bStageJump = 1;
    Fill(jumped, {{1, 9, true}});
    jumped.GetNextEvent(next, TRUE);
    EXPECT_EQ(next.stage, 10) << "a stage jump starts the stage, whatever was fought";
    EXPECT_EQ(next.battle, 13);
}

// The year and the stage's own history decide whether a stage time-out overrides the chain of
// battles.
TEST(CampaignProgress, StageTimeOuts) {
    struct Case {
        int stage, year, battleStage, clanFlags;
        std::initializer_list<History> history;
        bool fires;
        int battle, nextStage;
        const char* why;
    } cases[] = {
        {1, 1552, 1, 0, {{1, 9, true}}, false, 10, 1, "not yet"},
        {1, 1553, 1, 0, {{1, 9, true}}, true, 13, 10, "Shinano's years are over"},
        {1, 1553, 1, 0, {{1, 9, false}}, false, 13, 10, "the chain already leads there: no time-out"},
        {2, 1564, 2, 0, {{2, 17, true}}, true, 24, 4, "past the first battles: on to Surugu"},
        {2, 1564, 2, 1, {{2, 17, true}}, true, 32, 5, "allied: on to Dorneth"},
        {2, 1564, 2, 0, {{2, 15, true}}, true, 13, 10, "still at the first battle: Kai is attacked"},
        {2, 1564, 2, 0, {{2, 19, false}}, true, 13, 10, "beaten at Katsurao"},
        {2, 1564, 2, 0, {}, true, 13, 10, "no battle fought in the stage at all"},
        {3, 1566, 3, 0, {{3, 21, false}, {3, 21, false}, {3, 21, false}}, true, 24, 4, "thrice beaten in the mountains"},
        {3, 1566, 3, 0, {{3, 21, false}, {3, 21, false}}, false, 21, 3, "twice is not enough"},
        {3, 1569, 3, 0, {}, true, 24, 4, "no battle: the year alone"},
        {4, 1576, 4, 0, {{4, 24, true}}, true, 13, 11, ""},
        {6, 1591, 6, 0, {{6, 41, true}}, true, 46, 7, ""},
        {7, 1596, 7, 0, {{7, 36, true}}, true, 13, 11, ""},
        {8, 1601, 8, 0, {{8, 48, true}}, true, 1, 14, "the campaign's last year"},
    };
    for (const Case& c : cases) {
        CCampaign campaign;
        campaign.m_nStage = c.stage;
        campaign.m_nYear = c.year;
        campaign.m_nClanFlags = c.clanFlags;
        Fill(campaign, c.history);
        // Set after Fill, because Fill overwrites m_nBattleStage with the last entry's stage. For
        // the empty-history cases this line is the only source of the value.
        campaign.m_nBattleStage = c.battleStage;
        CNextEvent next;
        // The BOOL return value is turned into a bool so it can be compared with the case's flag.
        EXPECT_EQ(campaign.GetNextEvent(next, TRUE) != FALSE, c.fires) << c.why;
        EXPECT_EQ(next.battle, c.battle) << c.why;
        EXPECT_EQ(next.stage, c.nextStage) << c.why;
    }
}

// A stage ends with battle 54 whether it is won or lost. A special event is pending only after a
// win, and only while m_nBattle is not yet 1.
TEST(CampaignProgress, StageEndsAndSpecialEndings) {
    CCampaign c;
    c.m_nStage = 12;
    c.m_nYear = 1600;
    Fill(c, {{12, 54, true}});
    EXPECT_TRUE(c.IsStageOver());
    EXPECT_TRUE(c.IsSpecialEventPending()) << "final victory at Ashgrove";
    // The history is cleared before refilling, so the new entry is numbered 1 again.
    c.m_lstHistory.DeleteAll();
    Fill(c, {{12, 54, false}});
    EXPECT_TRUE(c.IsStageOver());
    EXPECT_FALSE(c.IsSpecialEventPending());

    // Once the end is reached (battle 1) its music is no longer chosen.
    c.m_lstHistory.DeleteAll();
    Fill(c, {{12, 54, true}});
    // Overwrites the battle that Fill set, so the end state counts as already reached.
    c.m_nBattle = 1;
    EXPECT_TRUE(c.IsStageOver());
    EXPECT_FALSE(c.IsSpecialEventPending());

    // After battle 9 the stage is still running. IsStageStarted is true only for a stage that has
    // a battle in the history.
    CCampaign going;
    going.m_nStage = 1;
    Fill(going, {{1, 9, true}});
    EXPECT_FALSE(going.IsStageOver());
    EXPECT_TRUE(going.IsStageStarted(1));
    EXPECT_FALSE(going.IsStageStarted(2));
}

// StartNextBattle returns the catalogue entry for the next event and moves m_nBattle and
// m_nBattleStage onto it. A fresh kit therefore starts at 1/9.
TEST(CampaignProgress, NextBattleComesFromTheCatalogue) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    CBattle* b = c.StartNextBattle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->battleId, 9);
    EXPECT_EQ(b->stage, 1);
    EXPECT_EQ(c.m_nBattle, 9);
    EXPECT_EQ(c.m_nBattleStage, 1);

    // The defence of Kai is fought against Quarnith while it holds a
    // castle, else against Karsin; the catalogue entry is rewritten.
    c.m_nStage = 10;
    // The jump makes the next battle the start of stage 10, battle 13. While clan 8 holds a
    // castle, the entry's second side is Slot(8).
    c.m_bStageJump = 1;
    b = c.StartNextBattle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->sideClan[1], c.Slot(8));
    // Hands every clan-8 castle to the player's clan, so that clan 8 holds nothing.
    for (POSITION pos = kit.world.castles.GetHeadPosition(); pos;) {
        CCastle* castle = kit.world.castles.GetCastle(pos);
        if (castle->owner == c.Slot(8)) castle->owner = c.Slot(1);
    }
    // Must run after the castles change hands. Without it, StartNextBattle would still see clan 8
    // as present and would keep Slot(8).
    c.UpdateClanPresence();
    b = c.StartNextBattle();
    EXPECT_EQ(b->sideClan[1], c.Slot(2));

    // No battle to fight: an end state, or a stage without battles.
    c.m_bStageJump = 0;
    c.m_nStage = 12;
    // After 12/54 is won, the next event is battle 1 of stage 14, which has no catalogue battle.
    // So the call returns nullptr.
    kit.Fought(12, 54, true);
    const int before = c.m_nBattle;
    EXPECT_EQ(c.StartNextBattle(), nullptr);
    EXPECT_EQ(c.m_nBattle, before) << "the current battle stays";
}

// Each row has a fresh kit and one fought battle. The castle's new owner, its units scaled by the
// factor, and its home flag are then checked.
TEST(CampaignProgress, BattlesHandCastlesOver) {
    struct Case {
        int stage, battle;
        bool won;
        const char* castle;
        int owner;  // clan index after the battle
        double stock;  // the stocks' factor
        int home;   // the home flag after, -1 unchanged
    } cases[] = {
        {1, 10, true, "Uehara", 1, 0.25, -1},
        {1, 12, true, "Merrowby", 1, 0.25, 0},
        {1, 10, false, "Uehara", 8, 1.0, -1},
        {3, 23, false, "Totsusaka", 2, 0.25, -1},
        {4, 25, true, "Fukazawajo", 1, 0.25, -1},
        {5, 32, true, "Hollendane", 6, 1.0, -1},
        {5, 33, false, "Sunpu", 6, 0.75, 0},
        {6, 44, true, "Okazaki", 1, 0.25, 0},
        {9, 52, false, "Osaka", 7, 0.25, 1},
        {10, 14, false, "Iwadono", 3, 0.25, 1},
        {11, 14, false, "Iwadono", 5, 0.25, 1},
    };
    for (const Case& c : cases) {
        CKitCampaign kit;
        CCastle* castle = kit.Castle(c.castle);
        ASSERT_NE(castle, nullptr);
        // Four hundred units keep every factor whole: 0.25 gives 100, 0.75 gives 300 and 1.0
        // leaves 400.
        castle->economy.units = 400;
        const int home = castle->isHome;
        kit.Fought(c.stage, c.battle, c.won);
        EXPECT_EQ(kit.OwnerOf(c.castle), c.owner) << c.castle << " after " << c.stage << "/" << c.battle;
        // For example, Uehara after 1/10 won keeps int(400 × 0.25) = 100 units.
        EXPECT_EQ(castle->economy.units, int(400 * c.stock)) << c.castle;
        EXPECT_EQ(castle->isHome, c.home < 0 ? home : c.home) << c.castle;
        // Fought appends exactly one battle to the history.
        EXPECT_EQ(kit.campaign.m_lstHistory.GetCount(), 1);
    }

    // Gifu won: Zem's conquests in the west go to Sabe, with three
    // quarters of their stocks.
    CKitCampaign kit;
    // Azuchi is made Zem's, with 100 units, before Gifu is won. It should pass to clan 7 with 100
    // × 3/4 = 75 units.
    kit.Castle("Azuchi")->owner = kit.campaign.Slot(5);
    kit.Castle("Azuchi")->economy.units = 100;
    kit.Fought(8, 50, true);
    EXPECT_EQ(kit.OwnerOf("Gifu"), 1);
    EXPECT_EQ(kit.OwnerOf("Azuchi"), 7);
    EXPECT_EQ(kit.Castle("Azuchi")->economy.units, 75);
    EXPECT_EQ(kit.OwnerOf("Kyoto"), 12) << "the Emperor's own is not Zem's";
}

// Both castles start as homes of owner 8 in a list built by hand. The campaign reaches them
// through m_pCastles.
TEST(CampaignProgress, OnlyKaiStaysAHomeWhenTheyTakeIt) {
    CCastleList castles;
    for (const char* name : {"Kai", "Merrowby"}) {
        CCastle* c = new CCastle;
        c->name = name;
        c->owner = 8;
        c->isHome = 1;
        castles.AddTail(c);
    }
    CCampaign campaign;
    // Sets the slot of clan index 1 to 1. The new owner written to each castle is this slot.
    campaign.m_aNationSlot[1] = 1;
    campaign.m_pCastles = &castles;
    campaign.GiveCastleToVelmor("Kai");
    campaign.GiveCastleToVelmor("Merrowby");
    // A name that is not in the list is passed too. The assertions only look at the two castles
    // that exist.
    campaign.GiveCastleToVelmor("Nowhere");
    EXPECT_EQ(castles.FindByName("Kai")->isHome, 1);
    EXPECT_EQ(castles.FindByName("Merrowby")->isHome, 0);
    EXPECT_EQ(castles.FindByName("Kai")->owner, 1);
}

// GiveStageCastles depends on the stage entered, the stage left (m_nStage) and which castles the
// player holds. For example, Sunpu goes to clan 3 when stage 11 is entered from 4, but to clan 6
// when it is entered from 5.
TEST(CampaignProgress, NewStagesHandCastlesOver) {
    struct Case {
        int stage, leaving;
        std::initializer_list<const char*> playerHolds;
        const char* castle;
        int owner;
    } cases[] = {
        {6, 4, {}, "Hollendane", 1},
        {7, 6, {"Hamamatsu"}, "Hamamatsu", 6},
        {7, 6, {}, "Okazaki", 3},
        {10, 1, {"Uehara", "Merrowby"}, "Katsurao", 2},
        {10, 1, {"Uehara", "Merrowby"}, "Uehara", 2},
        {10, 1, {"Uehara"}, "Uehara", 8},
        {11, 4, {"Sunpu"}, "Sunpu", 3},
        {11, 5, {"Sunpu"}, "Sunpu", 6},
        {8, 6, {"Sunpu"}, "Sunpu", 1},
    };
    for (const Case& c : cases) {
        CKitCampaign kit;
        // The player's holdings are set before the call, because they decide transfers. Holding
        // Uehara without Merrowby sends Uehara to clan 8 rather than clan 2.
        for (const char* name : c.playerHolds) kit.Castle(name)->owner = kit.campaign.Slot(1);
        kit.campaign.m_nStage = c.leaving;
        // m_nStage is set first, because the call reads it as the stage being left.
        kit.campaign.GiveStageCastles(c.stage);
        EXPECT_EQ(kit.OwnerOf(c.castle), c.owner) << "stage " << c.stage << " " << c.castle;
    }
}

// A clan missing from the world keeps slot -1: castles of owner -1 are not
// its, so a new stage or a battle hands none of them over, and no castle
// goes to a missing clan.
TEST(CampaignProgress, AMissingClanHoldsNoCastle) {
    // Rows for both directions: the giving clan missing and the receiving clan missing.
    struct Case {
        int missing;  // the clan index taken out of the world
        int stage, leaving;
        const char* castle;
    } cases[] = {
        // The player's clan missing: ownerless castles are not his.
        {1, 10, 1, "Uehara"}, {1, 7, 6, "Hamamatsu"}, {1, 11, 5, "Sunpu"},
        // The receiving clan missing: the player's castles stay his.
        {2, 10, 1, "Katsurao"}, {6, 7, 6, "Okazaki"}, {6, 11, 5, "Sunpu"},
    };
    for (const Case& c : cases) {
        CKitCampaign kit;
        // Every listed castle is put in the holder's hands. The holder is -1 when the player's
        // clan is missing, and otherwise the player's slot.
        const int holder = c.missing == 1 ? -1 : kit.campaign.Slot(1);
        // A slot of -1 marks the clan as absent from the world.
        kit.campaign.m_aNationSlot[c.missing] = -1;
        for (const char* name : {"Uehara", "Merrowby", "Katsurao", "Iiyamajo", "Hamamatsu", "Okazaki", "Brenmoor",
                                 "Sunpu", "Hanazawa", "Hollendane", "Fukazawajo"}) {
            kit.Castle(name)->owner = holder;
            kit.Castle(name)->economy.units = 400;
        }
        kit.campaign.m_nStage = c.leaving;
        kit.campaign.GiveStageCastles(c.stage);
        // Neither the owner nor the 400 units may change.
        EXPECT_EQ(kit.Castle(c.castle)->owner, holder) << "missing " << c.missing << ", stage " << c.stage;
        EXPECT_EQ(kit.Castle(c.castle)->economy.units, 400) << c.castle;
    }
    // A won battle gives the player's missing clan nothing either.
    CKitCampaign kit;
    // With a real slot, a won 1/10 would give Uehara to clan 1 with a quarter of its stock, as in
    // BattlesHandCastlesOver. Here both stay as they were.
    kit.campaign.m_aNationSlot[1] = -1;
    const int owner = kit.Castle("Uehara")->owner;
    kit.Castle("Uehara")->economy.units = 400;
    kit.Fought(1, 10, true);
    EXPECT_EQ(kit.Castle("Uehara")->owner, owner);
    EXPECT_EQ(kit.Castle("Uehara")->economy.units, 400);
}

// Three battles, with identical figures written into each. The third is excluded through flagA.
TEST(CampaignProgress, BattleStatsSumTheFoughtBattles) {
    CCampaign c;
    Fill(c, {{1, 9, true}, {1, 10, false}, {1, 11, true}});
    POSITION pos = c.m_lstHistory.GetHeadPosition();
    // GetBattle advances pos, and i counts the battles from 0.
    for (int i = 0; pos; ++i) {
        CBattle* b = c.m_lstHistory.GetBattle(pos);
        b->sideRecord[0].c12 = 1;
        b->sideRecord[0].c13 = 2;
        b->sideRecord[0].c14 = 3;
        b->sideRecord[0].c18 = 10;
        b->sideRecord[1].c19 = 20;
        b->sideRecord[1].c15 = 4;
        b->sideValue[0] = 100 + i;
        // The first two battles keep the CBattle default for flagA and are counted.
        if (i == 2) b->flagA = 0;  // not counted
    }
    int32_t s[9];
    c.GetBattleStats(s, 0);
    // The last output is the integer mean of sideValue[0] over the counted battles: (100 + 101) /
    // 2 = 100.
    const int32_t want[9] = {1, 1, 2, 10, 20, 40, 8, 0, (100 + 101) / 2};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s[i], want[i]) << "output " << i + 1;
    // Seen from side 1, outputs 5 and 6 swap their values (40 and 20). Output 8 now carries the 8
    // that was output 7 for side 0.
    c.GetBattleStats(s, 1);
    EXPECT_EQ(s[4], 40);
    EXPECT_EQ(s[5], 20);
    EXPECT_EQ(s[7], 8);
}

// Stages 0 and 13 have no description file. Names outside the known stages, here -1 and 25, fall
// back to "Unknown Stage". A campaign number of 9 gives the file of campaign 1.
TEST(CampaignProgress, StageNamesAndPictures) {
    EXPECT_EQ(CCampaign::GetStageDescriptionFile(1), "Stage Descriptions\\stg_shinano_pre");
    EXPECT_EQ(CCampaign::GetStageDescriptionFile(11), "Stage Descriptions\\stg_latedefkai_pre");
    EXPECT_EQ(CCampaign::GetStageDescriptionFile(0), "");
    EXPECT_EQ(CCampaign::GetStageDescriptionFile(13), "");
    EXPECT_EQ(CCampaign::GetStageName(0), "Start Stage");
    EXPECT_EQ(CCampaign::GetStageName(10), CCampaign::GetStageName(11));
    EXPECT_EQ(CCampaign::GetStageName(8), "The Road to Kyoto");
    EXPECT_EQ(CCampaign::GetStageName(13), "Enemy Attack");
    EXPECT_EQ(CCampaign::GetStageName(25), "Unknown Stage");
    EXPECT_EQ(CCampaign::GetStageName(-1), "Unknown Stage");
    EXPECT_EQ(CCampaign::GetBattleDescriptionFile(12, 5), "battle descriptions\\enemyattack_zem");
    EXPECT_EQ(CCampaign::GetBattleDescriptionFile(13, 9), "end screens\\final_victory_ashgrove");
    EXPECT_EQ(CCampaign::GetCampaignFileName(3), "Campaign3.ste");
    EXPECT_EQ(CCampaign::GetCampaignFileName(9), "Campaign1.ste");
}
