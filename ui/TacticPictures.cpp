// The deployment screen's pictures: the battlefield's tactic map, the
// picture of the army formation, the generals' portraits, the icon hit
// test and the screen's message popups.
#include "Animate/PortraitNames.h"
#include "Animate/TacticPictureNames.h"
#include "core/Helpers.h"
#include "shell/OrvaneView.h"
#include "ui/TacticScreen.h"

namespace {
// Pictures of the screen's popups: the system message backing and the
// message itself.
const char* const kPopupBacking = "popup dialog system message bkgnd";
// Maps a popup code to its message picture's name, without extension. Any other code gives
// nullptr, and ShowTacticPopup then shows nothing and leaves lastPopup as it was.
const char* PopupMessage(int message) {
    switch (message) {
    case kPopupSelectGeneral: return "msg/msg tctc select general";
    case kPopupMaxDivisions: return "msg/msg tctc max divisions";
    case kPopupNoDetachment: return "msg/msg tctc no detachment allowed";
    default: return nullptr;
    }
}
// Icon numbers of a popup standing over the map.
constexpr int kPopupBackingIcon = 60;
// These numbers serve as both icon ids and sprite ids. That lets ShowTacticPopup find an already
// loaded backing sprite again, and lets CloseTacticPopup find the icons to remove.
constexpr int kPopupMessageIcon = 61;
}  // namespace

// Finds the sprite with this id, takes it out of the list and deletes it. When no sprite has the
// id, nothing happens.
void DeleteSpriteById(CSpriteList& sprites, int id) {
    if (CSprite* old = sprites.Find(id)) {
        sprites.Remove(old, FALSE);
        delete old;
    }
}

// The map is loaded under kTacticMapIcon, which is also its icon id. A picture that fails to load
// is skipped, but the call still returns TRUE, so callers carry on without a map.
BOOL COrvaneView::ShowTacticMap(const char* name, BOOL redraw) {
    CSprite* sprite = LoadSpriteSet(name, TRUE, kTacticMapIcon, 1, 1, -1);
    if (!sprite) return TRUE;
    sprite->SetHidden(FALSE);
    // Screens up to 1024 wide use the narrow layout's corner for the map; wider screens use the
    // other corner.
    bool narrow = m_nScreenWidth <= 1024;
    CIcon* icon = AddIcon(sprite, narrow ? 393 : 456, narrow ? 30 : 38, kTacticMapIcon, TRUE, 0, 24, 40, 29, 42);
    // Everything else of the screen draws over the map.
    icon->SetDepth(1, TRUE);
    // The icon's rectangle is recomposed from the icon list first. It reaches the screen only when
    // redraw is set, so InitTacticMode, which passes FALSE, can build the screen without showing
    // each step.
    CRect r = icon->GetRect();
    RedrawRect(&r, &GetIcons());
    if (redraw) Render(&r, FALSE);
    return TRUE;
}

BOOL COrvaneView::ShowFormationPicture(BOOL redraw) {
    // The old formation icon and its sprite go first, so each call leaves exactly one formation
    // picture, even when the new one fails to load.
    GetIcons().RemoveById(kTacticFormationIcon, TRUE);
    DeleteSpriteById(GetSprites(), kTacticFormationIcon);
    COrvaneDoc* doc = GetDocument();
    // The file name comes from the screen width and the picture name of armyFormationId. With no
    // document, the path falls back to "Pictures\\", and ".giz" is appended.
    CString name = (doc ? doc->GetPicturesPath() : CString("Pictures\\")) +
                   TacticFormationFile(m_nScreenWidth, TacticFormationPictureName(GetTacticState().armyFormationId))
                       .c_str() +
                   ".giz";
    CSprite* sprite = LoadSpriteSet(name, TRUE, kTacticFormationIcon, 1, 1, -1);
    // A missing picture adds no icon. The old picture is already gone at this point, and the call
    // still returns TRUE.
    if (!sprite) return TRUE;
    bool narrow = m_nScreenWidth <= 1024;
    CIcon* icon =
        AddIcon(sprite, narrow ? 633 : 791, narrow ? 488 : 663, kTacticFormationIcon, TRUE, 0, 24, 40, 29, 42);
    CRect r = icon->GetRect();
    RedrawRect(&r, &GetIcons());
    if (redraw) Render(&r, FALSE);
    return TRUE;
}

// A null general is ignored. The portrait's file is found from the portrait path and the general's
// text3.
void COrvaneView::ShowPortrait(CPerson* general, int x, int y, BOOL redraw) {
    if (!general) return;
    COrvaneDoc* doc = GetDocument();
    CString name = PortraitFile(doc ? doc->GetPortraitPath() : CString("Pictures\\Portrait\\"), general->text3);
    // The file's existence is checked before loading, so a missing portrait gets a visible error
    // message instead of failing silently in LoadSpriteSet.
    if (!AfxPathExists(name)) {
        ShowMessage("ERROR: Bitmap %s cannot be loaded!", (const char*)name);
        return;
    }
    // Sprite and icon share the id kPortraitIconBase + general id. SetupSideGenerals looks this id
    // up to avoid showing a portrait twice, and HitTestIcons uses the base to tell portraits from
    // other icons.
    CSprite* sprite = LoadSpriteSet(name, TRUE, kPortraitIconBase + general->id, 1, 1, -1);
    if (!sprite) return;
    CIcon* icon = AddIcon(sprite, x, y, kPortraitIconBase + general->id, TRUE, 0, 24, 40, 29, 42);
    CRect r = icon->GetRect();
    RedrawRect(&r, &GetIcons());
    if (redraw) Render(&r, FALSE);
}

// Clears hitIcon before the search, so a miss leaves it at -1. On a hit, the topmost icon's id and
// the point are stored in the tactic state.
bool COrvaneView::HitTestIcons(int x, int y) {
    CTacticState& t = GetTacticState();
    t.hitIcon = -1;
    CIconList& icons = GetIcons();
    // The list is in drawing order: the icon on top is tried first.
    for (POSITION pos = icons.GetTailPosition(); pos;) {
        CIcon* icon = static_cast<CIcon*>(icons.GetPrev(pos));
        // On the deployment screen, icons with ids below kPortraitIconBase are passed over
        // entirely, so a click on them falls through to the portraits beneath.
        if (GameMode == MODE_TACTIC && icon->m_nId < kPortraitIconBase) continue;
        if (!icon->HitTest(x, y, FALSE)) continue;
        t.hitIcon = icon->m_nId;
        t.hitPoint = CPoint(x, y);
        return true;
    }
    return false;
}

// The division panel runs while PopupOpen is 1. A result of 0 does nothing. Any result other than
// 1 puts the general's state back. Only 1 with a changed state and a real slot reassigns the slot.
void COrvaneView::ShowDivisionInfo(int generalId, int slot) {
    COrvaneDoc* doc = GetDocument();
    CPerson* general = doc ? doc->m_persons.FindByID(generalId) : nullptr;
    if (!general || !RunDivisionPanel) return;
    // The state is saved before the panel runs, so that edits the panel made can be undone when it
    // is cancelled.
    int before = general->state;
    PopupOpen = 1;
    int result = RunDivisionPanel(*general);
    PopupOpen = 0;
    // The game mode is checked again, since the screen may have been left while the panel was
    // open.
    if (result == 0 || GameMode != MODE_TACTIC) return;
    if (result != 1) {
        general->state = before;
        return;
    }
    if (general->state == before || slot == -1) return;
    CTacticState& t = GetTacticState();
    // A different slot that was selected is first redrawn as placed and cleared. Only then is the
    // general reassigned, with his markers moved.
    if (t.selectedSlot != -1 && t.selectedSlot != slot) {
        PlaceDivisionFormation(t.selectedSlot, kPreviewPlaced, LocalSide & 1);
        t.previousSlot = t.selectedSlot;
        t.selectedSlot = -1;
    }
    AssignDivisionSlots(generalId, slot, TRUE);
}

void COrvaneView::ShowTacticPopup(int message) {
    CTacticState& t = GetTacticState();
    const char* text = PopupMessage(message);
    if (!text) return;
    t.lastPopup = message;
    // Both popup icons are removed before loading, so at most one popup is ever up, even when the
    // new pictures fail to load.
    GetIcons().RemoveById(kPopupBackingIcon, TRUE);
    GetIcons().RemoveById(kPopupMessageIcon, TRUE);
    COrvaneDoc* doc = GetDocument();
    CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    // The backing sprite is kept loaded between popups and reused. The message sprite is deleted
    // and loaded again, because it differs from one message to the next.
    CSprite* backing = GetSprites().Find(kPopupBackingIcon);
    if (!backing) backing = LoadSpriteSet(pictures + kPopupBacking + ".giz", TRUE, kPopupBackingIcon, 1, 1, -1);
    DeleteSpriteById(GetSprites(), kPopupMessageIcon);
    CSprite* picture = LoadSpriteSet(pictures + text + ".giz", TRUE, kPopupMessageIcon, 1, 1, -1);
    if (!backing || !picture) return;
    // Centred over the map, above everything; the next click takes it down.
    CPoint centre = t.mapArea.CenterPoint();
    // The popup is centred on the map. For example, on the narrow map the centre is (688, 226), so
    // a 300 by 200 backing starts at (538, 126).
    int x = centre.x - backing->GetWidth() / 2, y = centre.y - backing->GetHeight() / 2;
    CIcon* b = AddIcon(backing, x, y, kPopupBackingIcon, TRUE, 0, 24, 40, 29, 42);
    // These depths put the backing above every other icon and the message above the backing.
    // Preview soldiers, by comparison, take their y coordinate as their depth.
    b->SetDepth(32766, TRUE);
    // The message sits 12 pixels in from the backing's left edge and 11 pixels down from its top.
    CIcon* m = AddIcon(picture, x + 12, y + 11, kPopupMessageIcon, TRUE, 0, 24, 40, 29, 42);
    m->SetDepth(32767, TRUE);
    DrawTacticSprites();
}

// Takes a popup of the screen down; true when one was up.
bool CloseTacticPopup(COrvaneView& view) {
    // The backing's rectangle is taken before the icons go, so exactly the area they covered can
    // be repainted. The sprites stay loaded, for ShowTacticPopup to reuse.
    CIconList& icons = view.GetIcons();
    CIcon* backing = icons.FindById(kPopupBackingIcon);
    if (!backing) return false;
    CRect r = backing->GetRect();
    icons.RemoveById(kPopupMessageIcon, TRUE);
    icons.RemoveById(kPopupBackingIcon, TRUE);
    // The area is recomposed and the buttons are refreshed before Render, so the screen is shown
    // once, already with the buttons in their proper states.
    view.RedrawRect(&r, &icons);
    // The buttons it lay over, in the states they had.
    view.UpdateTacticButtons();
    view.Render(&r, FALSE);
    return true;
}
