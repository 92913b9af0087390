// The world map's pictures and input: the outcome and preview pictures of
// the campaign's battles (in the picture dialog), the story events that
// slide in and their yes/no answers, the answers' results, the stages'
// introductions, the clan panels and the turn buttons (fight, rest,
// options). What comes next is always the campaign turn's to say
// (CCampaignTurn::GetScreen); these handlers show it and pass the player's
// clicks back.
#include <algorithm>

#include "Animate/CampaignPictureNames.h"
#include "campaign/CampaignTurn.h"
#include "shell/OrvaneView.h"
#include "ui/PictureDlg.h"

namespace {

const int kEventSprite = 24;
const int kResultSprite = 25;
const int kIntroSprite = 29;
const int kIntroIcon = 50;
// A clan's panel of figures beside its logo: logo icon n's is 12 + n.
const int kStrengthPanelIcon = 12;
const int kOverMapDepth = 300;
const int kYes = 1, kNo = 2, kFight = 204, kRest = 205, kMoney = 206;
const int kEventStepMs = 10;
const int kIntroStepMs = 80;
const int kSlidePixels = 4;
// The clan index a click on logo icon 0..11 opens.
const int kLogoClans[12] = {4, 3, 7, 5, 1, 6, 2, 8, 9, 10, 11, 12};
// The card of what a turn button does: over everything on the map, so the
// clans' figures are not written over it.
const int kHintSprite = 51, kHintIcon = 51;
const int kHintDepth = 32000;
const int kHintAboveTray = 6;

}  // namespace

void COrvaneView::RunPictureDlg(const CString& name) {
    if (HasFailed(name)) return;
    CPictureDlg dlg(name, m_nColourDepth, nullptr, nullptr);
    if (!dlg.Run()) {
        // The campaign goes on without a picture it cannot show.
        ReportFailedFile(name, "The picture");
        return;
    }
    LastPicture = name;
    PopupOpen = 1;
    dlg.DoModal();
    PopupOpen = 0;
}

void COrvaneView::ShowEventImage(int stage, int battle, BOOL won) {
    RunPictureDlg(GetPicturesFolder() + CCampaign::GetBattleDescriptionFile(stage, battle) + (won ? "_v" : "_d") +
                  ".jpg");
}

void COrvaneView::ShowEventPreImage(int stage, int battle) {
    const COrvaneDoc* doc = GetDocument();
    CString name = GetPicturesFolder() + CCampaign::GetBattleDescriptionFile(stage, battle) + "_pre";
    if (stage != 13) name += doc && doc->m_campaign.HasBattle(stage, battle) ? "_m" : "_f";
    RunPictureDlg(name + ".jpg");
}

int COrvaneView::StartCampaignBattle() {
    if (!GetCampaignTurn().StartCampaignBattle()) return 0;
    ShowTurnScreen();
    return 1;
}

void COrvaneView::ShowTurnScreen() {
    if (GameMode != MODE_WORLD_MAP) return;
    CCampaignTurn& turn = GetCampaignTurn();
    const CCampaignTurn::Screen& s = turn.GetScreen();
    switch (s.show) {
    case CCampaignTurn::Show::Waiting: break;
    case CCampaignTurn::Show::StoryEvent: ShowStoryEvent(s.event); break;
    case CCampaignTurn::Show::EventResult: {
        const CEventMedia media(s.event);
        ShowStoryEventResult(media.GetFileStem(), s.answer);
        break;
    }
    case CCampaignTurn::Show::StageIntro:
        // The stage was entered by the turn, its castles handed over.
        RebuildWorldMap();
        ShowStageIntro(s.stage);
        break;
    case CCampaignTurn::Show::Battle: {
        const CBattle* b = s.battle;
        if (b) ShowEventPreImage(b->stage, b->battleId);
        ChangeMode(MODE_TACTIC);
        break;
    }
    case CCampaignTurn::Show::EndScreens: ShowCampaignEnd(s.stage); break;
    }
}

void COrvaneView::ShowCampaignEnd(int stage) {
    // The end screens show the stage the campaign stands in.
    if (COrvaneDoc* doc = GetDocument()) doc->m_campaign.m_nStage = stage;
    ChangeMode(MODE_END_SCREENS);
}

void COrvaneView::ShowStoryEvent(int event) {
    currentEvent.SetEvent(event);
    // An event that asks nothing has changed the world already.
    if (!currentEvent.GetFlag()) RebuildWorldMap();
    const CString name = GetPicturesFolder() + currentEvent.GetFileStem() + ".giz";
    CSprite* sprite = HasFailed(name) ? nullptr : LoadSpriteSet(name, TRUE, kEventSprite, 1, 1, -1);
    CIcon* icon = sprite ? AddIcon(sprite, 0, 0, kEventSprite, TRUE, 0, 24, 40, 29, 42, &GetIcons()) : nullptr;
    if (!icon) {
        NoteFailedFile(name);  // its loader has said so; not tried again
        // Without its picture the question is asked at once; an event that
        // asks nothing waits for a click like any other.
        if (currentEvent.GetFlag()) {
            GetButtons().EnableButton(kYes, TRUE);
            GetButtons().EnableButton(kNo, TRUE);
            SetButtonState(kYes, TRUE, FALSE, TRUE);
            SetButtonState(kNo, TRUE, FALSE, TRUE);
        }
        return;
    }
    icon->SetDepth(kOverMapDepth, FALSE);
    const int w = icon->m_nWidth, h = icon->m_nHeight;
    icon->SetPosition((m_nScreenWidth - w) / 2, (m_nScreenHeight - h) / 2 + h, FALSE);
    GetIcons().Resort();
    SetTimerInterval1(kEventStepMs);
}

void COrvaneView::CloseStoryEvent() {
    CRect area(0, 0, 0, 0);
    if (CIcon* icon = GetIcons().FindById(kEventSprite)) {
        area = icon->GetRect();
        GetIcons().Remove(icon, TRUE);
    }
    GetSprites().RemoveById(kEventSprite, TRUE);
    SetTimerInterval1(0);
    GetButtons().EnableButton(kYes, FALSE);
    GetButtons().EnableButton(kNo, FALSE);
    currentEvent.SetEvent(0);
    // The buttons' places are drawn over too: they are hidden now.
    for (int id : {kYes, kNo})
        if (CCommandButton* b = GetButtons().FindById(id)) area |= b->GetRect();
    area &= CRect(0, 0, m_nScreenWidth, m_nScreenHeight);
    if (!area.IsRectEmpty()) RedrawRect(&area, &GetIcons());
    DrawCurrentYear(TRUE, TRUE, FALSE);
    SetButtonState(-1, TRUE, FALSE, FALSE);
    if (!area.IsRectEmpty()) Render(&area);
}

void COrvaneView::ShowStoryEventResult(const char* stem, BOOL yes) {
    DrawCurrentYear(TRUE, TRUE, TRUE);
    const CString name = GetPicturesFolder() + stem + (yes ? "_result_y" : "_result_n") + ".giz";
    eventResultShown = 1;
    CSprite* sprite = HasFailed(name) ? nullptr : LoadSpriteSet(name, TRUE, kResultSprite, 1, 1, -1);
    CIcon* icon = sprite ? AddIcon(sprite, 0, 0, kResultSprite, TRUE, 0, 24, 40, 29, 42, &GetIcons()) : nullptr;
    if (!icon) {
        // No picture to click away: the campaign goes on at once.
        NoteFailedFile(name);  // its loader has said so; not tried again
        eventResultShown = 0;
        GetCampaignTurn().CloseEventResult();
        ShowTurnScreen();
        return;
    }
    icon->SetDepth(kOverMapDepth, FALSE);
    icon->SetPosition((m_nScreenWidth - icon->m_nWidth) / 2, (m_nScreenHeight - icon->m_nHeight) / 2, FALSE);
    GetIcons().Resort();
    CRect area = icon->GetRect();
    RedrawRect(&area, &GetIcons());
    Render(&area);
}

void COrvaneView::ShowStageIntro(int stage) {
    const COrvaneDoc* doc = GetDocument();
    const CString name = GetPicturesFolder() + CCampaign::GetStageDescriptionFile(stage) +
                         (doc && doc->m_campaign.IsStageStarted(stage) ? "_m" : "_f") + ".giz";
    CSprite* sprite = HasFailed(name) ? nullptr : LoadSpriteSet(name, TRUE, kIntroSprite, 1, 1, -1);
    CIcon* icon = sprite ? AddIcon(sprite, 0, 0, kIntroIcon, TRUE, 0, 24, 40, 29, 42, &GetIcons()) : nullptr;
    if (!icon) {
        NoteFailedFile(name);  // its loader has said so; not tried again
        GetCampaignTurn().CloseStageIntro();
        ShowTurnScreen();
        return;
    }
    stageIntro = stage;
    stageIntroSettled = 0;
    icon->SetDepth(kOverMapDepth, FALSE);
    const int w = icon->m_nWidth, h = icon->m_nHeight;
    icon->SetPosition((m_nScreenWidth - w) / 2, (m_nScreenHeight - h) / 2 + h, FALSE);
    GetIcons().Resort();
    SetTimerInterval2(kIntroStepMs);
}

void COrvaneView::StepWorldAnimation(int channel) {
    const int iconId = channel == 1 ? kEventSprite : channel == 2 ? kIntroIcon : -1;
    if (iconId < 0) return;
    CIcon* icon = GetIcons().FindById(iconId);
    if (!icon) return;
    const int h = icon->m_nHeight;
    const int finalY = (m_nScreenHeight - h) / 2;
    const CRect clip(0, 0, m_nScreenWidth, finalY + h);
    if (icon->GetPosition().y > finalY) {
        const CRect was = icon->GetRect();
        icon->SetPosition(icon->GetPosition().x, icon->GetPosition().y - std::min(icon->GetPosition().y - finalY, kSlidePixels),
                          FALSE);
        CRect old = was & clip;
        CRect now = icon->GetRect() & clip;
        if (!old.IsRectEmpty()) RedrawRect(&old, &GetIcons());
        SetButtonState(-1, TRUE, FALSE, FALSE);
        DrawCurrentYear(TRUE, TRUE, FALSE);
        if (!now.IsRectEmpty()) RedrawRect(&now, &GetIcons());
        CRect both = old | now;
        if (!both.IsRectEmpty()) Render(&both);
    }
    if (icon->GetPosition().y > finalY) return;
    if (channel == 1) {
        SetTimerInterval1(0);
        if (currentEvent.GetFlag()) {
            GetButtons().EnableButton(kYes, TRUE);
            GetButtons().EnableButton(kNo, TRUE);
            SetButtonState(kYes, TRUE, FALSE, TRUE);
            SetButtonState(kNo, TRUE, FALSE, TRUE);
        }
    } else {
        SetTimerInterval2(0);
        stageIntroSettled = 1;
    }
}

void COrvaneView::ShowWorldButtonHint(int button) {
    CIcon* shown = GetIcons().FindById(kHintIcon);
    if (button == worldHintButton && (shown != nullptr) == (button != 0)) return;
    CRect area(0, 0, 0, 0);
    if (shown) {
        area = shown->GetRect();
        GetIcons().Remove(shown, TRUE);
    }
    GetSprites().RemoveById(kHintSprite, TRUE);
    worldHintButton = 0;
    const CCommandButton* b = button >= kFight && button <= kMoney ? GetButtons().FindById(button) : nullptr;
    const CString name = b ? GetPicturesFolder() + CampaignPictures::kWorldButtonHints[button - kFight] + ".giz" : "";
    CSprite* card = b && !HasFailed(name) ? LoadSpriteSet(name, TRUE, kHintSprite, 1, 1, -1) : nullptr;
    if (b && !card && !HasFailed(name)) NoteFailedFile(name);
    if (card) {
        // Centred over its button, kept on the screen, its foot just above
        // the buttons' tray.
        const CampaignPictures::Box& tray = CampaignPictures::kWorldButtonTray[m_nScreenWidth <= 1024 ? 0 : 1];
        const CRect r = b->GetRect();
        const int x = std::clamp<int>(r.CenterPoint().x - card->GetWidth() / 2, 8, m_nScreenWidth - 8 - card->GetWidth());
        const int y = tray.top - kHintAboveTray - card->GetHeight();
        if (CIcon* icon = AddIcon(card, x, y, kHintIcon, TRUE, 0, 0, 0, 0, 0, &GetIcons())) {
            icon->SetDepth(kHintDepth, TRUE);
            area |= icon->GetRect();
            worldHintButton = button;
        }
    }
    if (area.IsRectEmpty()) return;
    RedrawRect(&area, &GetIcons());
    SetButtonState(-1, TRUE, FALSE, FALSE);
    DrawCurrentYear(TRUE, TRUE, FALSE);
    Render(&area);
}

void COrvaneView::OnMouseMoveWorld(CPoint point) {
    // A card only where a click on the button would do what it says: no
    // picture, question or panel on the map, no button held down.
    int button = 0;
    if (stageIntro == 0 && currentEvent.eventNumber == 0 && !eventResultShown && clanInfoClan == 14 &&
        PressedButton <= 0) {
        const CCommandButton* b = GetButtons().HitTest(point.x, point.y, FALSE);
        if (b && b->m_bEnabled && b->GetId() >= kFight && b->GetId() <= kMoney) button = b->GetId();
    }
    ShowWorldButtonHint(button);
}

void COrvaneView::OnLButtonDownWorld(UINT, CPoint point) {
    ShowWorldButtonHint(0);
    CCampaignTurn& turn = GetCampaignTurn();
    // A stage introduction: the first click puts it in place, the next
    // takes it down and the campaign goes on.
    if (stageIntro != 0) {
        if (!stageIntroSettled) {
            if (CIcon* icon = GetIcons().FindById(kIntroIcon)) {
                icon->SetPosition(icon->GetPosition().x, (m_nScreenHeight - icon->m_nHeight) / 2 + 1, FALSE);
                StepWorldAnimation(2);
            }
            SetTimerInterval2(0);
            stageIntroSettled = 1;
            return;
        }
        CRect area(0, 0, 0, 0);
        if (CIcon* icon = GetIcons().FindById(kIntroIcon)) {
            area = icon->GetRect();
            GetIcons().Remove(icon, TRUE);
        }
        GetSprites().RemoveById(kIntroSprite, TRUE);
        stageIntro = 0;
        stageIntroSettled = 0;
        area &= CRect(0, 0, m_nScreenWidth, m_nScreenHeight);
        if (!area.IsRectEmpty()) {
            RedrawRect(&area, &GetIcons());
            SetButtonState(-1, TRUE, FALSE, FALSE);
            DrawCurrentYear(TRUE, TRUE, FALSE);
            Render(&area);
        }
        turn.CloseStageIntro();
        ShowTurnScreen();
        return;
    }
    // A result picture: a click takes it down.
    if (eventResultShown) {
        CRect area(0, 0, 0, 0);
        if (CIcon* icon = GetIcons().FindById(kResultSprite)) {
            area = icon->GetRect();
            GetIcons().Remove(icon, TRUE);
        }
        GetSprites().RemoveById(kResultSprite, TRUE);
        eventResultShown = 0;
        RebuildWorldMap();
        turn.CloseEventResult();
        ShowTurnScreen();
        return;
    }
    // A story event: the first click puts it in place, and then a click
    // closes one that asks nothing; a question waits for yes or no.
    if (currentEvent.eventNumber != 0) {
        if (Channels[0].Active) {
            if (CIcon* icon = GetIcons().FindById(kEventSprite)) {
                icon->SetPosition(icon->GetPosition().x, (m_nScreenHeight - icon->m_nHeight) / 2 + 1, FALSE);
                StepWorldAnimation(1);
            }
            return;
        }
        if (!currentEvent.GetFlag()) {
            CloseStoryEvent();
            turn.CloseStoryEvent();
            ShowTurnScreen();
            return;
        }
    } else if (clanInfoClan != 14) {
        // The clan panel says a click closes it: any click does, on the
        // panel or off it.
        HideClanInfo();
        return;
    } else {
        // A clan's logo opens its panel of stocks; its panel of figures
        // beside the logo opens its region.
        for (int id = 0; id < 12; ++id) {
            CIcon* icon = GetIcons().FindById(id);
            if (icon && icon->m_bEnabled && icon->GetRect().PtInRect(point)) {
                ShowClanInfo(kLogoClans[id]);
                return;
            }
        }
        const COrvaneDoc* doc = GetDocument();
        for (int id = 0; id < 12 && doc; ++id) {
            CIcon* icon = GetIcons().FindById(kStrengthPanelIcon + id);
            if (!icon || !icon->m_bEnabled || !icon->GetRect().PtInRect(point)) continue;
            const int clan = doc->m_nations.FindIDByName(CampaignPictures::kMapClans[kLogoClans[id]]);
            if (clan < 0) break;
            regionClan = clan;
            ChangeMode(MODE_REGION);
            return;
        }
    }
    CCommandButton* b = GetButtons().HitTest(point.x, point.y, FALSE);
    if (!b || !b->m_bEnabled) return;
    const int id = b->GetId();
    const bool turnButton = id == kFight || id == kRest || id == kMoney;
    if (turnButton && currentEvent.eventNumber != 0) return;
    if (!turnButton && currentEvent.eventNumber == 0) return;
    PressedButton = id;
    SetButtonState(id, FALSE, FALSE, TRUE);
}

bool COrvaneView::IsWorldMapIdle() const {
    return stageIntro == 0 && currentEvent.eventNumber == 0 && !eventResultShown && clanInfoClan == 14 &&
           !Channels[0].Active && !Channels[1].Active && PressedButton <= 0;
}

void COrvaneView::OnLButtonUpWorld(UINT, CPoint point) {
    const int pressed = PressedButton;
    PressedButton = -1;
    if (pressed <= 0) return;
    SetButtonState(pressed, TRUE, FALSE, TRUE);
    if (GetButtons().HitTestId(point.x, point.y, FALSE) != pressed) return;
    CCampaignTurn& turn = GetCampaignTurn();
    switch (pressed) {
    case kYes:
    case kNo: {
        if (currentEvent.eventNumber == 0 || !currentEvent.GetFlag()) return;
        turn.Answer(pressed == kYes);
        CloseStoryEvent();
        ShowTurnScreen();
        break;
    }
    case kFight:
        turn.Fight();
        ShowTurnScreen();
        break;
    case kRest: {
        const CString pictures = GetPicturesFolder();
        if (!turn.Rest()) {
            // Refused: the enemy will not wait, and the battle comes at once.
            RunPictureDlg(pictures + "world\\dlg_no_rest" + ".giz");
            ShowTurnScreen();
            break;
        }
        RunPictureDlg(pictures + "world\\dlg_rest" + ".giz");
        if (turn.GetScreen().show != CCampaignTurn::Show::EndScreens) RebuildWorldMap();
        ShowTurnScreen();
        break;
    }
    case kMoney: RunOptionsDialog(TRUE, FALSE); break;
    default: break;
    }
}
