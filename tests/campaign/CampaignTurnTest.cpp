// The world map's campaign rules on the kit's campaign: a stage reached
// behind a story event, a question kept over a save, the battle set-up and
// its date, the rest button, the year's end and the document's upkeep.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/Random.h"
#include "core/WorldNames.h"
#include "platform/afx/MessageBox.h"
#include "tests/support/CampaignDriver.h"

namespace {
using Show = CCampaignTurn::Show;

// Surugu won to its last battle; Dorneth holds nothing but Hollendane,
// which Mikawa's start hands to the player: Dorneth falls as the stage
// begins, and its fall is told before the stage's introduction, which is
// owed when this returns.
void ReachMikawaBehindAnEvent(CCampaignDriver& d) {
    CCampaign& c = d.Campaign();
    for (const char* name : {"Sunpu", "Hanazawa", "Hamamatsu", "Okazaki"})
        d.Doc().m_castles.FindByName(name)->owner = c.Slot(1);
    c.m_nStage = 4;
    c.m_nYear = 1560;
    c.m_bYearDone = 1;
    c.m_nBattleStage = 4;
    c.m_nBattle = 30;
    c.m_lstPendingEvents.RemoveAll();
    CBattleSummary won, lost;
    won.won = 1;
    c.CreateStageBattle(won, lost, 0, 1);
    CCastle* hollendane = d.Doc().m_castles.FindByName("Hollendane");
    hollendane->owner = c.Slot(3);
    c.UpdateClanPresence();
    c.m_lstPendingEvents.RemoveAll();
    hollendane->economy.units = 400;

    d.Turn().Continue();
    ASSERT_EQ(d.Turn().GetScreen().show, Show::StoryEvent);
    EXPECT_EQ(d.Turn().GetScreen().event, 58);
    EXPECT_EQ(c.m_nStage, 6) << "the stage is entered before its introduction";
}

}  // namespace

TEST(CampaignTurn, AStageReachedBehindAnEventIsEnteredOnce) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    CCampaign& c = d.Campaign();
    CCampaignTurn& turn = d.Turn();
    ReachMikawaBehindAnEvent(d);
    ASSERT_EQ(c.m_nIntroOwed, 6);
    CCastle* hollendane = d.Doc().m_castles.FindByName("Hollendane");
    EXPECT_EQ(d.OwnerOf("Hollendane"), 1);
    EXPECT_EQ(hollendane->economy.units, 300);
    // The introduction owed behind the event goes into a game saved now.
    ASSERT_TRUE(d.Doc().AutoSave());
    {
        COrvaneDoc loaded(KitFolder().string().c_str());
        CSaveGameInfo header;
        ASSERT_TRUE(loaded.SerializeGameSlot(0, false, header));
        EXPECT_EQ(loaded.m_campaign.m_nIntroOwed, 6);
    }

    turn.CloseStoryEvent();
    ASSERT_EQ(turn.GetScreen().show, Show::StageIntro);
    EXPECT_EQ(turn.GetScreen().stage, 6);
    turn.CloseStageIntro();
    EXPECT_EQ(hollendane->economy.units, 300) << "handed over once";
    turn.Fight();
    ASSERT_EQ(turn.GetScreen().show, Show::Battle);
    EXPECT_EQ(c.m_nBattle, 41) << "the new stage's first battle, not the old stage's";
    EXPECT_EQ(c.m_nBattleStage, 6);
}

// A campaign left while a stage's introduction was still owed, and a new
// one begun in the same game: the new one opens on its own first step,
// never on the old stage's introduction.
TEST(CampaignTurn, ANewCampaignOwesNoIntroductionOfTheOneLeft) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    ReachMikawaBehindAnEvent(d);
    ASSERT_EQ(d.Campaign().m_nIntroOwed, 6);
    ASSERT_TRUE(CCampaignTurn::LoadCampaign(d.Doc(), 1, 2));
    EXPECT_EQ(d.Campaign().m_nIntroOwed, 0);
    d.Turn().RunStep();
    // Its own first stage is introduced, nothing else.
    ASSERT_EQ(d.Turn().GetScreen().show, Show::StageIntro);
    EXPECT_EQ(d.Turn().GetScreen().stage, 1);
    EXPECT_EQ(d.Campaign().m_nStage, 1);
}

TEST(CampaignTurn, AQuestionOnScreenSurvivesASave) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    ASSERT_TRUE(d.PlayScript("WW"));
    const CCampaignTurn::Screen& s = d.Turn().GetScreen();
    ASSERT_EQ(s.show, Show::StoryEvent);
    ASSERT_TRUE(s.asksChoice);
    EXPECT_EQ(s.event, 2);
    ASSERT_TRUE(d.Doc().AutoSave());
    COrvaneDoc loaded(KitFolder().string().c_str());
    CSaveGameInfo header;
    ASSERT_TRUE(loaded.SerializeGameSlot(0, false, header));
    EXPECT_TRUE(loaded.m_campaign.IsPending(2)) << "the unanswered question is kept";
    EXPECT_FALSE(loaded.m_campaign.IsShown(2));
    d.Play('Y');
    EXPECT_FALSE(d.Campaign().IsPending(2));
    EXPECT_TRUE(d.Campaign().IsShown(2));
}

TEST(CampaignTurn, BattlesAreSetUpWithTheirMapClansAndDate) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    CCampaign& c = d.Campaign();
    c.m_nYear = 1553;
    c.m_nStage = 1;
    SetVeteranTroops(d.Doc(), c.Slot(1), 1);
    SetVeteranTroops(d.Doc(), c.Slot(8), 40);
    CBattleSummary won, lost;
    won.won = 1;
    c.m_nBattleStage = 1;
    c.m_nBattle = 9;
    c.CreateStageBattle(won, lost, 0, 1);
    CBattle* attack = nullptr;
    for (uint32_t seed = 1; seed < 50 && attack == nullptr; ++seed) {
        c.m_bAttackThisYear = 0;
        GameSrand(seed);
        attack = d.Turn().StartCampaignBattle();
    }
    ASSERT_NE(attack, nullptr);
    COrvaneView* view = &d.View();
    EXPECT_EQ(view->BattleMap, attack->extraB);
    EXPECT_EQ(view->BattleClans[0], c.Slot(1));
    EXPECT_EQ(view->BattleClans[1], c.Slot(8));
    EXPECT_EQ(view->BattleNumber, 8);
    EXPECT_NE(attack->timeA.GetRaw(), CBattle().timeA.GetRaw()) << "an attack is fought on a date of its own";
    EXPECT_EQ(view->BattleDate.GetRaw(), attack->timeA.GetRaw());
    EXPECT_GE(view->BattleDate.GetHour(), 5);
    EXPECT_LE(view->BattleDate.GetHour(), 16);
    EXPECT_EQ(c.m_nBattleStage, 13);
    EXPECT_EQ(c.m_nBattle, 8);
}

TEST(CampaignTurn, FightWithoutABattleReportsOrEnds) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    CCampaign& c = d.Campaign();
    // Stage 9 is reached by no rule and has no battles in the catalogue.
    c.m_nStage = 9;
    c.m_bStageJump = 1;
    AfxClearShownMessages();
    d.Turn().Fight();
    EXPECT_EQ(d.Turn().GetScreen().show, Show::Waiting);
    EXPECT_EQ(AfxGetShownMessages().size(), 1u);

    c.m_bStageJump = 0;
    c.m_nStage = 12;
    c.m_nBattleStage = 12;
    c.m_nBattle = 54;
    CBattleSummary won, lost;
    won.won = 1;
    c.CreateStageBattle(won, lost, 0, 1);
    d.Turn().Fight();
    EXPECT_EQ(d.Turn().GetScreen().show, Show::EndScreens);
    EXPECT_EQ(d.Turn().GetScreen().stage, 14);
}

TEST(CampaignTurn, RestIsRefusedOnlyToAStrongPlayer) {
    for (int strong = 0; strong < 2; ++strong) {
        int refused = 0;
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            CCampaignDriver d(1);
            ASSERT_TRUE(d.Loaded());
            CCampaign& c = d.Campaign();
            SetVeteranTroops(d.Doc(), c.Slot(1), strong ? 40 : 5);
            for (POSITION pos = d.Doc().m_persons.GetHeadPosition(); pos;) d.Doc().m_persons.GetPerson(pos)->lastAction = 1500;
            const int strength = d.Doc().GetNationStrength(c.Slot(1));
            ASSERT_EQ(strength >= 60000, strong == 1) << strength;
            GameSrand(seed);
            const bool draw = GameRand() % 100 + 1 <= 20;
            GameSrand(seed);
            const int year = c.m_nYear;
            const BOOL granted = d.Turn().Rest();
            EXPECT_EQ(!granted, strong && draw) << seed;
            if (granted) {
                EXPECT_EQ(c.m_nYear, year + 1);
            } else {
                ++refused;
                EXPECT_EQ(c.m_nYear, year);
                EXPECT_EQ(d.Turn().GetScreen().show, Show::Battle) << "the next battle starts at once";
            }
        }
        if (strong) {
            EXPECT_GT(refused, 0);
        } else {
            EXPECT_EQ(refused, 0);
        }
    }
}

TEST(CampaignTurn, TheYearsEndProducesRiflesOnlyOnceTheyCame) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    CCastle* fukazawajo = d.Doc().m_castles.FindByName("Fukazawajo");
    fukazawajo->economy.rifleRate = 0.5;
    const int rifles = fukazawajo->economy.rifles;
    d.Turn().EndYear();
    EXPECT_EQ(d.Campaign().m_nYear, 1543);
    EXPECT_EQ(fukazawajo->economy.rifles, rifles) << "no rifles before the story brings them";
    d.Campaign().m_bEconomyFlag = 1;
    d.Turn().EndYear();
    EXPECT_EQ(fukazawajo->economy.rifles, rifles + 50);
}

TEST(CampaignTurn, ClanFactorsAndGarrisons) {
    EXPECT_DOUBLE_EQ(CCampaignTurn::ClanStrengthFactor(3, 0), 0.35) << "0.2 is raised";
    EXPECT_DOUBLE_EQ(CCampaignTurn::ClanStrengthFactor(2, 130), 0.95) << "1.2 is lowered";
    EXPECT_DOUBLE_EQ(CCampaignTurn::ClanStrengthFactor(1, 60), 0.6);
    EXPECT_DOUBLE_EQ(CCampaignTurn::ClanStrengthFactor(9, 75), 0.725);

    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    COrvaneDoc& doc = d.Doc();
    const int fixed[4] = {75, 72, 80, 100};
    for (int k = 9; k <= 12; ++k) EXPECT_EQ(doc.GetGarrisonSize(k), fixed[k - 9]);
    // The great clans' figures are percentages of the strongest, so their
    // strength factors tell them apart instead of all standing at the cap.
    int strongest = 0;
    for (int k = 1; k <= 8; ++k) strongest = std::max(strongest, doc.GetNationStrength(k));
    ASSERT_GT(strongest, 0);
    std::set<double> factors;
    for (int k = 1; k <= 8; ++k) {
        const int v = doc.GetGarrisonSize(k);
        EXPECT_EQ(v, int(int64_t(doc.GetNationStrength(k)) * 100 / strongest)) << k;
        factors.insert(CCampaignTurn::ClanStrengthFactor(k, v));
    }
    EXPECT_EQ(factors.size(), 8u);
    EXPECT_GE(doc.GetGarrisonSize(13), 0);
    EXPECT_LE(doc.GetGarrisonSize(13), 100);
}

namespace {
// Men, horses and rifles of a clan: in its castles and with its generals.
int64_t ClanTroops(COrvaneDoc& doc, int clan) {
    int64_t n = 0;
    for (POSITION pos = doc.m_castles.GetHeadPosition(); pos;) {
        const CCastle* c = doc.m_castles.GetCastle(pos);
        if (c->owner == clan) n += int64_t(c->economy.units) + c->economy.horses + c->economy.rifles;
    }
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        const CPerson* p = doc.m_persons.GetPerson(pos);
        if (p->clan == clan) n += int64_t(p->units) + p->horses + p->rifles;
    }
    return n;
}
}  // namespace

// Handing a clan's castle troops to its generals moves men, it makes or
// loses none: with a home castle, and without one, where what is left goes
// back to the clan's castles.
TEST(CampaignTurn, AssigningGeneralsKeepsEveryMan) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    COrvaneDoc& doc = d.Doc();
    for (int year : {1545, 1560}) {
        doc.m_campaign.m_nYear = year;
        for (bool home : {true, false}) {
            for (int clan = 1; clan <= 8; ++clan) {
                for (POSITION pos = doc.m_castles.GetHeadPosition(); pos;) {
                    CCastle* c = doc.m_castles.GetCastle(pos);
                    if (c->owner != clan) continue;
                    if (!home) c->isHome = 0;
                    c->economy.units += 1300;
                    c->economy.horses += 490;
                    c->economy.rifles += 260;
                }
                const int64_t before = ClanTroops(doc, clan);
                doc.AssignGenerals(clan, 0.6);
                EXPECT_EQ(ClanTroops(doc, clan), before) << "clan " << clan << (home ? " with" : " without")
                                                         << " a home castle in " << year;
            }
        }
    }
    // The clans' strengths make new generals; the year names no captain.
    auto captains = [&] {
        int n = 0;
        for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) n += doc.m_persons.GetPerson(pos)->IsCaptain();
        return n;
    };
    const int persons = doc.m_persons.GetCount(), captainsBefore = captains();
    d.Turn().UpdateClanStrengths();
    EXPECT_GT(doc.m_persons.GetCount(), persons);
    EXPECT_EQ(captains(), captainsBefore);
}

TEST(CampaignTurn, ADeadLeaderIsReplaced) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    COrvaneDoc& doc = d.Doc();
    CPerson* leader = doc.m_persons.FindByName(kLeaderNames[2]);
    ASSERT_NE(leader, nullptr);
    ASSERT_EQ(doc.GetNationLeader(2), leader);
    leader->alive = 0;  // still marked active
    doc.ReplaceDeadLeaders();
    CPerson* heir = doc.GetNationLeader(2);
    ASSERT_NE(heir, nullptr);
    EXPECT_NE(heir, leader);
    EXPECT_EQ(heir->GetFullName(), CString(kKarsinHeirName));
    EXPECT_EQ(heir->merit, 2000);
}

TEST(CampaignTurn, NewCampaignGarrisonsByLevelAndStart) {
    struct Case {
        int campaign, level, troops;
        bool heirs;
    } cases[] = {{1, 1, 40, false}, {2, 1, 40, false}, {3, 1, 40, true}, {5, 3, 30, true}};
    for (const Case& c : cases) {
        COrvaneDoc doc(KitFolder().string().c_str());
        ASSERT_TRUE(CCampaignTurn::LoadCampaign(doc, c.campaign, c.level));
        for (const char* name : {kLeaderNames[1], kSpecialGeneralNames[0], kSpecialGeneralNames[1]}) {
            CPerson* p = doc.m_persons.FindByName(name);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->units, c.troops) << name;
            EXPECT_EQ(p->horses, c.troops) << name;
            EXPECT_EQ(p->state, 1);
        }
        EXPECT_EQ(doc.m_persons.FindByName(kPlayerHeirName)->units == c.troops, c.heirs) << c.campaign;
    }
}
