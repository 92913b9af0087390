// The deployment screen: entering it, the division slots, the army
// formation and its preview, placing the armies for the battle.
#include "ui/TacticScreen.h"

#include <algorithm>
#include <climits>

#include "Animate/TacticPictureNames.h"
#include "army/Army.h"
#include "army/StartPlaces.h"
#include "core/Random.h"
#include "field/AltitudeMap.h"
#include "field/BattlefieldTables.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "Units/Battalion.h"
#include "Units/Division.h"

namespace {
// Slot rectangles, narrow layout (screens up to 1024 wide) then wide.
const CRect kNarrowSlots[kTacticSlots] = {
    {24, 137, 88, 236},   {300, 137, 364, 236}, {300, 27, 364, 126},  {300, 246, 364, 345}, {218, 137, 282, 236},
    {218, 27, 282, 126},  {218, 246, 282, 345}, {31, 27, 95, 126},    {136, 137, 200, 236}, {136, 27, 200, 126},
    {136, 246, 200, 345}, {31, 246, 95, 345},   {218, 353, 282, 452}, {300, 353, 364, 452}, {136, 353, 200, 452},
};
// Index i of both tables is the same slot. InitTacticMode copies one of the two tables into
// slotRects, where SlotAt finds slots by point.
const CRect kWideSlots[kTacticSlots] = {
    {40, 190, 104, 289},  {348, 190, 412, 289}, {348, 60, 412, 159},  {348, 320, 412, 419}, {264, 190, 328, 289},
    {264, 60, 328, 159},  {264, 320, 328, 419}, {50, 60, 114, 159},   {180, 190, 244, 289}, {180, 60, 244, 159},
    {180, 320, 244, 419}, {50, 320, 114, 419},  {264, 470, 328, 569}, {348, 470, 412, 569}, {180, 470, 244, 569},
};
// The map's bounds serve three purposes: they are mapArea, they are the fallback when the map icon
// is missing, and a preview soldier must lie wholly inside them to be shown.
const CRect kNarrowMap(394, 32, 982, 421);
const CRect kWideMap(456, 38, 1245, 564);

// The formations a player never cycles to: the alias of the half moon, the
// one general's own, and one kept for a single battlefield.
bool SkippedInCycle(int id) { return id == 91 || id == 103 || id == 122; }

// The posture masks a posture cycle steps through, in order.
const DWORD kPostureCycle[] = {0x1000000, 0x20000, 0x80000, 4096, 0x40000, 0x10000, 0x20000000, 0x2000000, 0x800000};

// The scaled map third an army is previewed in.
struct PreviewFrame {
    // The centre of the army's third of the map. Formation offsets are measured from this point.
    CPoint origin;
    // Pixels per formation unit. Across the third's width, 1000 units span it; down the map's
    // height, 2000 units span it.
    float xFactor = 0, yFactor = 0;
    // Side 0 faces 2 and any other side faces 6. Preview icons take this as both their row and
    // their facing.
    int facing = 2;
};
// Side 0 gets the left third of the map and any other side the right third. For example, on the
// narrow map side 0 spans 394..590, giving xFactor 0.196, yFactor 0.1945 and origin (492, 226).
// Side 1 spans 786..982, with origin x 884.
PreviewFrame FrameFor(const CRect& map, int side) {
    PreviewFrame f;
    int left = side == 0 ? map.left : map.left + 2 * (map.right - map.left) / 3;
    int right = side == 0 ? map.left + (map.right - map.left) / 3 : map.right;
    f.xFactor = float((right - left) * 0.001);
    f.yFactor = float((map.bottom - map.top) * 0.0005);
    f.origin = CPoint((left + right) / 2, (map.top + map.bottom) / 2);
    f.facing = side == 0 ? 2 : 6;
    return f;
}
}  // namespace

// ---------------------------------------------------------------------------
// State

void CTacticState::Reset() {
    // Only selections, pages and popups are cleared here. slotRects, mapArea and portraitCount are
    // filled in afterwards by InitTacticMode. The cached ground map is not touched, so
    // DeploymentGround keeps it across resets.
    for (int i = 0; i < kTacticSlots; ++i) {
        slotGenerals[i] = -1;
        slotHome[i] = CPoint(-1, -1);
    }
    armyFormationId = postureFormationId = -1;
    postureMask = kFirstPostureMask;
    selectedSlot = previousSlot = -1;
    draggedIcon = hitIcon = pressedButton = -1;
    commanderId = -1;
    offered.clear();
    pageGenerals.clear();
    // Pages are counted from 1, and pageCount is never below 1.
    page = pageCount = 1;
    commanderPlaced = 0;
    rowCounts[0] = rowCounts[1] = 0;
    lines[0] = lines[1] = nullptr;
    sideChoice = 2;
    lastPopup = -1;
    strengthSlot = -1;
    strengthRect.SetRectEmpty();
    nameShown = -1;
    nameRect.SetRectEmpty();
}

// The first rectangle holding the point wins. A point outside every slot gives -1.
int CTacticState::SlotAt(CPoint p) const {
    for (int i = 0; i < kTacticSlots; ++i)
        if (slotRects[i].PtInRect(p)) return i;
    return -1;
}

// Counts the slots that hold a general, that is, every entry not equal to -1.
int CTacticState::FilledSlots() const {
    return int(std::count_if(std::begin(slotGenerals), std::end(slotGenerals), [](int g) { return g != -1; }));
}

// The state is created on first use, so any method can call this even before InitTacticMode runs.
CTacticState& COrvaneView::GetTacticState() {
    if (!m_pTactic) m_pTactic = std::make_unique<CTacticState>();
    return *m_pTactic;
}

// ---------------------------------------------------------------------------
// Entry and exit

BOOL COrvaneView::InitTacticMode() {
    CTacticState& t = GetTacticState();
    COrvaneDoc* doc = GetDocument();
    // The screen deploys a chosen battle: both clans and their generals.
    if (!doc || doc->m_nations.GetNameByID(BattleClans[0]).IsEmpty() ||
        doc->m_nations.GetNameByID(BattleClans[1]).IsEmpty())
        return FALSE;
    // Against a peer every draw of this screen is the player's own: the
    // shared generator keeps the seed and count both games agreed on.
    CLocalDraws local(IsConnected());
    // A battle of its own: the generator starts from the clock.
    GameSrand(uint32_t(CTime::GetCurrentTime().GetTime()));
    // Reset runs after the battle checks and the seeding. The layout for the screen's width is
    // then copied in.
    t.Reset();
    t.scenario = BattleMap;
    bool narrow = m_nScreenWidth <= 1024;
    for (int i = 0; i < kTacticSlots; ++i) t.slotRects[i] = narrow ? kNarrowSlots[i] : kWideSlots[i];
    t.mapArea = narrow ? kNarrowMap : kWideMap;
    t.portraitCount = narrow ? 13 : 19;

    // The loaders run in a fixed order. LoadTacticButtons comes after SetupSideGenerals because it
    // reads the pageCount that SetupSideGenerals computes.
    LoadWorldDots();
    LoadDivStrengthFlags();
    LoadTacticSymbols();
    LoadTacticLines();
    SetupSideGenerals();
    LoadTacticButtons();
    CString data = doc ? doc->GetDataPath() : CString("Data\\");
    ShowTacticMap(GetMapDataName(data, BattleMap, m_nScreenWidth), FALSE);

    // A new army for the player: divisions 0..14, one per slot.
    int own = LocalSide & 1;
    // Any selected division is cleared before the army is built again.
    SelectDivision(nullptr, TRUE, FALSE);
    NewBattleArmy(own, kTacticSlots - 1);
    // Only the first kTacticPreviewSlots slots get preview icons, 40 to a slot. CreateSlotSprites
    // adds none when the preview sprite set is not already among the sprites.
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot) CreateSlotSprites(slot, own);
    SetupEnemyArmy(FALSE);

    // After Reset no formation is chosen yet, so DeployDivisions picks the first one.
    // ShowFormationPicture follows, since it shows the picture of that choice.
    DeployDivisions(FALSE, FALSE, TRUE);
    ShowFormationPicture(FALSE);
    UpdateTacticButtons();
    return TRUE;
}

// All buttons, icons and sprites are deleted. The line pointers are nulled because the icons they
// pointed to are gone. The rest of the tactic state stays until the next Reset.
void COrvaneView::ExitTacticMode() {
    SelectDivision(nullptr, TRUE, FALSE);
    GetButtons().DeleteAll();
    GetIcons().DeleteAll();
    GetSprites().DeleteAll();
    CTacticState& t = GetTacticState();
    t.lines[0] = t.lines[1] = nullptr;
    t.draggedIcon = t.hitIcon = t.pressedButton = -1;
    // A wait left on this deployment is no business of the next.
    DeployWaitLeftOwed = DeployPeerLeft = 0;
}

// Each button has a position for the narrow layout and another for the wide layout.
void COrvaneView::LoadTacticButtons() {
    struct Button {
        int id;
        const char* picture;
        int x1024, y1024, x1280, y1280;
    };
    static const Button kFixed[] = {
        {kTacticStrike, "Cmb Strike", 24, 387, 47, 502},
        {kTacticDelay, "Cmb Delay", 24, 412, 47, 529},
    };
    // Against a peer the host may take both games back to the roster: OK
    // moves aside for a Back button.
    static const Button kAlone[] = {{kTacticOK, "Cmb OK Med", 806, 435, 1055, 585}};
    static const Button kWithBack[] = {
        {kTacticOK, "Cmb OK Med", 741, 435, 990, 585},
        {kTacticCancel, "Cmb Cancel Med", 875, 435, 1119, 585},
    };
    // The old buttons go first, so calling this again does not add duplicates.
    GetButtons().DeleteAll();
    bool narrow = m_nScreenWidth <= 1024;
    auto add = [&](const auto& buttons) {
        for (const Button& b : buttons)
            AddCommandButton(b.id, b.picture, narrow ? b.x1024 : b.x1280, narrow ? b.y1024 : b.y1280, TRUE);
    };
    add(kFixed);
    // The host check is made only when connected, so NetSession is not read in a game played
    // alone.
    if (IsConnected() && NetSession->m_bIsHost) add(kWithBack);
    else add(kAlone);
    COrvaneDoc* doc = GetDocument();
    int own = LocalSide & 1;
    // The clan's name completes the page turners' picture name. Without a document it is empty.
    CString clan = doc ? doc->m_nations.GetNameByID(BattleClans[own]) : CString();
    // The page turners only when the generals fill more than one page: on
    // a single page they would turn nothing.
    CString flip = CString(kTacticFlipPrefix) + clan;
    if (GetTacticState().pageCount > 1) {
        AddCommandButton(kTacticNextPage, flip, narrow ? 38 : 670, narrow ? 484 : 652, TRUE);
        AddCommandButton(kTacticPreviousPage, flip, narrow ? 38 : 52, narrow ? 676 : 652, TRUE);
    }
    // The pictures of every button added above are loaded in one pass, from the Cmb path and at
    // the screen's colour depth.
    GetButtons().LoadAll(doc ? doc->GetCmbPath() : CString("Pictures\\Cmb\\"), m_nColourDepth, nullptr);
}

// Each dot picture is loaded as a grid of kDotColumns by kDotRows under its own sprite id. The
// result is always TRUE.
BOOL COrvaneView::LoadWorldDots() {
    COrvaneDoc* doc = GetDocument();
    const CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    for (const WorldDot& d : kWorldDots)
        LoadSpriteSet(pictures + d.name + ".giz", FALSE, d.sprite, kDotColumns, kDotRows, -1);
    return TRUE;
}

void COrvaneView::LoadTacticLines() {
    // Wide screens get no lines, so both pointers stay null. SetupSideGenerals checks them for
    // null before use.
    if (m_nScreenWidth > 1024) return;
    CTacticState& t = GetTacticState();
    COrvaneDoc* doc = GetDocument();
    CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    const int ys[2] = {531, 600};
    for (int i = 0; i < 2; ++i) {
        // The line icons have id 0 and start disabled. SetupSideGenerals enables each one only
        // under a row that shows portraits.
        CSprite* s = LoadSpriteSet(pictures + kTacticLinePictures[i] + ".giz", TRUE, 0, 1, 1, -1);
        if (!s) continue;
        t.lines[i] = AddIcon(s, 112, ys[i], 0, TRUE, 0, 24, 40, 29, 42);
        t.lines[i]->m_bEnabled = FALSE;
    }
}

// ---------------------------------------------------------------------------
// Slots

void COrvaneView::ReleaseTacticSlot(int slot) {
    // Undoes a slot completely: its preview is redrawn as empty, its general is released, the
    // commander is dropped when the slot is 0, and the strength display is cleared if it showed
    // this slot.
    CTacticState& t = GetTacticState();
    CArmy* army = Armies[LocalSide & 1];
    // PlaceDivisionFormation ignores slots from kTacticPreviewSlots up, so releasing one of those
    // changes only the data.
    PlaceDivisionFormation(slot, kPreviewEmpty, LocalSide & 1);
    if (CDivision* d = army ? army->GetDivision(slot, FALSE) : nullptr) d->ReleaseGeneral();
    if (slot == 0 && army) army->SetCommander(nullptr);
    t.slotGenerals[slot] = -1;
    if (t.strengthSlot == slot) ShowDivisionStrength(-1, FALSE);
    DrawDivisionSymbol(slot);
}

// With moveMarkers set, the first other slot holding this general is released first, so a general
// sits in one slot at most.
void COrvaneView::AssignDivisionSlots(int general, int slot, BOOL moveMarkers) {
    CTacticState& t = GetTacticState();
    if (moveMarkers) {
        for (int i = 0; i < kTacticSlots; ++i) {
            if (i == slot || t.slotGenerals[i] != general) continue;
            ReleaseTacticSlot(i);
            break;
        }
    }
    // An out-of-range slot, such as -1, stops here after the release, so the call only takes the
    // general out.
    if (slot < 0 || slot >= kTacticSlots) return;
    t.slotGenerals[slot] = general;
    CArmy* army = Armies[LocalSide & 1];
    COrvaneDoc* doc = GetDocument();
    CDivision* d = army ? army->GetDivision(slot, FALSE) : nullptr;
    if (d && doc) {
        // Whoever the slot held gives his captains back first: a general
        // built again (another arm) takes his own again.
        d->ReleaseGeneral();
        // CreateBattalions builds the division's battalions from the persons for this general. In
        // slot 0, the division's general becomes the army's commander.
        d->CreateBattalions(general, doc->m_persons);
        if (slot == 0) army->SetCommander(d->m_general);
    }
    if (moveMarkers) PlaceDivisionFormation(slot, kPreviewSelected, LocalSide & 1);
    // The old selection moves to previousSlot, and this slot becomes the selected one.
    t.previousSlot = t.selectedSlot;
    t.selectedSlot = slot;
}

// Icon ids run from base + 40 * slot to base + 40 * slot + 39. PlacePreviewSlot addresses each one
// as 10 * row + unit. Icons start off-screen, disabled, with key -1, until they are placed.
void COrvaneView::CreateSlotSprites(int slot, int side) {
    if (slot < 0 || slot >= kTacticPreviewSlots) return;
    bool own = side == (LocalSide & 1);
    CSprite* set = GetSprites().Find(own ? kPreviewPlaced : kPreviewEnemy);
    if (!set) return;
    int base = (own ? kOwnPreviewBase : kEnemyPreviewBase) + 40 * slot;
    for (int i = 0; i < 40; ++i) {
        CIcon* icon = AddIcon(set, -1000, -1000, base + i, TRUE, 0, 24, 40, 29, 42);
        icon->m_nPhaseColumn = 0;
        icon->m_nPhaseRow = icon->m_nFacing = own ? 2 : 6;
        icon->m_dKey = -1.0;
        icon->m_bEnabled = FALSE;
    }
}

// Moves the preview soldiers of one slot to where the formation puts them,
// scaled into the army's third of the map; `pictureSet` (0: keep) decides
// their look, by whether the division has that battalion and unit.
// `s` is where the division stands, from the army point (StartOffsets).
static void PlacePreviewSlot(COrvaneView& view, CIconList& icons, const CFormationLists& lists,
                             const CArmyFormation& army, int slot, CPoint s, const PreviewFrame& f,
                             const CRect& mapArea, int base, const CDivision* division, CSprite* look, CSprite* empty,
                             bool showMen) {
    // When the army formation gives this slot no known division formation, none of its icons move.
    const CDivFormation* div = lists.div.FindByID(army.GetDivFormationID(slot));
    if (!div) return;
    // The slot's entry for the army's facing gives the facing of the division.
    int divFacing = army.GetSlotValue(slot, f.facing);
    // Battalions are collected in list order, so that row i can be matched against the i-th
    // battalion.
    std::vector<const CBattalion*> battalions;
    if (division)
        for (POSITION pos = division->m_battalions.GetHeadPosition(); pos;)
            battalions.push_back(division->m_battalions.GetBattalion(pos));
    for (int row = 0; row < CDivFormation::kRows; ++row) {
        const CBattFormation* batt = lists.batt.FindByID(div->GetBattFormationID(row));
        if (!batt) continue;
        // A soldier's point is the sum of the division offset s, the row offset r and the unit
        // offset p, scaled and truncated. For example, s.x = -200, r.x = 50 and p.x = 10 with
        // xFactor 0.196 and origin 492 give 492 + int(-27.44) = 465.
        CPoint r = div->GetSlotPoint(row, divFacing);
        int battFacing = div->GetSlotCode(row, divFacing);
        for (int u = 0; u < CBattFormation::kRows; ++u) {
            CIcon* icon = icons.FindById(base + 40 * slot + 10 * row + u);
            if (!icon) continue;
            CPoint p = batt->GetSlotPoint(u, battFacing);
            int x = f.origin.x + int((s.x + r.x + p.x) * f.xFactor);
            int y = f.origin.y + int((s.y + r.y + p.y) * f.yFactor);
            // A null look keeps the sprites as they are. Otherwise a unit the division really has
            // gets the look, and any other unit gets the empty sprite.
            if (look) {
                bool exists = row < int(battalions.size()) && u < battalions[size_t(row)]->m_units.GetCount();
                icon->m_pSprite = exists ? look : empty;
            }
            icon->m_nPhaseColumn = 0;
            icon->m_nPhaseRow = icon->m_nFacing = f.facing;
            icon->SetPosition(x, y, TRUE);
            // The key ties the icon to its slot. CreateSlotSprites set it to -1.
            icon->m_dKey = double(slot);
            // The player's own divisions show as their symbols, one to a
            // division (DrawDivisionSymbol); their men only carry the places.
            CRect rect = icon->GetRect();
            // Only the enemy's men are shown, and only those lying wholly inside the map.
            icon->m_bEnabled = showMen && LiesWhollyInside(rect, mapArea);
            // Using y as depth makes soldiers lower on the screen draw over those above them.
            icon->SetDepth(y, TRUE);
        }
    }
    (void)view;
}

// The local side uses the chosen formation. The enemy, or a side with no choice yet, gets a random
// pick from the list, drawn locally when connected.
void COrvaneView::PlaceDivisionFormation(int slot, int pictureSet, int side) {
    if (slot < 0 || slot >= kTacticPreviewSlots) return;
    CLocalDraws local(IsConnected());
    CTacticState& t = GetTacticState();
    CIcon* map = GetIcons().FindById(kTacticMapIcon);
    // The map icon's rectangle is preferred, and mapArea is used when the map icon is missing.
    CRect mapRect = map ? map->GetRect() : t.mapArea;
    PreviewFrame f = FrameFor(mapRect, side);
    const CArmyFormation* formation = nullptr;
    if (side == (LocalSide & 1) && t.armyFormationId != -1)
        formation = FormationLists.army.GetFormation(t.armyFormationId);
    if (!formation) formation = FormationLists.army.PickRandom(0x20000000, nullptr);
    if (!formation) return;
    CArmy* army = Armies[side & 1];
    const CDivision* division = army ? army->GetDivision(slot, FALSE) : nullptr;
    const CPoint at = StartOffsets(*this, *formation, side)[size_t(slot)];
    // The icon base and the visibility of the men both follow the side: own men stay hidden, enemy
    // men are shown.
    PlacePreviewSlot(*this, GetIcons(), FormationLists, *formation, slot, at, f, t.mapArea,
                     side == (LocalSide & 1) ? kOwnPreviewBase : kEnemyPreviewBase, division,
                     GetSprites().Find(pictureSet), GetSprites().Find(kPreviewEmpty), side != (LocalSide & 1));
    if (side == (LocalSide & 1)) DrawDivisionSymbol(slot);
    DrawTacticSprites();
}

// Works one of three ways. With a formation chosen and no posture cycle, it steps to the next or
// previous formation. With a posture cycle, it changes the posture. With nothing chosen yet, it
// makes the first choice.
void COrvaneView::DeployDivisions(BOOL postureCycle, BOOL redraw, BOOL forward) {
    CLocalDraws local(IsConnected());
    CTacticState& t = GetTacticState();
    int side = LocalSide & 1;
    CArmy* army = Armies[side];
    if (!army) return;
    CArmyFormationList& list = FormationLists.army;
    CIcon* map = GetIcons().FindById(kTacticMapIcon);
    CRect mapRect = map ? map->GetRect() : t.mapArea;
    PreviewFrame f = FrameFor(mapRect, side);

    CArmyFormation* choice = nullptr;
    bool postureFound = false;
    // Skipped ids are stepped past. The guard, set to the list's length, ends the loop even if
    // every formation were skipped. If the result is still a skipped id or none, the current
    // formation is kept.
    if (t.armyFormationId != -1 && !postureCycle) {
        auto step = [&](int id) {
            return forward ? list.GetNextFormation(id, t.scenario, 0, side) : list.GetPreviousFormation(id, t.scenario, 0, side);
        };
        choice = step(t.armyFormationId);
        for (int guard = list.GetCount(); choice && SkippedInCycle(choice->m_nID) && guard > 0; --guard)
            choice = step(choice->m_nID);
        if (choice && SkippedInCycle(choice->m_nID)) choice = nullptr;
        if (!choice) choice = list.GetFormation(t.armyFormationId);
        t.postureFormationId = -1;
    } else if (t.armyFormationId != -1) {
        // With no posture formation yet, the mask advances cyclically, and an unknown mask
        // restarts at the first entry. For example, the entry at index 8 steps to (8 + 1) % 9 = 0.
        // An existing posture formation is applied again with mask 0.
        if (t.postureFormationId == -1) {
            const DWORD* at = std::find(std::begin(kPostureCycle), std::end(kPostureCycle), t.postureMask);
            size_t next = at == std::end(kPostureCycle) ? 0 : size_t(at - kPostureCycle + 1) % std::size(kPostureCycle);
            t.postureMask = kPostureCycle[next];
            choice = list.ApplyFormation(t.armyFormationId, t.postureMask);
        } else {
            choice = list.ApplyFormation(t.postureFormationId, 0);
        }
        // A posture result is stored in postureFormationId, so armyFormationId stays the base
        // formation that later cycles start from.
        postureFound = choice != nullptr;
        if (!choice) {
            choice = list.GetFormation(t.armyFormationId);
            t.postureFormationId = -1;
        }
    } else {
        // A network battle starts every player in the same shape, and no
        // general's own formation: Wave, or the battlefield's own.
        const bool networked = IsConnected();
        // The commander shapes the choice only offline. Online it is null.
        CPerson* commander = networked ? nullptr : army->GetCommander();
        int field = BattleMap;
        if (GetBattlefieldFlag(side, field) || GetBattlefieldWeatherFlag(side, field))
            choice = list.GetByTypeAndSide(field, 0, commander, side);
        else if (networked)
            choice = list.GetFormation(ArmyFormationID::kWave);
        else
            choice = list.GetByTypeAndSide(-1, 0, commander, side);
        t.postureFormationId = -1;
    }
    // When nothing is found, the army, the ids and the previews stay as they were.
    if (!choice) return;
    army->m_formation = choice;
    army->m_formationList = &list;
    if (postureFound)
        t.postureFormationId = choice->m_nID;
    else
        t.armyFormationId = choice->m_nID;

    // All preview slots move to the new formation's places. They have no look and no division, so
    // their sprites stay and all stay hidden. Own divisions show through DrawDivisionSymbols
    // instead.
    const std::array<CPoint, 12> offsets = StartOffsets(*this, *choice, side);
    for (int slot = 0; slot < kTacticPreviewSlots; ++slot)
        PlacePreviewSlot(*this, GetIcons(), FormationLists, *choice, slot, offsets[size_t(slot)], f, t.mapArea,
                         kOwnPreviewBase, nullptr, nullptr, nullptr, false);
    DrawDivisionSymbols();
    RedrawRect(&mapRect, &GetIcons());
    if (redraw) Render(&mapRect, FALSE);
}

// The formation pick comes first, then three CountedRand draws in a fixed order, so a shared
// generator stays in step. Facing 2 gives x in 2000..2750 and facing 6 gives x in 250..1000. The
// countdown is (100..120) * 6, that is, 600..720.
CDetachmentPlace PlanDetachment(const CDivFormationList& formations, int armyFacing) {
    CDetachmentPlace place;
    if (const CDivFormation* pick = formations.PickRandom(2)) place.formation = pick->m_nID;
    // For other facings only the formation is set. PlaceArmyAt then parks a division whose
    // countdown is not above zero.
    if (armyFacing != 2 && armyFacing != 6) return place;
    // Beyond the enemy's line, and after 600 to 720 ticks.
    place.at.x = CountedRand() % 751 + (armyFacing == 2 ? 2000 : 250);
    const bool south = CountedRand() % 2 == 0;
    place.at.y = south ? -1000 : 3000;
    place.facing = south ? 4 : 0;
    place.countdown = int((CountedRand() % 21 + 100) * 6.0);
    return place;
}

// The altitude map is cached per battlefield and loaded again only when BattleMap changes or none
// exists. A failed load is not retried for the same map and gives nullptr every time.
const CAltitudeMap* DeploymentGround(COrvaneView& view) {
    CTacticState& t = view.GetTacticState();
    if (t.groundMap != view.BattleMap || !t.ground) {
        COrvaneDoc* doc = view.GetDocument();
        const CString data = doc ? doc->GetDataPath() : CString("Data\\");
        t.ground = std::make_shared<CAltitudeMap>();
        t.ground->Load(GetDataMapName(data, view.BattleMap));
        t.groundMap = view.BattleMap;
    }
    return t.ground->IsLoaded() ? t.ground.get() : nullptr;
}

// Absolute division points become offsets from the army point. For example, a division at (2100,
// 1400) with the army at (2000, 1000) gives (100, 400). The preview adds these offsets to the
// frame's origin.
std::array<CPoint, 12> StartOffsets(COrvaneView& view, const CArmyFormation& formation, int side) {
    const int s = side & 1;
    const CPoint army(StartPlaces::kArmyX[s], StartPlaces::kArmyY);
    std::array<CPoint, 12> at = StartPlaces::DivisionPoints(view.FormationLists, formation, army,
                                                            StartPlaces::kArmyFacing[s], DeploymentGround(view));
    for (CPoint& p : at) p = CPoint(p.x - army.x, p.y - army.y);
    return at;
}

// Gives false when no formation is chosen or the slot has no preview. Otherwise it gives the
// division's start in screen pixels, scaled the same way as its soldiers but without their row and
// unit offsets.
bool OwnStartOnMap(COrvaneView& view, int slot, CPoint& out) {
    CTacticState& t = view.GetTacticState();
    const CArmyFormation* formation =
        t.armyFormationId != -1 ? view.FormationLists.army.GetFormation(t.armyFormationId) : nullptr;
    if (!formation || slot < 0 || slot >= kTacticPreviewSlots) return false;
    const int side = view.LocalSide & 1;
    CIcon* map = view.GetIcons().FindById(kTacticMapIcon);
    const PreviewFrame f = FrameFor(map ? map->GetRect() : t.mapArea, side);
    const CPoint at = StartOffsets(view, *formation, side)[size_t(slot)];
    out = CPoint(f.origin.x + int(at.x * f.xFactor), f.origin.y + int(at.y * f.yFactor));
    return true;
}

// With no current formation the id is -2. The division points come from the same DivisionPoints as
// the preview, but at the real army point and facing, so each division starts where the screen
// showed it.
BOOL COrvaneView::PlaceArmyAt(int side, int x, int y, int facing) {
    CArmy* army = Armies[side & 1];
    if (!army) return TRUE;
    int formationId = army->m_formation ? army->m_formation->m_nID : -2;
    army->m_armyPoint = CPoint(x, y);
    army->Setup(&FormationLists.army, formationId, nullptr, x, y, facing);
    const CArmyFormation* formation = army->m_formation;
    // Each division where the deployment screen showed it.
    std::array<CPoint, 12> places{};
    if (formation)
        places = StartPlaces::DivisionPoints(FormationLists, *formation, CPoint(x, y), facing, DeploymentGround(*this));
    for (POSITION pos = army->m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = army->m_divisions.GetDivision(pos);
        int index = d->GetIndex();
        CPoint at(-5000, -5000);
        int divFacing = facing;
        int divFormation = -1;
        // Divisions with a preview take their place from the formation. Other slots become
        // detachments. Any index beyond the slots stays parked at (-5000, -5000) with no
        // formation.
        if (index < kTacticPreviewSlots && formation) {
            at = places[size_t(index)];
            divFormation = formation->GetDivFormationID(index);
            divFacing = formation->GetSlotValue(index, facing);
        } else if (index < kTacticSlots) {
            const CDetachmentPlace place = PlanDetachment(FormationLists.div, facing);
            divFormation = place.formation;
            if (place.countdown > 0) {
                at = place.at;
                divFacing = place.facing;
                d->m_detachCountdown = place.countdown;
            }
        }
        d->Setup(&FormationLists.div, divFormation, nullptr, at.x, at.y, divFacing);
        d->SetupBattalions(&FormationLists.batt);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// The generals of the player's side

void COrvaneView::SetupSideGenerals() {
    CTacticState& t = GetTacticState();
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    bool narrow = m_nScreenWidth <= 1024;
    int clan = BattleClans[LocalSide & 1];
    // Only the first call picks the commander and the offered generals. Later calls just rebuild
    // the current page from offered.
    if (t.commanderId == -1) {
        CPersonList candidates;
        doc->m_persons.CollectCandidates(clan, candidates, INT_MAX, 0, true);
        // With no candidates the call returns early and commanderId stays -1, so the next call
        // tries again.
        if (candidates.IsEmpty()) return;
        POSITION head = candidates.GetHeadPosition();
        CPerson* commander = candidates.GetPerson(head);
        t.commanderId = commander->id;
        for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
            CPerson* p = doc->m_persons.GetPerson(pos);
            // A general is offered if he reports to the commander, or if he shares the commander's
            // own commander when that is not 0.
            if (p != commander && p->clan == clan && p->alive && p->IsVeteran() &&
                (p->commanderId == commander->id ||
                 (commander->commanderId != 0 && p->commanderId == commander->commanderId)))
                t.offered.push_back(p->id);
        }
        int perPage = narrow ? 12 : 18;
        // The page count is a ceiling division. For example, 25 offered generals at 12 to a page
        // give (25 + 11) / 12 = 3 pages, and none give 1.
        t.pageCount = std::max(1, int((t.offered.size() + size_t(perPage) - 1) / size_t(perPage)));
        CPerson* shown = doc->m_persons.FindByID(t.commanderId);
        if (!GetIcons().FindById(kPortraitIconBase + t.commanderId))
            ShowPortrait(shown, kCommanderPortraitAt[narrow ? 0 : 1].x, kCommanderPortraitAt[narrow ? 0 : 1].y, FALSE);
    }
    // The page: two rows of portraits.
    int perRow = narrow ? 6 : 9;
    int perPage = 2 * perRow;
    t.pageGenerals.clear();
    t.rowCounts[0] = t.rowCounts[1] = 0;
    // Pages are counted from 1, so page 2 with 12 to a page starts at offered[12].
    size_t first = size_t((t.page - 1) * perPage);
    for (size_t i = first; i < t.offered.size() && i < first + size_t(perPage); ++i) {
        int k = int(i - first);
        // For example, index 7 in the narrow layout, with 6 to a row, is row 1, column 1, at x =
        // 167 + 74 = 241.
        int row = k / perRow, column = k % perRow;
        int x = narrow ? 167 + 74 * column : 50 + 77 * column;
        int y = kGalleryRowTop[narrow ? 0 : 1][row];
        int id = t.offered[i];
        t.pageGenerals.push_back(id);
        // A general already in a slot shows there, not on the page.
        if (std::find(std::begin(t.slotGenerals), std::end(t.slotGenerals), id) != std::end(t.slotGenerals)) continue;
        ++t.rowCounts[row];
        if (!GetIcons().FindById(kPortraitIconBase + id)) ShowPortrait(doc->m_persons.FindByID(id), x, y, FALSE);
    }
    // A line is shown only under a row that has portraits, and only while the commander is
    // unplaced.
    for (int i = 0; i < 2; ++i)
        if (t.lines[i]) t.lines[i]->m_bEnabled = t.rowCounts[i] > 0 && !t.commanderPlaced;
}

CRect COrvaneView::DeploymentStatisticsRoom() const {
    // The open ground right of the formation's card, at its top (the log
    // takes its foot), a plate's margin clear of the card's gold frame and
    // of the screen's edge, which has no frame here: the figures of a whole
    // run's battles fit in the small letters.
    const TacticNameArea& room = kTacticLogRoom[m_nScreenWidth > 1024 ? 1 : 0];
    // Screens wider than 1024 use the second entry of kTacticLogRoom. The rectangle runs from the
    // room's left edge, less the pad and one more pixel, to the screen's width less the same
    // amount.
    return CRect(room.left - kNoticePad - 1, room.top, m_nScreenWidth - kNoticePad - 1, room.bottom);
}
