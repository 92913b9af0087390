// The player roster dialog over the lobby: where a player about to host or
// join is made or chosen. The lobby asks for it at a network start whose
// "-name" is not yet a player, and when the player area is clicked.
#include <algorithm>

#include "Animate/PlayerPictureNames.h"
#include "shell/OrvaneView.h"
#include "ui/PlayerDlgs.h"

namespace {

constexpr const char* kExtension = ".giz";

// The roster dialog, placed over the lobby's player panel rather than
// centred.
class CLobbyRosterDlg : public CPlayerRosterDlg {
public:
    CLobbyRosterDlg(CWnd* parent, CPoint at) : CPlayerRosterDlg(parent), m_at(at) {}
    BOOL OnInitDialog() override {
        CPlayerRosterDlg::OnInitDialog();
        CRect r;
        GetWindowRect(&r);
        MoveWindow(m_at.x, m_at.y, r.Width(), r.Height(), FALSE);
        return TRUE;
    }

private:
    CPoint m_at;
};

}  // namespace

BOOL COrvaneView::RunPlayerRosterDialog(const CString& newPlayerName) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return FALSE;
    CPoint at = m_nScreenWidth <= 1024 ? CPoint(295, 66) : CPoint(427, 205);
    CRect view;
    GetWindowRect(&view);
    at.Offset(view.left, view.top);
    CLobbyRosterDlg dlg(this, at);
    dlg.m_strPictureFolder = doc->GetPicturesPath();
    dlg.m_strButtonFolder = doc->GetCmbPath();
    dlg.m_nColourDepth = m_nColourDepth;
    dlg.NewPlayerName = newPlayerName;
    const CString background = doc->GetPicturesPath() + kPlayerListBackground + kExtension;
    if (!dlg.LoadBackground(background, FALSE)) return FALSE;
    dlg.m_strBackgroundName = background;
    CPlayerRoster& roster = doc->GetRoster();
    std::copy(std::begin(roster.Players), std::end(roster.Players), dlg.Players);
    dlg.Selected = roster.CurrentPlayer;

    DrawDualPlayerEntry(0, 1);
    const bool alone = !IsConnected();
    if (alone) HoldTimers();
    while (ShowCursor(TRUE) < 0) {
    }
    const bool ok = dlg.DoModal() == IDOK;
    if (ok) {
        std::copy(std::begin(dlg.Players), std::end(dlg.Players), roster.Players);
        roster.CurrentPlayer = dlg.Selected;
        doc->StoreProfile();
    }
    if (alone) ReleaseTimers();
    return ok ? TRUE : FALSE;
}
