// A commander's award is his for good. The levels a rated battle gives or
// takes stand in the table he keeps, so the next battle's set-up, which
// rebuilds his working table from that table and his record, finds them
// there; so does the other player's game, which reads him from the army
// file of the exchange. So are the figures the roster draws for a recruit.
// Over a run of rated battles the commanders of an army that mostly wins
// rise, those of one that mostly loses fall.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "core/Random.h"
#include "net/NetSession.h"
#include "platform/afx/PathResolver.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/TestFolders.h"
#include "ui/ArmyStateFile.h"
#include "ui/ResultFigures.h"
#include "world/ArmyState.h"
#include "world/Campaign.h"

namespace kept_award_test {

namespace {

constexpr int kPlayerClan = 1, kOpponentClan = 3;
// Steps after which a battle still undecided is called.
constexpr int kBattleSteps = 6000;

// The figures a commander's award moves, summed: his first level, his
// leadership, protection and aim, and his arms' attributes.
int AwardedFigures(const CTable& t) {
    int sum = t.skills[0] + t.traits[1] + t.traits[2] + t.traits[4];
    for (int arm = 0; arm < 5; ++arm) sum += t.GetArmAttribute(arm);
    return sum;
}

// The player's game at the start of a rated battle's set-up: "Ann" of the
// Velmor against the Dorneth, her army in its first slot, the award's own
// draws the same on every run.
void ReadyRatedPlay(COrvaneView& view) {
    CHistoricalBattleWay::ChoosePlayer(view);
    view.PickedArmy = 0;
    view.LocalSide = 0;
    view.OtherSide = 1;
    view.BattleClans[0] = kPlayerClan;
    view.BattleClans[1] = kOpponentClan;
    RandomStreams.GetAt(StreamIndex1)->seed = 5;
}

// A series of rated battles of the player's `ours` divisions against the
// opponent's `theirs`: her game started and readied, the opponent's army
// file written where each battle after the first reads it. Returns the
// choice of battle; `opponentArmy` gets the file's name.
CBattleChoice StartRatedSeries(CGameRun& run, int ours, int theirs, CString& opponentArmy) {
    CBattleChoice choice;
    EXPECT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    ReadyRatedPlay(view);
    opponentArmy = view.GetDocument()->GetCachePath() + "opponent-army.tmp";
    EXPECT_TRUE(view.GetDocument()->SerializeWorldFile(opponentArmy, true));
    choice.clans[0] = kPlayerClan;
    choice.clans[1] = kOpponentClan;
    choice.divisionsOf[0] = ours;
    choice.divisionsOf[1] = theirs;
    return choice;
}

// The next battle's set-up as a rated battle makes it: the army's slot
// stored as the battle left it and read back as the roster picks it, and
// the battle's generals rested and their working tables rebuilt.
void NextSetUp(COrvaneView& view, uint32_t seed) {
    COrvaneDoc& doc = *view.GetDocument();
    ASSERT_TRUE(doc.SerializePlayerSlot(0, true));
    ASSERT_TRUE(doc.SerializePlayerSlot(0, false));
    view.ReadyBattleGenerals(seed);
}

// One commander of the player's army in one battle: his awarded figures
// as the battle's set-up left them and as its award did.
struct CommanderFigures {
    int id, arm, before, after;
};

struct RatedBattle {
    bool won = false;
    std::vector<CommanderFigures> commanders;
};

// One rated battle of a series as the player's game runs it: her army read
// from its slot (after the first), the opponent's from the army file he
// sent, the set-up, both armies commanded by the computer on the kit's
// first field to the end, and the battle's results settled as the game
// settles a rated battle's when its results show.
// `onStep`, when given, sees the battle before each of its steps, and
// `onResults` the results screen before the player goes on.
RatedBattle FightRatedBattle(CGameRun& run, const CString& opponentArmy, const CBattleChoice& choice, int battle,
                             const std::function<void(COrvaneView&)>& onStep = nullptr,
                             const std::function<void(COrvaneView&)>& onResults = nullptr) {
    COrvaneView& view = *run.View();
    COrvaneDoc& doc = *view.GetDocument();
    RatedBattle result;
    if (battle > 0) {
        EXPECT_TRUE(doc.SerializePlayerSlot(0, false));
        CString error;
        EXPECT_TRUE(MergeArmyStateFile(doc, AfxResolvePath(opponentArmy).c_str(), kOpponentClan, error)) << error;
    }
    ReadyRatedPlay(view);
    RandomStreams.GetAt(StreamIndex1)->seed = 5 + battle;
    view.ReadyBattleGenerals(uint32_t(100 + battle));
    std::string error;
    if (!ChooseBattle(view, choice, error)) {
        ADD_FAILURE() << error;
        return result;
    }
    const CArmy& army = *view.GetBattleState().armies[0];
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
        const CPerson* g = army.m_divisions.GetDivision(pos)->m_general;
        if (g) result.commanders.push_back({g->id, g->state, AwardedFigures(g->workTableB), 0});
    }
    view.NetBattleCounted = 1;
    view.ChangeMode(MODE_BATTLE);
    EXPECT_EQ(view.GameMode, MODE_BATTLE);
    if (view.GameMode != MODE_BATTLE) return result;
    view.Armies[0]->m_humanControlled = 0;
    for (int step = 0; step < kBattleSteps && view.GameMode == MODE_BATTLE; ++step) {
        if (onStep) onStep(view);
        view.LastBattleStep = GetTickCount() - view.BattleStepPeriod();
        view.BattleStep();
    }
    // A battle still undecided is given up by the side with fewer men
    // standing.
    if (view.GameMode == MODE_BATTLE) {
        int standing[2] = {0, 0};
        for (POSITION pos = view.BattleUnits.GetHeadPosition(); pos;) {
            const CUnit* u = view.BattleUnits.GetUnit(pos);
            if (!u->m_dead && !u->m_lost && u->m_sideId >= 0 && u->m_sideId <= 1) ++standing[u->m_sideId];
        }
        EndBattleLostBy(run, standing[0] < standing[1] ? 0 : 1);
    }
    EXPECT_EQ(view.GameMode, MODE_AFTER_BATTLE);
    result.won = view.SideResults[0].won != 0;
    for (CommanderFigures& c : result.commanders) {
        const CPerson* g = doc.m_persons.FindByID(c.id);
        EXPECT_NE(g, nullptr) << "commander " << c.id << " left the army";
        c.after = g ? AwardedFigures(g->workTableB) : 0;
    }
    if (onResults) onResults(view);
    // The player reads her results and goes on.
    CCommandButton* ok = view.GetButtons().FindById(1);
    EXPECT_NE(ok, nullptr);
    if (ok) {
        const CPoint at = ok->GetRect().CenterPoint();
        run.Run(1000);
        run.Click(at.x, at.y);
        EXPECT_NE(view.GameMode, MODE_AFTER_BATTLE);
    }
    return result;
}

// The player's army as the two-player roster builds it, one division of
// each arm: on the roster of a hosted battle, a new army in her first
// slot and a recruit on each of the five rows (the points to pay for all
// five given her).
void RecruitEveryArm(CGameRun& run) {
    COrvaneView& view = *run.View();
    CHistoricalBattleWay::ChoosePlayer(view);
    run.Click(500, 500);
    ASSERT_EQ(view.NetSession->Host("Ann", "Ann"), 1);
    view.ChangeMode(MODE_SBTTL_MENU);
    view.BattleNumber = 9;
    view.BattleMap = CCampaign::getHostileATtackID(9);
    view.ChangeMode(MODE_SINGLE_BATTLE);
    ASSERT_EQ(view.GameMode, MODE_SINGLE_BATTLE);
    run.Display().After(60, [] {
        AfxInputKey(VK_RETURN, true);
        AfxInputKey(VK_RETURN, false);
    });
    view.NewRosterArmy(0);
    ASSERT_EQ(view.PickedArmy, 0);
    view.RosterPoints = 5000;
    // The roster's draws the same on every run.
    GameSrand(31);
    for (int row = 0; row < 5; ++row) ASSERT_TRUE(view.OnRosterButton(row, 0)) << "row " << row;
}

// The army file of the exchange as the other player's game reads it: the
// clan's generals merged into `peer` and their working tables rebuilt, as
// its battle's set-up rebuilds them.
void ReadAsTheOtherGame(const CString& armyFile, int clan, int year, CPersonList& peer) {
    CNationList nations;
    CFile file;
    ASSERT_TRUE(file.Open(AfxResolvePath(armyFile).c_str(), CFile::modeRead));
    CString error;
    ASSERT_TRUE(MergeArmyState(file, clan, year, peer, nations, error)) << error;
    peer.UpdateAll();
}

}  // namespace

// A commander of each arm of the player's roster army wins levels until
// his arm's attribute (and, for the archers and riflemen, his aim) has
// risen; after the next battle's set-up he has the working table the
// award left him, and so has the other player's game, which reads him
// from the army file of the exchange and rebuilds his table. Then he loses
// levels, a battle's one at a time, until his arm's attribute has fallen,
// and the next set-up keeps that too.
TEST(KeptAward, AGainAndALossOfACommanderOfEveryArmOutlastTheNextSetUpAndReachTheOtherPlayer) {
    CScopedEnv port("VELMOR_NET_PORT", "0");
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    COrvaneDoc& doc = *view.GetDocument();
    RecruitEveryArm(run);
    const int clan = view.RosterClanId();
    // The set-up of the battle the army goes into.
    NextSetUp(view, 11);
    RandomStreams.GetAt(StreamIndex1)->seed = 5;
    std::map<int, int> commanderOf;  // arm -> general id
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        const CPerson* p = doc.m_persons.GetPerson(pos);
        if (p->clan == clan && p->flags[0] && p->IsVeteran()) commanderOf.emplace(p->state, p->id);
    }
    ASSERT_EQ(commanderOf.size(), 5u) << "the roster did not give a commander of every arm";

    for (bool gain : {true, false}) {
        SCOPED_TRACE(gain ? "gain" : "loss");
        std::map<int, CTable> awarded;
        for (const auto& [arm, id] : commanderOf) {
            SCOPED_TRACE("arm " + std::to_string(arm));
            CPerson& g = *doc.m_persons.FindByID(id);
            const CTable before = g.workTableB;
            const int cost = kSkillPrices[arm] / 30;
            // A clear win: his first level filled and ten further levels.
            const int points = gain ? cost * (kFirstSkillCap + kFurtherSkillLevels) : -2 * cost;
            auto moved = [&](const CTable& t) {
                const bool aimMoved = arm != 2 && arm != 4 ? true : t.traits[4] != before.traits[4];
                return t.GetArmAttribute(arm) != before.GetArmAttribute(arm) && aimMoved;
            };
            for (int battle = 0; battle < 40 && !moved(g.workTableB); ++battle) SpendAwardOnSkills(g, arm, points);
            ASSERT_TRUE(moved(g.workTableB)) << "the award never reached the figures a set-up rebuilds";
            EXPECT_EQ(AwardedFigures(g.workTableB) > AwardedFigures(before), gain);
            awarded[id] = g.workTableB;
        }
        // The army as the exchange sends it: the world file the other
        // player reads his opponent's army from.
        const CString armyFile = doc.GetCachePath() + "award-army.tmp";
        ASSERT_TRUE(doc.SerializeWorldFile(armyFile, true));

        NextSetUp(view, gain ? 12 : 13);
        for (const auto& [id, table] : awarded) {
            const CPerson* g = doc.m_persons.FindByID(id);
            ASSERT_NE(g, nullptr);
            SCOPED_TRACE("arm " + std::to_string(g->state));
            EXPECT_EQ(AwardedFigures(g->workTableB), AwardedFigures(table));
            EXPECT_TRUE(g->workTableB == table) << "the set-up rebuilt another table";
        }

        CPersonList peer(true);
        ASSERT_NO_FATAL_FAILURE(ReadAsTheOtherGame(armyFile, clan, doc.GetCurrentYear(), peer));
        for (const auto& [id, table] : awarded) {
            const CPerson* g = peer.FindByID(id);
            ASSERT_NE(g, nullptr) << "the army file lacks general " << id;
            SCOPED_TRACE("the other player's game, arm " + std::to_string(g->state));
            EXPECT_TRUE(g->workTableB == table);
        }
    }
}

// What the roster gave a general of its army: his arm, and his arm's
// attribute and aim in each of his working tables.
struct GivenFigures {
    int arm, attributeA, attributeB, aimA, aimB;
    bool operator==(const GivenFigures&) const = default;
};

GivenFigures FiguresOf(const CPerson& g) {
    return {g.state, g.workTableA.GetArmAttribute(g.state), g.workTableB.GetArmAttribute(g.state),
            g.workTableA.traits[4], g.workTableB.traits[4]};
}

std::string Describe(const GivenFigures& f) {
    char text[96];
    std::snprintf(text, sizeof text, "arm %d: attribute %d/%d, aim %d/%d", f.arm, f.attributeA, f.attributeB, f.aimA,
                  f.aimB);
    return text;
}
void PrintTo(const GivenFigures& f, std::ostream* os) { *os << Describe(f); }

// A recruit of each arm, and every officer who follows his arm, goes into
// battle with the figures the roster drew for him: his arm's attribute and
// his aim in both his tables. The army is committed and stored as the
// exchange stores it; the player's own game reads it back and rebuilds his
// generals at the battle's set-up, and the other player's game reads it
// from the file the joining player sends (his ids moved up) and rebuilds
// them too.
TEST(KeptAward, ARecruitOfEveryArmFightsWithTheFiguresTheRosterDrewOnBothGames) {
    CScopedEnv port("VELMOR_NET_PORT", "0");
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    COrvaneDoc& doc = *view.GetDocument();
    RecruitEveryArm(run);
    const int clan = view.RosterClanId();
    std::map<int, GivenFigures> given;  // general id -> figures
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        const CPerson* g = doc.m_persons.GetPerson(pos);
        if (g->clan != clan || !g->flags[0] || !g->IsVeteran()) continue;
        given[g->id] = FiguresOf(*g);
        CPersonList officers;
        doc.m_persons.CollectSubordinates(g, officers, doc.GetCurrentYear(), false);
        for (POSITION at = officers.GetHeadPosition(); at;)
            if (const CPerson* o = officers.GetPerson(at); o->merit <= 200) given[o->id] = FiguresOf(*o);
    }
    std::set<int> arms;
    for (const auto& [id, f] : given) arms.insert(f.arm);
    ASSERT_EQ(arms.size(), 5u) << "the roster did not recruit a division of every arm";

    view.RebuildRosterSlots();
    ASSERT_TRUE(doc.SerializePlayerSlot(0, true));
    const CString armyFile = doc.GetCachePath() + "recruits.tmp";
    ASSERT_TRUE(view.StoreJoinerArmyFile(armyFile));

    ASSERT_TRUE(doc.SerializePlayerSlot(0, false));
    view.ReadyBattleGenerals(21);
    CPersonList peer(true);
    ASSERT_NO_FATAL_FAILURE(ReadAsTheOtherGame(armyFile, clan, doc.GetCurrentYear(), peer));
    for (const auto& [id, drawn] : given) {
        const CPerson* own = doc.m_persons.FindByID(id);
        const CPerson* other = peer.FindByID(id + COrvaneView::kClientIdShift);
        ASSERT_NE(own, nullptr) << "general " << id << " left the army";
        ASSERT_NE(other, nullptr) << "the army file lacks general " << id;
        const GivenFigures here = FiguresOf(*own), there = FiguresOf(*other);
        std::printf("general %5d %s | after the set-up %s | on the other game %s\n", id, Describe(drawn).c_str(),
                    Describe(here).c_str(), Describe(there).c_str());
        EXPECT_EQ(here, drawn) << "general " << id << ": " << Describe(here) << ", the roster drew " << Describe(drawn);
        EXPECT_EQ(there, drawn) << "general " << id << " on the other game: " << Describe(there)
                                << ", the roster drew " << Describe(drawn);
    }
}

// Sixteen rated battles of one army, each with the set-up between them:
// an army that outnumbers its opponent mostly wins and its commanders'
// awarded figures end above where they began; one outnumbered mostly
// loses and its commanders end below. The figures of every battle are
// printed.
TEST(KeptAward, ASeriesOfRatedBattlesRaisesAWinningArmysCommandersAndLowersABeatenOnes) {
    struct Series {
        const char* name;
        int divisions[2];
        bool stronger;
    } const series[] = {{"outnumbering", {4, 1}, true}, {"outnumbered", {1, 4}, false}};
    constexpr int kBattles = 16;
    for (const Series& s : series) {
        SCOPED_TRACE(s.name);
        CGameRun run;
        CString opponentArmy;
        const CBattleChoice choice = StartRatedSeries(run, s.divisions[0], s.divisions[1], opponentArmy);
        ASSERT_FALSE(HasFailure());
        COrvaneView& view = *run.View();
        COrvaneDoc& doc = *view.GetDocument();
        std::map<int, int> first, last;
        int won = 0;
        for (int battle = 0; battle < kBattles; ++battle) {
            SCOPED_TRACE(battle);
            const RatedBattle b = FightRatedBattle(run, opponentArmy, choice, battle);
            won += b.won;
            std::printf("%s battle %2d %s:", s.name, battle + 1, b.won ? "won " : "lost");
            for (const CommanderFigures& c : b.commanders) {
                std::printf("  %d (arm %d) %d -> %d", c.id, c.arm, c.before, c.after);
                // The set-up between adds his record's share, never takes
                // a level the award gave.
                if (last.count(c.id)) EXPECT_GE(c.before, last[c.id]) << "commander " << c.id;
                first.emplace(c.id, c.before);
                last[c.id] = c.after;
            }
            std::printf("\n");
        }
        // The figures the next set-up finds.
        ASSERT_TRUE(doc.SerializePlayerSlot(0, false));
        view.ReadyBattleGenerals(999);
        int began = 0, ended = 0;
        std::printf("%s after the last set-up:", s.name);
        for (const auto& [id, figures] : first) {
            const CPerson* g = doc.m_persons.FindByID(id);
            ASSERT_NE(g, nullptr);
            began += figures;
            ended += AwardedFigures(g->workTableB);
            std::printf("  %d %d -> %d", id, figures, AwardedFigures(g->workTableB));
        }
        std::printf("\n%s: won %d of %d, figures %d -> %d\n", s.name, won, kBattles, began, ended);
        if (s.stronger) {
            EXPECT_GT(won, kBattles / 2);
            EXPECT_GT(ended, began);
        } else {
            EXPECT_LT(won, kBattles / 2);
            EXPECT_LT(ended, began);
        }
    }
}

// What the Merit on a commander's division card is made of, over a few
// real battles won on the kit's first field (an army of four divisions
// against two, both led by the computer): for each battalion commander of
// the winner whose record the battle changed, the heads (leaders struck
// down), flags, men lost and fled his battalions booked, his merit before
// and after; for each division, the enemy its units struck down, the men
// it lost and the award's count. Every booked merit is the record's rule
// (30 a head, 3 a flag, less 5 a man fled and 2 a man lost), and the
// award's count is the men struck down less those lost, in troops. A
// survey run by hand; its figures go into the report.
TEST(KeptAward, DISABLED_WhatAWinnersMeritIsMadeOf) {
    CGameRun run;
    CString opponentArmy;
    const CBattleChoice choice = StartRatedSeries(run, 4, 2, opponentArmy);
    ASSERT_FALSE(HasFailure());
    COrvaneDoc& doc = *run.View()->GetDocument();
    int shown = 0, negative = 0;
    for (int battle = 0; battle < 4; ++battle) {
        SCOPED_TRACE(battle);
        std::map<int, CBattleRecord> before;
        for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
            const CPerson* p = doc.m_persons.GetPerson(pos);
            if (p->clan == kPlayerClan) before[p->id] = p->record;
        }
        // The enemy each division's battalions struck down (killed or put
        // to flight), counted on the army as the battle goes.
        std::map<const CPerson*, int> struckBy;
        const auto count = [&](COrvaneView& v) {
            if (!v.Armies[0]) return;
            struckBy.clear();
            for (POSITION dp = v.Armies[0]->m_divisions.GetHeadPosition(); dp;) {
                const CDivision* d = v.Armies[0]->m_divisions.GetDivision(dp);
                for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                    const CBattalion* bt = d->m_battalions.GetBattalion(bp);
                    struckBy[d->m_general] += bt->m_kills + bt->m_routs;
                }
            }
        };
        const RatedBattle b = FightRatedBattle(run, opponentArmy, choice, battle, count, [&](COrvaneView& v) {
            std::printf("battle %d %s\n", battle + 1, v.SideResults[0].won ? "won" : "lost");
            for (const CSideResultEntry* e : v.SideResults[0].slots) {
                if (!e) continue;
                // The count's men struck down: at least those counted
                // before the battle's last step, which may strike more.
                const int struck = e->count / kTroopsPerMan + e->menLost;
                EXPECT_EQ(e->count % kTroopsPerMan, 0);
                EXPECT_GE(struck, struckBy[e->commander]);
                EXPECT_LE(struck, struckBy[e->commander] + 2);
                std::printf("  division of %-24s struck down %3d (%3d a step before the end)  lost %3d  award count "
                            "%5d = (%d - %d) x %d\n",
                            e->commander ? e->commander->GetFullName().GetString() : "-", struck,
                            struckBy[e->commander], e->menLost, e->count, struck, e->menLost, kTroopsPerMan);
            }
        });
        if (!b.won) continue;
        for (const auto& [id, old] : before) {
            const CPerson* p = doc.m_persons.FindByID(id);
            if (!p || p->record == old) continue;
            const int heads = p->record.c16 - old.c16, flags = p->record.c12 - old.c12;
            const int lost = p->record.c13 - old.c13, fled = p->record.c14 - old.c14;
            const int booked = p->record.GetMeritScore() - old.GetMeritScore();
            std::printf("  card %-24s heads %2d flags %2d lost %2d fled %2d: merit %5d -> %5d (%+d)\n",
                        p->GetFullName().GetString(), heads, flags, lost, fled, old.GetMeritScore(),
                        p->record.GetMeritScore(), booked);
            EXPECT_EQ(booked, 30 * heads + 3 * flags - 5 * fled - 2 * lost) << p->GetFullName().GetString();
            ++shown;
            negative += booked < 0;
        }
    }
    std::printf("%d cards of winners, %d booked a negative merit\n", shown, negative);
    EXPECT_GT(shown, 0);
}

}  // namespace kept_award_test
