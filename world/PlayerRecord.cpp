/*
 * Reads and writes the profile's player records and their five army slots, and turns a player into
 * the identity text sent to the peer and back again. Each Serialize writes its newest format and
 * reads every older one in the stored order, skipping the fields an older format lacks; those keep
 * what the object held before the load. Counts, points and ratings that come from a file or a peer
 * are held to PlayerRating.h's ranges.
 */
#include "world/PlayerRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "world/PlayerRating.h"
#include "world/RecordIO.h"

// ---- CGameInfoRecord

CGameInfoRecord::CGameInfoRecord() { Reset(); }

CGameInfoRecord& CGameInfoRecord::operator=(const CGameInfoRecord& o) {
    Flag = o.Flag;
    ValueD = o.ValueD;
    PointsB = o.PointsB;
    ValueC = o.ValueC;
    ValueB = o.ValueB;
    ValueA = o.ValueA;
    FileName = o.FileName;
    Title = o.Title;
    Created = o.Created;
    Modified = o.Modified;
    PointsA = o.PointsA;
    return *this;
}

void CGameInfoRecord::Reset() {
    Flag = 0;
    ValueA = ValueB = ValueC = ValueD = ValueE = ValueF = 0;
    PointsA = PointsB = 0;
    FileName.Empty();
    Title.Empty();
    Created = Modified = CTime::GetCurrentTime();
}

void CGameInfoRecord::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        Layout = 3;
        ar << Layout << ValueD << PointsB << ValueC << ValueB << ValueE << ValueF << ValueA << PointsA << Flag;
        ar << FileName << Title << Created << Modified;
        return;
    }
    uint32_t layout;
    ar >> layout;
    // No slot the game ever wrote has layout 0 (a run of zeros reads so);
    // a newer layout's length is unknown, so nothing after it could be read.
    if (layout == 0) ThrowRecordError("ERROR: The player profile is damaged: a player's army slot holds no version.");
    if (layout > 3)
        ThrowUnknownVersion(layout, 3, "ERROR: Unknown version of player slot.",
                            "ERROR: The player profile is damaged: an army slot's version is no game's.");
    Layout = layout;
    // Layout 1 holds only these four numbers before the texts and times; layout 2 adds ValueE,
    // ValueF, ValueA and PointsA, and layout 3 adds the Flag byte.
    ar >> ValueD >> PointsB >> ValueC >> ValueB;
    if (layout >= 2) ar >> ValueE >> ValueF >> ValueA >> PointsA;
    if (layout == 3) ar >> Flag;
    ar >> FileName >> Title >> Created >> Modified;
    // A figure out of range is held to its nearer end: a stored PointsA of 12,000,000 reads as
    // 9,999,999, and a negative ValueB reads as 0.
    ValueB = ClampBattleCount(ValueB);
    ValueC = ClampBattleCount(ValueC);
    PointsA = ClampArmyPoints(PointsA);
    PointsB = ClampArmyPoints(PointsB);
}

// ---- CPlayerRecord

CPlayerRecord::CPlayerRecord() { Reset(); }

CPlayerRecord::CPlayerRecord(const char* identity) {
    Reset();
    // Pieces are separated by runs of "|"; the first is the name, then
    // clan, rating, spare count, battles begun, wins, losses, unfinished.
    std::string text = identity ? identity : "";
    std::vector<std::string> pieces;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == '|') ++i;
        size_t j = i;
        while (j < text.size() && text[j] != '|') ++j;
        // Empty pieces are never kept, so a blank field shifts the ones after it: "Ann||3|1200"
        // gives Name Ann, Clan 3 and Rating 1200, just as "Ann|3|1200" does.
        if (j > i) pieces.push_back(text.substr(i, j - i));
        i = j;
    }
    // A null or empty text, or one made only of bars, yields no pieces and leaves every field at
    // its Reset default.
    if (pieces.empty()) return;
    Name = pieces[0].c_str();
    int32_t* const fields[7] = {&Clan, &Rating, &SpareCount, &BattlesBegun, &Wins, &Losses, &BattlesUnfinished};
    // Only the pieces present are read, so a text holding just a name and a clan leaves the rating
    // at 1000. A piece that is no number reads as 0 through strtol. The ninth piece, the version
    // word that GetIdentityString appends, is never read.
    for (size_t k = 0; k < 7 && k + 1 < pieces.size(); ++k) *fields[k] = int32_t(std::strtol(pieces[k + 1].c_str(), nullptr, 10));
    Rating = ClampRating(Rating);
    for (int32_t* count : {&BattlesBegun, &Wins, &Losses, &BattlesUnfinished}) *count = ClampBattleCount(*count);
}

CPlayerRecord& CPlayerRecord::operator=(const CPlayerRecord& o) {
    SpareValueA = o.SpareValueA;
    SpareValueB = o.SpareValueB;
    BattlesBegun = o.BattlesBegun;
    BattlesUnfinished = o.BattlesUnfinished;
    SpareValueC = o.SpareValueC;
    SpareValueD = o.SpareValueD;
    for (int i = 0; i < 5; ++i) ArmySlots[i] = o.ArmySlots[i];
    Name = o.Name;
    SpareTextB = o.SpareTextB;
    SpareTextA = o.SpareTextA;
    SpareCount = o.SpareCount;
    Wins = o.Wins;
    Losses = o.Losses;
    Rating = o.Rating;
    Clan = o.Clan;
    return *this;
}

void CPlayerRecord::Reset() {
    SpareCount = Wins = Losses = 0;
    Rating = 1000;
    Clan = -1;
    Version = 1;
    BattlesBegun = BattlesUnfinished = 0;
    SpareValueA = SpareValueB = SpareValueC = SpareValueD = 0;
    Name.Empty();
    SpareTextA.Empty();
    SpareTextB.Empty();
    for (CGameInfoRecord& s : ArmySlots) s.Reset();
}

void CPlayerRecord::ResetSub(int slot) {
    if (slot >= 0 && slot < 5) ArmySlots[slot].Reset();
}

void CPlayerRecord::GetIdentityString(CString& out) const {
    // A free roster place gives an empty text.
    if (Name.IsEmpty()) {
        out = Name;
        return;
    }
    // Precision pads each number with zeros: clan 3, rating 1012 and no battles give
    // "Ann|03|00001012|00000000|00000|00000|00000|00000|0x0108". A clan of -1 gives "-01", which
    // strtol reads back as -1.
    out.Format("%s|%.2d|%.8d|%.8d|%.5d|%.5d|%.5d|%.5d|0x%0*X", (const char*)Name, Clan, Rating, SpareCount,
               BattlesBegun, Wins, Losses, BattlesUnfinished, 4, kProgramVersionWord);
}

int32_t CPlayerRecord::UpdateRating(int32_t own, int32_t opponent, uint8_t won) {
    own = ClampRating(own);
    opponent = ClampRating(opponent);
    const float step = 0.01f;
    double x = double(opponent - own) * double(step);
    double expected = 1.0 / (1.0 + std::pow(3.0, x));
    // Equal ratings give an expected score of 0.5, so a win gains 20 and a loss costs 20. Against
    // an opponent 50 higher, 3^0.5 is about 1.73 and the expected score about 0.366, so a win
    // gains 25.4, truncated to 25, and a loss costs 14.6, truncated to 14.
    double change = won ? (1.0 - expected) * 40.0 : expected * -40.0;
    // The expected score never quite reaches 0 or 1, so the change stays
    // within 39; past some 3,300 points between the two it rounds there in
    // doubles, and is held to 39.
    return ClampRating(int64_t(own) + std::clamp<int64_t>(int64_t(std::trunc(change)), -39, 39));
}

void CPlayerRecord::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        Version = 3;
        ar << Version << Losses << Wins << Rating << Clan << SpareCount;
        ar << Name << SpareTextA << SpareTextB;
        ar << SpareValueD << SpareValueC << SpareValueB << SpareValueA << BattlesBegun << BattlesUnfinished;
        for (CGameInfoRecord& s : ArmySlots) s.Serialize(ar);
        return;
    }
    uint32_t version;
    ar >> version;
    // No record the game ever wrote has version 0 (a run of zeros reads so).
    if (version == 0) ThrowRecordError("ERROR: The player profile is damaged: a player's record holds no version.");
    if (version > 3)
        ThrowUnknownVersion(version, 3, "ERROR: Unknown version of player record.",
                            "ERROR: The player profile is damaged: a player's version is no game's.");
    Version = version;
    // Version 1 lacks SpareCount and both battle counts; version 2 adds the battle counts and
    // version 3 adds SpareCount, which is read right after the clan, where it is stored.
    ar >> Losses >> Wins >> Rating >> Clan;
    if (version == 3) ar >> SpareCount;
    ar >> Name >> SpareTextA >> SpareTextB;
    ar >> SpareValueD >> SpareValueC >> SpareValueB >> SpareValueA;
    if (version >= 2) ar >> BattlesBegun >> BattlesUnfinished;
    Rating = ClampRating(Rating);
    for (int32_t* count : {&BattlesBegun, &Wins, &Losses, &BattlesUnfinished}) *count = ClampBattleCount(*count);
    // The slots follow the record's own fields in both directions, and each slot reads its own
    // layout word, so a record's version says nothing of its slots' layouts.
    for (CGameInfoRecord& s : ArmySlots) s.Serialize(ar);
}
