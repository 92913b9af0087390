// The army roster screen (mode 5 in two-player play): its set-up, its
// buttons as the command-button executor runs them, and its drawing: the
// five army slots, the recruit rows, the points and the clan's panel.
#include <algorithm>

#include "Animate/DialogPictureNames.h"
#include "Animate/RosterPictureNames.h"
#include "core/WorldNames.h"
#include "field/BattlefieldTables.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"

namespace {

using namespace RosterPictures;

// Ids of the OK and Cancel command buttons; the other ids on this screen (225..251) go to the row,
// slot and switch handlers in ExecuteRosterCmb.
constexpr int kRosterOk = 1, kRosterCancel = 2;
// Icon ids of the screen: a slot's row up (237 + k, the slot's own id) and
// down, its dead-army mark, a recruit row's soldier and its empty picture
// (the battle's picture is kBattlePictureId).
constexpr int kSlotDownId = 260, kDeadId = 270, kRowIconId = 300, kRowEmptyId = 310;

// Horse, rifle and men prices of clans 1..8.
constexpr int32_t kPrices[8][3] = {{500, 600, 100}, {450, 600, 120}, {350, 550, 80},  {400, 600, 120},
                                   {400, 700, 100}, {400, 600, 100}, {400, 600, 100}, {400, 600, 100}};

// The clan id of clan index 1..8 in the loaded world (looked up by name).
int ClanIdOf(COrvaneDoc* doc, int clan) {
    // A missing document or a clan index outside 1..8 gives -1, so kClanNames is only read at
    // indexes 1..8.
    if (!doc || clan < 1 || clan > 8) return -1;
    return doc->m_nations.FindIDByName(kClanNames[clan]);
}

}  // namespace

// Clears the previous screen's icons, sprites, buttons, army and grid, then builds the roster. If
// the last mode was deployment and an army was picked, it picks that army again before the first
// full draw. The ok result is the background load ANDed with the button load.
BOOL COrvaneView::InitArmyRoster(int) {
    COrvaneDoc* doc = GetDocument();
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const bool host = IsConnected() && NetSession->m_bIsHost;
    // Arriving from the single-battle menu starts over: no army picked, no points, fresh slots,
    // the local side's clan taken from the current player. Any other earlier mode keeps the picks,
    // switches and points.
    if (PreviousMode == MODE_SBTTL_MENU) {
        RecordBattle = 0;
        ConfirmDisband = 1;
        PickedArmy = -1;
        RosterPoints = 0;
        ResetRosterSlots();
        if (CPlayerRecord* player = doc ? doc->GetRoster().GetCurrent() : nullptr) SideClan[LocalSide & 1] = player->Clan;
    } else if (PickedArmy >= 0) {
        // Back from the deployment: the army's points went into its slot
        // when the exchange began, and come back from there.
        if (CGameInfoRecord* rec = doc ? doc->GetCurrentPlayerSlot(PickedArmy) : nullptr) RosterPoints = rec->PointsB;
    }
    // Both sides' clan ids are looked up again from SideClan on every entry, by name in the loaded
    // world.
    BattleClans[LocalSide & 1] = ClanIdOf(doc, SideClan[LocalSide & 1]);
    BattleClans[OtherSide & 1] = ClanIdOf(doc, SideClan[OtherSide & 1]);
    // -1 can never equal a clamped clan of 1..8, so the clan panel further down is always drawn on
    // entry.
    RosterShownClan = -1;
    // Any side that is not the connected host sets this, including play without a session.
    if (!host) HostSwitchWanted = 1;

    GetIcons().DeleteAll();
    GetSprites().DeleteAll();
    GetButtons().DeleteAll();
    PressedButton = -1;
    delete RosterGrid;
    // The grid is rebuilt on each entry, so its ids start over from the layout's regions.
    RosterGrid = new CBucketGrid;
    RosterGrid->Create(1, 1, m_nScreenWidth, m_nScreenHeight, 0);
    RosterArmy.RemoveAll();

    BOOL ok = LoadScreenBackground(kBackground);
    const CString pictures = GetPicturesFolder();
    const CString cmb = doc ? doc->GetCmbPath() : pictures + "Cmb\\";
    const bool small = m_nScreenWidth <= 1024;
    // Only the host gets a Cancel button.
    if (host) AddCommandButton(kRosterCancel, kCancelButton, m_nScreenWidth - 150,
            m_nScreenHeight - lay.okFromBottom, TRUE, 32766);
    AddCommandButton(kRosterOk, kOkButton, m_nScreenWidth - 290, m_nScreenHeight - lay.okFromBottom, TRUE, 32766);
    // Each sprite set takes the next free id (the highest so far plus one), so no two sets loaded
    // here share an id.
    CSprite* up = LoadSpriteSet(cmb + kSlotUp + ".giz", TRUE, GetSprites().GetMaxId() + 1, 1, 1, -1);
    CSprite* down = LoadSpriteSet(cmb + kSlotDown + ".giz", TRUE, GetSprites().GetMaxId() + 1, 1, 1, -1);
    CSprite* dead = LoadSpriteSet(pictures + (small ? "1024" : "") + kDeadArmy + ".giz", TRUE,
                                  GetSprites().GetMaxId() + 1, 1, 1, -1);
    // For each of the five slots, only the raised picture (237 + k) starts shown. The pressed
    // picture, the dead-army mark and the New/Delete pair wait for DrawArmySlot. New and Delete
    // share one place, and DrawArmySlot enables exactly one of them.
    for (int k = 0; k < 5; ++k) {
        const int y = lay.slotY + k * lay.slotPitch;
        if (up) AddIcon(up, kSlotX, y, 237 + k, TRUE, 0, 24, 40, 29, 42);
        if (down) AddIcon(down, kSlotX, y, kSlotDownId + k, TRUE, 0, 24, 40, 29, 42)->m_bEnabled = FALSE;
        if (dead) AddIcon(dead, lay.deadX, lay.deadY + k * lay.slotPitch, kDeadId + k, TRUE, 0, 24, 40, 29, 42)->m_bEnabled = FALSE;
        AddCommandButton(242 + k, kNewButton, lay.newX, lay.newY + k * lay.slotPitch, FALSE, 32766);
        AddCommandButton(247 + k, kDeleteButton, lay.newX, lay.newY + k * lay.slotPitch, FALSE, 32766);
    }
    // Two switches at the same x: 225 records the battle and 226 confirms disbanding; both act on
    // release.
    AddCommandButton(225, kRecordButton, lay.recordX, lay.recordY, TRUE, 32766);
    AddCommandButton(226, kRecordButton, lay.recordX, lay.confirmY, TRUE, 32766);
    for (const Rect& r : lay.regions) RosterGrid->Insert(new CRect(r.left, r.top, r.right, r.bottom));
    // The row plates inserted next are numbered from 227, matching the plus buttons' ids, which
    // ExecuteRosterCmb reads as 227 + row.
    RosterGrid->SetNextId(227);
    // A recruit row's soldier of the player's clan and arm, and the empty
    // picture shown before an army is picked.
    const int playerClan = std::clamp(SideClan[LocalSide & 1], 1, 8);
    CSprite* empty = LoadSpriteSet(pictures + kEmptyArmy + ".giz", TRUE, GetSprites().GetMaxId() + 1, 1, 1, -1);
    for (int k = 0; k < 5; ++k) {
        AddCommandButton(227 + k, kPlusButton, lay.plusX, RowButtonY(lay, k), TRUE, 32766);
        AddCommandButton(232 + k, kMinusButton, lay.minusX, RowButtonY(lay, k), TRUE, 32766);
        const Rect plate = RowPlate(lay, k);
        const CRect row(plate.left, plate.top, plate.right, plate.bottom);
        RosterGrid->Insert(new CRect(row));
        // Each row shows a soldier of the player's clan in that row's arm, through kRowArm.
        const CString soldier = pictures + UnitIconName(kClanNames[playerClan], kArmIconWord[kRowArm[k]]).c_str() + ".giz";
        if (CSprite* s = LoadSpriteSet(soldier, TRUE, GetSprites().GetMaxId() + 1, 1, 1, -1))
            AddIcon(s, row.left + 8, row.top + 1, kRowIconId + k, TRUE, 0, 24, 40, 29, 42)->m_bEnabled = FALSE;
        // The empty picture shares the soldier's place and starts shown; DrawRosterUnitRow swaps
        // the two once an army is picked.
        if (empty) AddIcon(empty, row.left + 8, row.top + 2, kRowEmptyId + k, TRUE, 0, 24, 40, 29, 42);
    }
    for (const char* label : {kPointsLeft, kRecordLabel, kConfirmLabel}) {
        CSprite* s = LoadSpriteSet(pictures + label + ".giz", TRUE, GetSprites().GetMaxId() + 1, 1, 1, -1);
        if (!s) continue;
        // This compares pointers, which works because the loop runs over these very constants.
        const bool points = label == kPointsLeft;
        const int x = points ? lay.pointsX : lay.labelX;
        const int y = points ? lay.pointsY : label == kRecordLabel ? lay.labelY : lay.confirmLabelY;
        AddIcon(s, x, y, 1, TRUE, 0, 24, 40, 29, 42);
    }
    // The battle to be fought, at the top left of its well.
    const CRect* pictureWell = RosterGrid->FindById(3);
    CString battlePicture = GetSbttlName(doc ? doc->GetDataPath() : CString("Data\\"), BattleMap);
    if (CSprite* s = LoadSpriteSet(battlePicture, TRUE, GetSprites().GetMaxId() + 1, 1, 1, -1))
        if (pictureWell) AddIcon(s, pictureWell->left, pictureWell->top, kBattlePictureId, TRUE, 0, 24, 40, 29, 42);
    // Copied on every entry; row c holds the horse, rifle and men prices of clan c + 1, which the
    // row and panel drawing read.
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 3; ++i) RosterPrices[c][i] = kPrices[c][i];
    // A region 4 with no width gives an empty rectangle, so OnMouseMoveRoster then always stores
    // (-1, -1).
    RosterTracked = lay.regions[4].left < lay.regions[4].right
                        ? CRect(lay.regions[4].left, lay.regions[4].top, lay.regions[4].right, lay.regions[4].bottom)
                        : CRect();
    RosterPointer = CPoint(-1, -1);
    RosterReady = 1;
    RedrawRect(nullptr, &GetIcons());
    if (RosterShownClan != playerClan) DrawArmyDetail(playerClan);
    if (!GetButtons().LoadAll(cmb, m_nColourDepth, nullptr)) ok = FALSE;
    // Each switch is drawn from its flag; from the menu, ConfirmDisband is 1 and RecordBattle is
    // 0.
    SetButtonState(226, ConfirmDisband ? FALSE : TRUE, FALSE, FALSE);
    SetButtonState(225, RecordBattle ? FALSE : TRUE, FALSE, FALSE);
    RosterReady = 1;
    m_bFullWindow = TRUE;
    // An army picked before the deployment was left is picked again.
    if (PreviousMode == MODE_TACTIC && PickedArmy >= 0) {
        const int slot = PickedArmy;
        // Cleared first, so PickRosterSlot starts from no pick, as on a first pick.
        PickedArmy = -1;
        PickRosterSlot(slot);
    }
    DrawRosterPanel(-1, FALSE, TRUE);
    Render();
    EnableFrameAndView();
    return ok;
}

// RosterReady at 0 makes every drawing method here return at once, so a late redraw after leaving
// touches nothing.
void COrvaneView::ExitArmyRoster() {
    GetIcons().DeleteAll();
    GetSprites().DeleteAll();
    GetButtons().DeleteAll();
    RosterArmy.RemoveAll();
    RosterDeleted.DeleteAll(true);
    delete RosterGrid;
    RosterGrid = nullptr;
    RosterReady = 0;
    RosterNameEntry = 0;
    PressedButton = -1;
}

void COrvaneView::ExecuteRosterCmb(int id) {
    if (id >= 237 && id <= 241) {
        RefreshRoster(id - 237);
    } else if (id >= 247 && id <= 251) {
        DeleteRosterArmy(id - 247);
    } else if (id >= 242 && id <= 246) {
        NewRosterArmy(id - 242);
    } else if (id >= 227 && id <= 231) {
        // The recruit rows only act while an army is picked.
        if (PickedArmy < 0) return;
        // With 30 or more divisions, a plus press shows the popup and adds nothing; the recruited
        // count is still refreshed.
        if (CountRosterDivisions() > 29) DoMessagePopup(kTooManyDivisions);
        else OnRosterButton(id - 227, LayoutFor(m_nScreenWidth).rowValue);
        RosterRecruited = CountRosterDivisions();
        DrawRosterPanel(PickedArmy, TRUE, TRUE);
    } else if (id >= 232 && id <= 236) {
        if (PickedArmy < 0) return;
        // Unlike the plus rows, which pass a row index, the minus handler gets the button id
        // itself (232..236).
        OnRosterDeleteButton(id);
        RosterRecruited = CountRosterDivisions();
    } else if (id == 225 || id == 226) {
        // The switches act when the button is let go over them.
        PressedButton = id;
    }
}

void COrvaneView::OnMouseMoveRoster(CPoint point) {
    // A pointer outside the tracked region is stored as (-1, -1).
    RosterPointer = RosterTracked.PtInRect(point) ? point : CPoint(-1, -1);
}

// ---------------------------------------------------------------------------
// Drawing

CRect COrvaneView::RosterSlotRect(int slot) const {
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const int y = lay.slotY + slot * lay.slotPitch;
    // Spans from the slot picture or the dead mark, whichever lies further left, to the right end
    // of the New/Delete button, and 4 pixels past the slot's height.
    return CRect(std::min(kSlotX, lay.deadX), y, lay.newX + kSlotButtonWidth, y + kSlotHeight + 4);
}

// Redraws only the slots, rows and price panel whose rectangles meet the area. The points figure
// is redrawn every time.
void COrvaneView::RedrawRosterUnder(const CRect& area) {
    if (!RosterReady) return;
    const auto under = [&](const CRect& r) { return !(r & area).IsRectEmpty(); };
    for (int slot = 0; slot < 5; ++slot)
        if (under(RosterSlotRect(slot))) DrawArmySlot(slot, slot == PickedArmy);
    const Layout& lay = LayoutFor(m_nScreenWidth);
    for (int row = 0; row < 5; ++row) {
        const Rect plate = RowPlate(lay, row);
        if (under(CRect(plate.left, plate.top, plate.right, plate.bottom))) DrawRosterUnitRow(row);
    }
    DrawRosterPoints();
    const Rect& prices = lay.regions[2];
    if (under(CRect(prices.left, prices.top, prices.right, prices.bottom))) DrawArmyDetail(RosterShownClan);
}

void COrvaneView::DrawArmySlot(int slot, BOOL selected) {
    COrvaneDoc* doc = GetDocument();
    if (!doc || slot < 0 || slot > 4 || !RosterReady) return;
    const Layout& lay = LayoutFor(m_nScreenWidth);
    CGameInfoRecord* rec = doc->GetCurrentPlayerSlot(slot);
    // A slot counts as used when its record names a file; a missing record counts as empty.
    const bool used = rec && !rec->FileName.IsEmpty();
    CIcon* up = GetIcons().FindById(237 + slot);
    CIcon* down = GetIcons().FindById(kSlotDownId + slot);
    if (up) up->m_bEnabled = !selected;
    if (down) down->m_bEnabled = selected;
    // The dead-army mark shows only on a used slot whose record has Flag set.
    if (CIcon* dead = GetIcons().FindById(kDeadId + slot)) dead->m_bEnabled = used && rec->Flag;
    GetButtons().EnableButton(242 + slot, !used);
    GetButtons().EnableButton(247 + slot, used);
    const int y = lay.slotY + slot * lay.slotPitch;
    const CRect area = RosterSlotRect(slot);
    RedrawRect(&area, &GetIcons());
    if (used) {
        // The letter width is held at 1 or more to avoid dividing by zero. Example: with 300
        // pixels of room and 12-pixel letters, a title is cut to 25 letters.
        const int lw = std::max(1, GetLetterWidth());
        CString title = rec->Title;
        const int fits = (kSlotWidth - 24) / lw;
        if (title.GetLength() > fits) title = title.Left(fits);
        DrawLetterText(title, kSlotX + 12, y + 4);
        // Its divisions by arm, in the order of the recruit rows.
        const int32_t packed = slot == PickedArmy ? 0 : rec->ValueA;
        for (int r = 0; r < 5; ++r) {
            const int arm = kRowArm[r];
            const int n = slot == PickedArmy ? CountRosterDivisions(arm) : (packed >> (6 * arm)) & 0x3F;
            // The arm's two letters and its count; an arm without a
            // division leaves its place blank.
            if (n <= 0) continue;
            CString text;
            text.Format("%sx%ld", kRowShort[r], long(n));
            // Each arm's short name, an x and its count, 68 pixels apart in the rows' order.
            DrawLetterText(text, kSlotX + 12 + r * 68, y + 24);
        }
    }
    SetButtonState(used ? 247 + slot : 242 + slot, TRUE, FALSE, FALSE);
    Render(&area);
}

void COrvaneView::RedrawRosterSlot(int slot) { DrawArmySlot(slot, slot == PickedArmy); }

void COrvaneView::DrawRosterUnitRow(int row) {
    if (!RosterReady || row < 0 || row > 4) return;
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const Rect plate = RowPlate(lay, row);
    const CRect area(plate.left, plate.top, plate.right, plate.bottom);
    const bool picked = PickedArmy >= 0;
    // Once an army is picked, the clan's soldier replaces the empty picture.
    if (CIcon* soldier = GetIcons().FindById(kRowIconId + row)) soldier->m_bEnabled = picked;
    if (CIcon* empty = GetIcons().FindById(kRowEmptyId + row)) empty->m_bEnabled = !picked;
    RedrawRect(&area, &GetIcons());
    if (picked) {
        const int playerClan = std::clamp(SideClan[LocalSide & 1], 1, 8);
        const int32_t* price = RosterPrices[playerClan - 1];
        const int arm = kRowArm[row];
        // Every row pays the men price; arm 1 adds the horse price and arm 4 the rifle price. For
        // clan 1 ({500, 600, 100}) that gives 600 for arm 1, 700 for arm 4, and 100 for the rest.
        const int cost = price[2] + (arm == 1 ? price[0] : 0) + (arm == 4 ? price[1] : 0);
        const int ty = area.top + 14;
        DrawLetterText(kRowCaption[row], area.left + 56, ty);
        CString text;
        const int n = CountRosterDivisions(arm);
        // With no division the count's place holds only the x and blanks.
        if (n > 0) text.Format("x %ld", long(n));
        else text = "x      ";
        DrawLetterText(text, area.left + 200, ty);
        text.Format("%d", cost);
        DrawLetterText(text, area.left + 290, ty);
    }
    Render(&area);
}

void COrvaneView::DrawRosterPoints() {
    if (!RosterReady) return;
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const int lw = std::max(1, GetLetterWidth());
    // The figure sits right of the points label, six letters wide and one letter high.
    CRect area(lay.pointsX + kPointsWidth + 6, lay.pointsY, lay.pointsX + kPointsWidth + 6 + 6 * lw,
               lay.pointsY + GetLetterHeight());
    RedrawRect(&area, &GetIcons());
    // The points left to spend: none until an army is picked.
    CString text;
    text.Format("%d", PickedArmy >= 0 ? RosterPoints : 0);
    DrawLetterText(text, area.left, area.top);
    Render(&area);
}

void COrvaneView::DrawArmyDetail(int clan) {
    // The clan is stored before the check, so an invalid clan is remembered but draws nothing.
    // RedrawRosterUnder then asks again with it and also draws nothing.
    RosterShownClan = clan;
    if (!RosterReady || clan < 1 || clan > 8) return;
    const Rect& r = LayoutFor(m_nScreenWidth).regions[2];
    CRect area(r.left, r.top, r.right, r.bottom);
    RedrawRect(&area, &GetIcons());
    const int lh = GetLetterHeight();
    const int32_t* price = RosterPrices[clan - 1];
    DrawLetterText(kClanNames[clan], area.left + 10, area.top + 8);
    CString text;
    text.Format("Men: %d for thirty", price[2]);
    DrawLetterText(text, area.left + 10, area.top + 14 + lh);
    text.Format("Horses: %d  Rifles: %d", price[0], price[1]);
    DrawLetterText(text, area.left + 10, area.top + 20 + 2 * lh);
    Render(&area);
}

// A slot of 0 or more draws just that slot with the given highlight; -1 draws all five with the
// picked one raised. The rows and points are always drawn, and present adds a whole-screen Render
// after the per-area ones.
void COrvaneView::DrawRosterPanel(int slot, BOOL selected, BOOL present) {
    if (!RosterReady) return;
    if (slot >= 0) {
        DrawArmySlot(slot, selected);
    } else {
        for (int k = 0; k < 5; ++k) DrawArmySlot(k, k == PickedArmy);
    }
    for (int row = 0; row < 5; ++row) DrawRosterUnitRow(row);
    DrawRosterPoints();
    if (present) Render();
}

void COrvaneView::RefreshRosterPanel() { DrawRosterPanel(-1, FALSE, TRUE); }

CRect COrvaneView::RosterStatisticsRoom() {
    const RosterPictures::Layout& lay = RosterPictures::LayoutFor(m_nScreenWidth);
    // Their own place, where the strip between the armies' well and the
    // recruits' headings holds both blocks there.
    const CRect place = StatisticsPlace();
    const RosterPictures::Rect strip = RosterPictures::ChatBand(lay);
    const int height = StatisticsBlocksHeight();
    // The statistics use their own place when its top and full height fit in the chat strip.
    // Example: a top of 400, a height of 120 and a strip of 380..540 fits, since 520 is at most
    // 540.
    if (place.top >= strip.top && place.top + height <= strip.bottom)
        return CRect(place.left, place.top, strip.right, strip.bottom);
    // Else on the battle's picture, at its foot, inside its well.
    const RosterPictures::Rect& picture = lay.regions[3];
    // Otherwise they go at the foot of the battle's picture, kNoticePad + 1 inside each edge of
    // the well.
    const int margin = kNoticePad + 1;
    return CRect(picture.left + margin, picture.bottom - margin - height, picture.right - margin,
                 picture.bottom - margin);
}
