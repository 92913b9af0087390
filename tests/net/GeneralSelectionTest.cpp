// The opponent's generals as a peer sends them before a networked battle:
// a block the game cannot stand behind whole leaves the opponent's army as
// it was; a good one becomes that army.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "army/Army.h"
#include "net/NetMessages.h"
#include "tests/support/GameRun.h"
#include "world/Person.h"
#include "world/PersonList.h"

namespace {

// Three of the kit's generals who have captains of their own to lead
// battalions, in slots 0, 1 and 2 of a preset army formation.
struct CaptainedSelection {
    std::vector<int32_t> ids;
    NetGeneralSelection sel;
    NetBytes block;
};
CaptainedSelection ThreeGeneralsWithCaptains(COrvaneView& view) {
    CaptainedSelection out;
    CPersonList& persons = view.GetDocument()->m_persons;
    for (POSITION pos = persons.GetHeadPosition(); pos && out.ids.size() < 3;) {
        CPerson* p = persons.GetPerson(pos);
        if (!p->IsVeteran() || !p->alive) continue;
        for (POSITION c = persons.GetHeadPosition(); c;)
            if (CPerson* q = persons.GetPerson(c); q->commanderId == p->id && q->merit >= 100 && q->merit <= 200) {
                out.ids.push_back(p->id);
                break;
            }
    }
    out.sel.formation = view.FormationLists.army.GetFormation(-2)->m_nID;
    out.sel.general.fill(-1);
    for (size_t i = 0; i < out.ids.size(); ++i) out.sel.general[i] = out.ids[i];
    out.block = BuildGeneralSelection(out.sel);
    return out;
}

}  // namespace

// The game started on the kit, with its formation lists.
class GeneralSelection : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_run.Start());
        m_view = m_run.View();
        m_doc = m_view->GetDocument();
        ASSERT_TRUE(m_view->LoadDefaultFormationLists(m_doc->GetDataPath() + "Default Formation Lists A.fed"));
    }
    CGameRun m_run;
    COrvaneView* m_view = nullptr;
    COrvaneDoc* m_doc = nullptr;
};

TEST_F(GeneralSelection, APeersBlockIsTakenWholeOrNotAtAll) {
    COrvaneView& view = *m_view;
    COrvaneDoc& doc = *m_doc;
    const CArmyFormation* formation = view.FormationLists.army.GetFormation(-2);
    ASSERT_NE(formation, nullptr);
    std::vector<int32_t> ids;
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos && ids.size() < 3;) {
        CPerson* p = doc.m_persons.GetPerson(pos);
        if (p->IsVeteran() && p->alive) ids.push_back(p->id);
    }
    ASSERT_EQ(ids.size(), 3u);
    NetGeneralSelection good;
    good.seed = 4242;
    good.formation = formation->m_nID;
    good.general.fill(-1);
    good.general[0] = ids[0];
    good.general[3] = ids[1];
    good.general[12] = ids[2];
    good.value[0] = 1;
    good.value[3] = 4;
    good.sideChoice = 1;

    struct Case {
        const char* what;
        std::function<void(NetGeneralSelection&)> spoil;
    } cases[] = {
        {"an unknown army formation", [](NetGeneralSelection& s) { s.formation = 987654; }},
        {"no commander", [](NetGeneralSelection& s) { s.general[0] = -1; }},
        {"an unknown general", [](NetGeneralSelection& s) { s.general[5] = 99999999; }},
        {"a general in two slots", [&](NetGeneralSelection& s) { s.general[7] = ids[1]; }},
        {"an unknown arm", [](NetGeneralSelection& s) { s.value[3] = 9; }},
    };
    CArmy* before = view.Armies[1];
    for (const Case& c : cases) {
        NetGeneralSelection bad = good;
        c.spoil(bad);
        NetBytes block = BuildGeneralSelection(bad);
        CString error;
        EXPECT_FALSE(view.ApplyOpponentGenerals(block.data(), DWORD(block.size()), &error)) << c.what;
        EXPECT_FALSE(error.IsEmpty()) << c.what;
        EXPECT_EQ(view.Armies[1], before) << c.what << ": the army was touched";
    }
    NetBytes cut = BuildGeneralSelection(good);
    cut.resize(100);
    EXPECT_FALSE(view.ApplyOpponentGenerals(cut.data(), DWORD(cut.size())));
    EXPECT_EQ(view.Armies[1], before);

    NetBytes block = BuildGeneralSelection(good);
    ASSERT_TRUE(view.ApplyOpponentGenerals(block.data(), DWORD(block.size())));
    CArmy* army = view.Armies[1];
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->m_formation, formation);
    EXPECT_EQ(army->m_detachmentMode, 1);
    EXPECT_EQ(army->m_divisions.GetCount(), 3);
    EXPECT_NE(army->GetDivision(0, FALSE), nullptr);
    EXPECT_NE(army->GetDivision(3, FALSE), nullptr);
    EXPECT_NE(army->GetDivision(12, FALSE), nullptr);
    EXPECT_EQ(army->GetDivision(1, FALSE), nullptr);
    EXPECT_EQ(doc.m_persons.FindByID(ids[1])->state, 4);
    EXPECT_EQ(view.NetSeed, 4242u);
}

// The captains a general takes for his battalions are those no division
// has taken: marks an earlier battle of the session left (its armies are
// gone, the marks stay) took battalions from a division on one game only.
// Every army is built from no mark, and the rebuild at the battle's start
// gives back each division's captains before it takes them again: both
// field what a game fresh from its start fields.
TEST_F(GeneralSelection, TheBattlesArmiesAreBuiltAgainFromNoCaptainTaken) {
    COrvaneView& view = *m_view;
    COrvaneDoc& doc = *m_doc;
    const CaptainedSelection picked = ThreeGeneralsWithCaptains(view);
    ASSERT_EQ(picked.ids.size(), 3u);
    const auto& [ids, sel, block] = picked;
    auto battalions = [&] {
        std::vector<int> counts;
        for (int slot = 0; slot < 3; ++slot) counts.push_back(view.Armies[1]->GetDivision(slot, FALSE)->m_battalions.GetCount());
        return counts;
    };
    ASSERT_TRUE(view.ApplyOpponentGenerals(block.data(), DWORD(block.size())));
    const std::vector<int> fresh = battalions();
    ASSERT_GT(fresh[0] + fresh[1] + fresh[2], 3) << "no division here takes a captain: the case shows nothing";

    int marked = 0;
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) marked += doc.m_persons.GetPerson(pos)->assigned;
    ASSERT_GT(marked, 0) << "the first army marked no captain: the case shows nothing";
    // Built once more, as a deployment builds again: the first army's
    // marks, left behind with it, take nothing from the new one.
    ASSERT_TRUE(view.ApplyOpponentGenerals(block.data(), DWORD(block.size())));
    EXPECT_EQ(battalions(), fresh);
    view.RebuildNetBattleDivisions();
    EXPECT_EQ(battalions(), fresh);
    view.RebuildNetBattleDivisions();
    EXPECT_EQ(battalions(), fresh) << "a second rebuild";
}

// Two players of one clan may lead the same generals, and each game builds
// its own army first (the host side 0, the joiner side 1) and the other's
// from the selection. Whatever the order, both games field the same two
// armies: the first side takes the captains, the second what is left, and
// no captain leads a battalion on both sides. (The rebuild that kept the
// marks of the army built last gave that army the captains: side 1 on the
// host, side 0 on the joiner, and the two battles parted from the start.)
TEST_F(GeneralSelection, TwoArmiesOfTheSameGeneralsAreBuiltAlikeOnBothGames) {
    COrvaneView& view = *m_view;
    COrvaneDoc& doc = *m_doc;
    const CaptainedSelection picked = ThreeGeneralsWithCaptains(view);
    ASSERT_EQ(picked.ids.size(), 3u);
    const auto& [ids, sel, block] = picked;
    // Each battalion's leader by side, division and battalion.
    using Leaders = std::vector<std::vector<int32_t>>;
    auto leaders = [&](int side) {
        Leaders out;
        for (int slot = 0; slot < 3; ++slot) {
            std::vector<int32_t> row;
            const CDivision* d = view.Armies[side]->GetDivision(slot, FALSE);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                row.push_back(b->m_general ? b->m_general->id : -1);
            }
            out.push_back(row);
        }
        return out;
    };
    // One game's way into the battle: its own army from its deployment
    // screen, the other's from the peer's selection, then the rebuild.
    auto game = [&](int localSide) {
        view.LocalSide = localSide;
        view.OtherSide = 1 - localSide;
        CArmy& own = view.NewBattleArmy(localSide, 14);
        own.m_formation = view.FormationLists.army.GetFormation(sel.formation);
        for (int slot = 0; slot < 15; ++slot) {
            if (slot >= 3) {
                own.RemoveDivision(slot);
                continue;
            }
            own.GetDivision(slot, FALSE)->CreateBattalions(ids[size_t(slot)], doc.m_persons);
        }
        EXPECT_TRUE(view.ApplyOpponentGenerals(block.data(), DWORD(block.size())));
        view.RebuildNetBattleDivisions();
        return std::pair<Leaders, Leaders>(leaders(0), leaders(1));
    };
    const auto host = game(0);
    const auto joiner = game(1);
    EXPECT_EQ(host.first, joiner.first) << "side 0's battalions differ between the two games";
    EXPECT_EQ(host.second, joiner.second) << "side 1's battalions differ between the two games";
    std::set<int32_t> captains;
    for (const auto& row : host.first)
        for (size_t b = 1; b < row.size(); ++b) captains.insert(row[b]);
    ASSERT_FALSE(captains.empty()) << "side 0 took no captain: the case shows nothing";
    for (const auto& row : host.second)
        for (size_t b = 1; b < row.size(); ++b)
            EXPECT_EQ(captains.count(row[b]), 0u) << "captain " << row[b] << " leads a battalion on both sides";
}
