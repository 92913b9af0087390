// Enemy attacks and the passes over the generals at each world-map turn,
// on the data kit's world.
#include <gtest/gtest.h>

#include <vector>

#include "core/Random.h"
#include "core/WorldNames.h"
#include "tests/support/KitCampaign.h"

namespace {

// Every living veteran of the clan gets `units` men (and as many horses and
// rifles), so that the clan's strength can be set against another's.
void SetTroops(CKitCampaign& kit, int index, int units) {
    for (POSITION pos = kit.world.persons.GetHeadPosition(); pos;) {
        CPerson* p = kit.world.persons.GetPerson(pos);
        if (p->clan != kit.campaign.Slot(index)) continue;
        p->units = p->horses = p->rifles = units;
        p->lastAction = 1500;
    }
}

int Strength(CKitCampaign& kit, int index) {
    CPersonList generals;
    kit.world.persons.CollectByClan(kit.campaign.Slot(index), generals, kit.campaign.m_nYear);
    int h = 0, r = 0, u = 0, s = 0;
    return generals.GetClanTotals(h, r, u, s, false);
}

}  // namespace

TEST(CampaignAttacks, PeaceAndCandidatesByStage) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    EXPECT_TRUE(c.IsAtPeace(1));
    EXPECT_FALSE(c.IsAtPeace(8));
    c.m_nClanFlags |= 1;  // Dorneth's alliance
    EXPECT_TRUE(c.IsAtPeace(3));
    EXPECT_FALSE(c.IsAtPeace(4));

    struct Case {
        int stage, battle;
        std::vector<int> candidates;
    } cases[] = {
        {0, 0, {}},
        {1, 9, {8}},
        {2, 15, {4}},
        {2, 16, {4, 2}},
        {3, 21, {2, 4}},
        {4, 24, {2, 4}},  // Dorneth is at peace
        {8, 48, {2, 4, 5}},  // Sabe holds no castle yet
        {10, 13, {4, 8, 2}},
        {9, 52, {}},
        {13, 4, {}},  // an attack is no open battle: none fought before it
    };
    for (const Case& k : cases) {
        CKitCampaign fresh;
        fresh.campaign.m_nClanFlags |= 1;
        if (k.stage) fresh.Fought(k.stage, k.battle, true);
        int out[8], count = 0;
        fresh.campaign.GetHostileCandidates(out, count);
        EXPECT_EQ(std::vector<int>(out, out + count), k.candidates) << "stage " << k.stage;
    }
}

TEST(CampaignAttacks, OnlyAStrongerClanAttacksAndOnlyOnceAYear) {
    // Quarnith (the only clan that may attack in Shinano) far weaker than
    // the player: it draws, but never attacks.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        CKitCampaign kit;
        kit.Fought(1, 9, true);
        SetTroops(kit, 1, 40);
        SetTroops(kit, 8, 1);
        ASSERT_LT(Strength(kit, 8), Strength(kit, 1));
        GameSrand(seed);
        const int before = RandCallCount;
        EXPECT_EQ(kit.campaign.CreateHostileAttack(), nullptr);
        EXPECT_EQ(RandCallCount - before, 1) << "one draw per candidate";
        EXPECT_FALSE(kit.campaign.m_bAttackThisYear);
    }

    // Stronger: it attacks exactly when the draw is below the chance.
    int attacks = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        CKitCampaign kit;
        kit.Fought(1, 9, true);
        SetTroops(kit, 1, 2);
        SetTroops(kit, 8, 40);
        const double p = Strength(kit, 1), e = Strength(kit, 8);
        ASSERT_GT(e, p);
        const int chance = std::clamp(int(e / (p + e + 1) * 100 - 25), 20, 75);
        GameSrand(seed);
        const bool expected = GameRand() % 100 + 1 < chance;
        GameSrand(seed);
        CBattle* b = kit.campaign.CreateHostileAttack();
        EXPECT_EQ(b != nullptr, expected) << seed;
        if (b == nullptr) continue;
        ++attacks;
        EXPECT_EQ(b->battleId, 8);
        EXPECT_EQ(b->stage, 13);
        EXPECT_EQ(b->number, 55) << "after the 54 battles of the catalogue";
        EXPECT_EQ(b->sideClan[0], kit.campaign.Slot(1));
        EXPECT_EQ(b->sideClan[1], kit.campaign.Slot(8));
        EXPECT_TRUE(b->extraB == 2 || b->extraB == 0);
        EXPECT_EQ(kit.campaign.m_lstCatalogue.GetTail(), b);
        EXPECT_EQ(kit.campaign.CreateHostileAttack(), nullptr) << "once a year";
        kit.campaign.AdvanceYear();
        EXPECT_FALSE(kit.campaign.m_bAttackThisYear);
    }
    EXPECT_GT(attacks, 10);
    EXPECT_LT(attacks, 60);
}

TEST(CampaignPasses, ADeadVeteransCaptainSucceedsHimOnce) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    c.m_nYear = 1550;
    // A veteran of the player's clan with captains under him.
    CPerson* g = nullptr;
    for (POSITION pos = kit.world.persons.GetHeadPosition(); pos && g == nullptr;) {
        CPerson* p = kit.world.persons.GetPerson(pos);
        if (p->clan == c.Slot(1) && p->IsVeteran() && p->merit < 2000 && p->subordinates.GetCount() >= 2) g = p;
    }
    ASSERT_NE(g, nullptr);
    std::vector<CPerson*> captains;
    for (POSITION m = g->subordinates.GetStartPosition(); m;) {
        DWORD k, v;
        g->subordinates.GetNextAssoc(m, k, v);
        captains.push_back(kit.world.persons.FindByID(int(k)));
    }
    // The heir he chose is the one whose value points at him; the other
    // captain has rested longer, but the chosen heir goes first.
    for (CPerson* cap : captains) cap->value13 = 0;
    captains[0]->value13 = g->id;
    captains[0]->lastAction = 1520;
    captains[1]->lastAction = 1510;
    g->units = 33;
    g->horses = 12;
    g->rifles = 3;
    g->state = 2;
    g->alive = 0;
    CPerson* commander = kit.world.persons.FindByID(g->commanderId);
    ASSERT_NE(commander, nullptr);

    c.RunSuccessionPass();
    CPerson* s = captains[0];
    EXPECT_EQ(s->merit, 500);
    EXPECT_EQ(s->units, 33);
    EXPECT_EQ(s->horses, 12);
    EXPECT_EQ(s->rifles, 3);
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(s->commanderId, commander->id);
    DWORD v;
    EXPECT_TRUE(commander->subordinates.Lookup(DWORD(s->id), v));
    EXPECT_EQ(captains[1]->commanderId, s->id);
    EXPECT_TRUE(s->subordinates.Lookup(DWORD(captains[1]->id), v));
    EXPECT_EQ(g->units + g->horses + g->rifles, 0) << "his troops went over";

    // A second pass finds nothing to hand on: no one is promoted again and
    // no troops are copied.
    CCastle* home = kit.world.castles.FindLinked(c.Slot(1));
    const int homeUnits = home->economy.units;
    const int merit1 = captains[1]->merit;
    c.RunSuccessionPass();
    EXPECT_EQ(captains[1]->merit, merit1);
    EXPECT_EQ(s->units, 33);
    EXPECT_EQ(home->economy.units, homeUnits);
}

TEST(CampaignPasses, WithoutCaptainsHisTroopsGoHomeOnce) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    CPerson* g = nullptr;
    for (POSITION pos = kit.world.persons.GetHeadPosition(); pos && g == nullptr;) {
        CPerson* p = kit.world.persons.GetPerson(pos);
        if (p->clan == c.Slot(1) && p->IsVeteran() && p->merit < 2000) g = p;
    }
    ASSERT_NE(g, nullptr);
    g->subordinates.RemoveAll();
    g->units = 21;
    g->rifles = 5;
    g->horses = 7;
    g->alive = 0;
    CCastle* home = kit.world.castles.FindLinked(c.Slot(1));
    const CCastleEconomy before = home->economy;
    c.RunSuccessionPass();
    EXPECT_EQ(home->economy.units, before.units + 5);
    EXPECT_EQ(home->economy.rifles, before.rifles + 2);
    EXPECT_EQ(home->economy.horses, before.horses + 2);
    EXPECT_EQ(g->units + g->horses + g->rifles, 0);
    c.RunSuccessionPass();
    EXPECT_EQ(home->economy.units, before.units + 5);

    // A clan with no home castle keeps its dead veteran's troops with him.
    CKitCampaign homeless;
    CPerson* h = nullptr;
    for (POSITION pos = homeless.world.persons.GetHeadPosition(); pos && h == nullptr;) {
        CPerson* p = homeless.world.persons.GetPerson(pos);
        if (p->clan == homeless.campaign.Slot(6) && p->IsVeteran() && p->merit < 2000) h = p;
    }
    ASSERT_NE(h, nullptr);
    h->subordinates.RemoveAll();
    h->alive = 0;
    const int units = h->units;
    homeless.Castle("Okazaki")->isHome = 0;
    homeless.campaign.RunSuccessionPass();
    EXPECT_EQ(h->units, units);
}

TEST(CampaignPasses, LeadersTakeAnArmTheyCanLead) {
    struct Case {
        int state, units, horses, rifles, after;
    } cases[] = {
        {1, 20, 0, 0, 0},   // cavalry without horses: infantry
        {1, 20, 20, 0, 1},  // with horses: stays
        {4, 20, 0, 0, 2},   // riflemen without rifles: archers
        {4, 20, 0, 5, 4},
        {0, 0, 0, 0, 3},    // no men at all: spearmen
        {3, 10, 0, 0, 3},
    };
    for (const Case& k : cases) {
        CKitCampaign kit;
        CPerson* g = kit.Person(kLeaderNames[3]);
        g->state = k.state;
        g->units = k.units;
        g->horses = k.horses;
        g->rifles = k.rifles;
        kit.campaign.RunLeaderStatePass();
        EXPECT_EQ(g->state, k.after) << k.state << " with " << k.units << "/" << k.horses << "/" << k.rifles;
    }
    // A general who acted lately is left alone.
    CKitCampaign kit;
    CPerson* g = kit.Person(kLeaderNames[3]);
    g->state = 1;
    g->horses = 0;
    g->lastAction = kit.campaign.m_nYear - 3;
    kit.campaign.RunLeaderStatePass();
    EXPECT_EQ(g->state, 1);
}
