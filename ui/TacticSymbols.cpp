// The deployment screen's division symbols and strength flags: a symbol of
// each placed division's arm and grade over its soldiers on the map, the
// strength flag beside it while the mouse rests on the division, and the
// enabling of the screen's deployment choice buttons.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "Animate/BattlePictureNames.h"
#include "Animate/LetterSet.h"
#include "Animate/TacticPictureNames.h"
#include "army/Army.h"
#include "army/StartPlaces.h"
#include "shell/OrvaneView.h"
#include "ui/TacticScreen.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "world/Person.h"

namespace {
// A full division: four battalions of ten.
constexpr int kFullDivision = 40;

CString PicturesOf(COrvaneView& view) {
    COrvaneDoc* doc = view.GetDocument();
    return doc ? doc->GetPicturesPath() : CString("Pictures\\");
}
}  // namespace

int TacticSymbolGrade(int ability) {
    if (ability >= 75) return 0;
    if (ability >= 50) return 1;
    if (ability >= 25) return 2;
    return 3;
}

int StrengthFlagLevel(int units) {
    const int percent = std::max(0, units) * 100 / kFullDivision;
    if (percent >= 90) return 0;
    if (percent >= 70) return 1;
    if (percent >= 50) return 2;
    if (percent >= 30) return 3;
    return 4;
}

int SumDivisionStrength(const CDivision& division, int* units) {
    int men = 0, count = 0;
    for (POSITION bp = division.m_battalions.GetHeadPosition(); bp;) {
        const CBattalion* b = division.m_battalions.GetBattalion(bp);
        for (POSITION up = b->m_units.GetHeadPosition(); up;) {
            const CUnit* u = b->m_units.GetUnit(up);
            if (u->m_dead || u->m_lost) continue;
            men += u->GetStrengthA();
            ++count;
        }
    }
    if (units) *units = count;
    return men;
}

void COrvaneView::LoadTacticSymbols() {
    const CString pictures = PicturesOf(*this);
    for (int k = 0; k < int(std::size(kTacticSymbolNames)); ++k)
        LoadSpriteSet(pictures + kTacticSymbolPrefix + kTacticSymbolNames[k] + ".giz", TRUE,
                      kTacticSymbolSpriteBase + kFirstTacticSymbol + k, 1, 1, -1);
}

void COrvaneView::LoadDivStrengthFlags() {
    LoadSpriteSet(PicturesOf(*this) + kTacticStrengthFlags + ".giz", FALSE, kStrengthFlagSprite, kStrengthFlagLevels,
                  1, -1);
}

void COrvaneView::DrawDivisionSymbol(int slot) {
    if (slot < 0 || slot >= kTacticPreviewSlots) return;
    CTacticState& t = GetTacticState();
    CIconList& icons = GetIcons();
    CIcon* old = icons.FindById(kDivisionSymbolIcon + slot);
    CRect dirty = old ? old->GetRect() : CRect(0, 0, 0, 0);
    CArmy* army = Armies[LocalSide & 1];
    const CDivision* d = army && t.slotGenerals[slot] != -1 ? army->GetDivision(slot, FALSE) : nullptr;
    CSprite* symbol = nullptr;
    if (d && d->m_general) {
        const int arm = d->m_general->state;
        const int index = TacticSymbolIndex(arm, TacticSymbolGrade(d->m_general->GetAbilityValue(arm)));
        if (index != -1) symbol = GetSprites().Find(kTacticSymbolSpriteBase + index);
    }
    // It stands where the battle will place the division (its men round
    // that point), kept inside the player's own ground on the map, so that
    // no symbol lies on the enemy's. A slot shows only while the formation
    // gives its men places.
    int n = 0;
    for (int i = 0; symbol && i < 40; ++i)
        if (CIcon* s = icons.FindById(kOwnPreviewBase + 40 * slot + i); s && s->m_x > -1000) ++n;
    CPoint at;
    if (n == 0 || !OwnStartOnMap(*this, slot, at)) {
        if (old) {
            icons.RemoveById(kDivisionSymbolIcon + slot, TRUE);
            RedrawRect(&dirty, &icons);
        }
        return;
    }
    if (!old || old->m_pSprite != symbol) {
        icons.RemoveById(kDivisionSymbolIcon + slot, TRUE);
        old = AddIcon(symbol, 0, 0, kDivisionSymbolIcon + slot, TRUE, 0, 24, 40, 29, 42);
    }
    const CRect zone = OwnDeploymentZone();
    const int w = symbol->GetWidth(), h = symbol->GetHeight();
    const int left = std::clamp(int(at.x) - w / 2, int(zone.left), std::max(int(zone.left), int(zone.right) - w));
    const int top = std::clamp(int(at.y) - h / 2, int(zone.top), std::max(int(zone.top), int(zone.bottom) - h));
    old->SetPosition(left, top, TRUE);
    old->SetDepth(kSymbolDepth, TRUE);
    dirty |= old->GetRect();
    RedrawRect(&dirty, &icons);
}

CRect DeploymentZoneOnMap(const CRect& map, const CRect& mapArea, int facing) {
    // The ground the battle stands the army on, as the map draws it.
    const CRect zone = StartPlaces::Zone(facing);
    const int w = map.right - map.left, h = map.bottom - map.top;
    const CRect shown(map.left + zone.left * w / 3000, map.top + zone.top * h / 2000, map.left + zone.right * w / 3000,
                      map.top + zone.bottom * h / 2000);
    return shown & mapArea;
}

CRect COrvaneView::OwnDeploymentZone() {
    CTacticState& t = GetTacticState();
    CIcon* map = GetIcons().FindById(kTacticMapIcon);
    const CRect m = map ? map->GetRect() : t.mapArea;
    return DeploymentZoneOnMap(m, t.mapArea, StartPlaces::kArmyFacing[LocalSide & 1]);
}

void COrvaneView::DrawDivisionSymbols() {
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot) DrawDivisionSymbol(slot);
}

int COrvaneView::TacticDivisionAt(CPoint point) {
    CTacticState& t = GetTacticState();
    int slot = t.SlotAt(point);
    if (slot != -1) return t.slotGenerals[slot] != -1 ? slot : -1;
    for (int s = 0; s < kTacticPreviewSlots; ++s)
        if (CIcon* symbol = GetIcons().FindById(kDivisionSymbolIcon + s); symbol && symbol->GetRect().PtInRect(point))
            return s;
    return -1;
}

void COrvaneView::ShowDivisionStrength(int slot, BOOL show) {
    CTacticState& t = GetTacticState();
    CIconList& icons = GetIcons();
    if (!show) {
        if (CIcon* flag = icons.FindById(kStrengthFlagIcon)) {
            CRect r = t.strengthRect;
            r |= flag->GetRect();
            icons.RemoveById(kStrengthFlagIcon, TRUE);
            RedrawRect(&r, &icons);
            Render(&r, FALSE);
        }
        t.strengthSlot = -1;
        t.strengthRect.SetRectEmpty();
        return;
    }
    ShowDivisionStrength(-1, FALSE);
    CArmy* army = Armies[LocalSide & 1];
    const CDivision* d = army && slot >= 0 && slot < kTacticSlots ? army->GetDivision(slot, FALSE) : nullptr;
    CSprite* flags = GetSprites().Find(kStrengthFlagSprite);
    if (!d || !flags || t.slotGenerals[slot] == -1) return;
    int units = 0;
    const int men = SumDivisionStrength(*d, &units);
    LoadLetterSet(kTacticLetters);
    // Beside the division's symbol on the map, or below its slot's
    // portrait for a detachment, which has no place on the map.
    CPoint at;
    if (CIcon* symbol = icons.FindById(kDivisionSymbolIcon + slot))
        at = CPoint(symbol->GetRect().right + 2, symbol->GetRect().top);
    else
        at = CPoint(t.slotRects[slot].left, t.slotRects[slot].bottom - flags->GetHeight());
    // Not a static picture: it shows its own phase of the flags.
    CIcon* flag = AddIcon(flags, at.x, at.y, kStrengthFlagIcon, FALSE, 0, 24, 40, 29, 42);
    flag->m_nPhaseRow = 0;
    flag->m_nPhaseColumn = StrengthFlagLevel(units);
    flag->SetDepth(kSymbolDepth + 1, TRUE);
    t.strengthSlot = slot;
    CRect r = flag->GetRect();
    RedrawRect(&r, &icons);
    char text[32];
    std::snprintf(text, sizeof text, "%d", men);
    t.strengthRect = DrawLetterText(text, r.right + 2, r.top + 2, FALSE, 0.75);
    r |= t.strengthRect;
    Render(&r, FALSE);
}

void ShowTacticGeneralName(COrvaneView& view, int generalId) {
    CTacticState& t = view.GetTacticState();
    CIconList& icons = view.GetIcons();
    if (!t.nameRect.IsRectEmpty()) {
        CRect old = t.nameRect;
        view.RedrawRect(&old, &icons);
        view.Render(&old, FALSE);
    }
    t.nameShown = -1;
    t.nameRect.SetRectEmpty();
    COrvaneDoc* doc = view.GetDocument();
    const CPerson* general = doc && generalId != -1 ? doc->m_persons.FindByID(generalId) : nullptr;
    CIcon* portrait = general ? icons.FindById(kPortraitIconBase + generalId) : nullptr;
    if (!portrait) return;
    view.LoadLetterSet(kTacticLetters);
    // Two lines of shaded letters, each advancing by a smaller width than
    // its cell (the full cell would spread a long name across three
    // portraits); every letter is drawn as its whole cell, which the name's
    // room holds.
    constexpr double kShade = 0.75;
    const int advance = int(GetLetterWidth() * kShade + 0.5), lineHeight = GetLetterHeight();
    const std::string lines[2] = {general->familyName.GetString(), general->givenName.GetString()};
    const int longest = int(std::max(lines[0].size(), lines[1].size()));
    const int w = advance * std::max(0, longest - 1) + GetLetterWidth(), h = 2 * lineHeight;
    const CRect r = portrait->GetRect();
    const bool wide = view.GetScreenWidth() > 1024;
    const TacticPlace& commander = kCommanderPortraitAt[wide ? 1 : 0];
    const bool framed = r.TopLeft() == CPoint(commander.x, commander.y);
    const bool inSlot = std::find(std::begin(t.slotGenerals), std::end(t.slotGenerals), generalId) !=
                        std::end(t.slotGenerals);
    int x = int(r.CenterPoint().x) - w / 2, y = 0;
    // In the middle of the gap between the gallery's rows, inside its
    // panel's rim.
    auto inGallery = [&] {
        const TacticNameArea& a = kGalleryPanel[wide ? 1 : 0];
        const int gapTop = kGalleryRowTop[wide ? 1 : 0][0] + r.Height(), gapBottom = kGalleryRowTop[wide ? 1 : 0][1];
        y = gapTop + std::max(0, (gapBottom - gapTop - h) / 2);
        x = std::clamp(x, a.left + 9, std::max(a.left + 9, a.right - 9 - w));
    };
    if (framed) {
        // The commander in his own frame is named above it, clear of its
        // gold: under it stand the "Commander" label and the gallery. Where
        // a page bar stands above the frame (up to 1024 wide) there is no
        // room for two lines, and he is named in the gallery his cord
        // leads to.
        y = int(r.top) - kCommanderFrameOut - kNameClearance - h;
        const CRect above(x, y, x + w, y + h);
        for (POSITION pos = view.GetButtons().GetHeadPosition(); pos;) {
            const CRect b = static_cast<CCommandButton*>(view.GetButtons().GetNext(pos))->GetRect();
            CRect meet;
            if (meet.IntersectRect(&b, &above)) {
                inGallery();
                break;
            }
        }
    } else if (inSlot) {
        const TacticNameArea& a = kSlotNameArea[wide ? 1 : 0];
        x = (a.left + a.right - w) / 2;
        y = (a.top + a.bottom - h) / 2;
    } else {
        inGallery();
    }
    x = std::clamp(x, 0, std::max(0, view.GetScreenWidth() - w));
    y = std::clamp(y, 0, std::max(0, view.GetScreenHeight() - h));
    CRect written(0, 0, 0, 0);
    for (int line = 0; line < 2; ++line)
        for (size_t i = 0; i < lines[line].size(); ++i) {
            const CRect cell = view.DrawLetterText(lines[line].substr(i, 1).c_str(), x + int(i) * advance,
                                                   y + line * lineHeight, FALSE, kShade);
            written |= cell;
        }
    t.nameRect = written & CRect(0, 0, view.GetScreenWidth(), view.GetScreenHeight());
    t.nameShown = generalId;
    CRect shown = t.nameRect;
    view.Render(&shown, FALSE);
}

void COrvaneView::DrawTacticSprites() {
    DrawAllSprites(FALSE);
    const CTacticState& t = GetTacticState();
    const CIcon* dragged = t.draggedIcon != -1 ? GetIcons().FindById(t.draggedIcon) : nullptr;
    const CRect under = dragged ? dragged->GetRect() : CRect(0, 0, 0, 0);
    for (POSITION pos = GetButtons().GetHeadPosition(); pos;) {
        auto* b = static_cast<CCommandButton*>(GetButtons().GetNext(pos));
        const CRect r = b->GetRect();
        CRect meet;
        if (!b->m_bEnabled || meet.IntersectRect(&r, &under)) continue;
        if (std::any_of(m_flushed.begin(), m_flushed.end(), [&](const CRect& f) { return meet.IntersectRect(&f, &r); }))
            DrawOneButton(b, !b->m_bPressed, TRUE);
    }
}

void COrvaneView::UpdateTacticButtons() { DrawDeployChoice(FALSE); }

void COrvaneView::CheckDeploySlots() { DrawDeployChoice(TRUE); }

void COrvaneView::DrawDeployChoice(BOOL render) {
    CTacticState& t = GetTacticState();
    bool special = false;
    for (int slot = kTacticPreviewSlots; slot < kTacticSlots; ++slot) special = special || t.slotHome[slot] != CPoint(-1, -1);
    if (!special) {
        t.sideChoice = 2;
        SetButtonState(kTacticStrike, FALSE, FALSE, render);
        SetButtonState(kTacticDelay, FALSE, FALSE, render);
    } else if (t.sideChoice >= 0 && t.sideChoice <= 2) {
        const bool strike = t.sideChoice != 1;
        SetButtonState(kTacticStrike, strike, FALSE, render);
        SetButtonState(kTacticDelay, !strike, FALSE, render);
    }
    for (int id : {kTacticOK, kTacticCancel, kTacticNextPage, kTacticPreviousPage})
        if (GetButtons().FindById(id)) SetButtonState(id, TRUE, FALSE, render);
}
