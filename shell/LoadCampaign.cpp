// The main menu's "Load Campaign": the load dialog picks one of the six
// saved games, the document reads it whole (or, when it cannot, leaves the
// world as it was and says so), and the world map opens on the campaign as
// it was saved, without a step of its own.
#include "campaign/CampaignTurn.h"
#include "shell/OrvaneView.h"
#include "ui/LoadGameDlg.h"

BOOL COrvaneView::LoadCampaignFromMenu() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return FALSE;
    const CMainMenuButtonsAway away(*this);
    CLoadGameDlg dlg(doc->GetPicturesPath(), doc->GetSavedDataPath(), m_nColourDepth, nullptr);
    if (!dlg.InitButtons()) {
        ReportFailedFile(dlg.m_strBackgroundName, "The load picture");
        return FALSE;
    }
    PopupOpen = 1;
    const INT_PTR result = dlg.DoModal();
    PopupOpen = 0;
    if (result != CLoadGameDlg::kLoad || dlg.ResultSlot < 0) return FALSE;
    CSaveGameInfo header;
    // The loader's one box has named the file and said what is wrong with
    // it; the world and the file are as they were, and the menu stands.
    if (!doc->SerializeGameSlot(dlg.ResultSlot, false, header)) return FALSE;
    if (doc->m_campaign.m_lstCatalogue.IsEmpty()) doc->m_campaign.BuildCatalogue(&doc->m_nations);
    // From here on the battles are the campaign's, and the map shows it as
    // it was saved.
    PlayKind = 2;
    freshCampaign = 1;
    m_pCampaignTurn.reset();
    ChangeMode(MODE_WORLD_MAP);
    return TRUE;
}
