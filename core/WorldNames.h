// The persons of the campaign's world file that the game finds by name:
// the leaders of the clans, the heirs, the consort of the marriage story and
// the two generals the army units treat apart, and the lords who leave the
// command of their army to another general. The world file, the story
// events, the succession rules and the computer's battle set-up all read
// these, so they are written once.
// Full names are "family, given".
#pragma once

#include <string>

// Clan names by campaign clan index 1..13 (index 0 unused).
extern const char* const kClanNames[14];

// The leader of each campaign clan index 1..12 ("Emperor" for 12), index 0
// and 13 unused (the independents follow no leader of the story).
extern const char* const kLeaderNames[14];
// Family and given name of the leaders, in the same order.
extern const char* const kLeaderFamilyNames[14];
extern const char* const kLeaderGivenNames[14];

extern const char* const kPlayerHeirName;      // heir of the player's clan
extern const char* const kKarsinHeirName;      // heir who asks for help
extern const char* const kConsortName;         // the marriage story's consort
extern const char* const kSpecialGeneralNames[2];
// Who follows a fallen leader of clan index 1..7, in order of preference
// (null ends a row; row 0 and clan 8 have none).
extern const char* const kSuccessorNames[8][3];

// The lords who, in the campaign's battles, hand the command of their
// clan's army to the foremost of their generals and ride with it as one of
// them, except against their clan's sworn rival, whom they lead the army
// against themselves. Clan indices as for kClanNames.
struct CampaignLordInCommand {
    int clan;
    const char* lord;
    int rival;
};
extern const CampaignLordInCommand kLordsLeavingTheCommand[3];
// The lord of the clan named `clan` who leaves the command of its army to
// another general when it meets the clan named `opponent`; null when the
// clan has no such lord or `opponent` is his rival.
const char* LordLeavingTheCommand(const char* clan, const char* opponent);

// The region screen's picture of clan index 1..13 (page 0) and its six
// pages (1..6), below the Pictures folder without extension: the world file
// gives each clan these names, and the kit draws them.
std::string RegionPictureName(int index, int page);

// The province each castle of the kit's world stands in, by castle name.
// The world file gives each castle its province's id; a campaign saved
// before castles named their provinces finds them here again.
struct CastleProvince {
    const char* castle;
    const char* province;
};
extern const CastleProvince kCastleProvinces[21];
// The province the kit's world places the castle named `castle` in; null
// for a castle that world does not have.
const char* ProvinceOfCastle(const char* castle);
