// The campaign's battle pictures: for every battle a stage can fight, the
// preview shown before it ("_pre_f" the first time, "_pre_m" again) and the
// outcome after it ("_v" won, "_d" lost); for every enemy attack its preview
// ("_pre") and outcomes; and the introduction of every stage ("_f" on first
// entry, "_m" when the stage is taken up again). Each shows the battle's
// field, the two clans and what became of them.
#include <map>
#include <set>
#include <string>

#include "Animate/CampaignPictureNames.h"
#include "core/WorldNames.h"
#include "tools/mkdata/BattleWords.h"
#include "tools/mkdata/CampaignScenes.h"
#include "tools/mkdata/Kit.h"
#include "world/Campaign.h"
#include "world/Nation.h"

namespace kit {
namespace {

namespace CP = CampaignPictures;

struct Described {
    int stage, battle;
    std::string stem;  // below the Pictures folder
    int opponent;      // clan number
};

// Every battle that has a description, once each (stage 12 names the enemy
// attacks' pictures too; they are the attacks').
std::vector<Described> DescribedBattles() {
    const std::map<std::pair<int, int>, int> opponents = CatalogueOpponents();
    std::vector<Described> all;
    std::set<std::string> seen;
    for (int stage = 1; stage <= CP::kEnemyAttackStage; ++stage)
        for (int battle = 1; battle <= 60; ++battle) {
            const std::string stem = CCampaign::GetBattleDescriptionFile(stage, battle).GetString();
            if (stem.rfind("battle descriptions\\", 0) != 0) continue;
            const bool attack = stem.find("enemyattack") != std::string::npos;
            if (attack != (stage == CP::kEnemyAttackStage) || !seen.insert(stem).second) continue;
            const auto it = opponents.find({stage, battle});
            int foe = it != opponents.end() ? DrawnFoe(stage, it->second) : StageFoe(stage);
            if (stage == CP::kEnemyAttackStage) foe = battle;  // the attacking clan's index
            all.push_back({stage, battle, stem, foe});
        }
    return all;
}

// The kind of place the battle's pictures show.
Place PlaceOf(const BattleField& f) {
    const std::string& w = f.word;
    if (f.attack || f.siege || f.defence || w.find("jo") == w.size() - 2 ||
        f.name.find("Castle") != std::string::npos)
        return Place::Castle;
    if (w.find("kawanakajima") != std::string::npos || w.find("anegawa") != std::string::npos ||
        w.find("nagashima") != std::string::npos)
        return Place::River;
    if (w.find("toge") != std::string::npos || w.find("mountain") != std::string::npos ||
        w.find("valley") != std::string::npos)
        return Place::Pass;
    if (w.find("honoji") != std::string::npos) return Place::Temple;
    return Place::Field;
}

void SaveJpeg(const KitContext& kit, const std::string& name, Scene scene) {
    Picture p(CP::kBattleDescriptionSize.width, CP::kBattleDescriptionSize.height);
    PaintScene(p, scene);
    SavePicture(kit, "Pictures\\" + name + CP::kBattleExtension, p, PictureFormat::Jpeg);
}

void SaveBattle(const KitContext& kit, const Described& d) {
    const int map = BattleMap(d.stage, d.battle);
    const BattleField f = ReadField(d.stem, map);
    const BattleWords words = WordsOf(d.stage, d.stem, FoeWords(d.stage, d.opponent), map);
    const bool attacked = f.attack || f.defence;
    const uint32_t seed = 20000 + 97 * uint32_t(d.stage) + 13 * uint32_t(d.battle);
    Scene s;
    s.place = PlaceOf(f);
    s.title = words.title;
    // Previews: the armies drawn up; a siege shows the host before the walls.
    s.act = f.siege ? Act::Siege : attacked ? Act::Siege : Act::Standoff;
    s.a = attacked ? d.opponent : 1;
    s.b = attacked ? 1 : d.opponent;
    const int second = d.stage == CP::kEnemyAttackStage ? 0 : SecondFoe(d.stage);
    (attacked ? s.a2 : s.b2) = second;
    if (d.stage == CP::kEnemyAttackStage) {
        s.hour = Hour::Dusk;
        s.line = words.firstLine;
        s.seed = seed;
        SaveJpeg(kit, d.stem + CP::kBattlePreviewSuffix, s);
    } else {
        s.hour = Hour::Dawn;
        s.line = words.firstLine;
        s.seed = seed;
        SaveJpeg(kit, d.stem + CP::kBattlePreviewSuffix + CP::kStageIntroSuffix[0], s);
        s.hour = Hour::Day;
        s.line = words.againLine;
        s.seed = seed + 1;
        SaveJpeg(kit, d.stem + CP::kBattlePreviewSuffix + CP::kStageIntroSuffix[1], s);
    }
    // Outcomes: the winner's banners over the field.
    Scene won = s, lost = s;
    won.act = lost.act = Act::Victory;
    won.a = lost.b = 1;
    won.b = lost.a = d.opponent;
    won.a2 = lost.b2 = 0;
    won.b2 = lost.a2 = second;
    if (f.siege && !attacked) won.act = Act::Burning;
    won.hour = Hour::Day;
    lost.hour = Hour::Dusk;
    won.title = words.wonTitle;
    lost.title = words.lostTitle;
    won.line = words.wonLine;
    lost.line = words.lostLine;
    won.seed = seed + 2;
    lost.seed = seed + 3;
    SaveJpeg(kit, d.stem + CP::kBattleOutcomeSuffix[1], won);
    SaveJpeg(kit, d.stem + CP::kBattleOutcomeSuffix[0], lost);
}

void SaveBattles(const KitContext& kit, int firstStage, int lastStage) {
    for (const Described& d : DescribedBattles())
        if (d.stage >= firstStage && d.stage <= lastStage) SaveBattle(kit, d);
}

// ------------------------------------------------------------------ stages

struct StageArt {
    const char* land;
    Place place;
    Hour hour;
    const char* first;  // the story of the first entry
    const char* again;  // and of the stage taken up again
};
const StageArt kStages[12] = {
    {"Shinano", Place::Field, Hour::Dawn, "The Velmor host crosses from Kai into Shinano", "The war in Shinano goes on"},
    {"Northern Shinano", Place::River, Hour::Day, "The last Quarnith hold the river plain; the Karsin wait beyond", "Again the armies face each other by the river"},
    {"Echigo", Place::Pass, Hour::Snow, "Through the snow toward the Karsin homeland", "The snows of Echigo close in once more"},
    {"Surugu", Place::Castle, Hour::Day, "The coast road leads to the Dorneth castles", "The Surugu castles are still to be taken"},
    {"Dorneth", Place::Field, Hour::Dusk, "Dorneth cries for help against the Wenmarch", "The Wenmarch still press the Dorneth lands"},
    {"Mikawa", Place::Castle, Hour::Day, "West along the sea road into Mikawa", "The march on Mikawa is taken up again"},
    {"the road home", Place::Pass, Hour::Dusk, "The army falls back to hold the border castles", "The retreat goes on, castle by castle"},
    {"the road to Kyoto", Place::Temple, Hour::Dawn, "The capital lies ahead, and Zem bars the road", "The capital is near; the road is still contested"},
    {"Honoji", Place::Temple, Hour::Night, "The lord is trapped in the Honoji temple", "The siege of the temple goes on"},
    {"Kai", Place::Castle, Hour::Dusk, "The Quarnith, or the Karsin in their lands, march on Kai", "Kai must be held a little longer"},
    {"Kai", Place::Castle, Hour::Snow, "After long years of war, Kai itself is threatened", "The home castles stand, but the enemy is near"},
    {"Ashgrove", Place::Field, Hour::Dawn, "The last great house waits on the field of Ashgrove", "The armies gather again at Ashgrove"},
};

// A stage's introduction shows the clan its first battle is fought against.
void SaveStages(const KitContext& kit) {
    for (int stage = CP::kFirstStage; stage <= CP::kLastStage; ++stage) {
        const StageArt& a = kStages[stage - 1];
        const std::string stem = CCampaign::GetStageDescriptionFile(stage).GetString();
        for (int again = 0; again < 2; ++again) {
            Scene s;
            s.title = std::string(again ? "" : "Stage: ") + CCampaign::GetStageName(stage).GetString();
            s.line = again ? a.again : a.first;
            s.place = a.place;
            s.hour = again && a.hour == Hour::Dawn ? Hour::Day : a.hour;
            s.act = again ? Act::Standoff : (stage == 7 ? Act::Homeward : stage >= 9 && stage <= 11 ? Act::Siege : Act::Arrival);
            const int foe = StageFoe(stage);
            const bool besieged = stage >= 9 && stage <= 11 && !again;
            s.a = besieged ? foe : 1;
            s.b = besieged ? 1 : foe;
            (besieged ? s.a2 : s.b2) = SecondFoe(stage);
            s.seed = 30000 + 41 * uint32_t(stage) + uint32_t(again);
            SaveSceneSprite(kit, "Pictures\\" + stem + CP::kStageIntroSuffix[again] + ".giz", CP::kStageIntroSize.width,
                            CP::kStageIntroSize.height, s);
        }
    }
}

}  // namespace
}  // namespace kit

KIT_GENERATOR(StageIntroductions) { kit::SaveStages(kit); }
KIT_GENERATOR(BattleDescriptionsA) { kit::SaveBattles(kit, 1, 3); }
KIT_GENERATOR(BattleDescriptionsB) { kit::SaveBattles(kit, 4, 5); }
KIT_GENERATOR(BattleDescriptionsC) { kit::SaveBattles(kit, 6, 8); }
KIT_GENERATOR(BattleDescriptionsD) { kit::SaveBattles(kit, 9, 13); }
