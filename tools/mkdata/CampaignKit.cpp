// The five campaigns of the campaign setting screen: "Campaign1.ste", the
// world file of the campaign from its first year, and "Campaign2.ste" to
// "Campaign5.ste", saved games that open the stages of their buttons
// (Northern Shinano, Surugu, Mikawa, the road to Kyoto) with the world as
// the campaign's own rules leave it when the stages before were won on the
// straight road: the castles taken, the story events of those years told,
// the clans that fell marked fallen. Written by the game's own code.
#include <cstdint>
#include <string>
#include <vector>

#include "core/WorldNames.h"
#include "platform/afx/Afx.h"
#include "tools/mkdata/Kit.h"
#include "tools/mkdata/WorldKit.h"
#include "world/Campaign.h"
#include "world/SaveGameInfo.h"
#include "world/WorldLists.h"

namespace {

// One campaign's world, moved on by the campaign's rules.
class CampaignStart {
public:
    CampaignStart() {
        const std::vector<uint8_t> world = DefaultWorldBytes();
        CMemFile in(world.data(), world.size());
        CArchive ar(&in, CArchive::load);
        m_lists.Serialize(ar);
        m_campaign.LinkNations(&m_lists.castles, &m_lists.nations, &m_lists.persons);
    }

    void Year(int year) { m_campaign.m_nYear = year; }
    // A battle won: its castles change hands.
    void Won(int stage, int battle) {
        m_campaign.m_nBattleStage = stage;
        m_campaign.m_nBattle = battle;
        m_campaign.SetUpStageCastles(TRUE);
        Settle();
    }
    void Event(int event) {
        m_campaign.ApplyEvent(event);
        Settle();
    }
    void Choice(int event, bool yes) {
        m_campaign.ApplyChoiceEvent(event, yes ? TRUE : FALSE);
        Settle();
    }
    void SetOwner(const char* castle, int index) {
        if (CCastle* c = m_lists.castles.FindByName(castle)) c->owner = m_campaign.Slot(index);
        Settle();
    }

    // The saved game that opens `stage`: no battle fought yet in it, the
    // year's events still to come.
    std::vector<uint8_t> Store(int stage) {
        m_campaign.m_nStage = stage;
        m_campaign.m_nBattle = 0;
        m_campaign.m_nBattleStage = 0;
        m_campaign.m_bYearDone = 0;
        CMemFile out;
        // The moment of saving is the kit's own, the same on every run.
        CSaveGameInfo header(m_campaign.m_nYear, stage, 946684800);
        header.Write(out);
        CArchive ar(&out, CArchive::store);
        m_lists.Serialize(ar);
        m_campaign.Serialize(ar);
        ar.Close();
        return out.Data();
    }

private:
    // Clans that lost their last castle fall: their events are told.
    void Settle() {
        m_campaign.UpdateClanPresence();
        while (!m_campaign.m_lstPendingEvents.IsEmpty()) m_campaign.ApplyEvent(int(m_campaign.m_lstPendingEvents.GetHead()));
    }

    CWorldLists m_lists;
    CCampaign m_campaign;
};

std::string FileOf(int campaign) { return std::string("Data\\") + (const char*)CCampaign::GetCampaignFileName(campaign); }

}  // namespace

KIT_GENERATOR(Campaigns) {
    kit.WriteBytes(FileOf(1), DefaultWorldBytes());

    CampaignStart c;
    // Shinano: Uehara and Merrowby taken.
    c.Year(1543);
    c.Event(27);
    c.Year(1544);
    c.Won(1, 10);
    c.Won(1, 12);
    c.Year(1546);
    kit.WriteBytes(FileOf(2), c.Store(2));

    // Northern Shinano, won at Katsurao: on to Surugu without Dorneth's
    // alliance; Wenmarch takes Dorneth's western castles meanwhile.
    c.Year(1547);
    c.Choice(8, false);
    c.Year(1548);
    c.Event(9);
    c.Year(1549);
    c.Event(10);
    c.Event(28);
    c.Year(1552);
    c.Won(2, 19);
    c.Year(1557);
    kit.WriteBytes(FileOf(3), c.Store(4));

    // Surugu: Hanazawa, Brenmoor, Fukazawajo, Sunpu and Hollendane taken;
    // Lask and Dorneth fall; Sabe holds Osaka from 1560; Zem stirs.
    c.Year(1558);
    c.Won(4, 28);
    c.Won(4, 25);
    c.Won(4, 29);
    c.Won(4, 30);
    c.Year(1560);
    c.SetOwner("Osaka", 7);
    c.Year(1570);
    c.Event(13);
    c.Year(1571);
    c.Event(15);
    c.Year(1572);
    kit.WriteBytes(FileOf(4), c.Store(6));

    // Mikawa: Hamamatsu and Okazaki taken, Wenmarch falls; Zem takes the
    // west, and the old houses there fall.
    c.Event(17);
    c.Year(1573);
    c.Won(6, 42);
    c.Won(6, 44);
    c.Event(19);
    c.Year(1574);
    c.Event(21);
    c.Year(1575);
    c.Event(23);
    c.Year(1582);
    kit.WriteBytes(FileOf(5), c.Store(8));
}
