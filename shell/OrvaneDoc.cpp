#include "shell/OrvaneDoc.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "core/WorldNames.h"
#include "platform/afx/FileKeeping.h"
#include "platform/afx/PathResolver.h"
#include "platform/win/MessageQueue.h"
#include "core/Helpers.h"
#include "core/NameTables.h"
#include "world/StoryEvent.h"
#include "core/Random.h"
#include "world/RecordIO.h"
#include "world/SavedRanges.h"
#include "shell/Settings.h"

// ---- Construction and folders

IMPLEMENT_DYNCREATE(COrvaneDoc, CDocument)

COrvaneDoc::COrvaneDoc() {
    char cwd[4096];
    BuildFolders(getcwd(cwd, sizeof cwd) ? cwd : ".");
}

COrvaneDoc::COrvaneDoc(const char* workingFolder) { BuildFolders(workingFolder); }

COrvaneDoc::~COrvaneDoc() {
    m_persons.DeleteAll(true);
    m_nations.DeleteAll();
    m_states.DeleteAll();
    m_castles.DeleteAll();
    m_paths.DeleteAll();
}

void COrvaneDoc::BuildFolders(const char* wf) {
    RegisterStoryRecords();
    CString w(wf);
    m_strInstall = w + "\\";
    m_strPictures = w + "\\Pictures\\";
    m_strSound = w + "\\Sound\\";
    m_strSavedData = w + "\\Data\\Saved Data\\";
    m_strData = w + "\\Data\\";
    m_strCmb = w + "\\Pictures\\Cmb\\";
    m_strPortrait = w + "\\Pictures\\Portrait\\";
    m_strUnitSets = w + "\\Pictures\\Unit Sets\\";
    // The files a game writes for a while are the user's, never the kit's.
    const std::string cache = AfxGetUserCacheFolder();
    if (cache.empty()) m_strCache.Format("%s\\cache\\", wf);
    else m_strCache = CString(cache.c_str()) + "\\";
    m_strPanel = "Panel.giz";
    m_strPlayerName = "";
}

// ---- Settings

int COrvaneDoc::GetSpeedLevel() const { return std::max(9 - m_roster.SpeedValue / 40, 0); }
int COrvaneDoc::GetScrollLevel() const { return std::max(9 - m_roster.ScrollValue / 20, 0); }
void COrvaneDoc::SetSpeedLevel(int level) { m_roster.SpeedValue = (9 - std::clamp(level, 0, 9)) * 40; }
void COrvaneDoc::SetScrollLevel(int level) { m_roster.ScrollValue = (9 - std::clamp(level, 0, 10)) * 20; }

// The sound engine's volume for a level, from its ten-entry table.
static int VolumeForLevel(int level) {
    static const int kVolumes[10] = {8200, 8400, 8600, 8800, 9000, 9200, 9400, 9600, 9800, 10000};
    return kVolumes[std::clamp(level, 0, 9)];
}

int COrvaneDoc::GetMusicVolume() const { return VolumeForLevel(m_roster.MusicLevel); }
int COrvaneDoc::GetSoundVolume() const { return VolumeForLevel(m_roster.SoundLevel); }

namespace {
// A file's name as the player finds it on this machine: the real path the
// game's name resolves to (the player's own files live in the user's data
// folder, not in the game folder), with '/' separators.
std::string ShownPath(const CString& name) { return AfxResolvePath(name.GetString()); }
}  // namespace

// ---- Start-up

BOOL COrvaneDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    // A game killed while it wrote a save or the profile left its
    // temporary file beside it; nothing will ever finish it.
    RemoveStaleTemporaries(m_strSavedData, {".vlm", ".sav", ".ssv"});
    const std::string settings = GetSettingsPath();
    if (!settings.empty())
        RemoveStaleTemporaries(settings.substr(0, settings.find_last_of('/') + 1).c_str(), {"settings"});
    // A profile that cannot be read is left on disk as it is, not stored
    // over. One that was read but cannot be written back is said to be
    // just that: the player's changes of this run will not be kept.
    CString error;
    if (SerializeProfile(0) && !WriteProfile(error))
        ShowMessage("ERROR: The player profile %s was read but cannot be written; what changes in this game "
                    "will not be kept.\n%s",
                    ShownPath(GetProfilePath()).c_str(), (const char*)error);
    if (!SerializeWorldFile(m_strData + "Default.STE", false)) return FALSE;
    // The catalogue is built once: opening the document again must not
    // append a second copy.
    if (m_campaign.m_lstCatalogue.IsEmpty()) m_campaign.BuildCatalogue(&m_nations);
    return TRUE;
}

// ---- World and saved-game files

namespace {
// The wait cursor, shown for the length of one file operation.
class CWaitCursor {
public:
    CWaitCursor() : m_old(SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)))) {}
    ~CWaitCursor() { SetCursor(m_old); }

private:
    HCURSOR m_old;
};

// Empties `to` (deleting its elements) and moves the elements of `from`.
void TakeOver(CObList& to, CObList& from, bool deleteOld = true) {
    if (deleteOld) DeleteListElements(to);
    while (!from.IsEmpty()) to.AddTail(from.RemoveHead());
}
}  // namespace

bool COrvaneDoc::SerializeFile(const char* path, bool store, bool withCampaign, CSaveGameInfo* header,
                               CString* failure) {
    CWaitCursor wait;
    // Messages name the file where the player finds it and give the
    // system's reason.
    std::string shown = ShownPath(path);
    const std::string real = shown;
    const bool shownAs = !m_strShownFile.IsEmpty() && real == ShownPath(m_strShownFile);
    if (shownAs) shown = m_strShownAs.GetString();
    if (store) {
        CSafeFile file;
        CFileException open;
        if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite, &open)) {
            ShowMessage("%s\n%s cannot be created!", open.GetErrorText().GetString(), shown.c_str());
            return false;
        }
        try {
            if (header) header->Write(file);
            CArchive ar(&file, CArchive::store);
            SerializeWorldLists(ar, m_states, m_nations, m_persons, m_castles, m_paths);
            if (withCampaign) m_campaign.Serialize(ar);
            ar.Close();
            file.Commit();
        } catch (const CException& e) {
            ShowMessage("%s\n%s cannot be created!", (const char*)e.GetErrorText(), shown.c_str());
            return false;
        }
        m_campaign.LinkNations(&m_castles, &m_nations, &m_persons);
        return true;
    }

    auto refuse = [&](const char* reason) {
        CString told;
        told.Format("%s\n%s cannot be loaded!", reason, shown.c_str());
        if (failure) *failure = told;
        else ShowMessage("%s", told.GetString());
        return false;
    };
    CFile file;
    CFileException open;
    if (!file.Open(path, CFile::modeRead, &open)) return refuse(open.GetErrorText().GetString());
    CWorldLists world;
    std::unique_ptr<CCampaign> campaign;
    CString error;
    try {
        if (header && !header->Read(file)) ThrowRecordError("ERROR: The saved game has no header.");
        if (header && !SavedRanges::IsPlausibleHeader(*header))
            ThrowRecordError("ERROR: The saved game's header holds a year or stage no campaign reaches.");
        CArchive ar(&file, CArchive::load);
        world.Serialize(ar);
        world.CheckRanges();
        if (withCampaign) {
            // A file of an older version holds no level: it stays as it is.
            campaign = std::make_unique<CCampaign>();
            campaign->m_nLevel = m_campaign.m_nLevel;
            if (!campaign->Serialize(ar)) ThrowRecordError("ERROR: Unknown version of saved game.");
        }
        ar.Close();
    } catch (const CException& e) {
        error = e.GetErrorText();
    }
    if (!world.Unshare() && error.IsEmpty()) error = "ERROR: The file holds one record in two lists.";
    // The reason names the file as the player knows it, too.
    if (shownAs) {
        error.Replace(("\"" + real + "\"").c_str(), shown.c_str());
        error.Replace(real.c_str(), shown.c_str());
    }
    if (!error.IsEmpty()) return refuse(error.GetString());
    world.PlaceCastlesInProvinces();
    // The whole file was read: the world and the campaign change now.
    TakeOver(m_states, world.states);
    TakeOver(m_nations, world.nations);
    m_persons.DeleteAll(true);
    TakeOver(m_persons, world.persons, false);
    TakeOver(m_castles, world.castles);
    TakeOver(m_paths, world.paths);
    if (campaign) {
        m_campaign.Reset();
        m_campaign.AdoptLoaded(*campaign);
    }
    m_campaign.LinkNations(&m_castles, &m_nations, &m_persons);
    return true;
}

bool COrvaneDoc::SerializeWorldFile(const char* path, bool store) { return SerializeFile(path, store, false, nullptr); }

CString COrvaneDoc::GetGameSlotPath(int slot) const {
    if (slot == 0) return m_strSavedData + "Autosave.sav";
    CString name;
    name.Format("%sSaved Game %d.sav", (const char*)m_strSavedData, slot);
    return name;
}

int COrvaneDoc::SerializeGameSlot(int slot, bool store, CSaveGameInfo& header) {
    if (slot < 0 || slot > 5) return 0;
    CSaveGameInfo read;
    bool ok = SerializeFile(GetGameSlotPath(slot), store, true, store ? &header : &read);
    if (ok && !store) header = read;
    return ok ? 1 : 0;
}

int COrvaneDoc::AutoSave() {
    CSaveGameInfo header(m_campaign.m_nYear, m_campaign.m_nBattleStage,
                         int32_t(CTime::GetCurrentTime().GetTime()));
    return SerializeGameSlot(0, true, header);
}

bool COrvaneDoc::LoadGame(const char* path) {
    CSaveGameInfo header;
    return SerializeFile(path, false, true, &header);
}

bool COrvaneDoc::SerializeGameFile(const char* fileName, bool store, CString* failure) {
    return SerializeFile(m_strSavedData + fileName, store, true, nullptr, failure);
}

bool COrvaneDoc::SerializePlayerSlot(int slot, bool store) {
    // Slot files belong to a player: without one chosen there is no file
    // to use, and a made-up name could overwrite another player's army.
    if (m_roster.GetCurrent() == nullptr) return false;
    CGameInfoRecord* rec = GetCurrentPlayerSlot(slot);
    if (rec == nullptr) return false;
    if (rec->FileName.IsEmpty())
        rec->FileName.Format("%sD%dA%d.sav", (const char*)m_strSavedData, m_roster.CurrentPlayer, slot);
    // A failed load or store leaves the file as it was: the store writes
    // through a temporary file and the load reads into fresh lists. A slot
    // whose store failed and that names no army file is free again.
    CString path = GetSlotFilePath(rec->FileName);
    if (path.IsEmpty()) {
        ShowMessage("ERROR: The army file %s has no name in the Saved Data folder; it is not used.",
                    (const char*)rec->FileName);
        if (store) {
            rec->Reset();
            StoreProfile();
        }
        return false;
    }
    bool ok = SerializeWorldFile(path, store);
    if (!ok && store && !CFile::IsFile(path)) rec->Reset();
    StoreProfile();
    return ok;
}

CString COrvaneDoc::GetSlotFilePath(const CString& recorded) const {
    // The profile keeps the full name it was given; the game folder may
    // have moved since, so only the file's own name counts, and it is
    // always looked for in this game's Saved Data folder.
    const char* text = recorded.GetString();
    const char* leaf = text;
    for (const char* c = text; *c; ++c)
        if (*c == '\\' || *c == '/') leaf = c + 1;
    CString name(leaf);
    if (name.IsEmpty() || name == "." || name == "..") return CString();
    return m_strSavedData + name;
}

bool COrvaneDoc::DeleteSlotFile(int slot) {
    CGameInfoRecord* rec = GetCurrentPlayerSlot(slot);
    if (rec == nullptr) return false;
    if (rec->FileName.IsEmpty()) {
        rec->Reset();
        return false;
    }
    CString path = GetSlotFilePath(rec->FileName);
    if (path.IsEmpty()) {
        ShowMessage("ERROR: The army file %s has no name in the Saved Data folder; it is not deleted.",
                    (const char*)rec->FileName);
        return false;
    }
    if (!CFile::IsFile(path)) return false;
    try {
        CFile::Remove(path);
    } catch (const CException& e) {
        ShowMessage("%s", (const char*)e.GetErrorText());
        return false;
    }
    rec->Reset();
    return true;
}

bool COrvaneDoc::GetSlotTitle(int slot) {
    CGameInfoRecord* rec = GetCurrentPlayerSlot(slot);
    if (rec == nullptr) return false;
    if (rec->FileName.IsEmpty()) {
        rec->Reset();
        return false;
    }
    CString path = GetSlotFilePath(rec->FileName);
    if (path.IsEmpty() || !CFile::IsFile(path)) {
        rec->FileName.Empty();
        rec->Reset();
        return true;
    }
    return false;
}

// ---- Profile

void COrvaneDoc::KeepDamagedProfile() {
    m_bProfileDamaged = false;
    const CString path = GetProfilePath();
    if (!CFile::Exists(path)) return;
    CString kept, error;
    if (!KeepDamagedFile(m_strSavedData, path, "Profile", ".vlm", kept, error)) {
        // Left where it is: the store that follows would overwrite it.
        m_bProfileDamaged = true;
        ShowMessage("ERROR: The damaged player profile %s cannot be kept aside (%s); it is not written over.",
                    ShownPath(path).c_str(), error.GetString());
        return;
    }
    ShowMessage("ERROR: The player profile %s could not be read. It is kept as %s, and a new profile is written.",
                ShownPath(path).c_str(), kept.GetString());
}

bool COrvaneDoc::WriteProfile(CString& error) {
    if (m_bProfileNewer) {
        error = "The player profile was made by a newer version of the game; it is not written over.";
        return false;
    }
    if (m_bProfileDamaged) KeepDamagedProfile();
    if (m_bProfileDamaged) {
        error = "The damaged profile could not be kept aside.";
        return false;
    }
    // Written through a temporary file: the old profile stays whole until
    // the new one is complete.
    CSafeFile out;
    CFileException open;
    if (!out.Open(GetProfilePath(), CFile::modeCreate | CFile::modeReadWrite, &open)) {
        error = open.GetErrorText();
        return false;
    }
    try {
        CArchive ar(&out, CArchive::store);
        m_roster.Serialize(ar);
        ar.Close();
        out.Commit();
    } catch (const CException& e) {
        error = e.GetErrorText();
        return false;
    }
    return true;
}

bool COrvaneDoc::SerializeProfile(int direction) {
    CWaitCursor wait;
    CString path = GetProfilePath();
    // Said once, when it was read: the player knows this run keeps nothing.
    if (direction == 1 && m_bProfileNewer) return false;
    if (!CFile::Exists(path) || direction == 1) {
        // A missing profile is made from the roster as it stands (the
        // defaults at start-up), so loading it gives the same roster back
        // and no player in memory is lost.
        CString error;
        if (!WriteProfile(error)) {
            ShowMessage("%s\n%s could not be opened or created!", (const char*)error, ShownPath(path).c_str());
            return false;
        }
    }
    if (direction == 0) {
        CFile in;
        CFileException open;
        if (!in.Open(path, CFile::modeRead, &open)) {
            ShowMessage("%s\n%s could not be opened or created!", open.GetErrorText().GetString(),
                        ShownPath(path).c_str());
            return false;
        }
        CPlayerRoster loaded;
        try {
            CArchive ar(&in, CArchive::load);
            loaded.Serialize(ar);
            // A profile is its roster and nothing after it: more bytes mean
            // the file is not what it seems (zeros past a whole roster, a
            // file written over another), and it is kept as damaged.
            BYTE extra;
            if (ar.Read(&extra, 1) != 0)
                ThrowRecordError("ERROR: The player profile is damaged: it runs on past its last player.");
            ar.Close();
        } catch (const CNewerFileException& e) {
            // The player's newer game still reads it: it stays where it is,
            // whole, and nothing is stored over it.
            m_bProfileNewer = true;
            ShowMessage("%s\nThe player profile %s was made by a newer version of the game. It is left as it "
                        "is, and nothing of this game is stored in it.",
                        (const char*)e.GetErrorText(), ShownPath(path).c_str());
            return false;
        } catch (const CException& e) {
            // The roster and the file stay as they were; the file is kept
            // aside before anything is stored over it.
            m_bProfileDamaged = true;
            ShowMessage("%s\n%s cannot be loaded!", (const char*)e.GetErrorText(), ShownPath(path).c_str());
            return false;
        }
        m_roster = loaded;
    }
    CPlayerRecord* current = m_roster.GetCurrent();
    SetPlayerName(current ? (const char*)current->Name : "");
    return true;
}

CPlayerRecord* COrvaneDoc::GetCurrentPlayer() {
    CPlayerRecord* p = m_roster.GetCurrent();
    return p ? p : &m_spareRecord;
}

CGameInfoRecord* COrvaneDoc::GetCurrentPlayerSlot(int slot) {
    if (slot < 0 || slot > 4) return nullptr;
    return &GetCurrentPlayer()->ArmySlots[slot];
}

// ---- Campaign upkeep

CPerson* COrvaneDoc::GetNationLeader(int clan) const {
    CNation* n = m_nations.FindByID(clan);
    return n ? m_persons.FindByID(n->GetLeaderId()) : nullptr;
}

int COrvaneDoc::CountCastles(int clan) const {
    CCastleEconomy sum;
    m_castles.SumEconomy(clan, sum);
    double rifleRate = m_campaign.m_bEconomyFlag ? sum.rifleRate : 0.0;
    return int((2 * sum.horseRate + 3 * rifleRate + sum.unitRate) * 100);
}

COrvaneDoc::CTroopFigures COrvaneDoc::CountTroopFigures(int clan) const {
    CCastleEconomy sum;
    m_castles.SumEconomy(clan, sum);
    CTroopFigures t;
    t.rifles = sum.rifles, t.horses = sum.horses, t.units = sum.units;
    for (POSITION pos = m_persons.GetHeadPosition(); pos;) {
        CPerson* p = m_persons.GetPerson(pos);
        if (p->clan != clan || !p->CanActAgain(GetCurrentYear()) || !p->IsVeteran()) continue;
        t.units += p->units;
        t.rifles += p->rifles;
        t.horses += p->horses;
    }
    return t;
}

int COrvaneDoc::CTroopFigures::Total() const { return ClampCount(3 * rifles + 2 * horses + units); }

int COrvaneDoc::CountTroops(int clan) const { return CountTroopFigures(clan).Total(); }

int COrvaneDoc::GetNationStrength(int clan) const { return m_persons.GetClanStrength(clan, GetCurrentYear()); }

void COrvaneDoc::ReinforceCastles(int clan) {
    if (clan < 1 || clan > 8) return;
    CCastle* c = m_castles.FindLinked(clan);
    if (c && GetNationStrength(clan) < 5000) CCastleEconomy::AddStock(c->economy.units, 100);
}

void COrvaneDoc::ReinforceCastles2(int clan) {
    if (clan < 1 || clan > 8) return;
    CCastle* c = m_castles.FindLinked(clan);
    if (c && GetNationStrength(clan) < 1000) CCastleEconomy::AddStock(c->economy.units, 30);
}

void COrvaneDoc::RefillWeakNations() {
    for (int clan = 1; clan <= 8; ++clan) {
        if (CountTroops(clan) >= 200) continue;
        if (CCastle* c = m_castles.FindLinked(clan)) {
            CCastleEconomy& e = c->economy;
            e.units = e.horses = e.rifles = 0;
            e.rifleRate = e.unitRate = e.horseRate = 0;
        }
        // Its generals stop acting; a leader no longer active is what the
        // succession of ReplaceDeadLeaders looks for.
        for (POSITION pos = m_persons.GetHeadPosition(); pos;) {
            CPerson* p = m_persons.GetPerson(pos);
            if (p->clan != clan) continue;
            p->active = 0;
            p->lastAction = GetCurrentYear();
        }
    }
}

void COrvaneDoc::RefillWeakNations2(int clan, int amount) {
    CCastle* c = m_castles.FindLinked(clan);
    if (c == nullptr) return;
    CCastleEconomy& e = c->economy;
    e.units = std::max(e.units + amount / 30, 0);
    e.horses = std::max(e.horses + amount / 100, 0);
    e.rifles = std::max(e.rifles + amount / 500, 0);
}

int COrvaneDoc::GetGarrisonSize(int kind) const {
    switch (kind) {
    case 9: return 75;
    case 10: return 72;
    case 11: return 80;
    case 12: return 100;
    default:
        // A percentage, as the fixed ones: the clan's generals this year
        // against the strongest great clan's.
        return m_persons.GetClanPercent(kind, GetCurrentYear());
    }
}

void COrvaneDoc::NameFromTables(CPerson& p) const {
    int c = RandomRange(0, kCaptainNameCount - 1, -1);
    int g = RandomRange(0, kGivenNameCount - 1, -1);
    // A name drawn twice goes on to a free one, without a draw more.
    m_persons.NameFromTables(p, c, g);
}

int32_t COrvaneDoc::RollGroupMask() {
    int r = RandomRange(1, 100, -1);
    if (r < 5) return 16;
    if (r < 10) return 8;
    if (r >= 50) return 0;
    return 1;
}

void COrvaneDoc::AssignCaptains(int clan, bool force) {
    CPerson* leader = nullptr;
    if (clan != -1) {
        if (m_nations.FindByID(clan) == nullptr) return;
        leader = GetNationLeader(clan);
        if (leader == nullptr) return;
    }
    CPersonList chosen;
    for (POSITION pos = m_persons.GetHeadPosition(); pos;) {
        CPerson* p = m_persons.GetPerson(pos);
        if (!p->IsVeteran() || !(force || p->CanActAgain(GetCurrentYear()))) continue;
        if (leader && p != leader && p->commanderId != leader->id) continue;
        chosen.InsertByMerit(p);
    }
    for (POSITION pos = chosen.GetHeadPosition(); pos;) MakeCaptains(chosen.GetPerson(pos), force);
}

void COrvaneDoc::MakeCaptains(CPerson* g, bool force) {
    if (g == nullptr || g->units <= 10) return;
    int missing = CaptainsWanted(g->units) - m_persons.CountSubordinates(g, GetCurrentYear());
    for (int i = 0; i < missing; ++i) {
        CPerson* c = new CPerson;
        NameFromTables(*c);
        c->lastAction = GetCurrentYear() - 20;
        double factor;
        if (force) {
            factor = 0.75;
        } else {
            factor = (RandomRange(0, 30, -1) + 55) * 0.01;
            if (RandomRange(1, 100, -1) > 97) factor = 1.5;
            c->groupMask = RollGroupMask();
        }
        // Ids are unique across all clans: one above the largest in use.
        c->id = m_persons.GetMaxID(-1) + 1;
        m_persons.AddTail(c);
        g->subordinates[DWORD(c->id)] = DWORD(c->id);
        g->subordinateList.AddTail(c);
        c->commander = g;
        c->commanderId = g->id;
        c->clan = g->clan;
        c->GainExperience(*g, factor);
        c->state = 3;
        c->SaveAbilities();
    }
}

CPerson* COrvaneDoc::NameNewGenerals(int clan, int merit, double factor, bool randomise, bool reset) {
    if (m_nations.FindByID(clan) == nullptr) return nullptr;
    CPerson* leader = GetNationLeader(clan);
    if (leader == nullptr) return nullptr;
    CPerson* p = new CPerson;
    if (reset) p->workTableB.SetPreset();
    NameFromTables(*p);
    p->lastAction = GetCurrentYear() - 25;
    p->merit = merit;
    p->id = m_persons.GetMaxID(-1) + 1;
    double f = factor;
    if (randomise) {
        f = factor + (RandomRange(0, 25, -1) - 20) * 0.01;
        if (RandomRange(1, 100, -1) > 97) f = 1.5;
        p->groupMask = RollGroupMask();
    }
    m_persons.AddTail(p);
    leader->subordinates[DWORD(p->id)] = DWORD(p->id);
    leader->subordinateList.AddTail(p);
    p->commander = leader;
    p->commanderId = leader->id;
    p->clan = leader->clan;
    if (factor <= 0) {
        p->GainExperienceEx(1.5);
        p->InitAbilities(1.0);
        p->SetPercent(0.5);
        p->text4 = "F";
        p->value4 = 70;
    } else {
        p->GainExperience(*leader, f);
    }
    p->state = 3;
    p->SaveAbilities();
    return p;
}

void COrvaneDoc::AssignGenerals(int clan, double factor) {
    if (m_nations.FindByID(clan) == nullptr) return;
    CPerson* leader = GetNationLeader(clan);
    if (leader == nullptr) return;
    const int year = GetCurrentYear();
    CPersonList candidates;
    m_persons.CollectCandidates(clan, candidates, year, 0, true);
    CCastleEconomy record;
    m_castles.GetTotalsEx(clan, record, year);
    DistributeGenerals(candidates, record);
    while (record.units > 30 && m_persons.CountQualified(leader->id, year, 1, true) < 30) {
        CPerson* p = NameNewGenerals(clan, 500, factor, true, false);
        if (p == nullptr) break;
        p->units = 30;
        record.units -= 30;
    }
    m_castles.DepositToHome(clan, record);
}

namespace {
// The rate of the first pass by a general's score.
double ScoreRate(int score) {
    if (score >= 2000) return 0.04;
    if (score >= 1000) return 0.03;
    if (score >= 700) return 0.02;
    return 0.01;
}

// Pours `pool` into `field` of the generals in rounds until the pool is
// empty or a whole round found everyone full. Proportional rounds give the
// pool x rate + 1; otherwise each takes what he can hold. `visitFull` lets a
// full general still set the rate (the first merit pass).
void PourPool(CPersonList& list, int32_t& pool, int32_t CPerson::*field, double& rate, bool proportional,
              bool visitFull) {
    if (list.IsEmpty()) return;
    while (pool > 0) {
        bool anyRoom = false;
        for (POSITION pos = list.GetHeadPosition(); pos && pool > 0;) {
            CPerson* g = list.GetPerson(pos);
            bool full = g->*field >= 40;
            if (full && !visitFull) continue;
            if (proportional) {
                if (g->merit >= 1000) rate = 0.9;
                else if (g->merit >= 700) rate = 0.7;
                else if (g->merit >= 500) rate = 0.5;
            }
            if (full) continue;
            anyRoom = true;
            int share = proportional ? int(pool * rate) + 1 : pool;
            share = std::min({share, pool, 40 - g->*field});
            g->*field += share;
            pool -= share;
        }
        if (!anyRoom) break;
    }
}
}  // namespace

void COrvaneDoc::DistributeGenerals(CPersonList& generals, CCastleEconomy& record) {
    int32_t& rifles = record.rifles;
    int32_t& horses = record.horses;
    int32_t& units = record.units;
    rifles = std::max(rifles, 0);
    horses = std::max(horses, 0);
    units = std::max(units, 0);
    if (rifles == 0 && horses == 0 && units == 0) return;

    double rate = 0.02;
    generals.SortByScore();
    for (POSITION pos = generals.GetHeadPosition(); pos && (rifles > 0 || horses > 0 || units > 0);) {
        CPerson* g = generals.GetPerson(pos);
        rate = ScoreRate(g->GetScore());
        int horseFloor = rate == 0.04 ? 2 : rate == 0.03 ? 1 : 0;
        int unitFloor = rate == 0.04 ? 20 : rate == 0.03 ? 3 : rate == 0.02 ? 2 : 1;
        auto give = [&](int32_t& pool, int32_t CPerson::*field, int floor) {
            int share = std::max(int(pool * rate), floor);
            share = std::max(std::min({share, pool, 40 - g->*field}), 0);
            g->*field += share;
            pool -= share;
        };
        give(rifles, &CPerson::rifles, 0);
        give(horses, &CPerson::horses, horseFloor);
        give(units, &CPerson::units, unitFloor);
    }

    generals.SortByArmStrength(1);
    PourPool(generals, horses, &CPerson::horses, rate, true, true);
    generals.SortByArmStrength(4);
    PourPool(generals, rifles, &CPerson::rifles, rate, true, false);
    generals.SortByUnits();
    PourPool(generals, units, &CPerson::units, rate, true, false);

    generals.SortByArmStrength(1);
    PourPool(generals, horses, &CPerson::horses, rate, false, false);
    generals.SortByArmStrength(4);
    PourPool(generals, rifles, &CPerson::rifles, rate, false, false);
    generals.SortByUnits();
    PourPool(generals, units, &CPerson::units, rate, false, false);
}

void COrvaneDoc::RelinkWorld() {
    m_campaign.Reset();
    m_campaign.m_nYear = 1600;
    for (POSITION pos = m_castles.GetHeadPosition(); pos;) {
        CCastle* c = m_castles.GetCastle(pos);
        c->economy.Reset();
        if (!c->isHome) continue;
        c->economy.units = 200;
        c->economy.horses = 20;
        c->economy.rifles = 10;
        c->economy.rifleRate = 0.03;
        c->economy.unitRate = 1.0;
        c->economy.horseRate = 0.1;
    }
    m_campaign.LinkNations(&m_castles, &m_nations, &m_persons);
}

void COrvaneDoc::ReplaceDeadLeaders() {
    const int year = GetCurrentYear();
    for (int clan = 1; clan <= 8; ++clan) {
        CNation* nation = m_nations.FindByID(clan);
        CPerson* leader = GetNationLeader(clan);
        // A leader who has died is no longer active, whatever his flag says.
        if (nation == nullptr || leader == nullptr || (leader->active && leader->alive)) continue;
        CPerson* successor = nullptr;
        if (clan <= 7) {
            for (const char* name : kSuccessorNames[clan]) {
                if (name == nullptr) break;
                CPerson* p = m_persons.FindByName(name);
                if (p && p->CanActAgain(year)) {
                    successor = p;
                    break;
                }
            }
        }
        if (successor == nullptr) {
            CPersonList candidates;
            m_persons.CollectCandidates(clan, candidates, year, 0, true);
            candidates.SortBySortKey();
            if (!candidates.IsEmpty()) successor = static_cast<CPerson*>(candidates.GetHead());
        }
        if (successor == nullptr) continue;
        CPersonList all;
        m_persons.CollectByClan(clan, all, year);
        all.AppointMarshal(successor, leader->id);
        nation->SetLeaderId(successor->id);
    }
}

void COrvaneDoc::SetUpGarrisons(int level, int campaign) {
    // The player's leader and the two generals of his household start every
    // campaign with mounted troops; from the invasion of Surugu on, the
    // leader's sons ride with them. The easier the level, the more men.
    campaign = std::clamp(campaign, 1, 5);
    const int troops = level <= 1 ? 40 : level == 2 ? 35 : 30;
    const char* const named[5] = {kLeaderNames[1], kSpecialGeneralNames[0], kSpecialGeneralNames[1],
                                  kSuccessorNames[1][0], kSuccessorNames[1][1]};
    const int count = campaign >= 3 ? 5 : 3;
    for (int i = 0; i < count; ++i) {
        if (CPerson* p = m_persons.FindByName(named[i])) {
            p->units = troops;
            p->horses = troops;
            p->state = 1;
        }
    }
}
