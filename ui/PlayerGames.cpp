// The single-battle menu's two other roads: the random battle, fought with
// the player's own clan against a drawn one on a drawn free battlefield,
// and the tournament, a standing campaign of the eight clans kept in
// "Single Campaign.ssv" and the profile's three tournament fields.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "Animate/PlayerPictureNames.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "campaign/CampaignTurn.h"
#include "core/Helpers.h"
#include "field/BattlefieldTables.h"
#include "platform/afx/File.h"
#include "platform/afx/FileKeeping.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"
#include "ui/PlayerDlgs.h"
#include "ui/TournamentDlg.h"
#include "world/Campaign.h"

namespace {
constexpr const char* kGamesExtension = ".giz";
constexpr int kGamesRandomBattle = 56, kGamesTournamentBattle = 57;
constexpr int kMinimumTroops = 200;
// A clan of the tournament weaker than this is brought up towards it after
// each of its battles.
constexpr int kWeakClanStrength = 5000;
constexpr const char* kTournamentFile = "Single Campaign.ssv";
constexpr const char* kTournamentDefault = "Single Campaign Default.STE";
// The least share of its strength a defeat costs a clan: an army that
// leaves the field at once, no man lost, still gives the battle up.
constexpr double kDefeatShare = 0.2;

// The share (0..1) of the men `army` fielded that its clan lost: those who
// fell and those who ran for good, as the battle booked them on their
// generals. Those who marched off in good order are not lost.
double ShareLost(const CArmy* army) {
    int fielded = 0, lost = 0;
    for (POSITION dp = army ? army->m_divisions.GetHeadPosition() : nullptr; dp;) {
        const CDivision* d = army->m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d->m_battalions.GetBattalion(bp);
            fielded += b->m_units.GetCount();
            lost += b->m_record.c13 + b->m_record.c14;
        }
    }
    return fielded > 0 ? std::clamp(double(lost) / fielded, 0.0, 1.0) : 0.0;
}

// The generals who led a division of `army`.
std::vector<const CPerson*> GeneralsOf(const CArmy* army) {
    std::vector<const CPerson*> led;
    for (POSITION dp = army ? army->m_divisions.GetHeadPosition() : nullptr; dp;)
        if (const CPerson* g = army->m_divisions.GetDivision(dp)->m_general) led.push_back(g);
    return led;
}

// A clan's men, horses and rifles in one place: a castle's stocks or a
// general's troops.
using Figures = std::array<int32_t*, 3>;
int64_t Weigh(const Figures& f) { return int64_t(*f[0]) + 2 * int64_t(*f[1]) + 3 * int64_t(*f[2]); }

// A beaten clan ends the year with (1 - share) of the troops it held
// before the battle, and no more than the battle and the year left it.
// The men who fell are already off its generals' rolls and count in the
// share; the rest is taken, in proportion, from what stayed home: its
// castles' stocks (the year's yield with them) and the generals who did
// not take the field; only when these hold too little, from the generals
// who fought. So a defeat costs what it cost on the field, once, and at
// least kDefeatShare of the clan: a clan that keeps losing falls, however
// it loses.
void PayForDefeat(COrvaneDoc& doc, int clan, int before, double share, const CArmy* army) {
    const int now = doc.CountTroops(clan);
    if (before <= 0) before = now;
    const int target = int(std::floor(before * (1.0 - share)));
    if (now <= target) return;
    const std::vector<const CPerson*> fought = GeneralsOf(army);
    auto sourcesOf = [&](bool home) {
        std::vector<Figures> sources;
        if (home)
            for (POSITION pos = doc.m_castles.GetHeadPosition(); pos;) {
                CCastle* c = doc.m_castles.GetCastle(pos);
                if (c->owner == clan) sources.push_back({&c->economy.units, &c->economy.horses, &c->economy.rifles});
            }
        for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
            CPerson* p = doc.m_persons.GetPerson(pos);
            if (p->clan != clan || !p->IsVeteran() || !p->CanActAgain(doc.GetCurrentYear())) continue;
            const bool tookTheField = std::find(fought.begin(), fought.end(), p) != fought.end();
            if (tookTheField == home) continue;
            sources.push_back({&p->units, &p->horses, &p->rifles});
        }
        return sources;
    };
    for (bool home : {true, false}) {
        const std::vector<Figures> sources = sourcesOf(home);
        int64_t held = 0;
        for (const Figures& f : sources) held += Weigh(f);
        const int owed = doc.CountTroops(clan) - target;
        if (owed <= 0 || held <= 0) continue;
        // The same part of every figure, rounded to the nearest.
        const double part = std::min(1.0, double(owed) / double(held));
        for (const Figures& f : sources)
            for (int32_t* figure : f) *figure -= std::min(*figure, int32_t(std::floor(*figure * part + 0.5)));
    }
    // What the rounding left either way is settled on men, to the troop:
    // the seat's first, then, while some is still owed, those of every
    // other source in turn, so the clan pays its share and no more.
    int rest = doc.CountTroops(clan) - target;
    if (CCastle* seat = doc.m_castles.FindLinked(clan)) {
        const int take = std::min(rest, seat->economy.units);
        seat->economy.units -= take;
        rest -= take;
    }
    for (bool home : {true, false})
        for (const Figures& f : sourcesOf(home)) {
            const int take = std::clamp(rest, 0, *f[0]);
            *f[0] -= take;
            rest -= take;
        }
}

// What `clan` brings to a battle that takes `divisions` of its divisions:
// the men of the divisions its commander (its first general) and its
// strongest other generals form.
int MusterOf(const COrvaneDoc& doc, int clan, int divisions) {
    CPersonList generals;
    doc.m_persons.CollectCandidates(clan, generals, INT_MAX, 0, true);
    // Each general with his men, the commander first, then the strongest
    // (the earlier first among equals).
    std::vector<std::pair<const CPerson*, int>> led;
    for (POSITION pos = generals.GetHeadPosition(); pos;) {
        const CPerson* g = generals.GetPerson(pos);
        led.emplace_back(g, CDivision::MenUnder(*g, doc.m_persons));
    }
    generals.RemoveAll();
    if (led.size() > 1)
        std::stable_sort(led.begin() + 1, led.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    int field = 0;
    for (size_t i = 0; i < led.size() && int(i) < divisions; ++i) field += led[i].second;
    return field;
}
}  // namespace

void COrvaneView::StartRandomBattle() {
    // Over the network the host draws the battle for both machines and
    // sends it as a chosen one; the joiner never starts it.
    if (IsConnected()) {
        if (!IsMenuClient()) SendBattleChoice(CCampaign::RandomAttackMap(false));
        return;
    }
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    BattleMap = CCampaign::RandomBattleMap();
    BattleNumber = kGamesRandomBattle;

    CDualPlayerDlg dlg(this);
    dlg.m_strPictureFolder = doc->GetPicturesPath();
    dlg.m_strButtonFolder = doc->GetCmbPath();
    dlg.m_nColourDepth = m_nColourDepth;
    dlg.SetInitialName("");
    CString background = doc->GetPicturesPath() + kPlayerInputBackground + kGamesExtension;
    if (!dlg.LoadBackground(background, FALSE)) {
        AfxMessageBox((CString("Can not load") + AfxResolvePath(background).c_str()).GetString());
        return;
    }
    dlg.m_strBackgroundName = background;
    CPlayerRoster& profile = doc->GetRoster();
    dlg.Clan = profile.SettingA;
    if (dlg.DoModal() != IDOK) return;
    profile.SettingA = dlg.Clan;
    doc->StoreProfile();
    ChangeMode(MODE_SINGLE_BATTLE);
}

int COrvaneView::InitTournament() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return 0;
    BattleMap = CCampaign::RandomBattleMap();
    BattleNumber = kGamesTournamentBattle;

    CTournamentDlg dlg(this);
    dlg.m_strPictureFolder = doc->GetPicturesPath();
    dlg.m_strButtonFolder = doc->GetCmbPath();
    dlg.m_nColourDepth = m_nColourDepth;
    dlg.SetInitialName("");
    CString background = doc->GetPicturesPath() + kTournamentBackground + kGamesExtension;
    if (!dlg.LoadBackground(background, FALSE)) {
        ReportFailedFile(background, "The tournament picture");
        return 0;
    }
    dlg.m_strBackgroundName = background;

    CPlayerRoster& profile = doc->GetRoster();
    dlg.PlayerClan = profile.TournamentClan;
    dlg.Opponent = profile.TournamentOpponent;
    // The default world with a campaign of no battles yet.
    const CString defaultWorld = doc->GetDataPath() + kTournamentDefault;
    auto loadDefault = [&] { return LoadTournamentStart(); };
    if (!loadDefault()) return 0;
    // What each clan brings to a battle on the battlefield drawn: the
    // player's clan on his side's, the others on the other's.
    const int ownSide = LocalSide & 1;
    auto muster = [&](int clan) {
        const int side = clan == dlg.PlayerClan ? ownSide : ownSide ^ 1;
        return MusterOf(*doc, clan, GetBattlefieldDivisionLimit(BattleMap, side, 1));
    };
    for (int clan = 1; clan <= 8; ++clan) {
        dlg.InitialTroops[clan - 1] = doc->CountTroops(clan);
        dlg.InitialField[clan - 1] = muster(clan);
    }

    // A tournament whose file is gone has nothing left to go on with: it
    // starts again, as when none was running.
    const CString tournamentPath = doc->GetSavedDataPath() + kTournamentFile;
    bool running = profile.TournamentClan != CTournamentDlg::kNone;
    if (running && !CFile::Exists(tournamentPath)) {
        running = false;
        dlg.PlayerClan = dlg.Opponent = CTournamentDlg::kNone;
    }
    // Something that is no file in the tournament's place (a folder) can be
    // neither read nor written over, running or not.
    const bool blocked = CFile::Exists(tournamentPath) && !CFile::IsFile(tournamentPath);
    CString unread;
    if (blocked || (running && !doc->SerializeGameFile(kTournamentFile, false, &unread))) {
        // The file was there but cannot be read: left so, every press would
        // fail alike and the dialog, with its Resign, would never open. The
        // player may start afresh; the damaged file is kept aside, never
        // written over. The file, the reason and the question stand in one
        // box.
        CString question;
        if (blocked)
            question.Format("A folder stands in the place of the tournament's file %s. Start the tournament "
                            "afresh?\nThe folder is kept aside.",
                            AfxResolvePath(tournamentPath).c_str());
        else
            question.Format("%s\nThe running tournament cannot be read. Start the tournament afresh?\n"
                            "The damaged file is kept aside.",
                            unread.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
        CString kept, error;
        if (!KeepDamagedFile(doc->GetSavedDataPath(), tournamentPath, "Single Campaign", ".ssv", kept, error)) {
            ShowMessage("ERROR: The damaged tournament cannot be kept aside (%s); it is not written over.",
                        error.GetString());
            return 0;
        }
        ShowMessage("The damaged tournament is kept as %s; a new tournament begins.", kept.GetString());
        profile.TournamentClan = profile.TournamentOpponent = CTournamentDlg::kNone;
        profile.TournamentRestart = 1;
        doc->StoreProfile();
        running = false;
        dlg.PlayerClan = dlg.Opponent = CTournamentDlg::kNone;
    }
    // Not running: the default world is what is loaded; it becomes the
    // tournament.
    if (!running && !doc->SerializeGameFile(kTournamentFile, true)) return 0;

    dlg.MinimumTroops = kMinimumTroops;
    for (int clan = 1; clan <= 8; ++clan) {
        int troops = doc->CountTroops(clan);
        const bool in = troops >= kMinimumTroops;
        dlg.Troops[clan - 1] = in ? troops : 0;
        dlg.Field[clan - 1] = in ? muster(clan) : 0;
    }
    doc->m_campaign.GetBattleStats(dlg.Stats, 0);
    dlg.RestartFlag = profile.TournamentRestart;
    PopupOpen = 1;
    INT_PTR result = dlg.DoModal();
    PopupOpen = 0;
    if (result != IDOK) return 0;

    if (dlg.RestartFlag) {
        if (!loadDefault()) return 0;
        doc->SerializeGameFile(kTournamentFile, true);
    }
    profile.TournamentClan = dlg.PlayerClan;
    profile.TournamentOpponent = dlg.Opponent;
    profile.TournamentRestart = dlg.RestartFlag;
    doc->StoreProfile();
    auto isClan = [](int c) { return c >= 1 && c <= 8; };
    if (!isClan(dlg.PlayerClan) || !isClan(dlg.Opponent)) return 0;
    ChangeMode(MODE_SINGLE_BATTLE);
    return 1;
}

BOOL COrvaneView::LoadTournamentStart() {
    COrvaneDoc* doc = GetDocument();
    if (!doc || !doc->SerializeWorldFile(doc->GetDataPath() + kTournamentDefault, false)) return FALSE;
    doc->m_campaign.Reset();
    doc->RelinkWorld();
    // Each clan raises its army from its seat, reinforced as every year
    // between battles raises a clan that was not beaten: the first battle
    // is fought, and shown on the strip, as every later one.
    for (int clan = 1; clan <= 8; ++clan) CCampaignTurn::RaiseClanArmy(*doc, clan, true);
    return TRUE;
}

void COrvaneView::NoteTournamentTroops() {
    const COrvaneDoc* doc = GetDocument();
    for (int clan = 1; clan <= 8; ++clan) TournamentTroops[clan] = doc ? doc->CountTroops(clan) : 0;
}

void COrvaneView::RecordTournamentBattle() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    const int own = LocalSide >= 0 && LocalSide <= 1 ? LocalSide : 0;
    CBattleSummary sides[2];
    SummariseBattle(sides);
    doc->m_campaign.CreateStageBattle(sides[own], sides[1 - own], 0, 1);
    // The time until the next battle passes now and is stored with this
    // one: the victor is reinforced when weak, every castle yields its
    // year, the beaten clan pays for the battle, clans too weak to go on
    // are emptied and dead leaders succeeded, and then each clan still in
    // raises its army from what it holds, as the campaign's year does. The
    // next battle is set up from the file, so what is not stored here never
    // happens.
    bool beaten[9] = {};
    double share[9] = {};
    const CArmy* army[9] = {};
    for (int side : {own, 1 - own}) {
        const int clan = BattleClans[side];
        if (clan < 1 || clan > 8) continue;
        if (SideResults[side].won == 0) {
            // A retreat is a defeat like any other.
            beaten[clan] = true;
            share[clan] = std::max(kDefeatShare, ShareLost(Armies[side]));
            army[clan] = Armies[side];
            continue;
        }
        // A victor weaker than kWeakClanStrength is brought up towards it.
        const int strength = doc->GetNationStrength(clan);
        if (strength < kWeakClanStrength) doc->RefillWeakNations2(clan, kWeakClanStrength - strength);
    }
    doc->m_castles.UpdateEconomy(doc->GetCurrentYear() > 1549);
    for (int clan = 1; clan <= 8; ++clan)
        if (beaten[clan]) PayForDefeat(*doc, clan, TournamentTroops[clan], share[clan], army[clan]);
    doc->RefillWeakNations();
    doc->ReplaceDeadLeaders();
    // A clan that fell stays out: nothing is raised for it. A beaten clan's
    // seat gets no reinforcement, so the defeat never leaves it more than
    // its share.
    for (int clan = 1; clan <= 8; ++clan)
        if (doc->CountTroops(clan) >= kMinimumTroops) CCampaignTurn::RaiseClanArmy(*doc, clan, !beaten[clan]);
    // The battle is part of the tournament now: the next one goes on from
    // it rather than from the default world.
    doc->GetRoster().TournamentRestart = 0;
    doc->StoreProfile();
    doc->SerializeGameFile(kTournamentFile, true);
}

bool COrvaneView::TournamentClanOut() const {
    const COrvaneDoc* doc = GetDocument();
    const int clan = BattleClans[LocalSide >= 0 && LocalSide <= 1 ? LocalSide : 0];
    return TournamentResults() && doc && clan >= 1 && clan <= 8 && doc->CountTroops(clan) < kMinimumTroops;
}
