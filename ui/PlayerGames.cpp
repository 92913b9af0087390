// The single-battle menu's two other roads: the random battle, fought with
// the player's own clan against a drawn one on a drawn free battlefield,
// and the tournament, a standing campaign of the eight clans kept in
// "Single Campaign.ssv" and the profile's three tournament fields.
#include <algorithm>
#include <cmath>

#include "Animate/PlayerPictureNames.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "campaign/CampaignTurn.h"
#include "core/Helpers.h"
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

// The refill amount (negative) that takes every stock from `seat`: the
// refill adds a thirtieth of it to the men, a hundredth to the horses and a
// five-hundredth to the rifles, each kept at 0 or above. 0 without a seat.
int SeatCost(const CCastle* seat) {
    if (!seat) return 0;
    const CCastleEconomy& e = seat->economy;
    const int64_t need = std::max({int64_t(e.units) * 30, int64_t(e.horses) * 100, int64_t(e.rifles) * 500});
    return -int(std::min<int64_t>(need, INT32_MAX));
}
constexpr const char* kTournamentDefault = "Single Campaign Default.STE";

// The share (0..1) of the men `army` fielded who were struck down: those
// who ran or withdrew live to fight again.
double ShareFallen(const CArmy* army) {
    int fielded = 0, fallen = 0;
    for (POSITION dp = army ? army->m_divisions.GetHeadPosition() : nullptr; dp;) {
        const CDivision* d = army->m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up; ++fielded) {
                const CUnit* u = b->m_units.GetUnit(up);
                fallen += u->m_dead || u->m_destroyed;
            }
        }
    }
    return fielded > 0 ? double(fallen) / fielded : 0.0;
}

// A beaten clan loses that share of the troops each of its generals still
// leads, whether he took the field or not: the year raises a clan's whole
// strength into its generals, more than one battle fields, and a defeat
// that cost only the men who stood would leave a clan struck down to the
// last man as strong as before. Rounded up, so a rout leaves nothing.
void ScatterBeatenClan(COrvaneDoc& doc, int clan, double share) {
    if (share <= 0) return;
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc.m_persons.GetPerson(pos);
        if (p->clan != clan || !p->IsVeteran()) continue;
        for (int32_t* figure : {&p->units, &p->horses, &p->rifles})
            *figure = std::max(0, *figure - int(std::ceil(*figure * share)));
    }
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
    auto loadDefault = [&] {
        if (!doc->SerializeWorldFile(defaultWorld, false)) return false;
        doc->m_campaign.Reset();
        doc->RelinkWorld();
        return true;
    };
    if (!loadDefault()) return 0;
    for (int clan = 1; clan <= 8; ++clan) dlg.InitialTroops[clan - 1] = doc->CountTroops(clan);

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
    if (blocked || (running && !doc->SerializeGameFile(kTournamentFile, false))) {
        // The file was there but cannot be read (its reason is told): left
        // so, every press would fail alike and the dialog, with its Resign,
        // would never open. The player may start afresh; the damaged file
        // is kept aside, never written over.
        CString question;
        if (blocked)
            question.Format("A folder stands in the place of the tournament's file %s. Start the tournament "
                            "afresh?\nThe folder is kept aside.",
                            AfxResolvePath(tournamentPath).c_str());
        else
            question = "The running tournament cannot be read. Start the tournament afresh?\n"
                       "The damaged file is kept aside.";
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
        dlg.Troops[clan - 1] = troops < kMinimumTroops ? 0 : troops;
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
    for (int side : {own, 1 - own}) {
        const int clan = BattleClans[side];
        if (clan < 1 || clan > 8) continue;
        if (SideResults[side].won == 0) {
            beaten[clan] = true;
            ScatterBeatenClan(*doc, clan, ShareFallen(Armies[side]));
            continue;
        }
        // A victor weaker than kWeakClanStrength is brought up towards it.
        const int strength = doc->GetNationStrength(clan);
        if (strength < kWeakClanStrength) doc->RefillWeakNations2(clan, kWeakClanStrength - strength);
    }
    doc->m_castles.UpdateEconomy(doc->GetCurrentYear() > 1549);
    // A beaten clan's seat sends its garrison after the army and loses it,
    // the year's yield with it: a clan that keeps losing is left with what
    // its generals lead and falls.
    for (int clan = 1; clan <= 8; ++clan)
        if (beaten[clan]) doc->RefillWeakNations2(clan, SeatCost(doc->m_castles.FindLinked(clan)));
    doc->RefillWeakNations();
    doc->ReplaceDeadLeaders();
    // A clan that fell stays out: nothing is raised for it. A beaten clan's
    // seat gets no reinforcement, so the defeat never leaves it more than
    // it had.
    for (int clan = 1; clan <= 8; ++clan)
        if (doc->CountTroops(clan) >= kMinimumTroops) CCampaignTurn::RaiseClanArmy(*doc, clan, !beaten[clan]);
    // The battle is part of the tournament now: the next one goes on from
    // it rather than from the default world.
    doc->GetRoster().TournamentRestart = 0;
    doc->StoreProfile();
    doc->SerializeGameFile(kTournamentFile, true);
}
