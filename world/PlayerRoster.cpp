/*
 * Keeps the player profile, which holds ten player records, the index of the current player and
 * the game's settings, all read and written as one versioned stream. Storing always writes version
 * 8. Loading takes only the fields the stored version holds, in the stored order, then reads each
 * player record, and last calls Validate. Fields an older version lacks keep the values the roster
 * had before the load.
 */
#include "world/PlayerRoster.h"

#include <algorithm>

#include "world/RecordIO.h"

// LastStored starts at a fixed past time, so the first store raises it to the current time.
CPlayerRoster::CPlayerRoster() : LastStored(2000, 1, 1, 1, 15, 30) {
    for (CPlayerRecord& p : Players) p.Reset();
}

CPlayerRoster& CPlayerRoster::operator=(const CPlayerRoster& o) {
    SettingA = o.SettingA;
    TournamentClan = o.TournamentClan;
    TournamentOpponent = o.TournamentOpponent;
    TournamentRestart = o.TournamentRestart;
    SettingText = o.SettingText;
    MusicOn = o.MusicOn;
    SoundOn = o.SoundOn;
    DisplayOptionA = o.DisplayOptionA;
    DisplayOptionB = o.DisplayOptionB;
    SpeedValue = o.SpeedValue;
    ScrollValue = o.ScrollValue;
    MusicLevel = o.MusicLevel;
    SoundLevel = o.SoundLevel;
    GraphicChoice = o.GraphicChoice;
    for (int i = 0; i < 10; ++i) {
        Players[i] = o.Players[i];
        // CPlayerRecord's assignment leaves Version alone, so it is copied here to keep each
        // record's version.
        Players[i].Version = o.Players[i].Version;
    }
    CurrentPlayer = o.CurrentPlayer;
    LastStored = o.LastStored;
    Version = o.Version;
    return *this;
}

void CPlayerRoster::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        Version = 8;
        ar << Version << CurrentPlayer;
        CTime now = CTime::GetCurrentTime();
        if (LastStored < now) LastStored = now;
        ar << LastStored;
        // DisplayOptionB is written twice, and loading reads it twice too, so both sides stay
        // aligned; the second value read is the one kept.
        ar << DisplayOptionB << DisplayOptionB << DisplayOptionA;
        ar << MusicLevel << SoundLevel << GraphicChoice << SpeedValue << ScrollValue;
        ar << SoundOn << MusicOn;
        ar << SettingA << TournamentClan << TournamentRestart << TournamentOpponent;
        ar << SettingText;
        for (CPlayerRecord& p : Players) p.Serialize(ar);
        return;
    }
    uint32_t v;
    ar >> v;
    // No profile the game ever wrote has version 0: a file that starts
    // with it (a file of zeros, most often) is damaged, not empty, and must
    // not be taken for a roster of no players.
    if (v == 0) ThrowRecordError("ERROR: The player profile is damaged: it holds no version.");
    if (v > 8)
        ThrowUnknownVersion(v, 8, "ERROR: Unknown version of the player profile.",
                            "ERROR: The player profile is damaged: its version is no game's.");
    Version = v;
    if (v >= 1) ar >> CurrentPlayer >> LastStored;
    if (v >= 2) {
        ar >> DisplayOptionB >> DisplayOptionB >> DisplayOptionA >> MusicLevel >> SoundLevel;
        if (v >= 5) ar >> GraphicChoice;
        ar >> SpeedValue;
        if (v >= 5) ar >> ScrollValue;
        // Version 2 stores no sound or music switches, so both are turned on; from version 3
        // onward they are read.
        if (v == 2) {
            SoundOn = 1;
            MusicOn = 1;
        } else {
            ar >> SoundOn >> MusicOn;
        }
        if (v >= 6) ar >> SettingA;
        if (v >= 7) ar >> TournamentClan >> TournamentRestart;
        if (v >= 8) ar >> TournamentOpponent;
        // SettingText comes last from version 4 onward, after the tournament fields, matching
        // where storing writes it.
        if (v >= 4) ar >> SettingText;
    }
    for (CPlayerRecord& p : Players) p.Serialize(ar);
    // Validate runs only after the records are read, so its check of the current player's name
    // sees the loaded names.
    Validate();
}

void CPlayerRoster::Validate() {
    // The range check comes first because the next check indexes Players with CurrentPlayer; a
    // value of 10 or -5 becomes -1.
    if (CurrentPlayer < -1 || CurrentPlayer > 9) CurrentPlayer = -1;
    // A chosen place that holds no player is no current player.
    if (CurrentPlayer >= 0 && Players[CurrentPlayer].Name.IsEmpty()) CurrentPlayer = -1;
    // The stored speeds are what the level setters can write, so the levels
    // read back stay 0..9 (scroll 0..10).
    SpeedValue = std::clamp(SpeedValue, 0, 360);
    ScrollValue = std::clamp(ScrollValue, -20, 180);
    MusicLevel = std::clamp(MusicLevel, 0, 9);
    SoundLevel = std::clamp(SoundLevel, 0, 9);
    if (GraphicChoice < 0 || GraphicChoice > 2) GraphicChoice = 0;
    MusicOn = MusicOn ? 1 : 0;
    SoundOn = SoundOn ? 1 : 0;
    DisplayOptionA = DisplayOptionA ? 1 : 0;
    DisplayOptionB = DisplayOptionB ? 1 : 0;
    TournamentRestart = TournamentRestart ? 1 : 0;
    auto tournamentClan = [](int32_t& c) {
        // A tournament clan keeps its value when it is 14 or in 1..8; a 0 or a 9 becomes 14.
        if (c != 14 && (c < 1 || c > 8)) c = 14;
    };
    tournamentClan(TournamentClan);
    tournamentClan(TournamentOpponent);
    if (SettingA < 1 || SettingA > 8) SettingA = 1;
    for (CPlayerRecord& p : Players)
        if (p.Clan != -1 && (p.Clan < 1 || p.Clan > 8)) p.Clan = -1;
}

void CPlayerRoster::GetCurrentIdentity(CString& out) const {
    // The range is checked again here because CurrentPlayer is a public field that can change
    // after Validate has run.
    if (CurrentPlayer < 0 || CurrentPlayer > 9) {
        out.Empty();
        return;
    }
    Players[CurrentPlayer].GetIdentityString(out);
}

CPlayerRecord* CPlayerRoster::GetCurrent() {
    if (CurrentPlayer < 0 || CurrentPlayer > 9) return nullptr;
    return &Players[CurrentPlayer];
}
