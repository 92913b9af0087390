/*
 * Holds the campaign world's name tables and three lookups that read them. Clan, leader,
 * family-name and given-name tables share one index, the campaign clan index, with slot 0 left
 * empty so indices 1..13 read directly. LordLeavingTheCommand scans the three lord rows,
 * RegionPictureName turns a clan name into a picture path, and ProvinceOfCastle scans castle and
 * province pairs by name.
 */
#include "core/WorldNames.h"

#include <cstring>

// Slot 0 is the empty string, so that a clan index reads its name directly; slot 11 holds a space,
// which RegionPictureName turns into an underscore.
const char* const kClanNames[14] = {"",        "Velmor", "Karsin",  "Dorneth",       "Lask",    "Zem",
                                    "Wenmarch", "Sabe",  "Quarnith", "Ruel",         "Feyrond", "Warrior Monks",
                                    "Emperor", "Independent"};

// Same index as kLeaderNames; slot 13 is empty and slot 12 has a family part only.
const char* const kLeaderFamilyNames[14] = {"",        "Kagemura", "Shirasagi", "Ishizue", "Hayamizu",
                                            "Kurogane", "Matsugaya", "Tsukishima", "Ogiwara", "Asakage",
                                            "Hinoki",  "Kenshobo", "Emperor",   ""};
const char* const kLeaderGivenNames[14] = {"",        "Tokinari", "Terumasa", "Norikage", "Sadamitsu",
                                           "Akihide", "Ieharu",   "Hidemori", "Nagatoki", "Munenori",
                                           "Tadazumi", "Raiun",   "",         ""};
// Each entry is the family name, a comma and a space, then the given name; slot 12 has no given
// name, so its text ends in the separator.
const char* const kLeaderNames[14] = {"",
                                      "Kagemura, Tokinari",
                                      "Shirasagi, Terumasa",
                                      "Ishizue, Norikage",
                                      "Hayamizu, Sadamitsu",
                                      "Kurogane, Akihide",
                                      "Matsugaya, Ieharu",
                                      "Tsukishima, Hidemori",
                                      "Ogiwara, Nagatoki",
                                      "Asakage, Munenori",
                                      "Hinoki, Tadazumi",
                                      "Kenshobo, Raiun",
                                      "Emperor, ",
                                      ""};

const char* const kPlayerHeirName = "Kagemura, Yoshiharu";
const char* const kKarsinHeirName = "Shirasagi, Harutsugu";
const char* const kConsortName = "Ogiwara, Sayohime";
const char* const kSpecialGeneralNames[2] = {"Yamabuki, Tessai", "Hoshino, Genba"};

// Rows by clan index 0..7, at most two names each, with a null after the last; rows 1 and 2 begin
// with the heir constants above, so each heir is first in line.
const char* const kSuccessorNames[8][3] = {
    {nullptr, nullptr, nullptr},
    {kPlayerHeirName, "Kagemura, Nobutoki", nullptr},
    {kKarsinHeirName, "Shirasagi, Masakage", nullptr},
    {"Ishizue, Tomoyuki", nullptr, nullptr},
    {"Hayamizu, Ujinao", nullptr, nullptr},
    {"Kurogane, Hidetaka", "Kurogane, Nobukatsu", nullptr},
    {"Matsugaya, Tadayoshi", nullptr, nullptr},
    {"Tsukishima, Hideyori", nullptr, nullptr},
};

// The Karsin lord takes the command himself only against the Velmor, his
// old enemy of the river plain; the Lask lord only when the Karsin come
// south over the passes; the Sabe lord, whose war is with the Zem, only
// against them.
const CampaignLordInCommand kLordsLeavingTheCommand[3] = {
    {2, kLeaderNames[2], 1},
    {4, kLeaderNames[4], 2},
    {7, kLeaderNames[7], 5},
};

// A row decides only when its clan name matches; a clan named in no row gives null. With the rows
// shown, clan 2 against clan 1 (its rival) gives null, and against clan 4 gives kLeaderNames[2].
const char* LordLeavingTheCommand(const char* clan, const char* opponent) {
    if (!clan || !opponent) return nullptr;
    for (const CampaignLordInCommand& l : kLordsLeavingTheCommand)
        if (std::strcmp(clan, kClanNames[l.clan]) == 0) return std::strcmp(opponent, kClanNames[l.rival]) == 0 ? nullptr : l.lord;
    return nullptr;
}

// The stem is "World\\region_" followed by the clan name with A..Z lowered and spaces made
// underscores: index 11 gives "World\\region_warrior_monks", and page 3 adds "_page3". An index
// outside 1..13 leaves only the bare stem.
std::string RegionPictureName(int index, int page) {
    std::string stem = "World\\region_";
    for (const char* c = (index >= 1 && index <= 13) ? kClanNames[index] : ""; *c; ++c)
        stem += *c == ' ' ? '_' : char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    // Page 0, or any page outside 1..6, adds no suffix.
    if (page >= 1 && page <= 6) stem += "_page" + std::to_string(page);
    return stem;
}

const CastleProvince kCastleProvinces[21] = {
    {"Iwadono", "Kai"},        {"Uehara", "Shinano"},     {"Merrowby", "Shinano"},
    {"Iiyamajo", "Shinano"},   {"Katsurao", "Shinano"},   {"Kasugayamajo", "Echigo"},
    {"Totsusaka", "Echigo"},   {"Brenmoor", "Surugu"},    {"Sunpu", "Surugu"},
    {"Hanazawa", "Surugu"},    {"Hollendane", "Totomi"},  {"Hamamatsu", "Totomi"},
    {"Okazaki", "Mikawa"},     {"Gifu", "Mino"},          {"Nagashima", "Mino"},
    {"Azuchi", "Omi"},         {"Kyoto", "Yamashiro"},    {"Osaka", "Settsu"},
    {"Fukazawajo", "Surugu"},  {"Warrior Monk Castle", "Settsu"}, {"Ruel Castle", "Omi"},
};

// The first pair whose castle matches decides; a null castle matches none, so it gives null.
const char* ProvinceOfCastle(const char* castle) {
    for (const CastleProvince& c : kCastleProvinces)
        if (castle && std::strcmp(c.castle, castle) == 0) return c.province;
    return nullptr;
}
