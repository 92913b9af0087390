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
// catalogue's opponent. The defence of Kai (stage 10) is fought against the
// clan the campaign picks when the battle is chosen: the Quarnith while they
// hold a castle, else the Karsin. Come to from Shinano the Quarnith still
// hold Merrowby; come to from northern Shinano, the stage's opening hands
// their last castles to the Karsin. So its pictures show the Quarnith and,
// beside them, the Karsin (SecondFoe), and their words name both.
int DrawnFoe(int stage, int catalogueFoe);

// The clan a stage's battles are fought against, on some roads into it, in
// the place of DrawnFoe's: the Karsin for stage 10; 0 for every other stage.
int SecondFoe(int stage);

// How the words of a stage's pictures name the clan fought: its name, or
// both where the stage has a second foe ("Quarnith or the Karsin").
std::string FoeWords(int stage, int foe);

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
