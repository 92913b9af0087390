// The words of a campaign battle's pictures: its title and the lines under
// its previews and outcomes. The field they name is the label of the map
// the battle is fought on, so the picture, the battle and its map agree;
// the description file's name tells only what kind of battle it is (a
// siege, a defence, a second round). Free of any painting, so the tests
// read the same words the kit draws.
#pragma once

#include <map>
#include <string>
#include <utility>

class CNationList;

namespace kit {

// What the file's name and the map say of the field.
struct BattleField {
    std::string name;  // the map's label: "Hanazawa Castle"
    std::string word;  // the file's own word for it: "hanazawa"
    bool siege = false, defence = false, attack = false;
    int round = 0;
};

struct BattleWords {
    std::string title, firstLine, againLine, wonTitle, lostTitle, wonLine, lostLine;
};

// The map a described battle is fought on: the catalogue's, else the one
// its battle id always gives; -1 for an enemy attack (its map is drawn).
int BattleMap(int stage, int battle);

// Fills `nations` with the thirteen clans as the kit's world numbers them:
// each clan's id is its campaign index.
void FillKitNations(CNationList& nations);

// The opponent (clan number) of each catalogue battle, by (stage, battle id).
std::map<std::pair<int, int>, int> CatalogueOpponents();

// The clan a described battle's pictures show as the enemy, given the
// catalogue's opponent: the defence of Kai (stage 10) is fought against the
// clan the campaign picks when the battle is chosen, Quarnith while it
// holds a castle (as it does when the stage can come), so its pictures
// show Quarnith whatever the catalogue names.
int DrawnFoe(int stage, int catalogueFoe);

// The clan a stage's introduction shows as the enemy: the one its first
// battle is fought against (as the battle's own pictures draw it). Stage 9
// has no battle of its own and shows the Zem.
int StageFoe(int stage);

// The stage each of the five campaigns of the setting screen opens with,
// and the clan its map and text announce: its first battle's.
int CampaignFirstStage(int campaign);
int CampaignFoe(int campaign);

// `stem` is the battle's description file name.
BattleField ReadField(const std::string& stem, int map);

BattleWords WordsOf(int stage, const std::string& stem, const std::string& foe, int map);

}  // namespace kit
