// The results screen's Strength button, in a campaign (and the tournament):
// it shows and hides the strength panel of the player's clan, with the
// clan's button picture in its corner and what the clan has after the
// battle: the men, horses and rifles its generals lead and their strength.
// The men are the ones its generals lead ("MEN LED"), not the world map's
// troops, which weigh the horses and rifles and take in the castles too.
// After a tournament battle the panel is the player's performance: the
// tournament's battle statistics, as its dialog shows them.
#include <cstdio>

#include <algorithm>

#include "Animate/PlayerPictureNames.h"
#include "shell/OrvaneView.h"
#include "world/PersonList.h"

namespace {
constexpr int kStrengthPanelIconId = 54, kStrengthClanButtonIcon = 55;
// The performance panel's figures are written as the tournament dialog
// writes them on the same panel: its letters, at its places, so that each
// figure stands beside its own label.
constexpr const char* kPerformanceMeanLetters = "Letter Sets Light Gold 2";
constexpr const char* kPerformanceLetters = "Letter Sets Small Light Gold";
constexpr double kPerformanceScale = 0.95;
}  // namespace

void COrvaneView::DrawCmbCaption() {
    CIcon* panel = GetIcons().FindById(kStrengthPanelIconId);
    if (!panel) return;
    ResultStrengthShown = !ResultStrengthShown;
    panel->m_bEnabled = ResultStrengthShown;
    // The performance panel has no corner for the clan's button: its
    // mean figure stands there.
    if (CIcon* clan = GetIcons().FindById(kStrengthClanButtonIcon))
        clan->m_bEnabled = ResultStrengthShown && !TournamentResults();
    CRect area = panel->GetRect();
    area &= CRect(0, 0, m_nScreenWidth, m_nScreenHeight);
    RedrawRect(&area, &GetIcons());
    DrawStrengthFigures();
    SetButtonState(0, TRUE, FALSE, FALSE);
    Render(&area);
}

void COrvaneView::DrawStrengthFigures() {
    const CIcon* panel = GetIcons().FindById(kStrengthPanelIconId);
    const COrvaneDoc* doc = GetDocument();
    if (!ResultStrengthShown || !panel || !doc) return;
    const CRect r = panel->GetRect();
    if (TournamentResults()) {
        int32_t stats[9] = {};
        doc->m_campaign.GetBattleStats(stats, 0);
        char figure[16];
        std::snprintf(figure, sizeof figure, "%3d", std::min(stats[8], 999));
        if (LoadLetterSet(kPerformanceMeanLetters))
            DrawLetterText(figure, r.left + kPerformanceMeanX, r.top + kPerformanceMeanY, FALSE, kPerformanceScale);
        if (LoadLetterSet(kPerformanceLetters))
            for (int c = 0; c < 2; ++c)
                for (int row = 0; row < 4; ++row) {
                    std::snprintf(figure, sizeof figure, "%6d",
                                  std::min(stats[kPerformanceColumns[c][row] - 1], 999999));
                    DrawLetterText(figure, r.left + kPerformanceColumnX[c], r.top + kPerformanceRowY[row], FALSE,
                                   kPerformanceScale);
                }
        LoadLetterSet("Letter Set");
        return;
    }
    const int own = LocalSide >= 0 && LocalSide <= 1 ? LocalSide : 0;
    CPersonList generals(false);
    doc->m_persons.CollectByClan(BattleClans[own], generals, doc->GetCurrentYear());
    int horses = 0, rifles = 0, units = 0, spare = 0;
    const int strength = generals.GetClanTotals(horses, rifles, units, spare, false);
    char text[160];
    // A figure under each name: the panel is narrow for both on one line.
    std::snprintf(text, sizeof text, "MEN LED\n  %d\nHORSES\n  %d\nRIFLES\n  %d\nSTRENGTH\n  %d", units, horses,
                  rifles, strength);
    const bool small = m_nScreenWidth <= 1024;
    DrawLetterText(text, r.left + (small ? 16 : 22), r.top + (small ? 62 : 84), FALSE, small ? 0.7 : 0.9);
}
