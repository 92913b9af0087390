// The view's side of the network session: the session is made with the
// view and pumped from its timer passes; what the session reports lands in
// the view's state through CNetViewLink.
#include <algorithm>
#include <string>
#include <vector>

#include "Animate/MenuPictureNames.h"
#include "Animate/RosterPictureNames.h"
#include "Animate/TacticPictureNames.h"
#include "core/Helpers.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"

namespace {

// The results' chat: its rows, and the room kept between it and the
// waiting sign's plate.
constexpr int kResultsChatRows = 3;
constexpr int kResultsChatGap = 4;

class CNetViewLink : public INetSessionView {
public:
    explicit CNetViewLink(COrvaneView& view) : m_view(view) {}
    void SetNetPlayerName(const CString& name) override {
        if (COrvaneDoc* doc = m_view.GetDocument()) doc->SetPlayerName(name);
    }
    void OnNetPlayerJoined(int row) override { m_view.JoinedPlayerIndex = row; }
    void OnNetPlayerLeft() override { m_view.SelectedRow = -1; }
    void OnNetSessionLost() override { m_view.OnNetSessionLost(); }
    void OnNetTraffic() override { m_view.NetLastTraffic = GetTickCount(); }
    // A line the peer typed goes into the demo being recorded.
    void OnNetChat(const CString& text) override {
        if (m_view.Recording) m_view.RecordDemoChat(text);
    }
    int GetChatCapacity() override {
        if (!m_view.SaidChatBand().IsRectEmpty()) return m_view.ChatBandRows();
        const int lh = std::max(1, COrvaneView::GetLetterHeight());
        // In the battle the lines stand on the field, above the panel.
        const int height = m_view.DrawsOnField() ? m_view.m_rcFieldArea.Height() : m_view.GetScreenHeight();
        return std::max(0, height / lh - 1 - (m_view.ChatOpen ? 1 : 0));
    }
    // The chat stands in the screen's band, or on a screen without one at
    // the top left, inside the screen's frame: the ground under every line
    // is put back first, then the lines still alive are drawn over it.
    void DrawChatLines(const CString& all, const CString& visible, bool noneLeft) override {
        if (!m_view.SaidChatBand().IsRectEmpty()) {
            m_view.DrawChatBandLines(visible);
            return;
        }
        const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
        int x = 2 * lw, y = lh;
        if (!m_view.DrawsOnField()) {
            const int inset = m_view.ScreenFrameInset();
            x = std::max(x, inset + lw / 2);
            y = std::max(y, inset);
        }
        int lines = 0, widest = 0, run = 0;
        for (int i = 0; i < all.GetLength(); ++i) {
            if (all[i] == '\n') {
                ++lines;
                run = 0;
            } else {
                widest = std::max(widest, ++run);
            }
        }
        CRect area(x, y, x + widest * lw, y + lines * lh);
        CRect textsAgain(0, 0, 0, 0);
        if (!area.IsRectEmpty()) {
            area = m_view.RestoreWindowRect(area);
            // What the screen wrote under the lines comes back under them.
            if (!m_view.DrawsOnField()) textsAgain = m_view.RedrawScreenTextsUnder(area);
        }
        const CPoint at = m_view.WindowToBuffer(CPoint(x, y));
        if (!visible.IsEmpty()) m_view.DrawLetterText(visible, at.x, at.y);
        m_view.ChatLinesShown = area;
        // The battle shows them itself, over its field.
        if (m_view.DrawsOnField()) {
            m_view.ChatDrawnOver = m_view.m_rcVisible;
            m_view.ChatDrawnAt = GetTickCount();
            m_view.ShowWindowRect(area);
        } else if (m_view.GameMode != MODE_BATTLE) {
            area |= textsAgain;
            m_view.Render(&area);
        }
        if (noneLeft) m_view.SetButtonState(-1, 1, 0, 1);
    }
    void AfterNetPump() override {}
    void ReportNetError(const CString& text) override { m_view.AddMessage(text); }

private:
    COrvaneView& m_view;
};

}  // namespace

void COrvaneView::CreateNetSession() {
    m_pNetViewLink = std::make_unique<CNetViewLink>(*this);
    NetSession = std::make_unique<CNetSession>(m_pNetViewLink.get(), &GameMode);
    // Files may be offered on any screen of a session.
    NetFileOfferHandler = [this](uint32_t size, const CString& name) { OnNetFileOffer(size, name); };
}

CRect COrvaneView::RosterChatBand() const {
    const RosterPictures::Rect band = RosterPictures::ChatBand(RosterPictures::LayoutFor(m_nScreenWidth));
    return CRect(band.left, band.top, band.right, band.bottom);
}

CRect COrvaneView::ChatBand() {
    const bool wide = m_nScreenWidth > 1024;
    switch (GameMode) {
    case MODE_SINGLE_BATTLE: return RosterChatBand();
    case MODE_TACTIC: {
        // In the open ground between the screen's pictures.
        const TacticNameArea& b = kTacticChatBand[wide ? 1 : 0];
        return CRect(b.left, b.top, b.right, b.bottom);
    }
    case MODE_AFTER_BATTLE: {
        // Inside the results' scroll, under its rows, above the room the
        // waiting sign takes at its foot (two lines on its plate) and short
        // of the buttons beside it.
        const CRect notice = NoticeArea();
        const int lh = std::max(1, GetLetterHeight());
        const int bottom = int(notice.bottom) - 2 * lh - 2 * kNoticeRise - kResultsChatGap;
        const CRect band(notice.left, bottom - kResultsChatRows * lh, notice.right, bottom);
        return ClearOfButtons(band, band.Height());
    }
    default: return CRect(0, 0, 0, 0);
    }
}

CRect COrvaneView::SaidChatBand() {
    const CRect band = ChatBand();
    if (!band.IsRectEmpty() || GameMode != MODE_SBTTL_MENU) return band;
    // The battle map's sea between its title plaque and the first
    // province's name, from the frame down: clear of the battles' spots.
    const double s = std::min(m_nScreenWidth / 1280.0, m_nScreenHeight / 1024.0);
    const int top = ScreenFrameInset() + kNoticePad;
    constexpr int kMapChatRows = 3;
    return CRect(int(MenuPictures::kMapChatLeft * s + 0.5), top, int(MenuPictures::kMapChatRight * s),
                 top + kMapChatRows * std::max(1, GetLetterHeight()));
}

int COrvaneView::ChatEntryY() { return ChatBand().bottom - GetLetterHeight(); }

int COrvaneView::ChatBandRows() {
    const CRect band = SaidChatBand();
    // The line typed stands at the foot of the screen's own band.
    const bool entryInBand = ChatOpen && !ChatBand().IsRectEmpty();
    const int bottom = entryInBand ? ChatEntryY() : int(band.bottom);
    return std::max(0, (bottom - int(band.top)) / std::max(1, GetLetterHeight()));
}

void COrvaneView::DrawChatBandLines(const CString& visible) {
    // The screen's pictures stand around the band: the lines said stay
    // inside it, broken to its width, the newest at the top.
    const int lw = std::max(1, GetLetterWidth()), lh = std::max(1, GetLetterHeight());
    const CRect band = SaidChatBand();
    const int rows = ChatBandRows();
    std::vector<std::string> said;
    const std::string text = visible.GetString();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        said.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> lines = WrapNoticeLines(said, size_t(std::max(1, band.Width() / lw)));
    if (int(lines.size()) > rows) lines.resize(size_t(rows));
    CRect area(band.left, band.top, band.right, band.top + rows * lh);
    if (area.IsRectEmpty()) return;
    RestoreWindowRect(area);
    const CRect textsAgain = RedrawScreenTextsUnder(area);
    for (size_t i = 0; i < lines.size(); ++i) DrawLetterText(lines[i].c_str(), band.left, band.top + int(i) * lh);
    ChatLinesShown = CRect(band.left, band.top, band.right, band.top + int(lines.size()) * lh);
    if (!textsAgain.IsRectEmpty()) area |= textsAgain;
    Render(&area);
}

void COrvaneView::DrawBattleChatLines(bool fieldDrawn) {
    if (!NetSession || NetSession->m_chatLines.IsEmpty() || !DrawsOnField()) return;
    // A played-back demo's lines are shown while its chat stream is on.
    if (!IsConnected() && !(DemoPlayback && ChatStream)) return;
    // The lines age as they are drawn: often enough that a new one shows
    // at once and an old one goes in time.
    constexpr DWORD kChatRedrawMs = 100;
    if (!fieldDrawn && ChatDrawnOver == m_rcVisible && GetTickCount() - ChatDrawnAt < kChatRedrawMs) return;
    NetSession->UpdateChatLines();
}

bool COrvaneView::IsConnected() const { return NetSession && NetSession->m_bConnected; }

void COrvaneView::PumpNetSession() {
    if (NetSession) NetSession->Pump();
}

void COrvaneView::ServiceNetLink() {
    if (NetSession && NetSession->m_pDirectPlay && NetSession->m_bConnected) NetSession->m_pDirectPlay->Service();
}

void COrvaneView::CloseNetSession() {
    ::SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)));
    if (NetSession) NetSession->Stop();
    SetTimerInterval3(0);
    LocalSide = 0;
    OtherSide = 1;
    AfterConnection = 1;
    ChatEntry = 0;
    // A pause the peer held ends with the session: its box closes.
    NetPauseOpen = 0;
    // Blocks of the closed session are no one's now.
    ReceivedBlocks.RemoveAll();
    // Back to the lobby's idle state: a lost joiner lists and searches
    // nothing until Join is pressed again, and OK says no one has come.
    IsHost = 1;
    StatisticsLines[0] = StatisticsLines[1] = 0;
    OpponentName.Empty();
    ::SetCursor(NormalCursor);
}

void COrvaneView::LeaveNetGame() {
    if (!IsConnected()) return;
    // The other side hears that we go before the link closes, so it
    // leaves for its lobby at once and says why.
    NetBytes left = BuildOpponentLeft();
    NetSession->SendToAll(left.data(), DWORD(left.size()), 1, 0);
    CloseNetSession();
}

bool COrvaneView::KeepHostingAfterFault(const CString& why) {
    // Only a battle still hosted in the lobby, open to joiners, and only
    // after the joiner's fault (not its leaving): the next joiner may come.
    if (GameMode != MODE_DUAL || !NetSession || !NetSession->m_bIsHost || !NetSession->m_bConnected ||
        !NetSession->m_pDirectPlay || (NetSession->m_desc.dwFlags & DPSESSION_JOINDISABLED) || why.IsEmpty() ||
        why == kNetPeerLeftText)
        return false;
    SelectedRow = -1;
    JoinedPlayerIndex = -1;
    OpponentName.Empty();
    ReceivedBlocks.RemoveAll();
    WaitingForAck = 0;
    LobbyStatus.Format("Started Host \"%s's Battle\"", (const char*)LobbyName);
    MessageLine = CString(WithoutErrorTag(why)) + " Still hosting.";
    MarqueeOffset = 0;
    AddMessage(CString("ERROR: ") + WithoutErrorTag(why) + " The battle is still hosted.");
    return true;
}

void COrvaneView::OnNetSessionLost() {
    const bool inLobby = GameMode == MODE_DUAL;
    const CString why = NetSession ? NetSession->GetLossReason() : CString();
    if (KeepHostingAfterFault(why)) return;
    CloseNetSession();
    // As when the other game leaves: a change of mode it asked for goes
    // with the session, and cannot close the box that says why.
    ForgetPendingNetMode();
    SelectedRow = -1;
    // A demo being watched is not the lobby's business: the log notes the
    // loss, nothing stops the demo.
    if (DemoPlayback) {
        AddMessage(why.IsEmpty() ? CString("Session Lost!") : "Session Lost! " + why);
        return;
    }
    // Why first (the opponent left, the connection closed, a silence, a
    // malformed message), then where the player goes.
    CString text = inLobby ? "Session Lost!" : "Session Lost!\nReturning to connection screen";
    if (!why.IsEmpty()) text = CString(WithoutErrorTag(why)) + "\n" + text;
    SayLobbyLoss(why.IsEmpty() ? CString("Session Lost!") : CString(WithoutErrorTag(why)));
    AfxMessageBox(text);
    // The way back to the lobby (or the lobby's reset) is taken at the top
    // of the loop, never inside the wait that noticed the loss.
    NetReturnToLobby = 1;
    WakeLoopForNetMode();
}

void COrvaneView::SayLobbyLoss(const char* text) {
    // The lobby's status line goes on scrolling behind the box: it says
    // the same, not the wait that has just ended.
    if (GameMode != MODE_DUAL) return;
    LobbyStatus = text;
    MessageLine.Empty();
    MarqueeOffset = 0;
}

void COrvaneView::WakeLoopForNetMode() {
    // Closing the session stopped the network channel; on a screen with no
    // clock of its own the top of the loop would never come.
    if (!Channels[2].Active) SetTimerInterval3(50);
}
