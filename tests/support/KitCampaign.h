// A campaign of the data kit's world without the document: the world lists
// of a kit file, a campaign linked to them with its catalogue, and helpers
// that record a battle as the results screen does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/afx/Afx.h"
#include "tests/support/TestFolders.h"
#include "world/Campaign.h"
#include "world/Castle.h"
#include "world/Nation.h"
#include "world/PersonList.h"
#include "world/SaveGameInfo.h"
#include "world/WorldLists.h"

class CKitCampaign {
public:
    // A world file of the kit (a saved game's header and campaign record
    // are read too when `savedGame`).
    explicit CKitCampaign(const char* gameName = "Data\\Campaign1.ste", bool savedGame = false) {
        CFile file;
        if (!file.Open(KitFile(gameName).c_str(), CFile::modeRead)) {
            ADD_FAILURE() << "cannot open " << gameName;
            return;
        }
        try {
            if (savedGame) {
                CSaveGameInfo header;
                header.Read(file);
            }
            CArchive ar(&file, CArchive::load);
            world.Serialize(ar);
            if (savedGame) {
                EXPECT_TRUE(campaign.Serialize(ar));
            }
        } catch (const CException& e) {
            ADD_FAILURE() << gameName << ": " << (const char*)e.GetErrorText();
        }
        campaign.LinkNations(&world.castles, &world.nations, &world.persons);
        campaign.BuildCatalogue(&world.nations);
    }

    CCastle* Castle(const char* name) {
        CCastle* c = world.castles.FindByName(name);
        EXPECT_NE(c, nullptr) << "no castle " << name;
        return c;
    }
    // The campaign clan index of the castle's owner, 0 for none.
    int OwnerOf(const char* name) {
        CCastle* c = Castle(name);
        for (int k = 1; c && k <= 13; ++k)
            if (campaign.Slot(k) == c->owner) return k;
        return 0;
    }
    CPerson* Person(const char* fullName) {
        CPerson* p = world.persons.FindByName(fullName);
        EXPECT_NE(p, nullptr) << "no person " << fullName;
        return p;
    }

    // Records battle `battle` of `stage` as fought this year.
    void Fought(int stage, int battle, bool won) {
        campaign.m_nBattleStage = stage;
        campaign.m_nBattle = battle;
        CBattleSummary player, enemy;
        player.won = won ? 1 : 0;
        campaign.CreateStageBattle(player, enemy, 0, 1);
    }
    CNextEvent Next(bool timeouts = true) const {
        CNextEvent next;
        campaign.GetNextEvent(next, timeouts);
        return next;
    }

    CWorldLists world;
    CCampaign campaign;
};
