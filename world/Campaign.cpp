/*
 * Keeps the campaign's progress: the year, the stage and current battle, the story and clan flags,
 * two queues of story event numbers, and the history of battles. Serialize writes version 8 and
 * reads versions 5 to 8, refusing values the game cannot make, and AdoptLoaded moves a loaded
 * instance's state into this one. LinkNations must be given the world's lists before
 * UpdateClanPresence can see castles: it resolves clan indexes 1..13 to nation ids, then
 * UpdateClanPresence rebuilds bits 19..30 of m_nClanFlags from the castles' owners and queues
 * events for clans that appeared or vanished. BuildCatalogue appends the fixed table of 54
 * battles.
 */
#include "world/Campaign.h"

#include <vector>

#include "world/Castle.h"
#include "world/Nation.h"
#include "world/PersonList.h"
#include "core/WorldNames.h"
#include "world/SavedRanges.h"

CCampaign::CCampaign() {
    // A slot of -1 means the clan is not in the world; it stays so until LinkNations finds the
    // clan's nation.
    for (int32_t& s : m_aNationSlot) s = -1;
}

CCampaign::~CCampaign() = default;

void CCampaign::Reset() {
    m_nYear = 1542;
    m_nBattle = 0;
    m_nBattleStage = 0;
    m_nStage = 0;
    m_nStoryFlags = 0;
    m_nClanFlags = 0;
    m_nFallenMask = 0;
    m_nEvent5Year = 100000;
    m_nEvent9Year = 100000;
    m_nEndYear = 1570;
    m_bStageJump = 0;
    m_bEconomyFlag = 0;
    m_bYearDone = 0;
    m_bAttackThisYear = 0;
    // No stage is reached yet, so none is owed its introduction.
    m_nIntroOwed = 0;
    // Reset drops the links to the world lists and leaves m_nLevel and the nation slots as they
    // are, so LinkNations must run again before castles count.
    m_pPersons = nullptr;
    m_pNations = nullptr;
    m_pCastles = nullptr;
    m_lstShownEvents.RemoveAll();
    m_lstPendingEvents.RemoveAll();
    // The history owns its battles and deletes them; the event lists hold plain numbers.
    m_lstHistory.DeleteAll();
}

// A 32-bit count and that many values; values are appended at the tail.
static void SerializeValues(CArchive& ar, CDWordList& list) {
    // The count goes first so loading knows how many values follow; loading appends, so a list
    // that was not empty keeps its old values ahead of the read ones.
    if (ar.IsStoring()) {
        ar << int32_t(list.GetCount());
        for (POSITION pos = list.GetHeadPosition(); pos;) ar << list.GetNext(pos);
        return;
    }
    int32_t n;
    ar >> n;
    // The count is checked before any value is read, so a damaged count cannot drive the loop.
    if (n < 0) ThrowRecordError("ERROR: The campaign record holds a negative count of story events.");
    if (n > SavedRanges::kMostEvents)
        ThrowRecordError("ERROR: The campaign record holds more story events than the game has.");
    for (int32_t i = 0; i < n; ++i) {
        DWORD v;
        ar >> v;
        list.AddTail(v);
    }
}

// The campaign's values as the game can make them; anything else is a
// damaged file, refused before it is used.
static void CheckLoadedRanges(const CCampaign& c) {
    using namespace SavedRanges;
    // An event year may also be the unset marker.
    auto eventYear = [](int32_t y) { return y == kUnsetYear || IsYear(y); };
    if (!IsYear(c.m_nYear)) ThrowRecordError("ERROR: The campaign record holds a year no campaign reaches.");
    if (!IsStage(c.m_nStage) || !IsStage(c.m_nBattleStage))
        ThrowRecordError("ERROR: The campaign record holds a stage the campaign does not have.");
    if (c.m_nBattle < 0 || c.m_nBattle > kLastBattle)
        ThrowRecordError("ERROR: The campaign record holds a battle the campaign does not have.");
    if (!IsYear(c.m_nEndYear) || !eventYear(c.m_nEvent5Year) || !eventYear(c.m_nEvent9Year))
        ThrowRecordError("ERROR: The campaign record holds a story year no campaign reaches.");
    if (c.m_nLevel < 1 || c.m_nLevel > 3) ThrowRecordError("ERROR: The campaign record holds an unknown level.");
    // These switches are read as bytes and must be 0 or 1.
    for (uint8_t flag : {c.m_bAttackThisYear, c.m_bEconomyFlag, c.m_bYearDone, c.m_bStageJump})
        if (flag > 1) ThrowRecordError("ERROR: The campaign record holds a switch that is neither on nor off.");
}

// The battles of the campaign's history: a stage and battle of the
// campaign (-1 where none was set) and each side's clan one of the game's.
static void CheckLoadedHistory(const CBattleList& history) {
    using namespace SavedRanges;
    for (POSITION pos = history.GetHeadPosition(); pos;) {
        const CBattle* b = history.GetBattle(pos);
        // A stage of -1 and a battle id of -1 mean none was set.
        if ((b->stage != -1 && !IsStage(b->stage)) || b->battleId < -1 || b->battleId > kLastBattle)
            ThrowRecordError("ERROR: The campaign record holds a battle the campaign does not have.");
        for (int32_t clan : b->sideClan)
            if (clan != -1 && !IsClanId(clan))
                ThrowRecordError("ERROR: The campaign record holds a battle of a clan the game does not have.");
    }
}

BOOL CCampaign::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The loading branch reads the same fields in the same order, so a change here must be
        // mirrored there and the version raised.
        ar << int32_t(8) << m_nYear << m_nBattle << m_nBattleStage << m_nStage << m_nStoryFlags << m_nClanFlags
           << m_nFallenMask << m_bAttackThisYear << m_bEconomyFlag << m_bYearDone << m_bStageJump << m_nEvent5Year
           << m_nEvent9Year << m_nEndYear << m_nLevel << m_nIntroOwed;
        SerializeValues(ar, m_lstShownEvents);
        SerializeValues(ar, m_lstPendingEvents);
        m_lstHistory.Serialize(ar);
        return TRUE;
    }
    int32_t version;
    ar >> version;
    // An unknown version gives FALSE without throwing, before any field of this object changes.
    if (version < 5 || version > 8) return FALSE;
    if (version == 5) AfxMessageBox("Old format (5) saved game.  Converting.", MB_OK);
    // Fields an older version lacks keep their current values: m_bStageJump below 6 and m_nLevel
    // below 7. For example, a version 6 file passes only if m_nLevel already lies in 1..3.
    ar >> m_nYear >> m_nBattle >> m_nBattleStage >> m_nStage >> m_nStoryFlags >> m_nClanFlags >> m_nFallenMask >>
        m_bAttackThisYear >> m_bEconomyFlag >> m_bYearDone;
    if (version >= 6) ar >> m_bStageJump;
    ar >> m_nEvent5Year >> m_nEvent9Year >> m_nEndYear;
    if (version >= 7) ar >> m_nLevel;
    m_nIntroOwed = 0;
    if (version >= 8) ar >> m_nIntroOwed;
    // An owed introduction out of range is set to none instead of refusing the file.
    if (m_nIntroOwed < 0 || m_nIntroOwed > kLastEndStage) m_nIntroOwed = 0;
    // The header is checked before the lists are read; when it throws, this object's fields are
    // already overwritten.
    CheckLoadedRanges(*this);
    SerializeValues(ar, m_lstShownEvents);
    SerializeValues(ar, m_lstPendingEvents);
    m_lstHistory.Serialize(ar);
    // The history is checked only once it is read whole.
    CheckLoadedHistory(m_lstHistory);
    return TRUE;
}

// `to` loses its values and takes all of `from`'s in order, leaving `from` empty.
static void MoveValues(CDWordList& to, CDWordList& from) {
    to.RemoveAll();
    while (!from.IsEmpty()) to.AddTail(from.RemoveHead());
}

void CCampaign::AdoptLoaded(CCampaign& o) {
    m_nYear = o.m_nYear;
    m_nBattle = o.m_nBattle;
    m_nBattleStage = o.m_nBattleStage;
    m_nStage = o.m_nStage;
    m_nStoryFlags = o.m_nStoryFlags;
    m_nClanFlags = o.m_nClanFlags;
    m_nFallenMask = o.m_nFallenMask;
    m_bAttackThisYear = o.m_bAttackThisYear;
    m_bEconomyFlag = o.m_bEconomyFlag;
    m_bYearDone = o.m_bYearDone;
    m_bStageJump = o.m_bStageJump;
    m_nEvent5Year = o.m_nEvent5Year;
    m_nEvent9Year = o.m_nEvent9Year;
    m_nEndYear = o.m_nEndYear;
    m_nLevel = o.m_nLevel;
    m_nIntroOwed = o.m_nIntroOwed;
    MoveValues(m_lstShownEvents, o.m_lstShownEvents);
    MoveValues(m_lstPendingEvents, o.m_lstPendingEvents);
    // This history's battles are deleted and o's are moved over, so o ends with empty lists; the
    // world links and the catalogue are not taken.
    m_lstHistory.DeleteAll();
    while (!o.m_lstHistory.IsEmpty()) m_lstHistory.AddTail(o.m_lstHistory.RemoveHead());
}

BOOL CCampaign::LinkNations(CCastleList* castles, CNationList* nations, CPersonList* persons) {
    m_pCastles = castles;
    m_pNations = nations;
    m_pPersons = persons;
    // Slot 0 is never set; with no nation list every slot from 1 to 13 becomes -1.
    for (int k = 1; k <= 13; ++k) m_aNationSlot[k] = nations ? nations->FindIDByName(kClanNames[k]) : -1;
    return UpdateClanPresence();
}

int CCampaign::PresenceBit(int index) {
    // Indexes 1..12 give bit positions 19..30 of m_nClanFlags; any other index, 13 included, gives
    // 0, which IsFlagSet reads as no flag.
    static const int kBits[13] = {0, 23, 25, 20, 19, 22, 24, 21, 26, 27, 28, 29, 30};
    return (index >= 1 && index <= 12) ? kBits[index] : 0;
}

BOOL CCampaign::IsFlagSet(int index) const {
    int bit = PresenceBit(index);
    return bit != 0 && (uint32_t(m_nClanFlags) >> bit & 1u);
}

BOOL CCampaign::UpdateClanPresence() {
    // The order in which a castle's owner is matched to a clan index.
    static const int kOrder[12] = {4, 3, 7, 5, 1, 6, 2, 8, 9, 10, 11, 12};
    // The presence bits are cleared and rebuilt, so a clan that lost every castle loses its bit;
    // the bits outside the mask are kept.
    const uint32_t presenceMask = 0x7FF80000u;  // bits 19..30
    uint32_t oldFlags = uint32_t(m_nClanFlags);
    uint32_t flags = oldFlags & ~presenceMask;
    if (m_pCastles) {
        for (POSITION pos = m_pCastles->GetHeadPosition(); pos;) {
            CCastle* c = m_pCastles->GetCastle(pos);
            for (int k : kOrder) {
                // A clan missing from the world (slot -1) owns no castle.
                if (m_aNationSlot[k] != -1 && m_aNationSlot[k] == c->owner) {
                    // Only the first index in kOrder whose slot matches the owner is marked, even
                    // when two slots hold the same nation id.
                    flags |= 1u << PresenceBit(k);
                    break;
                }
            }
        }
    }
    m_nClanFlags = int32_t(flags);
    std::vector<int> appeared, vanished;
    // Walking kOrder puts both lists in that order, so the queued events follow it too.
    for (int k : kOrder) {
        uint32_t bit = 1u << PresenceBit(k);
        bool was = oldFlags & bit, now = flags & bit;
        if (was != now) (now ? appeared : vanished).push_back(k);
    }
    // Arrivals are told before falls.
    if (m_nYear != 1542) {
        for (int k : appeared) {
            if (k == 6) m_lstPendingEvents.AddTail(68);
            if (k == 7) m_lstPendingEvents.AddTail(69);
        }
        static const int kVanished[13] = {0, 0, 62, 58, 57, 60, 61, 59, 63, 64, 65, 66, 67};
        for (int k : vanished)
            if (kVanished[k]) m_lstPendingEvents.AddTail(DWORD(kVanished[k]));
    }
    // TRUE when any presence bit changed, as after Reset's cleared flags meet a world whose
    // castles have owners.
    return !appeared.empty() || !vanished.empty();
}

void CCampaign::AdvanceYear() {
    // Both per-year switches clear with the new year.
    m_bAttackThisYear = 0;
    m_bYearDone = 0;
    ++m_nYear;
}

BOOL CCampaign::HasBattle(int stage, int battleId) const {
    for (POSITION pos = m_lstHistory.GetHeadPosition(); pos;) {
        CBattle* b = m_lstHistory.GetBattle(pos);
        // Stage and id must both match: the catalogue uses battle id 13 under stages 10 and 11.
        if (b->battleId == battleId && b->stage == stage) return TRUE;
    }
    return FALSE;
}

void CCampaign::SetCurrentBattle(const CBattle* b) {
    // Only the id and stage are kept, not the battle itself.
    m_nBattle = b->battleId;
    m_nBattleStage = b->stage;
}

BOOL CCampaign::BuildCatalogue(CNationList* nations) {
    struct Entry {
        int stage, battleId, opponent, map;
    };
    // In number order 1..54: stage, battle id, opponent clan index, map.
    static const Entry kCatalogue[54] = {
        {1, 9, 8, 0},    {1, 10, 8, 1},   {1, 11, 8, 2},   {1, 12, 8, 3},   {2, 15, 8, 6},   {2, 16, 2, 7},
        {2, 17, 2, 8},   {2, 18, 2, 9},   {2, 19, 8, 10},  {2, 20, 8, 11},  {3, 21, 2, 12},  {3, 22, 2, 13},
        {3, 23, 2, 14},  {10, 13, 2, 4},  {10, 14, 2, 5},  {5, 32, 6, 20},  {5, 33, 6, 36},  {5, 34, 6, 4},
        {5, 36, 6, 18},  {5, 35, 6, 15},  {5, 37, 6, 16},  {5, 38, 6, 29},  {5, 39, 6, 17},  {5, 40, 6, 27},
        {4, 24, 3, 15},  {4, 28, 3, 18},  {4, 25, 4, 19},  {4, 26, 4, 20},  {4, 27, 4, 21},  {4, 29, 3, 16},
        {4, 30, 3, 29},  {11, 13, 5, 4},  {11, 14, 5, 5},  {6, 41, 6, 24},  {6, 42, 6, 25},  {6, 43, 5, 22},
        {6, 44, 6, 23},  {6, 45, 6, 26},  {7, 46, 6, 28},  {7, 47, 6, 28},  {7, 40, 6, 27},  {7, 38, 6, 29},
        {7, 24, 6, 15},  {7, 36, 6, 18},  {7, 39, 6, 17},  {7, 37, 6, 16},  {12, 54, 7, 37}, {8, 48, 5, 30},
        {8, 49, 5, 31},  {8, 50, 5, 32},  {8, 51, 7, 34},  {8, 53, 7, 36},  {8, 55, 7, 38},  {8, 54, 7, 37},
    };
    int velmor = nations ? nations->FindIDByName(kClanNames[1]) : -1;
    POSITION last = nullptr;
    for (int i = 0; i < 54; ++i) {
        const Entry& e = kCatalogue[i];
        // Each entry becomes a new battle numbered 1..54 in table order; side 0 is the nation of
        // clan index 1 and side 1 the opponent's, both -1 without a nation list.
        CBattle* b = new CBattle;
        b->number = i + 1;
        b->battleId = e.battleId;
        b->stage = e.stage;
        b->extraB = e.map;
        b->sideClan[0] = velmor;
        b->sideClan[1] = nations ? nations->FindIDByName(kClanNames[e.opponent]) : -1;
        // The catalogue is appended to, not cleared, so a second call adds a second set of 54.
        last = m_lstCatalogue.AddTail(b);
    }
    return last != nullptr;
}
