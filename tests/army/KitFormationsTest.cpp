// The kit's formation list file as the game reads it: every formation the
// game asks for is there, every chain of ids it follows ends in a
// formation, and the shapes keep divisions apart and on the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "Units/UnitSets.h"
#include "army/CommanderGuards.h"
#include "army/StartPlaces.h"
#include "field/AltitudeMap.h"
#include "field/BattlefieldTables.h"
#include "core/Helpers.h"
#include "core/Random.h"
#include "tests/support/KitFormations.h"

namespace {

std::vector<int> RootIDs() {
    std::vector<int> ids(std::begin(ArmyFormationID::kPresets), std::end(ArmyFormationID::kPresets));
    ids.push_back(ArmyFormationID::kHalfMoonAlias);
    ids.push_back(ArmyFormationID::kGeneralsOwn);
    for (int id = 113; id <= 134; ++id)
        if (IsScenarioFormation(id)) ids.push_back(id);
    return ids;
}

std::vector<const CArmyFormation*> AllArmyFormations(const CFormationLists& lists) {
    std::vector<const CArmyFormation*> all;
    for (POSITION pos = lists.army.GetHeadPosition(); pos;) all.push_back(lists.army.At(pos)), lists.army.GetNext(pos);
    return all;
}

TEST(KitFormations, EveryPresetScenarioAndGeneralsFormationIsARoot) {
    CFormationLists& lists = KitFormationLists();
    for (int id : RootIDs()) {
        const CArmyFormation* f = lists.army.GetFormation(id);
        ASSERT_NE(f, nullptr) << id;
        EXPECT_TRUE(f->IsRoot()) << id;
        EXPECT_EQ(lists.army.GetRootID(id), id);
    }
    // An army whose formation is missing stands in the list's first one:
    // a member of the first preset family, whole-army members coming
    // before their root.
    const CArmyFormation* head = lists.army.At(lists.army.GetHeadPosition());
    EXPECT_EQ(lists.army.GetRootIDOf(head), 3);
    EXPECT_EQ(head->m_nLevel, 1);
    // Every other army formation belongs to the family of one of them.
    const std::vector<int> roots = RootIDs();
    for (const CArmyFormation* f : AllArmyFormations(lists)) {
        int root = lists.army.GetRootIDOf(f);
        EXPECT_NE(std::find(roots.begin(), roots.end(), root), roots.end()) << f->m_nID << " has root " << root;
    }
}

// A name a player reads: words of letters, never a word run into a number
// ("Square1") or two words run together ("HalfMoon").
bool ReadsAsWords(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 1; i < name.size(); ++i) {
        const unsigned char a = name[i - 1], b = name[i];
        if (std::isalpha(a) && std::isdigit(b)) return false;
        if (std::islower(a) && std::isupper(b)) return false;
    }
    return true;
}

// Every formation of the kit's three lists carries a name of plain words;
// the tactic screen's cards show the presets' names.
TEST(KitFormations, EveryFormationIsNamedInPlainWords) {
    const struct {
        const char* name;
        bool reads;
    } cases[] = {{"Square", true},   {"Hollow Square", true}, {"Crescent: Left Wing Forward, step 2", true},
                 {"Square1", false}, {"HalfMoon", false},     {"ArrowLine", false}};
    for (const auto& c : cases) EXPECT_EQ(ReadsAsWords(c.name), c.reads) << c.name;
    CFormationLists& lists = KitFormationLists();
    for (const CArmyFormation* f : AllArmyFormations(lists))
        EXPECT_TRUE(ReadsAsWords(f->m_strName.GetString())) << f->m_nID << " \"" << f->m_strName.GetString() << "\"";
    for (CObList* list : {static_cast<CObList*>(&lists.div), static_cast<CObList*>(&lists.batt)})
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            const CFormation* f = static_cast<const CFormation*>(list->GetNext(pos));
            EXPECT_TRUE(ReadsAsWords(f->m_strName.GetString())) << f->m_nID << " \"" << f->m_strName.GetString() << "\"";
        }
}

TEST(KitFormations, EveryArmySlotFindsItsDivisionAndBattalionFormations) {
    CFormationLists& lists = KitFormationLists();
    for (const CArmyFormation* army : AllArmyFormations(lists)) {
        for (int slot = 0; slot < CArmyFormation::kSlots; ++slot) {
            const CDivFormation* div = lists.div.FindByID(army->GetDivFormationID(slot));
            ASSERT_NE(div, nullptr) << "army formation " << army->m_nID << " slot " << slot;
            for (int row = 0; row < CDivFormation::kRows; ++row)
                EXPECT_NE(lists.batt.FindByID(div->GetBattFormationID(row)), nullptr)
                    << "division formation " << div->m_nID << " row " << row;
        }
    }
    // The default division formation and the target panel's twelve, the
    // ones the units name among them, are there too, named as their
    // buttons.
    const struct {
        int id;
        const char* name;
    } named[] = {{15, "Line"},    {38, "Spear"},    {12, "Half Moon"}, {16, "Inner Moon"}, {37, "Line"},
                 {4, "Square"},   {39, "Spear II"}, {6, "Cross II"},   {30, "Cross"},      {19, "Column"},
                 {22, "HQ Standby"}, {23, "HQ Arc"}, {31, "Box"}};
    for (const auto& n : named) {
        const CDivFormation* div = lists.div.FindByID(n.id);
        ASSERT_NE(div, nullptr) << n.id;
        EXPECT_STREQ(div->m_strName.GetString(), n.name);
    }
    // A division stands in its own formation whatever its arm and its
    // order: every formation maps and links to itself.
    for (POSITION pos = lists.div.GetHeadPosition(); pos; lists.div.GetNext(pos)) {
        const CDivFormation* div = lists.div.At(pos);
        EXPECT_EQ(div->GetLinkID(), div->m_nID);
        for (DWORD type = 0; type < 5; ++type) EXPECT_EQ(div->LookupMappedID(int(type)), div->m_nID);
        for (int row = 0; row < CDivFormation::kRows; ++row)
            EXPECT_NE(lists.batt.FindByID(div->GetBattFormationID(row)), nullptr) << div->m_nID;
    }
}

TEST(KitFormations, EveryMaskTheGameDrawsWithFindsAFormation) {
    CFormationLists& lists = KitFormationLists();
    // Division orders draw by their order type, detachments by 2.
    for (DWORD type : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u, 2048u, 4096u})
        EXPECT_NE(lists.div.PickRandom(type), nullptr) << type;
    // The enemy's posture masks and the tactic screen's posture cycle find
    // a root that serves them rather than falling back to any preset.
    for (DWORD mask : {0x10000u, 0x20000u, 0x40000u, 0x80000u, 0x100000u, 0x200000u, 0x400000u, 0x800000u,
                       0x1000000u, 0x2000000u, 0x40000000u, 0x20000000u, 4096u}) {
        CArmyFormation* f = lists.army.PickRandom(mask, nullptr);
        ASSERT_NE(f, nullptr) << std::hex << mask;
        EXPECT_TRUE(f->HasFlag(mask)) << std::hex << mask;
    }
    for (int preset : ArmyFormationID::kPresets)
        for (DWORD mask : {0x1000000u, 0x20000u, 0x80000u, 4096u, 0x40000u, 0x10000u, 0x20000000u, 0x2000000u, 0x800000u}) {
            CArmyFormation* f = lists.army.ApplyFormation(preset, mask);
            ASSERT_NE(f, nullptr) << preset;
            EXPECT_TRUE(f->HasFlag(mask)) << preset << " " << std::hex << mask;
        }
}

TEST(KitFormations, EveryFamilyResolvesEachPostureFlagThroughItsGrades) {
    CFormationLists& lists = KitFormationLists();
    for (int id : RootIDs()) {
        CArmyFormation* root = lists.army.GetFormation(id);
        ASSERT_NE(root, nullptr);
        // Flags of one wing or the centre: three grades, then it stays.
        for (DWORD mask : {0x1000u, 0x10000u, 0x20000u, 0x40000u, 0x80000u}) {
            CArmyFormation* f = root;
            for (int grade = 2; grade <= 4; ++grade) {
                f = lists.army.FindEquivalent(f, mask);
                ASSERT_NE(f, nullptr) << id << " " << std::hex << mask << " grade " << grade;
                EXPECT_EQ(f->m_nLevel, grade);
                EXPECT_EQ(lists.army.GetRootIDOf(f), id);
            }
            EXPECT_EQ(lists.army.FindEquivalent(f, mask), f);
        }
    }
    // The general's own formation climbs its family one grade at a time.
    for (DWORD flag : {0x10000u, 0x20000u}) {
        CArmyFormation* f = lists.army.FindEquivalent(lists.army.GetFormation(103), flag);
        ASSERT_NE(f, nullptr);
        for (int grade = 3; grade <= 4; ++grade) {
            f = lists.army.FindInFamily(f, flag, f->m_nLevel + 1);
            ASSERT_NE(f, nullptr) << grade;
            EXPECT_EQ(f->m_nLevel, grade);
        }
    }
}

// General Advance and Full Attack, from every grade of every family (the
// root, its whole-army members and each step of every posture), lead to
// the family's whole-army member of that flag: never back to the holding
// root, for a player's button or the computer's change alike.
TEST(KitFormations, WholeArmyFlagsFromEveryGradeLeadToTheWholeArmyMember) {
    CFormationLists& lists = KitFormationLists();
    int from = 0;
    for (const CArmyFormation* f : AllArmyFormations(lists)) {
        for (DWORD mask : {0x20000000u, 0x40000000u}) {
            const CArmyFormation* to = lists.army.FindEquivalent(f, mask);
            ASSERT_NE(to, nullptr) << f->m_nID << " " << std::hex << mask;
            EXPECT_EQ(to->m_nLevel, 1) << f->m_nID << " grade " << int(f->m_nLevel) << " " << std::hex << mask;
            EXPECT_EQ(to->m_dwFlags, mask) << f->m_nID;
            EXPECT_EQ(lists.army.GetRootIDOf(to), lists.army.GetRootIDOf(f)) << f->m_nID;
        }
        ++from;
    }
    EXPECT_GT(from, 600);
}

TEST(KitFormations, RandomPresetsAreNeverTheAliasTheGeneralsOwnOrAScenarioFormation) {
    CFormationLists& lists = KitFormationLists();
    GameSrand(1234);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        const CArmyFormation* f = lists.army.GetFormation(-2);
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f->m_nID, 91);
        EXPECT_NE(f->m_nID, 103);
        EXPECT_FALSE(IsScenarioFormation(f->m_nID));
        seen.insert(f->m_nID);
    }
    EXPECT_EQ(seen.size(), 16u);
}

// Bodies of the largest unit set: two divisions whose units' rectangles of
// this size never meet do not overlap whatever troops they hold.
int BodyWidth() {
    int w = 0;
    for (const auto& s : UnitSets::kSets) w = std::max(w, s.cellWidth);
    return w;
}
int BodyHeight() {
    int h = 0;
    for (const auto& s : UnitSets::kSets) h = std::max(h, s.cellHeight);
    return h;
}

TEST(KitFormations, DivisionsNeverOverlapAtAnyFacing) {
    CFormationLists& lists = KitFormationLists();
    const int w = BodyWidth(), h = BodyHeight();
    for (const CArmyFormation* army : AllArmyFormations(lists)) {
        for (int facing = 0; facing < 8; ++facing) {
            std::vector<std::vector<CPoint>> units(CArmyFormation::kSlots);
            for (int s = 0; s < CArmyFormation::kSlots; ++s)
                units[s] = UnitPlaces(lists, *army, s, facing, CPoint(0, 0));
            for (int a = 0; a < CArmyFormation::kSlots; ++a)
                for (int b = a + 1; b < CArmyFormation::kSlots; ++b)
                    for (const CPoint& p : units[a])
                        for (const CPoint& q : units[b])
                            ASSERT_FALSE(std::abs(p.x - q.x) < w && std::abs(p.y - q.y) < h)
                                << army->m_nID << " facing " << facing << ": slots " << a << " and " << b;
        }
    }
}

// A man jostled off his place in a block, the battalion formation divisions
// stand and defend in, steps back onto it only if the ranks before and
// behind leave him room: square on, every rank stands clear of the next by
// a man's depth on foot (32) and 8 more. The leader, alone ahead of the
// front rank, is not a rank.
TEST(KitFormations, TheBlocksRanksLeaveAJostledManRoomToStepBack) {
    constexpr int kFootWidth = 24, kFootDepth = 32, kRoom = 8;
    const CBattFormation* block = KitFormationLists().batt.FindByID(1);
    ASSERT_NE(block, nullptr);
    for (int a = 1; a < CBattFormation::kRows; ++a)
        for (int b = a + 1; b < CBattFormation::kRows; ++b) {
            const CPoint p = block->GetSlotPoint(a, 0), q = block->GetSlotPoint(b, 0);
            if (std::abs(p.x - q.x) < kFootWidth) {
                EXPECT_GE(std::abs(p.y - q.y), kFootDepth + kRoom) << "men " << a << " and " << b;
            }
        }
}

// The presets a player picks from on the tactic screen are shapes of their
// own: of any one of them at least three divisions stand farther than half
// a division's width from every division of any other. Two presets drawn
// alike, or one nudged a little from another, fail.
TEST(KitFormations, EveryPresetStandsItsDivisionsInAShapeOfItsOwn) {
    CFormationLists& lists = KitFormationLists();
    constexpr double kHalfDivision = 100;
    constexpr int kOwnPlaces = 3;
    for (size_t i = 0; i < std::size(ArmyFormationID::kPresets); ++i)
        for (size_t j = 0; j < std::size(ArmyFormationID::kPresets); ++j) {
            if (i == j) continue;
            const CArmyFormation* a = lists.army.GetFormation(ArmyFormationID::kPresets[i]);
            const CArmyFormation* b = lists.army.GetFormation(ArmyFormationID::kPresets[j]);
            ASSERT_TRUE(a && b);
            int own = 0;
            for (int s = 0; s < CArmyFormation::kSlots; ++s) {
                const CPoint p = a->GetSlotPoint(s, 0);
                double nearest = 1e9;
                for (int t = 0; t < CArmyFormation::kSlots; ++t) {
                    const CPoint q = b->GetSlotPoint(t, 0);
                    nearest = std::min(nearest, std::hypot(double(p.x - q.x), double(p.y - q.y)));
                }
                if (nearest > kHalfDivision) ++own;
            }
            EXPECT_GE(own, kOwnPlaces) << a->m_nID << " beside " << b->m_nID;
        }
}

TEST(KitFormations, TheOppositeFacingIsTheHalfTurn) {
    CFormationLists& lists = KitFormationLists();
    for (const CArmyFormation* army : AllArmyFormations(lists))
        for (int s = 0; s < CArmyFormation::kSlots; ++s)
            for (int f = 0; f < 4; ++f) {
                CPoint a = army->GetSlotPoint(s, f), b = army->GetSlotPoint(s, f + 4);
                EXPECT_EQ(b.x, -a.x) << army->m_nID;
                EXPECT_EQ(b.y, -a.y) << army->m_nID;
                EXPECT_EQ(army->GetSlotValue(s, f + 4), (army->GetSlotValue(s, f) + 4) % 8) << army->m_nID;
            }
}

// The computer's commander sends his guards (divisions 7 and 11) to posts
// diagonally ahead of his division on either side, or a lone guard
// straight ahead, measured from the army point while his division stands
// farther than the base radius from it. At both start points no other
// division's men stand within a division's reach of a post: a guard sent
// onto ground another division holds never gets there. The commander's own
// men stand nearer, so they are held to the guard's own shape: a guard
// holding a post, in any formation a defence order draws and facing the
// way the post sends it, keeps a marshal's body of room between his men
// and the commander's, or the guard coming up is caught on the commander's
// horse.
TEST(KitFormations, TheCommandersGuardPostsLieClearOfTheOtherDivisions) {
    using namespace CommanderGuards;
    constexpr int kMarshalWidth = 36, kMarshalDepth = 38;
    CFormationLists& lists = KitFormationLists();
    const CArmyFormation* any = lists.army.GetFormation(ArmyFormationID::kPresets[0]);
    ASSERT_NE(any, nullptr);
    const int headquarters = any->GetDivFormationID(0);
    // No draw of a defence order takes the commander out of his
    // headquarters, nor puts another division in it.
    EXPECT_FALSE(lists.div.FindByID(headquarters)->HasFlag(128 | 512 | 1024));
    for (int id : RootIDs()) {
        const CArmyFormation* army = lists.army.GetFormation(id);
        ASSERT_NE(army, nullptr) << id;
        EXPECT_EQ(army->GetDivFormationID(0), headquarters) << id;
        // The formations a guard holds a post in, the one its slot names
        // or any a defence order draws (a division stands in its own
        // formation's places), and their reach: the farthest man from the
        // centre, square on.
        std::vector<const CDivFormation*> holding;
        double reach = 0;
        for (POSITION pos = lists.div.GetHeadPosition(); pos; lists.div.GetNext(pos)) {
            const CDivFormation* div = lists.div.At(pos);
            if (!div->HasFlag(512) && div->m_nID != army->GetDivFormationID(7) &&
                div->m_nID != army->GetDivFormationID(11))
                continue;
            holding.push_back(div);
            for (const CPoint& p : DivisionPlaces(lists, *div, CPoint(0, 0), 0))
                reach = std::max(reach, std::hypot(double(p.x), double(p.y)));
        }
        ASSERT_GT(reach, 100);
        for (auto [origin, facing] : {std::pair{CPoint(500, 1000), 2}, std::pair{CPoint(2500, 1000), 6}}) {
            const CPoint commander = origin + army->GetSlotPoint(0, facing);
            const double away = std::hypot(double(commander.x - origin.x), double(commander.y - origin.y));
            // Clear of the distance at which the base changes, by more
            // than a division settling on its place strays from it.
            ASSERT_GT(std::abs(away - kBaseRadius), 60) << id;
            const CPoint base = away <= kBaseRadius ? commander : origin;
            const struct {
                CPoint at;
                int turn;          // the guard's facing there, relative to the army
                int guard, other;  // the guard sent there, and the division the post is left to
            } posts[3] = {
                {base + GetDirectionVector((facing + kPairTurns[0]) & 7, kPairDistance), kPairTurns[0], 7, 11},
                {base + GetDirectionVector((facing + kPairTurns[1]) & 7, kPairDistance), kPairTurns[1], 7, 11},
                {base + GetDirectionVector(facing, kLoneDistance), 0, 7, 0}};
            const std::vector<CPoint> commandersMen = UnitPlaces(lists, *army, 0, facing, origin);
            for (const auto& post : posts) {
                for (int s = 0; s < CArmyFormation::kSlots; ++s) {
                    if (s == post.guard || s == post.other) continue;
                    for (const CPoint& p : UnitPlaces(lists, *army, s, facing, origin))
                        ASSERT_GT(std::hypot(double(p.x - post.at.x), double(p.y - post.at.y)), reach)
                            << id << " facing " << facing << ": division " << s << " stands on the post at "
                            << post.at.x << ", " << post.at.y;
                }
                for (const CDivFormation* div : holding)
                    for (const CPoint& g : DivisionPlaces(lists, *div, post.at, (facing + post.turn) & 7))
                        for (const CPoint& c : commandersMen)
                            ASSERT_FALSE(std::abs(g.x - c.x) < 2 * kMarshalWidth &&
                                         std::abs(g.y - c.y) < 2 * kMarshalDepth)
                                << id << " facing " << facing << ": a guard in " << div->m_nID << " at the post at "
                                << post.at.x << ", " << post.at.y << " stands at " << g.x << ", " << g.y
                                << " beside the commander's man at " << c.x << ", " << c.y;
            }
        }
    }
}

TEST(KitFormations, ArmiesAtTheBattleStartPointsStandOnTheField) {
    CFormationLists& lists = KitFormationLists();
    // The inner field: the ground a division may be ordered onto.
    const CRect inner(180, 180, 2820, 1820);
    for (int id : RootIDs()) {
        const CArmyFormation* army = lists.army.GetFormation(id);
        ASSERT_NE(army, nullptr) << "the kit's formation file has no formation " << id;
        for (auto [origin, facing] : {std::pair{CPoint(500, 1000), 2}, std::pair{CPoint(2500, 1000), 6}})
            for (int s = 0; s < CArmyFormation::kSlots; ++s)
                for (const CPoint& p : UnitPlaces(lists, *army, s, facing, origin))
                    ASSERT_TRUE(inner.PtInRect(p)) << id << " slot " << s << " at " << p.x << ", " << p.y;
    }
}

// Every preset army formation on every kit battlefield: each army starts
// on its own ground (the five grid columns from its edge), every man of it
// where he can stand (no water, wall or crag), and the two armies' nearest
// men far apart. The deployment screen and the battle both take their
// places from here.
TEST(KitFormations, EveryArmyStartsOnItsOwnGroundWhereItsMenCanStand) {
    CFormationLists& lists = KitFormationLists();
    const std::string data = KitFolder().string() + "/Data/";
    std::set<std::string> seen;
    for (int field = 0; field < kBattlefieldCount; ++field) {
        const std::string key = GetBattlefieldKey(field).GetString();
        if (!seen.insert(key).second) continue;
        SCOPED_TRACE(key);
        CAltitudeMap ground;
        ASSERT_TRUE(ground.Load(GetDataMapName(data.c_str(), field)));
        for (int id : ArmyFormationID::kPresets) {
            SCOPED_TRACE(id);
            const CArmyFormation* army = lists.army.GetFormation(id);
            ASSERT_NE(army, nullptr);
            std::vector<CPoint> men[2];  // every man of each side
            for (int side = 0; side < 2; ++side) {
                const int facing = StartPlaces::kArmyFacing[side];
                const CPoint origin(StartPlaces::kArmyX[side], StartPlaces::kArmyY);
                const auto places = StartPlaces::DivisionPoints(lists, *army, origin, facing, &ground);
                const CRect zone = StartPlaces::Zone(facing);
                for (int s = 0; s < CArmyFormation::kSlots; ++s) {
                    const CDivFormation* div = lists.div.FindByID(army->GetDivFormationID(s));
                    ASSERT_NE(div, nullptr);
                    int wet = 0, cut = 0;
                    const CPoint at = places[size_t(s)];
                    for (const CPoint& p : DivisionPlaces(lists, *div, at, army->GetSlotValue(s, facing))) {
                        ASSERT_TRUE(zone.PtInRect(p) || p.x == zone.right || p.y == zone.bottom)
                            << "side " << side << " slot " << s << " at " << p.x << ", " << p.y;
                        wet += ground.GetByte(p.x / 5, p.y / 5) >= 128;
                        // Nothing a man cannot cross lies between him and his
                        // division's point: no division starts astride a
                        // castle's wall or a stream.
                        const int steps = std::max(std::abs(int(p.x - at.x)), std::abs(int(p.y - at.y)));
                        for (int k = 1; k < steps; ++k)
                            if (ground.GetByte((at.x + (p.x - at.x) * k / steps) / 5,
                                               (at.y + (p.y - at.y) * k / steps) / 5) >= 128) {
                                ++cut;
                                break;
                            }
                        men[side].push_back(p);
                    }
                    EXPECT_EQ(wet, 0) << "side " << side << " slot " << s << " has men in water or on walls";
                    EXPECT_EQ(cut, 0) << "side " << side << " slot " << s << " at " << at.x << ", " << at.y
                                      << " has men cut off from its point by water or a wall";
                }
            }
            // The armies face each other across the field: no man of one
            // stands within 500 of the other's front.
            int front0 = INT_MIN, front1 = INT_MAX;
            for (const CPoint& p : men[0]) front0 = std::max(front0, int(p.x));
            for (const CPoint& p : men[1]) front1 = std::min(front1, int(p.x));
            EXPECT_GE(front1 - front0, 500);
        }
    }
}

}  // namespace
