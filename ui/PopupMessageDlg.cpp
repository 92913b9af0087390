/*
 * Builds and runs a popup notice for one message. The constructor derives the kind from the
 * message id and a clan prefix from the clan name. Show loads the kind's background and message
 * picture and, depending on the kind, a speaker's portrait, a cross and a unit icon. For kind 4,
 * OnInitDialog writes eight figures about the subject unit. A mouse press, the close key, or a key
 * the battle handler accepts ends the popup with kClosed; an accepted key and the keys queued
 * behind it are kept in m_passedKey and m_laterKeys.
 */
#include "ui/PopupMessageDlg.h"

#include <algorithm>
#include <strings.h>

#include "Animate/DialogPictureNames.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "platform/win/Win.h"

namespace {
const char* const kPopupExtension = ".giz";
// Where the message picture stands, by kind.
const CPoint kMessageAt[5] = {{0, 0}, {90, 16}, {90, 16}, {12, 11}, {83, 18}};
// The portrait stands here, and so does the cross laid over a fallen general's portrait.
const CPoint kPopupPortraitAt{17, 16};
// The unit icon is centred here.
const CPoint kUnitIconCentre{47, 174};
// Every icon of the popup takes this frame.
const CRect kIconFrame(24, 49, 29, 42);
// The figures A..H and where they are written.
const CPoint kFigureAt[8] = {{195, 81}, {195, 98}, {195, 147}, {195, 164}, {195, 181}, {195, 198}, {50, 115}, {50, 216}};
// A figure is hidden ("?") at an information level at or below this.
const int kHiddenAtOrBelow[8] = {0, 30, 50, 50, 50, 50, 70, 70};
// Message 29 adds the cross over the portrait; message 13, when the peer holds the game, takes the
// peer-pause background.
const int kMessageGeneralDead = 29;
const int kPauseMessageId = 13;
}  // namespace

CPopupMessageDlg::CPopupMessageDlg(const char* picturesFolder, int messageId, const char* speakerName,
                                   CArmyElement* subject, const char* clanName, int colourDepth,
                                   CImagePalette* palette, CWnd* parent, BOOL autoClose, int autoCloseSeconds,
                                   int closeKey, UINT_PTR timerId)
    : CNoticeDlg(101, colourDepth, palette, parent, autoClose, autoCloseSeconds, timerId),
      m_strPictures(picturesFolder),
      m_nMessage(messageId),
      m_nKind(PopupKind(messageId)),
      m_strSpeaker(speakerName ? speakerName : ""),
      m_pSubject(subject),
      m_nCloseKey(closeKey) {
    m_strPictureFolder = m_strPictures;
    // The player's own house shows its soldiers without a clan name.
    if (clanName && *clanName && strcasecmp(clanName, kHomeClan) != 0) m_strClanPrefix = CString(clanName) + " ";
}

CString CPopupMessageDlg::UnitIconName(const char* clanPrefix, int unitKind) {
    // A kind outside the table, such as -1, falls back to the swordsman name, so an icon name is
    // always built.
    const char* name = unitKind >= 0 && unitKind < int(std::size(kUnitIconNames)) ? kUnitIconNames[unitKind]
                                                                                   : " Swordman";
    return CString(kUnitIconPrefix) + clanPrefix + name;
}

CIcon* CPopupMessageDlg::PlacePicture(const CString& name, int id, int x, int y) {
    // A picture that cannot be loaded is reported by the loader; the popup
    // goes on without it.
    CSprite* sprite = AddSprite(m_strPictures + name + kPopupExtension, TRUE, id, 1, 1);
    if (!sprite) return nullptr;
    return AddIcon(sprite, x, y, id, TRUE, UINT(id), kIconFrame);
}

void CPopupMessageDlg::Show() {
    // Kind 0 loads no background and no pictures.
    if (m_nKind == 0) return;
    const bool peerPause = m_bHeldByPeer && m_nMessage == kPauseMessageId;
    LoadNoticeBackground(m_strPictures + (peerPause ? kPeerPauseBackground : kPopupBackgrounds[m_nKind]) +
                         kPopupExtension);
    PlacePicture(CString(kPopupMessagePrefix) + kPopupMessages[m_nMessage], 0, kMessageAt[m_nKind].x,
                 kMessageAt[m_nKind].y);
    // Kind 4 always shows a portrait, kinds 1 and 2 only when a speaker was named, and kind 3
    // never.
    bool portrait = m_nKind == 4 || ((m_nKind == 1 || m_nKind == 2) && !m_strSpeaker.IsEmpty());
    if (portrait) PlacePicture("portrait//" + m_strSpeaker, 1, kPopupPortraitAt.x, kPopupPortraitAt.y);
    if (m_nKind != 4) return;
    // The cross shares the portrait's place and gets depth 32767 so that it stands over the
    // portrait.
    if (m_nMessage == kMessageGeneralDead)
        if (CIcon* cross = PlacePicture("AFBT Big Red X", 2, kPopupPortraitAt.x, kPopupPortraitAt.y))
            cross->SetDepth(32767, FALSE);
    const CUnit* unit = dynamic_cast<const CUnit*>(m_pSubject);
    // A subject that is not a CUnit gets the icon of unit kind 0.
    CString iconName = UnitIconName(m_strClanPrefix, unit ? unit->m_kind : 0);
    if (CSprite* sprite = AddSprite(m_strPictures + iconName + kPopupExtension, TRUE, 3, 1, 1)) {
        // The sprite is centred on kUnitIconCentre: a 40×30 sprite goes to (27, 159).
        int x = kUnitIconCentre.x - sprite->GetWidth() / 2, y = kUnitIconCentre.y - sprite->GetHeight() / 2;
        AddIcon(sprite, x, y, 3, TRUE, 3, kIconFrame);
    }
    // The icons are resorted once all are added, so the cross's raised depth counts.
    m_icons.Resort();
}

void CPopupMessageDlg::MakeFigures() {
    const CUnit* unit = dynamic_cast<const CUnit*>(m_pSubject);
    if (!unit) return;
    const CDivision* division = unit->GetDivision();
    int divisionRating = 0;
    if (division) {
        int sum = 0, count = 0;
        for (POSITION bp = division->m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = division->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up; ++count) sum += b->m_units.GetUnit(up)->GetRating();
        }
        // The division rating is the integer mean of all its units' ratings; a division with no
        // units gives 0.
        divisionRating = count ? sum / count : 0;
    }
    // Ratings are divided by 30 and strength by 50, each capped at 100: a rating of 900 shows 30,
    // and 3600 shows 100.
    int values[6] = {
        division ? division->GetStrength() : 0,
        std::min(100, divisionRating / 30),
        unit->m_headCount,
        std::min(100, unit->GetRating() / 30),
        std::min(100, unit->m_strengthValue / 50),
        unit->GetCountField(),
    };
    for (int i = 0; i < 6; ++i) m_figures[i].Format("%d", values[i]);
    // The attack chance is multiplied by 8 and capped at 100: 7 shows 56%, and 13 shows 100%.
    m_figures[6].Format("%.0f%%", double(std::min(100, unit->GetAttackChance(nullptr) * 8)));
    m_figures[7].Format("%.0f%%", double(std::min(100, unit->GetDefenceChance())));
    // At information level 50, figures A and B are shown and C to H become "?"; level 0 hides all
    // of them.
    for (int i = 0; i < 8; ++i)
        if (m_nInfoLevel <= kHiddenAtOrBelow[i]) m_figures[i] = "?";
}

BOOL CPopupMessageDlg::OnInitDialog() {
    CNoticeDlg::OnInitDialog();
    if (m_nKind == 4) {
        MakeFigures();
        // If the black letter set fails to load, kind 4 shows no figures.
        if (LoadLetterSet("Letter Sets Black")) {
            for (int i = 0; i < 8; ++i) DrawLetterText(m_figures[i], kFigureAt[i].x, kFigureAt[i].y, nullptr, 1.0);
            FreeLetterSet();
            PaintRect(nullptr);
        }
    }
    return TRUE;
}

void CPopupMessageDlg::OnLButtonDown(UINT, CPoint) { EndDialog(kClosed); }

void CPopupMessageDlg::OnKeyUp(UINT ch, UINT, UINT) {
    // A close key of -1 closes on any key release, 0 never closes by key, and any other value
    // closes only on that key.
    if (m_nCloseKey == -1 || (m_nCloseKey != 0 && int(ch) == m_nCloseKey)) EndDialog(kClosed);
}

BOOL CPopupMessageDlg::PreTranslateMessage(MSG* msg) {
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
    // Only one battle key is passed on; a nonzero m_passedKey.message means one is already held.
    // Keys still queued for this window are drained into m_laterKeys, so they follow it rather
    // than reach the popup.
    if (key && m_battleKeys && !m_passedKey.message && m_battleKeys(msg->message, UINT(msg->wParam))) {
        m_passedKey = *msg;
        for (MSG later; PeekMessage(&later, this, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);) m_laterKeys.push_back(later);
        EndDialog(kClosed);
        return TRUE;
    }
    return CNoticeDlg::PreTranslateMessage(msg);
}
