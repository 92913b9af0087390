// Entering the battle mode: the loading picture, the battle's sprites, the
// battlefield with its terrain objects and path grids, the armies placed
// with their pictures, the panel with its portraits, and the first frame.
// Leaving it frees all of that again.
#include <algorithm>
#include <ctime>

#include "Animate/BattlePictureNames.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "Units/UnitSets.h"
#include "army/Army.h"
#include "army/ArmyAI.h"
#include "battle/ArmyLink.h"
#include "core/GameTables.h"
#include "core/Random.h"
#include "core/Helpers.h"
#include "field/BattlefieldTables.h"
#include "field/RouteDatabase.h"
#include "shell/OrvaneView.h"

namespace {
// The panel along the bottom of the battle screen and its small map.
constexpr int kPanelHeight = 128;
constexpr int kSmallMapTop = 12;
constexpr int kSmallMapWidth = 149, kSmallMapHeight = 99;
int SmallMapLeft(int screenWidth) { return screenWidth > 1024 ? 35 : 4; }

// Unit icons are first given depths in the order they are registered, so
// that the unit list keeps that order (as it does without a screen); each
// unit's first update gives it its depth on the field.
constexpr int kUnitRegistrationDepth = 1000;

// The icons of the division markers, the orientation pointer and the flags.
constexpr int kOrientationPointerId = 5000;
constexpr int kFlagIconId = 700;
// Both division markers carry the kind of the flag's sprite.
constexpr int kDivisionMarkerKind = 225;

// Map-object types of the flags: the four placeholders of a battle map
// stand for side 0's two flags and side 1's two.
constexpr int kFirstFlagType = 359, kLastFlagType = 390;
constexpr int kFirstPlaceholder = 361, kLastPlaceholder = 364;

bool IsFlagType(int type) { return type >= kFirstFlagType && type <= kLastFlagType; }

// The backings of the army's order and formation panels: sprite, depth
// just under the order cursor.
constexpr int kOrderPanelBacking = 26, kFormationPanelBacking = 25;
constexpr int kBackingDepth = 32766;

// Where the player's own army stands: the middle of its divisions on the
// field (detachments wait off it); the field's middle when none stands.
CPoint OwnArmyCentre(const CArmy* army) {
    long long x = 0, y = 0, n = 0;
    for (POSITION pos = army ? army->m_divisions.GetHeadPosition() : nullptr; pos;) {
        const CDivision* d = army->m_divisions.GetDivision(pos);
        if (!d->m_active || d->m_x < 0 || d->m_y < 0 || d->m_x >= 3000 || d->m_y >= 2000) continue;
        x += d->m_x, y += d->m_y, ++n;
    }
    return n ? CPoint(int(x / n), int(y / n)) : CPoint(1500, 1000);
}

}  // namespace

// ---- the pictures of units and features -------------------------------

void CUnitIconLink::MoveTo(int x, int y) {
    if (m_icon->m_x != x || m_icon->m_y != y) m_icon->SetPosition(x, y, TRUE);
}

void CUnitIconLink::SetDepth(int depth) {
    if (m_icon->GetDepth() != depth) m_icon->SetDepth(depth, TRUE);
}

void CUnitIconLink::SetFrame(int frame, int facing) {
    if (m_icon->m_nPhaseColumn == frame && m_icon->m_nPhaseRow == facing) return;
    m_icon->m_nPhaseColumn = frame;
    m_icon->m_nPhaseRow = facing;
    m_icon->m_nFrame = frame;
    m_icon->m_nFacing = facing;
    m_icon->Refresh(TRUE);
}

void CUnitIconLink::SetVisible(bool visible) {
    if (bool(m_icon->m_bEnabled) == visible) return;
    m_icon->m_bEnabled = visible;
    m_icon->Refresh(TRUE);
}

void CTerrainIconLink::SetFrame(int frame) {
    if (m_icon->m_nPhaseColumn == frame) return;
    m_icon->m_nPhaseColumn = frame;
    m_icon->Refresh(TRUE);
}

CBattleState::CBattleState() = default;
CBattleState::~CBattleState() {
    for (auto& link : links) link.reset();
    for (auto& army : armies) army.reset();
    grid.RemoveAll();
}

// ---- the view's battle ------------------------------------------------

CBattleState& COrvaneView::GetBattleState() {
    if (!Battle) Battle = std::make_unique<CBattleState>();
    return *Battle;
}

BOOL COrvaneView::LoadBattlePicture(const char* name, BOOL fitFrame, BOOL render, BOOL redraw) {
    COrvaneDoc* doc = GetDocument();
    CString file = (doc ? doc->GetPicturesPath() : CString("Pictures\\")) + name;
    return LoadBackground(file, fitFrame, render, redraw);
}

IUnitIcon* COrvaneView::MakeUnitIcon(int side, int kind, int) {
    const UnitSets::Spec* set = UnitSets::ForKind(kind);
    if (!Battle || !set || side < 0 || side > 1) return nullptr;
    CSprite* sprite = UnitSetSlots[side * 10 + set->slot];
    if (!sprite || sprite == s_pFallbackSprite) return nullptr;
    // The hit rectangle, the man's footprint: riders a larger one than the
    // men on foot, spearmen one of their own.
    // Its kind code is its set's slot, ten more on side 1: the whole-field
    // shot of the markers picks the icons by it.
    const int* hit = set->hit;
    const UINT code = UINT(set->slot + 10 * side);
    CIcon* icon = AddIcon(sprite, 0, 0, 0, FALSE, code, hit[0], hit[1], hit[2], hit[3]);
    icon->m_nSpriteWord = int(code);
    icon->m_nPhaseColumn = 0;
    icon->m_nPhaseRow = 2;
    icon->m_pMapSprite = UnitSetSlots[side * 10 + UnitSets::kDot.slot];
    CBattleState& b = *Battle;
    icon->SetDepth(kUnitRegistrationDepth + int(b.unitIcons.size()), FALSE);
    b.unitIcons.push_back(std::make_unique<CUnitIconLink>(icon));
    return b.unitIcons.back().get();
}

IUnitIcon* COrvaneView::MakeDivisionIcon(int spriteId) {
    CSprite* sprite = GetSprites().Find(spriteId);
    if (!Battle || !sprite || sprite == s_pFallbackSprite) return nullptr;
    CIcon* icon = AddIcon(sprite, -1000, -1000, 0, TRUE, kDivisionMarkerKind, 0, 0, 0, 0);
    icon->m_bEnabled = FALSE;
    Battle->unitIcons.push_back(std::make_unique<CUnitIconLink>(icon));
    return Battle->unitIcons.back().get();
}

BOOL COrvaneView::LoadBattleSprites() {
    COrvaneDoc* doc = GetDocument();
    const CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    const CString unitSets = doc ? doc->GetUnitSetsPath() : CString("Pictures\\Unit Sets\\");
    const CString terrain = doc ? doc->GetTerrainPicturesPath() : CString("Pictures\\Terrain\\");

    // Which kinds of unit each side fields.
    bool manyDivisions[2] = {}, manyBattalions[2] = {}, fields[2][5] = {};
    for (int s = 0; s < 2; ++s) {
        CArmy* army = Armies[s];
        if (!army) continue;
        manyDivisions[s] = army->m_divisions.GetCount() > 1;
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp;) {
            CDivision* d = army->m_divisions.GetDivision(dp);
            if (d->m_battalions.GetCount() > 1) manyBattalions[s] = true;
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                int type = d->m_battalions.GetBattalion(bp)->m_battType;
                fields[s][type >= 0 && type < 5 ? type : 0] = true;
            }
        }
    }

    const int markerIds[] = {220, 225, 226};
    for (size_t i = 0; i < std::size(kBattleMarkerPictures); ++i)
        LoadRLESprite(pictures + kBattleMarkerPictures[i].name + ".giz", markerIds[i], 1, 1);

    for (int s = 0; s < 2; ++s) {
        const CString clan = BattleClanName(s);
        for (const UnitSets::Spec& set : UnitSets::kSets) {
            bool wanted = true;
            switch (set.slot) {
            case 0: wanted = fields[s][0]; break;
            case 1: wanted = manyBattalions[s]; break;
            case 2: wanted = manyDivisions[s]; break;
            case 3: wanted = true; break;
            case 4:
            case 5: wanted = fields[s][1]; break;
            case 6: wanted = fields[s][4]; break;
            case 7: wanted = fields[s][2]; break;
            case 8: wanted = fields[s][3]; break;
            default: break;
            }
            // A battalion of an unknown type shows infantry.
            if (set.slot == 0 && !wanted && Armies[s]) {
                for (POSITION dp = Armies[s]->m_divisions.GetHeadPosition(); dp && !wanted;) {
                    CDivision* d = Armies[s]->m_divisions.GetDivision(dp);
                    for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                        int type = d->m_battalions.GetBattalion(bp)->m_battType;
                        if (type < 0 || type > 4) wanted = true;
                    }
                }
            }
            if (!wanted) continue;
            UnitSetSlots[s * 10 + set.slot] =
                LoadRLESprite(unitSets + clan + set.suffix + ".giz", set.id, set.rows, set.columns);
        }
        UnitSetSlots[s * 10 + UnitSets::kDot.slot] =
            LoadSpriteSet(unitSets + clan + UnitSets::kDot.suffix + ".giz", TRUE, UnitSets::kDot.id, 1, 1, -1);

        // The side's two flags. A clan without flags of its own flies the
        // first clan's, so its headquarters still shows.
        for (int kind = 1; kind <= 2; ++kind) {
            const int variant = kind + 2 - 2 * s;
            const int type = GetSideFlagObjectType(clan, s, kind);
            const int nation = (type - kFirstFlagType) / 4 + 1;
            const CString flagClan = NationIdFromName(clan) == nation ? clan : GetClanName(nation);
            CString name;
            name.Format("%sFlag%s%d.giz", terrain.GetString(), flagClan.GetString(), variant);
            LoadRLESprite(name, GetObjectResourceNumber(type), 1, kFlagFrames);
        }
    }

    struct Shared {
        const char* name;
        BOOL plain;
        int id, columns, rows, alpha;
    };
    static const Shared kShared[] = {
        {"Orientation Pointer", FALSE, 106, 1, 8, -1}, {"Highlight", FALSE, 20, 1, 3, -1},
        {"24Green Dot", TRUE, 21, 1, 1, -1},          {"ColorBar", FALSE, 24, 1, 6, -1},
        {"Bullet", TRUE, 23, 1, 1, -1},               {"Arrow", FALSE, 22, 1, 8, -1},
        {"Army Orders RightClick Backdrop", TRUE, 26, 1, 1, -1},
        {"army orders cmb backdrop", TRUE, 25, 1, 1, -1},
        {"Portrait\\Portrait Bottom", TRUE, 0, 1, 1, -1},
    };
    for (const Shared& p : kShared) {
        CSprite* sprite = LoadSpriteSet(pictures + p.name + ".giz", p.plain, p.id, p.columns, p.rows, p.alpha);
        if (sprite && (p.id == 25 || p.id == 26)) sprite->SetHidden(true);
    }
    static const int kEffectIds[12] = {430, 431, 432, 433, 440, 441, 442, 443, 444, 445, 446, 447};
    for (int i = 0; i < 12; ++i) LoadSpriteSet(pictures + kBattleEffectPictures[i] + ".giz", TRUE, kEffectIds[i], 1, 1, 0);
    static const int kWeatherIds[4] = {401, 402, 403, 421};
    for (int i = 0; i < 4; ++i)
        LoadSpriteSet(pictures + kWeatherPictures[i] + ".giz", TRUE, kWeatherIds[i], 1, 1, WeatherPictureAlpha(i));
    return TRUE;
}

void COrvaneView::SetLoadingBattlefieldFlags() {
    if (!Armies[0] || !Armies[1]) return;
    const int leader = GetLoadingBattlefieldFlags(BattleMap, Armies[0]->m_leading, Armies[1]->m_leading);
    // The side the field favours keeps to its ground and its computer
    // holds its line.
    for (int side = 0; side < 2; ++side) Armies[side]->m_battlefieldFlag = Armies[side]->m_leading;
    if (BattleTerrain) BattleTerrain->ApplyBattlefieldFlag(leader);
}

BOOL COrvaneView::LoadBattleMap() {
    COrvaneDoc* doc = GetDocument();
    const CString data = doc ? doc->GetDataPath() : CString("Data\\");
    const CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    const bool narrow = m_nScreenWidth <= 1024;
    CBattleState& b = GetBattleState();

    // The battlefield is the background the field area scrolls over; without
    // it there is no battle to show.
    const CString background = GetBkgndName(data, BattleMap);
    m_bFullWindow = FALSE;
    if (!LoadBackground(background, FALSE, FALSE, FALSE)) {
        ShowMessage("ERROR: The battlefield \"%s\" cannot be loaded.", background.GetString());
        m_bFullWindow = TRUE;
        return FALSE;
    }
    m_bFullWindow = FALSE;

    // The panel along the bottom with its small map, and the field area
    // above it.
    LoadFrameImage(pictures + (narrow ? "1024" : "") + "Panel.giz", FALSE);
    const int fieldHeight = m_nScreenHeight - kPanelHeight;
    m_rcFieldArea = CRect(0, 0, m_nScreenWidth, fieldHeight);
    m_rcVisible = CRect(0, 0, m_nScreenWidth, fieldHeight);
    m_rcBuffer = m_rcVisible;
    const int mapLeft = SmallMapLeft(m_nScreenWidth);
    m_rcMinimap = CRect(mapLeft, kSmallMapTop, mapLeft + kSmallMapWidth, kSmallMapTop + kSmallMapHeight);
    m_minimapOrigin = CPoint(mapLeft, fieldHeight + kSmallMapTop);
    const char* markerName = narrow ? "Frame 51 x 33.giz" : "Frame 64 x 45.giz";
    m_rcMarker = CRect(mapLeft, kSmallMapTop, mapLeft + (narrow ? 51 : 64), kSmallMapTop + (narrow ? 33 : 45));
    m_rcPreviousMarker = CRect();
    LoadMarkerSprite(pictures + markerName);
    LoadPanelSprite(GetSmallMapName(data, BattleMap), FALSE);

    b.altitude.Load(GetDataMapName(data, BattleMap));
    b.grid.Rebuild(&b.altitude);
    BattleTerrain = &b.terrain;
    // A battlefield without its features (the terrain file says what is
    // wrong with it) is no battlefield to fight on.
    if (!LoadTerrainFile(GetTerrainName(data, BattleMap), b.terrainInfo, b.terrain)) return FALSE;
    CString key = GetBattlefieldKey(BattleMap);
    ReadTerrainRectDatabase(key.Left(1));
    if (!LoadPathDatabase()) return FALSE;
    CUnit::BuildRouteGrid(b.grid, b.routes);
    return TRUE;
}

BOOL COrvaneView::ReadTerrainRectDatabase(const char* keyPrefix) {
    COrvaneDoc* doc = GetDocument();
    const CString terrainFolder = doc ? doc->GetTerrainPicturesPath() : CString("Pictures\\Terrain\\");
    const CString data = doc ? doc->GetDataPath() : CString("Data\\");
    CBattleState& b = GetBattleState();
    if (!b.terrainDB.Load(data + "terrain_rect_db.trm")) return FALSE;
    std::vector<int> resources;
    for (POSITION pos = b.terrain.GetHeadPosition(); pos;) {
        const CTerrain* t = b.terrain.GetTerrain(pos);
        const int type = GetObjectTypeFromResource(t->m_objectType);
        if (type < 0 || IsFlagType(type)) continue;
        if (std::find(resources.begin(), resources.end(), t->m_objectType) == resources.end())
            resources.push_back(t->m_objectType);
    }
    for (int resource : resources) {
        const int type = GetObjectTypeFromResource(resource);
        const CString prefix = type <= 59 ? CString(keyPrefix) : CString();
        const int frames = std::max(1, int(b.terrainDB.GetRecord(type).frameCount));
        LoadRLESprite(terrainFolder + prefix + GetObjectImageName(type, true), resource + 4500, 1, frames);
    }
    return TRUE;
}

// The picture of a feature at its place on the field (moved by the slope
// it stands on), drawn with the units: what lies lower is drawn in front.
// Null when its sprite is not loaded.
CTerrainIconLink* COrvaneView::PlaceFeatureIcon(CTerrain& t, int type, int spriteId, int iconId) {
    CBattleState& b = GetBattleState();
    CSprite* sprite = GetSprites().Find(spriteId);
    if (!sprite || sprite == s_pFallbackSprite) return nullptr;
    const CTerrainRectRecord& record = b.terrainDB.GetRecord(type);
    CPoint slope(0, 0);
    if (b.altitude.IsLoaded()) b.altitude.GetSlopeOffset(slope, t.m_x, t.m_y);
    CIcon* icon = AddIcon(sprite, t.m_x - record.originX + slope.x, t.m_y - record.originY + slope.y, iconId, FALSE,
                          0, 24, 40, 29, 42);
    icon->m_nPhaseColumn = std::max(0, int(t.m_frame));
    icon->m_nPhaseRow = 0;
    icon->SetDepth(icon->m_y + icon->m_nHeight + 16000, FALSE);
    b.terrainIcons.push_back(std::make_unique<CTerrainIconLink>(icon));
    return b.terrainIcons.back().get();
}

CString COrvaneView::BattleClanName(int side) {
    COrvaneDoc* doc = GetDocument();
    CString clan = doc ? doc->m_nations.GetNameByID(BattleClans[side]) : CString();
    if (clan.IsEmpty()) clan = GetClanName(BattleClans[side]);
    return clan;
}

CKeyPoint* COrvaneView::PlaceSideFlag(int side, int kind, int x, int y) {
    if (side < 0 || side > 1 || kind < 1 || kind > 2 || !Armies[side]) return nullptr;
    CBattleState& b = GetBattleState();
    // A clan without flags of its own flies the first clan's.
    const int type = GetSideFlagObjectType(BattleClanName(side), side, kind);
    const int resource = GetObjectResourceNumber(type);
    CKeyPoint* hq = Armies[side]->CreateHeadquarters(resource, kind - 1, x, y);
    if (!hq) return nullptr;
    CTerrainIconLink* icon = PlaceFeatureIcon(*hq, type, resource, kFlagIconId + side + 2 * (kind - 1));
    hq->Setup(b.terrainDB.GetRecord(type), &b.grid, icon);
    // The other army marches on it: its enemy headquarters of this kind.
    if (CArmy* other = Armies[1 - side]) other->m_markers[kind - 1] = hq;
    b.terrain.AddTail(hq);
    return hq;
}

std::vector<CFlagPlace> COrvaneView::TakeFlagPlaceholders(CTerrainList& terrain) {
    std::vector<CFlagPlace> places;
    for (POSITION pos = terrain.GetHeadPosition(); pos;) {
        POSITION at = pos;
        CTerrain* t = terrain.GetTerrain(pos);
        const int type = GetObjectTypeFromResource(t->m_objectType);
        if (type < kFirstPlaceholder || type > kLastPlaceholder) continue;
        places.push_back({(type - kFirstPlaceholder) / 2, (type - kFirstPlaceholder) % 2 + 1, t->m_x, t->m_y});
        terrain.RemoveAt(at);
        delete t;
    }
    return places;
}

void COrvaneView::PlaceHeadquarters(const std::vector<CFlagPlace>& places) {
    for (const CFlagPlace& p : places) PlaceSideFlag(p.side, p.kind, p.x, p.y);
}

void COrvaneView::CenterArmyAnchors() {
    for (int side = 0; side < 2; ++side) {
        CArmy* army = Armies[side];
        if (!army) continue;
        for (int kind = 1; kind <= 2; ++kind)
            if (!army->m_headquarters[kind - 1]) PlaceSideFlag(side, kind, -1000, -1000);
        army->CentreArmyPoint();
    }
}

CUnit* COrvaneView::HitTestUnitAt(int x, int y) {
    if (!Battle) return nullptr;
    CPoint p(x, y);
    ScreenToField(p);
    CObList near;
    Battle->grid.GetElementsInRect(CRect(p.x - 50, p.y - 50, p.x + 50, p.y + 50), nullptr, &near, -1);
    for (POSITION pos = near.GetHeadPosition(); pos;) {
        auto* unit = dynamic_cast<CUnit*>(near.GetNext(pos));
        auto* link = unit ? dynamic_cast<CUnitIconLink*>(unit->m_icon) : nullptr;
        if (link && link->Icon()->m_bEnabled && link->Icon()->HitTest(p.x, p.y, FALSE)) return unit;
    }
    return nullptr;
}

BOOL COrvaneView::LoadPathDatabase() {
    COrvaneDoc* doc = GetDocument();
    const CString data = doc ? doc->GetDataPath() : CString("Data\\");
    CBattleState& b = GetBattleState();
    if (b.terrainDB.GetRecord(0).frameCount <= 0) b.terrainDB.Load(data + "terrain_rect_db.trm");

    // The map's flag placeholders leave the map; the sides' headquarters
    // flags take their places.
    const std::vector<CFlagPlace> placeholders = TakeFlagPlaceholders(b.terrain);
    SetupTerrainFeatures(b.terrain, b.terrainDB, b.grid);
    for (POSITION pos = b.terrain.GetHeadPosition(); pos;) {
        CTerrain* t = b.terrain.GetTerrain(pos);
        const int type = GetObjectTypeFromResource(t->m_objectType);
        if (type < 0 || IsFlagType(type)) continue;
        if (CTerrainIconLink* icon = PlaceFeatureIcon(*t, type, t->m_objectType + 4500, 0)) t->m_icon = icon;
    }
    PlaceHeadquarters(placeholders);
    GetIcons().Resort();
    // A battlefield without its path database gets one now, from a fine
    // grid built without it: the same bytes on every machine that builds
    // it, so two players of a battle still search alike. Only that grid is
    // built for it: the field's grids and features are then set up once,
    // below, exactly as on a machine that had the file.
    const CString database = GetPathDBName(data, BattleMap);
    if (!CFile::Exists(database)) {
        b.grid.BuildFinePathGrid("");
        BuildPathDB(database);
    }
    // Both machines of a battle must search the same paths: a database
    // that is there but cannot be read refuses the battlefield rather than
    // letting this one machine search without it.
    if (!BuildBattlefieldPaths(b.grid, database)) return FALSE;
    CUnit::BuildRouteGrid(b.grid, b.routes);
    return TRUE;
}

namespace {
// The path database's progress line at the window's top left, drawn over
// what the line showed before and shown at once.
struct PathBuildProgress {
    COrvaneView& view;
    CRect shown;
    void Show(const char* text) {
        if (!shown.IsRectEmpty()) view.RedrawRect(&shown, &view.GetIcons());
        const CPoint at = view.WindowToBuffer(CPoint(10, 10));
        const CRect area = text ? view.DrawLetterText(text, at.x, at.y) : CRect();
        CRect changed = shown;
        changed.UnionRect(&changed, &area);
        shown = area;
        if (changed.IsRectEmpty()) return;
        // The window shows the buffer moved by the scroll offset.
        changed.OffsetRect(CPoint(10, 10) - at);
        view.Render(&changed, FALSE);
    }
    static void Step(double percent, void* context) {
        static_cast<PathBuildProgress*>(context)->Show(PathBuildProgressText(percent));
    }
};
}  // namespace

BOOL COrvaneView::BuildPathDB(const char* fileName) {
    CBattleState& b = GetBattleState();
    if (!b.grid.GetFineGrid()) return FALSE;
    PathBuildProgress progress{*this, CRect()};
    const BOOL built = CRouteDatabase::Build(fileName, *b.grid.GetFineGrid(), b.grid.GetPathSearch(),
                                             &PathBuildProgress::Step, &progress);
    progress.Show(nullptr);
    return built;
}

void COrvaneView::PlaceBattleMarkers() {
    const bool narrow = m_nScreenWidth <= 1024;
    const int step = narrow ? 66 : 68;
    CSprite* bottom = GetSprites().Find(0);
    CSprite* redX = GetSprites().Find(220);
    CSprite* bar = GetSprites().Find(24);
    for (int k = 0; k < 15; ++k) {
        CDivisionSlot& slot = DivisionSlots[k];
        if (slot.Column == 255) continue;
        const int x = slot.Column * step + (narrow ? 171 : 235);
        CSprite* portrait = LoadSpriteSet(slot.Portrait, TRUE, 500 + k, 1, 1, -1);
        slot.PortraitSprite = portrait;
        const bool detachment = k >= 12;
        int y = 12;
        if (portrait) {
            slot.PortraitIcon = AddIcon(portrait, x, y, 500 + k, TRUE, 0, 24, 40, 29, 42, &GetFrameIcons());
            slot.PortraitIcon->m_bEnabled = !detachment;
            y += portrait->GetHeight();
        }
        if (bottom) {
            CIcon* under = AddIcon(bottom, x, y, 520 + k, TRUE, 0, 24, 40, 29, 42, &GetFrameIcons());
            under->m_bEnabled = !detachment;
        }
        if (redX && redX != s_pFallbackSprite) {
            slot.RedX = AddIcon(redX, x, 12, 540 + k, FALSE, 0, 24, 40, 29, 42, &GetFrameIcons());
            slot.RedX->m_bEnabled = FALSE;
        }
        // The strength bar: sixty segments a column apart, each one
        // column of the bar's picture, under the portrait and clear above
        // the column's order markers (which a redrawn bar would paint
        // over).
        if (bottom) y += bottom->GetHeight();
        CArmy* army = Armies[LocalSide & 1];
        CDivision* division = army ? army->GetDivision(k, FALSE) : nullptr;
        if (!bar || !division) continue;
        constexpr int kSegments = 60;
        const int markers = kOrderMarkerRow[narrow ? 0 : 1] - m_frameOffset.y;
        const int barTop = std::min(y + 2, markers - 1 - bar->GetHeight());
        slot.Meter = std::make_unique<CDivisionMeter>(kSegments, 0, 0, 0, 0, division);
        for (int i = 0; i < kSegments; ++i) {
            auto* segment = new CIcon(bar, CRect(24, 40, 29, 42), 0, 1, bar->GetHeight());
            segment->SetPosition(x + 3 + i, barTop, FALSE);
            segment->m_bStatic = FALSE;
            segment->m_nId = 600 + k;
            slot.Meter->SetMeter(segment, i);
        }
        slot.MeterRect = CRect(x + 3, barTop, x + 3 + kSegments, barTop + bar->GetHeight());
        slot.Meter->Update();
    }
}

void COrvaneView::UpdateDivisionMeters(BOOL all) {
    for (CDivisionSlot& slot : DivisionSlots) {
        if (!slot.Meter || (!slot.Meter->Update() && !all)) continue;
        ComposeFrame(&slot.MeterRect, &slot.Meter->GetIcons());
        Render(&slot.MeterRect, TRUE);
    }
}

BOOL COrvaneView::InitBattleMode() {
    KeyboardReady = 0;
    MouseReady = 0;
    BattleReady = 0;
    BattleLoadStart = DWORD(std::clock());
    SetTimerInterval1(0);
    if (IsConnected()) SetTimerInterval3(0);
    while (::ShowCursor(FALSE) >= 0) {
    }

    // The loading picture stays up while the rest loads.
    m_bFullWindow = TRUE;
    LoadBattlePicture(CString(m_nScreenWidth <= 1024 ? "1024" : "") + kLoadingScreenPicture + ".giz", FALSE, TRUE,
                      TRUE);

    GameMode = MODE_BATTLE;
    // The display switches as the player left them.
    if (COrvaneDoc* doc = GetDocument()) {
        DisplaySwitchA = doc->GetRoster().DisplayOptionA;
        DisplaySwitchB = doc->GetRoster().DisplayOptionB;
    }
    ApplyDisplaySwitches();
    ShiftHeld = 0;
    CtrlHeld = 0;
    LoadModeSounds();
    std::fill(std::begin(UnitSetSlots), std::end(UnitSetSlots), nullptr);
    for (CDivisionSlot& slot : DivisionSlots) slot = CDivisionSlot();
    OverlayFlags = 0;
    PanelDivision = -1;
    // Nothing the player had under way in an earlier battle carries into
    // this one: neither its selection nor its waiting order, nor its
    // results.
    ResetBattleInput();
    for (CSideResult& r : SideResults) r.Clear();
    BattleTick = 0;
    BattleFrame = 0;
    StepCount = 1;
    // Nor is its scrolling.
    ArrowBits = 0;
    ScrollVelocityX = ScrollVelocityY = 0;
    Scrolling = 0;
    for (CRect& r : PanelRects) r.SetRectEmpty();

    CBattleState& b = GetBattleState();
    for (int s = 0; s < 2; ++s) {
        // The armies the deployment screen built, unless the battle came
        // with its own.
        if (!b.armies[s] && OwnedArmies[s]) b.armies[s] = std::move(OwnedArmies[s]);
        Armies[s] = b.armies[s].get();
        if (Armies[s]) {
            b.links[s] = std::make_unique<CArmyLink>(Armies[s]);
            BattleArmies[s] = b.links[s].get();
        }
    }
    auto fail = [&]() {
        while (::ShowCursor(TRUE) < 0) {
        }
        KeyboardReady = 1;
        MouseReady = 1;
        ExitBattleMode();
        return FALSE;
    };
    if (!Armies[0] || !Armies[1]) {
        ShowMessage("ERROR: No armies have been chosen for the battle.");
        return fail();
    }

    LoadBattleSprites();
    if (!LoadBattleMap()) return fail();
    // Which army the player commands is settled as the armies are placed.
    for (int s = 0; s < 2; ++s) {
        Armies[s]->TakeOntoGrid(b.grid);
        Armies[s]->SetBattleAI(std::make_unique<CArmyAI>());
    }
    Weather.clock = BattleDate;
    InitWeather(BattleDate);
    TakeWeatherLight();

    if (CSprite* pointer = GetSprites().Find(106)) {
        OrientationPointer = AddIcon(pointer, -1000, -1000, kOrientationPointerId, FALSE, 0, 24, 40, 29, 42);
        OrientationPointer->m_bEnabled = FALSE;
        OrientationPointer->m_nPhaseColumn = 0;
        OrientationPointer->m_nPhaseRow = 0;
        OrientationPointer->SetDepth(32767, TRUE);
    }
    // The pointer stands for an order waiting for its point: where it will
    // go and which way it will face.
    CommandCursor = OrientationPointer;
    if (!OrderCursor) OrderCursor = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_CROSS));
    for (int i = 0; i < 2; ++i) {
        PanelBackings[i] = nullptr;
        CSprite* backing = GetSprites().Find(i == 0 ? kOrderPanelBacking : kFormationPanelBacking);
        if (!backing || backing == s_pFallbackSprite) continue;
        PanelBackings[i] = AddIcon(backing, -1000, -1000, 0, TRUE, 0, 0, 0, 0, 0);
        PanelBackings[i]->m_bEnabled = FALSE;
        PanelBackings[i]->SetDepth(kBackingDepth, TRUE);
    }

    SetupBattleArmies();
    CenterArmyAnchors();
    LoadBattleButtons();
    PlaceBattleMarkers();
    SetLoadingBattlefieldFlags();
    // The units stand on the battle grid, each at the nearest free spot,
    // as in every battle, shown or not.
    PlaceBattleUnits(&b.grid, &b.routes, &b.holderRoutes);
    // Against a peer both armies' posture and skill are drawn alike, once;
    // a demo of such a battle draws them again, so its generator stays in
    // step.
    if (MakesConnectedDraws()) DrawNetArmySettings();
    IssueOpeningOrders();
    Armies[0]->ResolveDetachments();
    BattleTick = 0;

    while (::ShowCursor(TRUE) < 0) {
    }
    // The first frame: the player's own army, the panel, the buttons.
    ClearDirtyRects();
    const CPoint own = OwnArmyCentre(Armies[LocalSide & 1]);
    ScrollBattleTo(own.x, own.y);
    RedrawRect(nullptr, &GetVisibleIcons(), TRUE, FALSE);
    ComposeFrame(nullptr, &GetFrameIcons());
    DrawFrame(TRUE);
    UpdateDivisionMeters(TRUE);
    SetButtonState(0, TRUE, FALSE, FALSE);
    Render(nullptr, FALSE);
    ClearDirtyRects();

    SetTimerInterval1(-1);
    SetTimerInterval3(50);
    ResetLockstep();
    MouseReady = 1;
    KeyboardReady = 1;
    // The player's orders are taken from here on.
    BattleReady = 1;
    return TRUE;
}

void COrvaneView::ScrollBattleTo(int x, int y) {
    ScrollTo(x, y, TRUE, FALSE);
    CollectVisibleIcons();
    RedrawRect(nullptr, &GetVisibleIcons(), TRUE, FALSE);
    SetButtonState(0, TRUE, FALSE, FALSE);
    Render(nullptr, FALSE);
    DrawFrame(TRUE);
}

void COrvaneView::DrawBattleScene() {
    if (GameMode != MODE_BATTLE || !Battle) return;
    // The puffs and fog banks change with the steps; between two steps only
    // what the player moved is drawn again.
    const bool stepped = Battle->drawnFrame != BattleFrame;
    Battle->drawnFrame = BattleFrame;
    std::vector<CRect>& areas = Battle->effectAreas;
    if (stepped) {
        for (const CRect& r : areas) AddDirtyRect(r);
        areas.clear();
        for (CIconList* list : {&EffectIcons, &FogIcons})
            for (POSITION pos = list->GetHeadPosition(); pos;) {
                const CRect r = static_cast<CIcon*>(list->GetNext(pos))->GetRect();
                AddDirtyRect(r);
                areas.push_back(r);
            }
        // The light changes slowly: the field takes it a few times a second.
        if (BattleFrame % 8 == 0 && TakeWeatherLight()) AddDirtyRect(m_rcVisible);
    }
    const bool drawing = !GetDirtyRects().empty();
    FlushDirtyRects(FALSE);
    // What was drawn again may lie under an open panel.
    if (drawing && OverlayFlags) RefreshOverlayIcons();
    // The chat stands over the field: the line being typed and the lines
    // said.
    DrawBattleTextEntry(drawing);
    DrawBattleChatLines(drawing);
    // The notices of the log and the link's statistics.
    DrawBattleOverlays(drawing);
    // The small map's dots and the strength bars follow the battle a few
    // times a second.
    if (stepped && BattleFrame % 8 == 0) {
        DrawFrame(TRUE);
        UpdateDivisionMeters(FALSE);
    }
}

void COrvaneView::ExitBattleMode() {
    BattleReady = 0;
    // The selection and the waiting order point into the battle, which
    // goes now.
    ResetBattleInput();
    ClearOrderQueues();
    ClearBattleEffects();
    // The missiles in flight go with their pictures, before the icons do.
    BattleMissiles.RemoveAll();
    BattleDivisions.RemoveAll(FALSE);
    BattleBattalions.RemoveAll(FALSE);
    BattleUnits.RemoveAll(FALSE);
    for (int s = 0; s < 4; ++s) {
        BattleArmies[s] = nullptr;
        Armies[s] = nullptr;
    }
    BattleReady = 0;
    BattleTerrain = nullptr;
    BattleGrid = nullptr;
    OrientationPointer = nullptr;
    CommandCursor = nullptr;
    PanelBackings[0] = PanelBackings[1] = nullptr;
    GetVisibleIcons().RemoveAll();
    // The armies and features let go of their pictures before the
    // pictures go.
    Battle.reset();
    GetIcons().DeleteAll();
    GetFrameIcons().DeleteAll();
    GetButtons().DeleteAll();
    // The panel goes with the battle: every later render would copy it
    // over the bottom of the next screens.
    ReleaseFrameBuffer();
    for (CDivisionSlot& slot : DivisionSlots) slot = CDivisionSlot();
    std::fill(std::begin(UnitSetSlots), std::end(UnitSetSlots), nullptr);
    GetSprites().DeleteAll();
    GetAlphaSprites().DeleteAll();
    SetTimerInterval1(0);
    m_bFullWindow = TRUE;
    // The weather's shade stays on the field it fell on.
    m_dShadeAmount = 0;
    OverlayFlags = 0;
    PanelDivision = -1;
    StatisticsArea = CRect(0, 0, 0, 0);
}
