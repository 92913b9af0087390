// CCampaign: the whole state of one running campaign: year, stage, current
// battle, which clans hold castles, story events shown and pending, the
// battles fought and the catalogue of battles that can be fought. One lives
// in the document for the whole run; it points at (never owns) the
// document's castle, clan and general lists once LinkNations has run.
//
// Campaign clan indexes 1..13 name the clans of kClanNames
// (core/WorldNames.h); m_aNationSlot maps each to its clan id.
#pragma once

#include <cstdint>

#include "world/Battle.h"
#include "platform/afx/Afx.h"

class CCastle;
class CCastleList;
class CNationList;
class CPerson;
class CPersonList;

// The next thing the campaign leads to: a battle of a stage. Battle 0 of
// stage 0 is none; battle 1 of an end stage (14..24) is the campaign's end
// in that state.
struct CNextEvent {
    int32_t battle = 0;
    int32_t stage = 0;
};

// One side's part in a battle just fought, as the results screen hands it to
// the campaign.
struct CBattleSummary {
    CBattleRecord record;
    int32_t figure = 0;
    uint8_t won = 0;  // the player won (read from the first summary)
};

class CCampaign {
public:
    CCampaign();
    virtual ~CCampaign();
    CCampaign(const CCampaign&) = delete;
    CCampaign& operator=(const CCampaign&) = delete;

    // Starting values; keeps the level, the clan slots and the catalogue.
    void Reset();
    // Stores version 8 and returns TRUE. Loads 8, 7, 6 and 5 (with the
    // conversion notice); any other version returns FALSE at once.
    BOOL Serialize(CArchive& ar);
    // Takes over the stored part of `loaded` (what Serialize reads); the
    // document loads a saved game into a fresh campaign and adopts it only
    // when the whole file was read.
    void AdoptLoaded(CCampaign& loaded);
    // Points at the world lists, fills the clan slots by name and runs the
    // presence pass; returns its result.
    BOOL LinkNations(CCastleList* castles, CNationList* nations, CPersonList* persons);
    // Sets the presence bits of the clans holding castles and queues the
    // arrival and elimination events (not in 1542); TRUE when a bit changed.
    BOOL UpdateClanPresence();
    // Appends the campaign's battle catalogue (without emptying it first).
    BOOL BuildCatalogue(CNationList* nations);
    void AdvanceYear();
    // The presence bit of clan index 1..12.
    BOOL IsFlagSet(int index) const;
    BOOL HasBattle(int stage, int battleId) const;
    void SetCurrentBattle(const CBattle* battle);
    BOOL IsEnemyAttackStage(int stage, int battle) const { (void)battle; return stage == 13; }

    // ---- Progression (world/CampaignProgress.cpp)
    // The first battle of a stage (battle 1 for an end stage, 0 for none).
    static void GetStageStart(int stage, CNextEvent& out);
    // The next battle from the last open battle, its result, the year and
    // the story flags. With `checkTimeouts` a stage whose years have run
    // out leads to the stage it falls to; TRUE when such a time-out stands.
    BOOL GetNextEvent(CNextEvent& out, BOOL checkTimeouts) const;
    // The catalogue battle of the next event made current; null when the
    // next event names none (no battle, an end state, an unplayable stage).
    CBattle* StartNextBattle();
    BOOL IsStageOver() const;
    // The campaign ends in a state whose ending has its own music.
    BOOL IsSpecialEventPending() const;
    BOOL IsStageStarted(int stage) const;
    // Records the battle just fought (the current battle) with the two
    // sides' summaries, hands over its castles and runs the presence pass;
    // TRUE when the clans holding castles changed.
    BOOL CreateStageBattle(const CBattleSummary& first, const CBattleSummary& second, int firstSide, int secondSide);
    // The castles the current battle wins or loses.
    void SetUpStageCastles(BOOL won);
    // The castles that change hands when a stage begins.
    void GiveStageCastles(int stage);
    // The player takes the castle: a quarter of its stocks stay, and it is
    // no longer a home castle (but "Kai").
    void GiveCastleToVelmor(const char* name);
    // Totals over the fought battles for `side` (0 or 1): [0] wins,
    // [1] losses, [2] flags taken, [3] heads, [4] own losses, [5] the other
    // side's losses, [6] the other side's counter 15, [7] own counter 15,
    // [8] the side's mean figure per battle.
    void GetBattleStats(int32_t stats[9], int side) const;

    // ---- Story events (world/CampaignEvents.cpp)
    // Queues the events that deaths, the last battle and the year call for
    // (the yearly part once a year).
    void RunEventPass();
    // Runs the event pass and returns the first pending event, or 0. The
    // event stays at the head of the pending list until it is applied, so a
    // game saved while it is on screen keeps it.
    int PopPendingEvent();
    // Queues the warning that the stage's years run short; TRUE when it did.
    BOOL QueueStageEvents();
    // Applies an event that asks nothing; it is then shown.
    void ApplyEvent(int event);
    // Applies an event that asked the player (answer TRUE = yes).
    void ApplyChoiceEvent(int event, BOOL answer);
    // A leader ("family, given"), or the clans "Ruel", "Feyrond",
    // "Warrior Monks" and "Emperor", falls: the fallen bit is set and a
    // leader who still lives dies this year.
    void MarkPersonDead(const char* name);
    // The campaign clan index 1..8 whose leader the person is; 0 for others.
    static int LeaderIndexOf(const CPerson& p);

    // ---- Enemy attacks (world/CampaignAttacks.cpp)
    // Clan index k keeps peace with the player (the player always does).
    BOOL IsAtPeace(int index) const;
    // The clans that may attack now, in order.
    void GetHostileCandidates(int out[8], int& count) const;
    // At most once a year a hostile clan stronger than the player may
    // attack; the new attack battle (kept in the catalogue), or null.
    CBattle* CreateHostileAttack();

    // ---- Turn passes over the generals (world/CampaignPasses.cpp)
    // A dead veteran's captain succeeds him with his troops; without a
    // captain his troops go to his clan's home castle. Either way they go
    // once.
    void RunSuccessionPass();
    // A rested veteran no longer fit for his arm takes one he can lead.
    void RunLeaderStatePass();

    // ---- Description pictures (world/CampaignFiles.cpp)
    // The stages a campaign can end in, each with its ending.
    static constexpr int kFirstEndStage = 14, kLastEndStage = 24;
    // The picture stem (below the Pictures folder) of a stage's battle, or
    // of the ending of an end stage (whatever the battle); "" for a pair
    // that has none.
    static CString GetBattleDescriptionFile(int stage, int battle);
    // "Stage Descriptions\stg_" + the stage's name + "_pre"; "" outside 1..12.
    static CString GetStageDescriptionFile(int stage);
    static CString GetStageName(int stage);
    // The file of campaign 1..5 in the Data folder ("Campaign1.ste" for any
    // other number): campaign 1 a world file, the others saved games.
    static CString GetCampaignFileName(int campaign);

    // ---- Battle maps (world/CampaignMaps.cpp)
    // The battle map a battle id is fought on: fixed for most ids, drawn
    // between two maps (counted) for the enemy attacks 2..8; -1 for the
    // random battle 56, -2 for the tournament battle 57, map 9 for any
    // other id.
    static int getHostileATtackID(int battleId);
    // A random battle map for a free battle (one counted draw).
    static int RandomBattleMap();
    // A random campaign battle id, from the first 15 or (wide) all 39
    // (one counted draw).
    static int RandomAttackMap(bool wide);

    // The presence bit of a campaign clan index (0 when it has none).
    static int PresenceBit(int index);
    // The clan id of campaign clan index k (-1 when the world has none).
    int Slot(int k) const { return (k >= 0 && k < 14) ? m_aNationSlot[k] : -1; }
    BOOL IsPending(int event) const;
    BOOL IsShown(int event) const;
    // Appends the event unless it is already shown or pending.
    void QueueIfNew(int event);
    void Queue(int event) { m_lstPendingEvents.AddTail(DWORD(event)); }

    int32_t m_nLevel = 3;
    uint8_t m_bStageJump = 0;
    int32_t m_nEndYear = 1570;
    int32_t m_nStage = 0;
    uint8_t m_bEconomyFlag = 0;
    int32_t m_nFallenMask = 0;
    uint8_t m_bYearDone = 0;
    int32_t m_nEvent5Year = 100000;
    int32_t m_nEvent9Year = 100000;
    uint8_t m_bAttackThisYear = 0;
    int32_t m_aNationSlot[14];
    CBattleList m_lstHistory;
    CDWordList m_lstShownEvents;
    int32_t m_nBattle = 0;
    int32_t m_nBattleStage = 0;
    CBattleList m_lstCatalogue;
    int32_t m_nClanFlags = 0;
    int32_t m_nStoryFlags = 0;
    CPersonList* m_pPersons = nullptr;
    CNationList* m_pNations = nullptr;
    CCastleList* m_pCastles = nullptr;
    int32_t m_nYear = 1542;
    CDWordList m_lstPendingEvents;
    // A stage reached whose introduction waits behind the events told
    // first; 0 none. Saved with the game, so a game saved in between still
    // shows it.
    int32_t m_nIntroOwed = 0;

private:
    // The ordinary decision from the last open battle (no time-outs).
    void DecideNextBattle(CNextEvent& out) const;
    // The stage that the current stage's time-out falls to; FALSE when its
    // years have not run out.
    BOOL StageTimeoutTarget(int& target) const;
    // TRUE when the castle belongs to the clan of `slot`; never for a clan
    // missing from the world.
    bool IsOwnedBy(const CCastle* castle, int slot) const;
    // The three hand-overs; a castle the world lacks is passed over, and a
    // clan missing from the world (-1) is given nothing.
    void GiveCastle(const char* name, int slot);
    void AssignCastle(CCastle* castle, int clanId);
    void AssignCastle(const char* name, int clanId);
    CCastle* FindCastle(const char* name) const;
    // Sets the owner only, stocks and home flag as they are.
    void SetOwner(const char* name, int clanId);
    // The generals of `clan` scaled: experience by `factor` (mask).
    void ScaleExperience(int clan, double factor, int mask);
    // Units, horses and rifles of the clan's generals scaled.
    void ScaleTroops(int clan, double units, double horses, double rifles);
    // The event leaves the pending list (from wherever it stands) and is
    // recorded as shown.
    void RecordShown(int event);
    CPerson* FindLeader(int index) const;
    CPerson* FindPerson(const char* fullName) const;
};
