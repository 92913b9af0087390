// The campaign's story events: what queues them and what each does to the
// world of the data kit's campaign.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Random.h"
#include "core/WorldNames.h"
#include "tests/support/KitCampaign.h"

namespace {

// Copies the list from head to tail into ints, so a whole list can be checked in one EXPECT_EQ; an
// empty list gives an empty vector.
std::vector<int> Values(const CDWordList& list) {
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(int(list.GetNext(pos)));
    return out;
}

// The experience figure of the first general of the clan that the mask
// selects, and the troops of its first living general with troops.
int Experience(CKitCampaign& kit, int clan) {
    // Walks the persons in list order and returns the experience of the first person whose clan
    // field equals clan, or -1 when no person matches, so callers see one person's figure rather
    // than a clan total.
    for (POSITION pos = kit.world.persons.GetHeadPosition(); pos;) {
        CPerson* p = kit.world.persons.GetPerson(pos);
        if (p->clan == clan) return p->workTableB.experience;
    }
    return -1;
}

}  // namespace

TEST(CampaignEvents, EveryPersonTheStoryNamesIsInTheWorld) {
    CKitCampaign kit;
    // Names 1 to 8 must map back to their own leader index, while 9 to 12 must map to 0, so only
    // the first eight count as leaders for LeaderIndexOf.
    for (int k = 1; k <= 12; ++k) {
        CPerson* p = kit.Person(kLeaderNames[k]);
        ASSERT_NE(p, nullptr) << k;
        EXPECT_EQ(CCampaign::LeaderIndexOf(*p), k <= 8 ? k : 0);
        EXPECT_TRUE(p->alive);
    }
    for (const char* name : {kPlayerHeirName, kKarsinHeirName, kConsortName}) EXPECT_NE(kit.Person(name), nullptr);
    // Every clan that a story event or a hand-over gives a castle has a
    // home castle for its stocks once it holds that castle.
    EXPECT_NE(kit.world.castles.FindLinked(kit.campaign.Slot(1)), nullptr);
    // Slots 1, 8 and 5 each need a linked castle, and Okazaki and Osaka must be home castles.
    EXPECT_NE(kit.world.castles.FindLinked(kit.campaign.Slot(8)), nullptr);
    EXPECT_EQ(kit.Castle("Okazaki")->isHome, 1);
    EXPECT_EQ(kit.Castle("Osaka")->isHome, 1);
    EXPECT_NE(kit.world.castles.FindLinked(kit.campaign.Slot(5)), nullptr);
}

// All events here are applied to one kit in sequence, so each later check also sees the effects of
// the earlier events.
TEST(CampaignEvents, EventsWithoutQuestions) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    c.m_nYear = 1550;
    CCastle* okazaki = kit.Castle("Okazaki");
    CCastle* sunpu = kit.Castle("Sunpu");
    // Event 10 moves 150 units from Sunpu to Okazaki and adds 800 more, so 301 becomes 151 and 10
    // becomes 960.
    sunpu->economy.units = 301;
    okazaki->economy.units = 10;
    // Queueing event 10 before applying it shows that applying removes it from the pending list,
    // which is left holding only the 68 that the event queues itself.
    c.Queue(10);
    c.ApplyEvent(10);
    EXPECT_EQ(kit.OwnerOf("Okazaki"), 6);
    EXPECT_EQ(kit.OwnerOf("Hamamatsu"), 6);
    EXPECT_EQ(sunpu->economy.units, 151);
    EXPECT_EQ(okazaki->economy.units, 10 + 150 + 800);
    EXPECT_FALSE(kit.Person(kLeaderNames[3])->alive);
    // value2 holds the year of death, here the year set above.
    EXPECT_EQ(kit.Person(kLeaderNames[3])->value2, 1550);
    EXPECT_TRUE(c.m_nFallenMask & 2);
    EXPECT_TRUE(c.IsFlagSet(6)) << "Wenmarch arrives";
    EXPECT_EQ(Values(c.m_lstPendingEvents), std::vector<int>{68}) << "the event itself left the pending list";
    EXPECT_EQ(Values(c.m_lstShownEvents), std::vector<int>{10});
    EXPECT_NE(kit.world.castles.FindLinked(c.Slot(6)), nullptr) << "Wenmarch has a seat";

    c.ApplyEvent(16);
    EXPECT_EQ(kit.OwnerOf("Ruel Castle"), 5);
    EXPECT_FALSE(c.IsFlagSet(9));
    // Event 16 appends 64 at the tail; applying 64 then sets fallen bit 8.
    EXPECT_EQ(Values(c.m_lstPendingEvents).back(), 64) << "Ruel has fallen";
    c.ApplyEvent(64);
    EXPECT_TRUE(c.m_nFallenMask & (1 << 8));

    CCastle* gifu = kit.Castle("Gifu");
    gifu->economy.units = 100;
    gifu->economy.horses = 10;
    // Event 24 kills leader 5 and takes 30 of Gifu's 100 units and 4 of its 10 horses.
    c.ApplyEvent(24);
    EXPECT_FALSE(kit.Person(kLeaderNames[5])->alive);
    EXPECT_EQ(gifu->economy.units, 70);
    EXPECT_EQ(gifu->economy.horses, 6);

    c.ApplyEvent(28);
    EXPECT_TRUE(c.m_bEconomyFlag);
    c.ApplyEvent(13);
    EXPECT_TRUE(c.m_nClanFlags & (1 << 16));
    c.ApplyEvent(55);
    EXPECT_TRUE(c.m_bStageJump);
    c.ApplyEvent(67);
    EXPECT_TRUE(c.m_nFallenMask & (1 << 11));
    EXPECT_TRUE(kit.Person(kLeaderNames[12])->alive) << "the fall of a house kills no one";

    // The figure is read before event 34 so the expected one can be derived: 80 before gives
    // int(80 * 0.85) = 68, clamped to 1..99.
    const int before = Experience(kit, 1);
    c.ApplyEvent(34);
    EXPECT_FALSE(kit.Person(kLeaderNames[1])->alive);
    EXPECT_TRUE(c.m_nFallenMask & 16);
    EXPECT_EQ(Experience(kit, 1), std::clamp(int(before * 0.85), 1, 99));

    // An event of no effect is still recorded as shown.
    c.ApplyEvent(29);
    // The shown list already holds the earlier events, so only its tail is checked.
    EXPECT_EQ(Values(c.m_lstShownEvents).back(), 29);
}

// Each case gets a fresh kit, so no flags carry over; the masks name only bits that must be set,
// and other bits are free unless a per-event check below forbids them.
TEST(CampaignEvents, QuestionsAndTheirAnswers) {
    struct Check {
        int event;
        bool yes;
        int clanFlags, storyFlags;  // bits that must be set afterwards
        std::vector<int> queued;
    } cases[] = {
        {1, true, 0, 2, {}},
        {1, false, 0, 0, {11}},
        {3, false, 0, 8, {}},
        {4, true, 0, 16, {}},
        {7, true, (1 << 14) | 8 | (1 << 13), 0, {}},
        {8, true, 3, 0, {}},
        {8, false, 0, 0, {}},
        {11, true, 4 | (1 << 12) | (1 << 13), 0, {30}},
        {12, true, (1 << 6) | (1 << 15), 0, {}},
        {25, true, 2, 0, {}},
        {26, true, 2, 0, {}},
    };
    for (const Check& k : cases) {
        CKitCampaign kit;
        CCampaign& c = kit.campaign;
        c.m_nYear = 1565;
        c.m_nClanFlags |= 3;  // allied, so that the clearing shows
        c.ApplyChoiceEvent(k.event, k.yes);
        EXPECT_EQ(c.m_nClanFlags & k.clanFlags, k.clanFlags) << k.event;
        EXPECT_EQ(c.m_nStoryFlags & k.storyFlags, k.storyFlags) << k.event;
        // Unlike the flags, the queued events must match exactly, order included.
        EXPECT_EQ(Values(c.m_lstPendingEvents), k.queued) << k.event;
        EXPECT_EQ(Values(c.m_lstShownEvents), std::vector<int>{k.event});
        if (k.event == 4) {
            EXPECT_FALSE(kit.Person(kLeaderNames[1])->alive) << "the leader dies either way";
            // Event 4 puts event 5 three years after the current year: 1565 gives 1568.
            EXPECT_EQ(c.m_nEvent5Year, 1568);
        }
        if (k.event == 7) {
            // Accepting 7 sets its own bits but must clear bit 1 of the alliance bits preset
            // before the call.
            EXPECT_FALSE(c.m_nClanFlags & 2);
        }
        if (k.event == 8) {
            // Event 9 is set for the year after the current one.
            EXPECT_EQ(c.m_nEvent9Year, 1566);
        }
        if (k.event == 11) {
            // Accepting 11 clears both preset alliance bits while it sets bits 2, 12 and 13 and
            // queues 30.
            EXPECT_FALSE(c.m_nClanFlags & 3);
        }
        if (k.event == 25) {
            EXPECT_FALSE(kit.Person(kLeaderNames[4])->alive);
        }
    }

    // The marriage: accepted, the player's home castle grows; refused, the
    // consort dies (with no year of death) and Quarnith's seat grows.
    CKitCampaign yes;
    CCastle* iwadono = yes.world.castles.FindLinked(yes.campaign.Slot(1));
    ASSERT_NE(iwadono, nullptr);
    const int units = iwadono->economy.units;
    yes.campaign.ApplyChoiceEvent(2, TRUE);
    // Acceptance adds exactly 300 units to slot 1's linked castle.
    EXPECT_EQ(iwadono->economy.units, units + 300);
    CKitCampaign no;
    CCastle* merrowby = no.world.castles.FindLinked(no.campaign.Slot(8));
    const int quarnith = merrowby->economy.units;
    no.campaign.ApplyChoiceEvent(2, FALSE);
    // Refusal adds 600 to slot 8's linked castle instead, and the consort's value2 is -1 rather
    // than a year.
    EXPECT_EQ(merrowby->economy.units, quarnith + 600);
    EXPECT_FALSE(no.Person(kConsortName)->alive);
    EXPECT_EQ(no.Person(kConsortName)->value2, -1);
    // Without a home castle the marriage changes no castle.
    for (POSITION pos = no.world.castles.GetHeadPosition(); pos;) no.world.castles.GetCastle(pos)->isHome = 0;
    // No expectation follows; the acceptance is only run while no castle anywhere is marked as
    // home.
    no.campaign.ApplyChoiceEvent(2, TRUE);

    CKitCampaign heir;
    heir.campaign.m_nYear = 1570;
    // Refusing 30 kills the player's heir, with the current year as the year of death.
    heir.campaign.ApplyChoiceEvent(30, FALSE);
    EXPECT_FALSE(heir.Person(kPlayerHeirName)->alive);
    EXPECT_EQ(heir.Person(kPlayerHeirName)->value2, 1570);
}

TEST(CampaignEvents, DeathsQueueTheirEventOnce) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    c.m_nYear = 1555;
    // With the yearly part marked as done for this year, only the deaths below can queue events.
    c.m_bYearDone = 1;
    kit.Person(kLeaderNames[2])->alive = 0;
    // A captain's death tells nothing.
    for (POSITION pos = kit.world.persons.GetHeadPosition(); pos;) {
        CPerson* p = kit.world.persons.GetPerson(pos);
        if (p->IsCaptain()) {
            p->alive = 0;
            break;
        }
    }
    // PopPendingEvent returns the head without removing it: leader 2's death gives 32, and the
    // captain's death adds nothing.
    EXPECT_EQ(c.PopPendingEvent(), 32);
    EXPECT_EQ(c.PopPendingEvent(), 32) << "it stays at the head until it is applied";
    EXPECT_EQ(Values(c.m_lstPendingEvents), std::vector<int>{32});
    c.ApplyEvent(32);
    // Applying 32 sets fallen bit 6 and removes the event, so the next pop returns 0 and the dead
    // leader is not queued a second time.
    EXPECT_TRUE(c.m_nFallenMask & 64);
    EXPECT_EQ(c.PopPendingEvent(), 0) << "a fallen leader is told once";

    // The player's leader, once the double was refused, dies in event 4.
    kit.Person(kLeaderNames[1])->alive = 0;
    // Story bit 8 is the one that refusing event 3 sets in the questions table; with leader 1
    // dead, it brings event 4, and a full pass still leaves just one 4.
    c.m_nStoryFlags |= 8;
    EXPECT_EQ(c.PopPendingEvent(), 4);
    c.RunEventPass();
    EXPECT_EQ(Values(c.m_lstPendingEvents), std::vector<int>{4});
}

TEST(CampaignEvents, TheYearlyPartRunsOnceAYear) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    c.m_nStage = 1;
    c.m_nYear = 1543;
    // Two passes in the same year queue 27 only once, because the first pass sets m_bYearDone.
    c.RunEventPass();
    c.RunEventPass();
    EXPECT_EQ(Values(c.m_lstPendingEvents), std::vector<int>{27});
    EXPECT_TRUE(c.m_bYearDone);
    c.AdvanceYear();  // 1544
    // One call plus five in the loop, six in all, move the year from 1543 to 1549; the next pass
    // adds 28 behind 27.
    for (int year = 1544; year < 1549; ++year) c.AdvanceYear();
    c.RunEventPass();
    EXPECT_EQ(Values(c.m_lstPendingEvents), (std::vector<int>{27, 28}));

    // Shinano's years run out: the time-out is told once, as a stage jump.
    CKitCampaign late;
    late.campaign.m_nStage = 1;
    late.campaign.m_nYear = 1553;
    // This records battle 9 of stage 1 as won; with the year at 1553, the pass queues 49 alone.
    late.Fought(1, 9, true);
    late.campaign.RunEventPass();
    EXPECT_EQ(Values(late.campaign.m_lstPendingEvents), std::vector<int>{49});
    late.campaign.ApplyEvent(49);
    EXPECT_TRUE(late.campaign.m_bStageJump);
    CNextEvent next = late.Next();
    // After 49, the campaign's next step is stage 10, battle 13.
    EXPECT_EQ(next.stage, 10);
    EXPECT_EQ(next.battle, 13);

    // The body double is offered with a counted draw in 1560..1570.
    CKitCampaign doubled;
    doubled.campaign.m_nYear = 1561;
    doubled.campaign.m_nStage = 4;
    const int count = RandCallCount;
    GameSrand(11);
    // Seeding with 11 both before this prediction and before the pass makes the pass's single draw
    // equal this one, so the offer is expected when GameRand() % 100 + 1 is below 11.
    const bool offered = GameRand() % 100 + 1 < 11;
    GameSrand(11);
    doubled.campaign.RunEventPass();
    // The call counter shows the pass makes exactly one draw; IsPending returns a BOOL and is
    // compared through != FALSE.
    EXPECT_EQ(RandCallCount - count, 1);
    EXPECT_EQ(doubled.campaign.IsPending(3) != FALSE, offered);

    // In 1560 Sabe takes Osaka and arrives.
    CKitCampaign sabe;
    sabe.campaign.m_nYear = 1560;
    sabe.campaign.RunEventPass();
    // A pass in that year alone gives Osaka to clan 7 and leaves 69 pending.
    EXPECT_EQ(sabe.OwnerOf("Osaka"), 7);
    EXPECT_TRUE(sabe.campaign.IsPending(69));
}

TEST(CampaignEvents, BattlesAndFallsQueueTheirEvents) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    c.m_nStage = 2;
    c.m_nYear = 1546;
    c.m_bYearDone = 1;
    kit.Fought(2, 15, false);
    c.RunEventPass();
    // A lost battle 15 of stage 2 still queues 8, and a won battle 19 then queues 48.
    EXPECT_TRUE(c.IsPending(8)) << "won or lost";
    kit.Fought(2, 19, true);
    c.RunEventPass();
    EXPECT_TRUE(c.IsPending(48));

    // A clan that loses its last castle in the first year tells nothing;
    // from the second year its fall is told.
    CKitCampaign first;
    for (const char* castle : {"Brenmoor", "Fukazawajo"}) first.Castle(castle)->owner = first.campaign.Slot(1);
    // The hand-over is checked in the kit's starting year: neither flag 4 nor any event follows.
    first.campaign.UpdateClanPresence();
    EXPECT_FALSE(first.campaign.IsFlagSet(4));
    EXPECT_TRUE(first.campaign.m_lstPendingEvents.IsEmpty());
    CKitCampaign second;
    second.campaign.m_nYear = 1543;
    for (const char* castle : {"Brenmoor", "Fukazawajo"}) second.Castle(castle)->owner = second.campaign.Slot(1);
    second.campaign.UpdateClanPresence();
    // The same hand-over with the year set to 1543 queues 57 and nothing else.
    EXPECT_EQ(Values(second.campaign.m_lstPendingEvents), std::vector<int>{57});
}

TEST(CampaignEvents, StageWarnings) {
    // A bare CCampaign without a kit is enough, because only the stage, the year and the event
    // lists are involved.
    CCampaign c;
    c.m_nStage = 4;
    c.m_nYear = 1571;
    // The stage-4 warning starts at 1572: in 1571 nothing is queued.
    EXPECT_FALSE(c.QueueStageEvents());
    c.m_nYear = 1572;
    EXPECT_TRUE(c.QueueStageEvents());
    EXPECT_TRUE(c.IsPending(43));
    EXPECT_TRUE(c.QueueStageEvents()) << "the pending list is not consulted";
    c.ApplyEvent(43);
    // Once 43 is applied it counts as shown, so even with the pending list emptied it is not
    // queued again.
    c.m_lstPendingEvents.RemoveAll();
    EXPECT_FALSE(c.QueueStageEvents()) << "told once";
}

TEST(CampaignEvents, EveryToldEventsEffect) {
    struct Case {
        int event;
        int dies;        // the clan index whose leader dies, 0 none
        int fallenBit;   // -1 none
        const char* castle;  // taken by Zem (index 5)
        bool stageJump;
    } cases[] = {
        {6, 2, 6, nullptr, false},   {16, 0, -1, "Ruel Castle", false}, {17, 0, -1, "Ruel Castle", false},
        {18, 0, -1, "Azuchi", false}, {19, 0, -1, "Azuchi", false},      {20, 0, -1, "Kyoto", false},
        {21, 0, -1, "Kyoto", false},  {22, 0, -1, "Warrior Monk Castle", false},
        {23, 0, -1, "Warrior Monk Castle", false},
        {24, 5, 3, nullptr, false},  {32, 2, 6, nullptr, false},  {33, 6, 5, nullptr, false},
        {34, 1, 4, nullptr, false},  {35, 5, 3, nullptr, false},  {36, 8, 7, nullptr, false},
        {37, 7, 2, nullptr, false},  {38, 3, 1, nullptr, false},  {39, 4, 0, nullptr, false},
        {57, 4, 0, nullptr, false},  {58, 3, 1, nullptr, false},  {59, 7, 2, nullptr, false},
        {60, 5, 3, nullptr, false},  {61, 6, 5, nullptr, false},  {62, 2, 6, nullptr, false},
        {63, 8, 7, nullptr, false},  {64, 0, 8, nullptr, false},  {65, 0, 9, nullptr, false},
        {66, 0, 10, nullptr, false}, {67, 0, 11, nullptr, false}, {49, 0, -1, nullptr, true},
        {50, 0, -1, nullptr, true},  {56, 0, -1, nullptr, true},  {48, 0, -1, nullptr, false},
        {40, 0, -1, nullptr, false}, {68, 0, -1, nullptr, false}, {27, 0, -1, nullptr, false},
    };
    // Each case gets a fresh kit set to 1575, so the leader who dies must have value2 1575, and
    // every other leader from 1 to 8 must still be alive.
    for (const Case& k : cases) {
        CKitCampaign kit;
        CCampaign& c = kit.campaign;
        c.m_nYear = 1575;
        c.ApplyEvent(k.event);
        for (int index = 1; index <= 8; ++index)
            EXPECT_EQ(kit.Person(kLeaderNames[index])->alive == 0, index == k.dies) << k.event << " leader " << index;
        if (k.dies) {
            EXPECT_EQ(kit.Person(kLeaderNames[k.dies])->value2, 1575);
        }
        // The whole mask is compared, so an event sets either exactly one fallen bit or none.
        EXPECT_EQ(c.m_nFallenMask, k.fallenBit < 0 ? 0 : 1 << k.fallenBit) << k.event;
        if (k.castle) {
            EXPECT_EQ(kit.OwnerOf(k.castle), 5) << k.event;
        }
        EXPECT_EQ(c.m_bStageJump != 0, k.stageJump) << k.event;
        EXPECT_TRUE(c.IsShown(k.event));
    }

    // Zem's wars cost its generals' troops; the double's discovery costs
    // the player's generals experience.
    CKitCampaign zem;
    CPerson* general = zem.Person(kLeaderNames[5]);
    general->units = 30;
    general->horses = 20;
    // Event 14 takes a tenth of leader 5's troops: 30 units to 27 and 20 horses to 18.
    zem.campaign.ApplyEvent(14);
    EXPECT_EQ(general->units, 27);
    EXPECT_EQ(general->horses, 18);
    CKitCampaign found;
    // Story flag 16 must become exactly 32, so event 5 clears that bit as it sets the next one.
    found.campaign.m_nStoryFlags = 16;
    CPerson* leader = found.Person(kLeaderNames[1]);
    // Bit 0 of groupMask puts the leader among those that event 5 reaches, and experience 80 drops
    // to 60.
    leader->groupMask |= 1;
    leader->workTableB.experience = 80;
    found.campaign.ApplyEvent(5);
    EXPECT_EQ(found.campaign.m_nStoryFlags, 32);
    EXPECT_EQ(leader->workTableB.experience, 60);
}

// A number that is no story event at the head of the queue (a saved game
// written elsewhere, or damaged) is dropped, and the events behind it are
// told.
TEST(CampaignEvents, ANumberThatIsNoEventHoldsNothingBack) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    c.m_nYear = 1555;
    c.m_bYearDone = 1;
    // Both 0 and 70 are gone after one pop, which leaves 27 at the head with 28 behind it.
    for (DWORD e : {0u, 27u, 70u, 28u}) c.m_lstPendingEvents.AddTail(e);
    EXPECT_EQ(c.PopPendingEvent(), 27);
    EXPECT_EQ(Values(c.m_lstPendingEvents), (std::vector<int>{27, 28}));
}

// The stage's time-out picture is told when its years run out, also when
// the campaign's own course already leads to the stage it falls to.
TEST(CampaignEvents, AStageTimeOutIsToldWhenItFires) {
    for (bool won : {true, false}) {
        CKitCampaign kit;
        CCampaign& c = kit.campaign;
        c.m_nStage = 1;
        c.m_nYear = 1553;
        // The history entry and the current battle are set by hand, once for a won and once for a
        // lost battle 9 of stage 1.
        CBattle* b = new CBattle;
        b->number = 1;
        b->stage = 1;
        b->battleId = 9;
        b->flagB = won ? 1 : 0;
        c.m_lstHistory.AddTail(b);
        c.m_nBattleStage = 1;
        c.m_nBattle = 9;
        c.RunEventPass();
        const std::vector<int> pending = Values(c.m_lstPendingEvents);
        // 49 only has to be somewhere in the pending list, not alone in it.
        EXPECT_NE(std::find(pending.begin(), pending.end(), 49), pending.end()) << (won ? "won" : "lost");
    }
}
