/*
 * Works out what a campaign battle's pictures show and say, from the campaign's battle catalogue
 * and the battle's description file name. BattleMap and StageFoe each build a table from a
 * CCampaign catalogue on first use, keep it in a function-local static, and look battles up by
 * (stage, battle id). BattleMap's table is built with no nation list; CatalogueOpponents builds
 * its table with the kit's clans from FillKitNations. ReadField reads the kind of battle from the
 * stem and takes the field's name from the map. WordsOf turns that field into every title and
 * line, and DrawnFoe, SecondFoe and FoeWords cover stage 10, the one stage set against two clans.
 */
#include "tools/mkdata/BattleWords.h"

#include <cctype>
#include <map>

#include "Animate/CampaignPictureNames.h"
#include "field/BattlefieldTables.h"
#include "tools/mkdata/Style.h"
#include "core/WorldNames.h"
#include "world/Campaign.h"
#include "world/Nation.h"

namespace kit {

int BattleMap(int stage, int battle) {
    if (stage == CampaignPictures::kEnemyAttackStage) return -1;
    // Built once on the first call that is not an enemy attack. If the catalogue lists a (stage,
    // battle) pair twice, emplace keeps the first entry.
    static const std::map<std::pair<int, int>, int> maps = [] {
        CCampaign campaign;
        campaign.BuildCatalogue(nullptr);
        std::map<std::pair<int, int>, int> m;
        for (POSITION pos = campaign.m_lstCatalogue.GetHeadPosition(); pos;) {
            const CBattle* b = static_cast<const CBattle*>(campaign.m_lstCatalogue.GetNext(pos));
            m.emplace(std::make_pair(b->stage, b->battleId), b->extraB);
        }
        return m;
    }();
    const auto it = maps.find({stage, battle});
    if (it != maps.end()) return it->second;
    // Ids of the attacking clans draw their map; every other id has one.
    return battle >= 9 ? CCampaign::getHostileATtackID(battle) : -1;
}

namespace {
constexpr int kDefenceOfKai = 10, kKarsin = 2, kQuarnith = 8;
}  // namespace

// Stage 10 always gives kQuarnith, whatever the catalogue says; every other stage keeps the
// catalogue's clan.
int DrawnFoe(int stage, int catalogueFoe) { return stage == kDefenceOfKai ? kQuarnith : catalogueFoe; }

int SecondFoe(int stage) { return stage == kDefenceOfKai ? kKarsin : 0; }

std::string FoeWords(int stage, int foe) {
    const int second = SecondFoe(stage);
    // For stage 10 this gives kClanNames[foe] + " or the " + kClanNames[2]; on every other stage
    // SecondFoe is 0, so only the one name is returned.
    return second ? std::string(kClanNames[foe]) + " or the " + kClanNames[second] : std::string(kClanNames[foe]);
}

void FillKitNations(CNationList& nations) {
    // Clan ids run from 1 to kClanCount, the same numbering kClanNames uses.
    for (int c = 1; c <= kClanCount; ++c) {
        CNation* n = new CNation;
        n->id = c;
        n->name = kClanNames[c];
        nations.AddTail(n);
    }
}

std::map<std::pair<int, int>, int> CatalogueOpponents() {
    CNationList nations;
    FillKitNations(nations);
    CCampaign campaign;
    campaign.BuildCatalogue(&nations);
    std::map<std::pair<int, int>, int> opponents;
    for (POSITION pos = campaign.m_lstCatalogue.GetHeadPosition(); pos;) {
        const CBattle* b = static_cast<const CBattle*>(campaign.m_lstCatalogue.GetNext(pos));
        // Unlike BattleMap's emplace, operator[] lets a later duplicate entry overwrite an earlier
        // one.
        opponents[{b->stage, b->battleId}] = b->sideClan[1];
    }
    return opponents;
}

int StageFoe(int stage) {
    static const std::map<std::pair<int, int>, int> opponents = CatalogueOpponents();
    CNextEvent start;
    CCampaign::GetStageStart(stage, start);
    // Used when the stage's first battle is missing from the catalogue. DrawnFoe still applies
    // afterwards, so stage 10 yields kQuarnith in either case.
    constexpr int kZem = 5;
    const auto it = opponents.find({stage, start.battle});
    return DrawnFoe(stage, it != opponents.end() ? it->second : kZem);
}

int CampaignFirstStage(int campaign) {
    static const int stages[5] = {1, 2, 4, 6, 8};
    // Any other number, 0 and negatives included, opens at stage 1.
    return campaign >= 1 && campaign <= 5 ? stages[campaign - 1] : 1;
}

int CampaignFoe(int campaign) { return StageFoe(CampaignFirstStage(campaign)); }

BattleField ReadField(const std::string& stem, int map) {
    // If there is no backslash, find returns npos, npos + 1 wraps to 0, and the whole stem is
    // kept. The underscore step below behaves the same way.
    std::string w = stem.substr(stem.find('\\') + 1);
    w = w.substr(w.find('_') + 1);  // the stage's word
    BattleField f;
    // Checked on the whole stem, so an attack is caught before any suffix is stripped.
    if (stem.find("enemyattack") != std::string::npos) {
        f.attack = true;  // fought on a field drawn when it comes: no name
        return f;
    }
    // Worked example: "x\\s_siege_foo2_T" becomes "siege_foo2_T", then "siege_foo2", then "foo2"
    // (siege), then round 2 and word "foo".
    for (const char* tail : {"_I", "_T"})
        if (w.size() > 2 && w.compare(w.size() - 2, 2, tail) == 0) w.resize(w.size() - 2);
    if (w.rfind("siege_", 0) == 0) {
        f.siege = true;
        w = w.substr(6);
    }
    // "defending_" is tried first so that its underscore is removed along with it.
    for (const char* d : {"defending_", "defending"})
        if (w.rfind(d, 0) == 0) {
            f.defence = true;
            w = w.substr(std::string(d).size());
            break;
        }
    if (w.size() > 6 && w.compare(w.size() - 6, 6, "velmor") == 0) w.resize(w.size() - 6);
    // Only the last character is read, so a round is a single digit from 1 to 9.
    if (!w.empty() && std::isdigit(static_cast<unsigned char>(w.back()))) {
        f.round = w.back() - '0';
        w.pop_back();
    }
    f.word = w;
    f.name = GetBattlefieldName(map).GetString();
    return f;
}

namespace {

std::string Title(const BattleField& f) {
    static const char* const ordinals[4] = {"", "First ", "Second ", "Third "};
    if (f.siege) return "The Siege of " + f.name;
    if (f.defence) return "The Defence of " + f.name;
    // A round of 0 or above 3 falls through to the plain "The Battle of" title.
    if (f.round > 0 && f.round <= 3) return std::string("The ") + ordinals[f.round] + "Battle of " + f.name;
    return "The Battle of " + f.name;
}

}  // namespace

BattleWords WordsOf(int stage, const std::string& stem, const std::string& foe, int map) {
    const BattleField f = ReadField(stem, map);
    BattleWords w;
    // An attack is fought on a field drawn only when it comes, so these words name no place.
    if (f.attack) {
        w.title = "The " + foe + " Attack";
        w.firstLine = w.againLine = "The " + foe + " army marches on the Velmor castles";
        w.wonTitle = "The " + foe + " Attack Is Beaten";
        w.lostTitle = "The " + foe + " Break Through";
        w.wonLine = "The " + foe + " are beaten back and the field is Velmor's.";
        w.lostLine = "The Velmor army is driven back by the " + foe + ".";
        return w;
    }
    const std::string stageName = CCampaign::GetStageName(stage).GetString();
    const std::string where = f.defence ? "the walls of " + f.name : f.name;
    w.title = Title(f);
    w.firstLine = stageName + ": the Velmor army faces the " + foe + " at " + where;
    w.againLine = stageName + ": the Velmor army returns to " + where + " against the " + foe;
    // Every title that Title returns starts with "The ", so substr(4) drops it. For example, "The
    // Second Battle of X" becomes "Victory: Second Battle of X".
    w.wonTitle = "Victory: " + w.title.substr(4);
    w.lostTitle = "Defeat: " + w.title.substr(4);
    w.wonLine = "The " + foe + " are beaten at " + f.name + " and the field is Velmor's.";
    w.lostLine = "The Velmor army is driven from " + f.name + " by the " + foe + ".";
    return w;
}

}  // namespace kit
