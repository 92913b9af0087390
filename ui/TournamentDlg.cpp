#include "ui/TournamentDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Animate/LetterSet.h"
#include "Animate/PlayerPictureNames.h"
#include "core/Random.h"
#include "core/WorldNames.h"
#include "platform/win/Win.h"
#include "ui/YesNoImageDlg.h"

namespace {
constexpr const char* kTournamentExtension = ".giz";
constexpr const char* kDialogLetters = "Letter Sets Light Gold 2";
constexpr const char* kNumberLetters = "Letter Sets Small Light Gold";
constexpr int kTournamentPanelId = 0;
constexpr int kOwnX = 35, kOwnY = 35, kTournamentRowY = 184, kRowGap = 15, kTournamentClanRowY = 60;
// The strip of the other clans on the background: their buttons stand
// centred in it, closer together when all eight must fit.
constexpr int kStripX = 50, kStripWidth = 470, kStripMargin = 10;
constexpr int kNumberDy = 42, kNumberDx = 9, kOwnNumberDx = 7;
constexpr int kPanelX = 20, kPanelY = 240;
// The chosen opponent stands in a vermilion frame round its button and its
// troops, wide enough to be seen at a glance.
constexpr int kMarkOutset = 4, kMarkThickness = 3;
constexpr DWORD kMarkColour = 0xE03C1E;  // blue + green x 256 + red x 65536
// Said in ink on the paper beside the player's clan while it waits for an
// opponent, between the clan's place and Resign.
constexpr const char* kPromptLetters = "Letter Sets Black";
constexpr int kPromptLeft = 108, kPromptRight = 336, kPromptY = 62;
// The answer to OK without a clan or an opponent ends this far left of OK,
// and starts no nearer the dialog's left edge than its frame.
constexpr int kAnswerGap = 10, kAnswerMargin = 16;
// The resignation's question when its picture cannot be shown.
constexpr const char* kResignQuestionText = "Resign? The tournament starts again from the beginning.";
}  // namespace

CTournamentDlg::CTournamentDlg(CWnd* parent) : CGameDialog(0, parent) {}

bool CTournamentDlg::IsIn(int clan) const { return IsClan(clan) && Troops[clan - 1] >= MinimumTroops; }

CString CTournamentDlg::TroopText(int troops) {
    char text[32];
    std::snprintf(text, sizeof text, "%6d", troops);
    return CString(text).Left(6);
}

void CTournamentDlg::SetBackground(const char* name) {
    LoadBackground(m_strPictureFolder + name + kTournamentExtension, FALSE);
}

BOOL CTournamentDlg::OnInitDialog() {
    LoadLetterSet(kDialogLetters);
    if (CSprite* panel = AddSprite(m_strPictureFolder + kPerformancePanel + kTournamentExtension, TRUE,
            kTournamentPanelId, 1, 1))
        m_pPanel = AddIcon(panel, kPanelX, kPanelY, kTournamentPanelId, TRUE, 0, CRect(0, 0, 0, 0));
    CSprite* cross = AddSprite(m_strPictureFolder + kTournamentRedX + kTournamentExtension, TRUE, 3, 1, 1);
    for (int clan = 1; clan <= 8 && cross; ++clan) {
        m_redX[clan - 1] = AddIcon(cross, 0, 0, clan + 3, TRUE, 0, CRect(0, 0, 0, 0));
        m_redX[clan - 1]->m_bEnabled = FALSE;
    }

    int out = 0;
    for (int clan = 1; clan <= 8; ++clan) {
        if (IsIn(clan)) continue;
        ++out;
        if (Opponent == clan) Opponent = kNone;
        if (PlayerClan == clan) {
            SetBackground(kTournamentDefeated);
            Ended = 1;
            Opponent = kNone;
        }
    }
    if (!IsClan(PlayerClan)) ShowInitialFigures();
    // Victory needs a clan of the player's own that still stands.
    if (out > 6 && IsIn(PlayerClan)) {
        SetBackground(kTournamentVictory);
        Ended = 1;
        Opponent = kNone;
    }

    for (const TournamentClanButton& b : kTournamentClanButtons)
        AddCommandButton(b.clan, b.picture, b.x, kTournamentClanRowY, TRUE);
    AddCommandButton(kOk, "Cmb OK Med", 200, 378, TRUE);
    AddCommandButton(kCancel, "Cmb Cancel Med", 340, 378, TRUE);
    AddCommandButton(kResign, kResignButton, 340, 35, TRUE);
    m_buttons.LoadAll(m_strButtonFolder, m_nColourDepth, nullptr);
    CGameDialog::OnInitDialog();
    m_nPressedButton = IsClan(Opponent) ? Opponent : -1;
    // A clan is chosen only when the player holds one: a new tournament
    // starts without.
    ClanChosen = IsClan(PlayerClan) ? 1 : 0;
    if (GetLetterWidth() > 0 && !m_background.IsEmpty()) MaxChars = m_background.PictureWidth() / GetLetterWidth() - 2;
    Layout();
    return TRUE;
}

void CTournamentDlg::Layout() {
    int inRow = 0, width = 0;
    for (const TournamentClanButton& tb : kTournamentClanButtons)
        if (CCommandButton* b = m_buttons.FindById(tb.clan); b && tb.clan != PlayerClan) {
            ++inRow;
            width = std::max(width, b->GetRect().Width());
        }
    const int gap = inRow > 1 ? std::min(kRowGap, (kStripWidth - 2 * kStripMargin - inRow * width) / (inRow - 1)) : 0;
    const int rowX = kStripX + (kStripWidth - inRow * width - std::max(inRow - 1, 0) * gap) / 2;
    int k = 0;
    for (const TournamentClanButton& tb : kTournamentClanButtons) {
        CCommandButton* b = m_buttons.FindById(tb.clan);
        if (!b) continue;
        if (tb.clan == PlayerClan) {
            b->SetPosition(kOwnX, kOwnY);
        } else {
            b->SetPosition(rowX + k * (width + gap), kTournamentRowY);
            ++k;
        }
        b->m_bEnabled = IsIn(tb.clan);
        if (CIcon* x = m_redX[tb.clan - 1]) {
            x->m_bEnabled = !b->m_bEnabled;
            CRect r = b->GetRect();
            x->SetPosition(r.left + (r.Width() - x->GetRect().Width()) / 2, r.top + (r.Height() - x->GetRect().Height()) / 2,
                           FALSE);
        }
    }
    if (m_pPanel) m_pPanel->m_bEnabled = IsClan(PlayerClan);
    if (!GetSurface()) return;

    // The background and the panel, every button (a clan that is out still
    // shows its button, under its red X), then the crosses and the figures.
    std::vector<CIcon*> crosses;
    for (CIcon* x : m_redX)
        if (x && x->m_bEnabled) {
            crosses.push_back(x);
            x->m_bEnabled = FALSE;
        }
    ComposeRect(nullptr, &m_icons);
    for (POSITION pos = m_buttons.GetHeadPosition(); pos;) {
        auto* b = static_cast<CCommandButton*>(m_buttons.GetNext(pos));
        BOOL enabled = b->m_bEnabled;
        b->m_bEnabled = TRUE;
        b->Draw(GetSurface(), b->GetId() != m_nPressedButton);
        b->m_bEnabled = enabled;
    }
    for (CIcon* x : crosses) {
        x->m_bEnabled = TRUE;
        CRect r = x->GetRect();
        if (CSprite* s = x->m_pSprite) {
            s->Move(r.left, r.top, FALSE);
            s->Draw(GetSurface(), nullptr, 1.0);
        }
    }
    if (WaitsForOpponent() && LoadLetterSet(kPromptLetters)) {
        const CPoint at = PromptAt(GetLetterWidth());
        DrawLetterText(kChooseOpponent, at.x, at.y);
    }
    DrawNumbers();
    DrawMusters();
    PaintRect(nullptr);
}

CPoint CTournamentDlg::PromptAt(int letterWidth) {
    const int width = int(std::strlen(kChooseOpponent)) * letterWidth;
    return CPoint((kPromptLeft + kPromptRight - width) / 2, kPromptY);
}

namespace {
// OK's place: where the kit puts it when the button is missing.
CRect OkRect(const CCmbList& buttons) {
    const CCommandButton* b = buttons.FindById(CTournamentDlg::kOk);
    return b ? b->GetRect() : CRect(200, 378, 320, 410);
}
}  // namespace

std::vector<CString> CTournamentDlg::AnswerLines(int letterWidth) const {
    const char* text = !ClanChosen ? kSelectClan : WaitsForOpponent() ? kChooseOpponent : nullptr;
    std::vector<CString> lines;
    if (!text) return lines;
    // Whole words to a row, as many as the room left of OK holds.
    const int room = std::max(1, (OkRect(m_buttons).left - kAnswerGap - kAnswerMargin) / std::max(letterWidth, 1));
    CString line;
    for (const char* word = text; *word;) {
        const char* end = std::strchr(word, ' ');
        const CString w = end ? CString(word).Left(int(end - word)) : CString(word);
        if (!line.IsEmpty() && line.GetLength() + 1 + w.GetLength() > room) {
            lines.push_back(line);
            line.Empty();
        }
        line += line.IsEmpty() ? w : " " + w;
        word = end ? end + 1 : word + std::strlen(word);
    }
    if (!line.IsEmpty()) lines.push_back(line);
    return lines;
}

CPoint CTournamentDlg::AnswerAt(int row, int rows, int length, int letterWidth, int letterHeight) const {
    const CRect ok = OkRect(m_buttons);
    const int top = ok.CenterPoint().y - rows * letterHeight / 2;
    return CPoint(ok.left - kAnswerGap - length * letterWidth, top + row * letterHeight);
}

void CTournamentDlg::DrawAnswer() {
    if (!GetSurface() || !LoadLetterSet(kTournamentMusterLetters)) return;
    const std::vector<CString> lines = AnswerLines(GetLetterWidth());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int length = lines[i].GetLength();
        const CPoint at = AnswerAt(int(i), int(lines.size()), length, GetLetterWidth(), GetLetterHeight());
        DrawLetterText(lines[i], at.x, at.y);
        const CRect written(at.x, at.y, at.x + length * GetLetterWidth(), at.y + GetLetterHeight());
        PaintRect(&written);
    }
}

void CTournamentDlg::ShowInitialFigures() {
    std::copy(std::begin(InitialTroops), std::end(InitialTroops), Troops);
    std::copy(std::begin(InitialField), std::end(InitialField), Field);
}

std::vector<CString> CTournamentDlg::MusterLines() const {
    std::vector<CString> lines;
    for (int clan : {PlayerClan, Opponent}) {
        if (!IsIn(clan) || (clan == Opponent && clan == PlayerClan)) continue;
        if (lines.empty()) lines.push_back(MusterLine("", "TROOPS", "MEN"));
        char troops[16], men[16];
        std::snprintf(troops, sizeof troops, "%d", std::min(Troops[clan - 1], 999999));
        std::snprintf(men, sizeof men, "%d", std::min(Field[clan - 1], 99999));
        lines.push_back(MusterLine(kClanNames[clan], troops, men));
    }
    return lines;
}

CString CTournamentDlg::MusterLine(const char* name, const char* troops, const char* men) {
    CString line;
    line.Format("%-8.8s%7s%6s", name, troops, men);
    return line;
}

void CTournamentDlg::DrawMusters() {
    if (!LoadLetterSet(kTournamentMusterLetters)) return;
    const std::vector<CString> lines = MusterLines();
    for (size_t i = 0; i < lines.size(); ++i)
        DrawLetterText(lines[i], kTournamentNoteX, kTournamentMusterY + int(i) * kTournamentMusterPitch);
    DrawLetterText(kDefeatCost, kTournamentNoteX, kTournamentDefeatCostY);
}

void CTournamentDlg::DrawOpponentMark() {
    CCommandButton* b = IsClan(Opponent) && Opponent != PlayerClan ? m_buttons.FindById(Opponent) : nullptr;
    if (!b) return;
    // Round the button and the troops printed under it.
    const CRect r = b->GetRect();
    const int left = r.left - kMarkOutset, right = r.right + kMarkOutset, top = r.top - kMarkOutset;
    // Below the figures it keeps inside the strip's border.
    const int bottom = std::max(r.bottom, r.top + kNumberDy + GetLetterHeight()) + kMarkThickness - 1;
    FillSurfaceRect(left, top, right, top + kMarkThickness, kMarkColour);
    FillSurfaceRect(left, bottom - kMarkThickness, right, bottom, kMarkColour);
    FillSurfaceRect(left, top, left + kMarkThickness, bottom, kMarkColour);
    FillSurfaceRect(right - kMarkThickness, top, right, bottom, kMarkColour);
}

void CTournamentDlg::DrawNumbers() {
    if (m_pPanel && m_pPanel->m_bEnabled) {
        LoadLetterSet(kDialogLetters);
        DrawLetterTextFormat(kPanelX + kPerformanceMeanX, kPanelY + kPerformanceMeanY, 0.95, nullptr, "%3d", std::min(Stats[8], 999999));
    }
    LoadLetterSet(kNumberLetters);
    DrawOpponentMark();
    for (const TournamentClanButton& tb : kTournamentClanButtons) {
        CCommandButton* b = m_buttons.FindById(tb.clan);
        if (!b) continue;
        CRect r = b->GetRect();
        int dx = tb.clan == PlayerClan ? kOwnNumberDx : kNumberDx;
        DrawLetterText(TroopText(Field[tb.clan - 1]), r.left - dx, r.top + kNumberDy);
    }
    if (!m_pPanel || !m_pPanel->m_bEnabled) return;
    for (int c = 0; c < 2; ++c)
        for (int row = 0; row < 4; ++row) {
            int stat = kPerformanceColumns[c][row] - 1;
            DrawLetterTextFormat(kPanelX + kPerformanceColumnX[c], kPanelY + kPerformanceRowY[row], 0.95, nullptr, "%6d",
                                 std::min(Stats[stat], 999999));
        }
}

BOOL CTournamentDlg::PreTranslateMessage(MSG*) {
    // Keys change nothing here.
    return FALSE;
}

void CTournamentDlg::OnKeyDown(UINT ch, UINT, UINT) {
    if (ch == VK_SHIFT) ShiftDown = 1;
}

void CTournamentDlg::OnKeyUp(UINT ch, UINT, UINT) {
    if (ch == VK_SHIFT) ShiftDown = 0;
}

void CTournamentDlg::OnLButtonDown(UINT, CPoint point) {
    CCommandButton* hit = m_buttons.HitTest(point.x, point.y, FALSE);
    if (!hit) return;
    int id = hit->GetId();
    if (m_nPressedButton > 0 && m_nPressedButton != id && id != kOk && id != kCancel)
        DrawButton(m_nPressedButton, TRUE, TRUE);
    if (IsClan(id)) {
        if (id == PlayerClan) {
            Opponent = kNone;
        } else {
            if (!IsIn(id) || Ended) return;
            if (!IsClan(PlayerClan)) {
                // The clan taken stands pressed in its own place, as every
                // clan clicked stands pressed.
                PlayerClan = id;
                m_nPressedButton = id;
                Layout();
                ClanChosen = 1;
                return;
            }
            Opponent = id;
        }
        ClanChosen = 1;
        // The mark and the prompt follow the choice.
        m_nPressedButton = id;
        Layout();
        return;
    }
    DrawButton(id, FALSE, TRUE);
    m_nSpare = id;
}

void CTournamentDlg::OnLButtonUp(UINT, CPoint point) {
    int pressed = m_nSpare;
    if (pressed != kOk && pressed != kCancel && pressed != kResign) return;
    m_nSpare = -1;
    DrawButton(pressed, TRUE, TRUE);
    bool inside = m_buttons.HitTestId(point.x, point.y, FALSE) == pressed;
    if (pressed == kOk && inside) OnOK();
    else if (pressed == kCancel && inside) OnCancel();
    else if (pressed == kResign && inside && IsClan(PlayerClan)) {
        CYesNoImageDlg ask(m_strPictureFolder + kResignQuestion + kTournamentExtension, m_strButtonFolder,
                m_nColourDepth,
                           m_pPalette, this, FALSE, 0, 0, 4);
        // Without its picture the question is asked in words: resigning
        // must stay possible.
        const bool yes = ask.InitButtons()
                             ? ask.DoModal() == CYesNoImageDlg::kYes
                             : AfxMessageBox(kResignQuestionText, MB_YESNO | MB_DEFBUTTON2) == IDYES;
        if (yes) Resign();
    }
}

void CTournamentDlg::Resign() {
    // The new tournament has fought no battle: every statistic, the
    // commanders struck down on either side too, starts again at 0.
    std::fill(std::begin(Stats), std::end(Stats), 0);
    PlayerClan = kNone;
    Opponent = kNone;
    ClanChosen = 0;
    ShowInitialFigures();
    RestartFlag = 1;
    if (Ended) {
        SetBackground(kTournamentBackground);
        Ended = 0;
    }
    m_nPressedButton = -1;
    Layout();
}

void CTournamentDlg::OnOK() {
    // Closing now would start no battle: the dialog stays and says, where
    // the player pressed, what is missing (his clan, or his opponent).
    if (!ClanChosen || WaitsForOpponent()) {
        DrawAnswer();
        return;
    }
    ResultName = GetRandomDefaultName();
    EndDialog(IDOK);
}
