// Where the screens put their pieces and what their labels say: rectangles
// that must not overlap and texts a player reads, checked without running a
// screen where the places are the screen's own figures, and on the real
// screens, headless, where they are found as the game draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Animate/LobbyPictureNames.h"
#include "Animate/MenuPictureNames.h"
#include "Animate/RosterPictureNames.h"
#include "Animate/TacticPictureNames.h"
#include "net/NetSession.h"
#include "tests/support/ChosenBattle.h"
#include "tests/support/Headless.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenChanges.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TestFolders.h"
#include "ui/BattleResults.h"
#include "ui/LoadGameDlg.h"
#include "ui/TacticScreen.h"
#include "world/Campaign.h"
#include "world/PlayerRecord.h"

namespace screen_places_test {

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// The results' heading says who beat whom, and the figures stand in one
// column of labels and right-aligned numbers that fits under the panel.
TEST(ScreenPlaces, ResultFiguresNameTheWinnerAndStandInAColumn) {
    struct Case {
        bool won;
        const char* enemy;
        const char* heading;
        const char* fault;
    } cases[] = {
        {true, "Quarnith", "VICTORY OVER QUARNITH", "a victory read as the enemy's"},
        {false, "Quarnith", "DEFEAT BY QUARNITH", "a defeat read as the player's victory"},
        {true, "Warrior Monks", "VICTORY OVER WARRIOR MONKS", "the longest name cut short"},
    };
    for (const Case& c : cases) {
        CSideResult own;
        own.won = c.won;
        own.score = 1234;
        own.slots[0] = new CSideResultEntry;
        own.slots[3] = new CSideResultEntry;
        own.slots[3]->lost = 1;
        own.slots[3]->battalions = 2;
        own.slots[3]->battalion[1].flagsTaken = 3;
        own.slots[3]->battalion[1].headsTaken[0] = 4;
        own.slots[3]->battalion[1].headsTaken[1] = 5;
        std::string enemy = c.enemy;
        for (char& ch : enemy) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        const std::vector<std::string> lines = Lines(ResultFigures(own, enemy.c_str()));
        ASSERT_EQ(lines.size(), 6u) << c.fault;
        EXPECT_EQ(lines[0], c.heading) << c.fault;
        const std::vector<std::string> want = {"DIVISIONS          2", "LOST               1", "FLAGS TAKEN        3",
                                               "HEADS TAKEN        9", "SCORE           1234"};
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i + 1], want[i]) << c.fault;
        EXPECT_LE(lines[0].size(), 26u);
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 20u) << lines[i];
    }
}

// The line over a battalion's row on the results: a commander's name is
// written whole, as long as it fits over the figures under it, and keeps
// its column of 20 when shorter.
TEST(ScreenPlaces, ResultLinesWriteACommandersNameWhole) {
    CBattalionResult record;
    record.flagsTaken = 3;
    record.headsTaken[0] = 2;
    record.headsTaken[1] = 3;
    const std::string figures = " FLAGS TAKEN:3 HEADS TAKEN:5 ";
    struct Case {
        const char* name;
        const char* first;
        const char* fault;
    } cases[] = {
        {"ZEM, TORU", "ZEM, TORU           ", "a short name out of its column"},
        {"WAKABAYASHI, NAGAHIDE", "WAKABAYASHI, NAGAHIDE", "a name of 21 letters cut at 20"},
        {"A NAME FAR TOO LONG FOR ANY LINE", "A NAME FAR TOO LONG FOR ANY L", "a name past the figures' width"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = Lines(ResultLineText(c.name, record));
        ASSERT_EQ(lines.size(), 2u) << c.fault;
        EXPECT_EQ(lines[0], c.first) << c.fault;
        EXPECT_EQ(lines[1], figures) << c.fault;
        EXPECT_LE(lines[0].size(), lines[1].size()) << c.fault;
    }
}

// The figures under a commander's name stay apart at every count: one of
// two digits keeps its blank, and a count past 99 is written as 99.
TEST(ScreenPlaces, ResultLinesKeepTheirFiguresApart) {
    struct Case {
        int flags, headsA, headsB;
        const char* figures;
        const char* fault;
    } cases[] = {
        {3, 2, 3, " FLAGS TAKEN:3 HEADS TAKEN:5 ", "the columns of 14 moved"},
        {10, 4, 6, " FLAGS TAKEN:10 HEADS TAKEN:10 ", "a count of 10 glued to the next figure"},
        {150, 99, 99, " FLAGS TAKEN:99 HEADS TAKEN:99 ", "a count past 99 written whole"},
    };
    for (const Case& c : cases) {
        CBattalionResult record;
        record.flagsTaken = c.flags;
        record.headsTaken[0] = c.headsA;
        record.headsTaken[1] = c.headsB;
        const std::vector<std::string> lines = Lines(ResultLineText("ZEM, TORU", record));
        ASSERT_EQ(lines.size(), 2u) << c.fault;
        EXPECT_EQ(lines[1], c.figures) << c.fault;
    }
}

// The roster: "Points Left" stands clear of the first recruit row, and an
// army's slot names its arms so that no two look alike.
TEST(ScreenPlaces, RosterPointsLabelAndArmLettersStandApart) {
    using namespace RosterPictures;
    for (int width : {1024, 1280}) {
        const Layout& lay = LayoutFor(width);
        const CRect points(lay.pointsX, lay.pointsY, lay.pointsX + kPointsWidth, lay.pointsY + kPointsHeight);
        const CRect row(lay.rowFirst.left, lay.rowFirst.top, lay.rowFirst.right, lay.rowFirst.bottom);
        CRect both;
        EXPECT_FALSE(both.IntersectRect(&points, &row)) << width << ": \"Points Left\" over the first row";
        // Nor on the gold frame round the rows' well, 6 pixels out at the
        // large layout's scale.
        const double scale = width > 1024 ? 1.0 : 0.75;
        const Rect w = RecruitWell(lay);
        CRect frame(w.left, w.top, w.right, w.bottom);
        frame.InflateRect(int(6 * scale + 0.5), int(6 * scale + 0.5));
        EXPECT_FALSE(both.IntersectRect(&points, &frame)) << width << ": \"Points Left\" on the well's frame";
    }
    std::set<std::string> shorts(std::begin(kRowShort), std::end(kRowShort));
    EXPECT_EQ(shorts.size(), std::size(kRowShort)) << "two arms share their letters in a slot";
}

// The load dialog's six slots, OK and Cancel on the kit's pictures: no
// button lies over or against another, and the dialog's picture keeps its
// decoration out of the slots' column.
TEST(ScreenPlaces, LoadDialogSlotsLeaveOkAndCancelClear) {
    CHeadlessScope scope;
    const std::string pictures = (KitFolder() / "Pictures").string() + "/";
    const std::string saved = (KitFolder() / "none").string() + "/";
    CLoadGameDlg dlg(pictures.c_str(), saved.c_str(), 24, nullptr);
    ASSERT_TRUE(dlg.InitButtons());
    std::vector<const CCommandButton*> buttons;
    for (POSITION pos = dlg.GetButtons().GetHeadPosition(); pos;)
        buttons.push_back(static_cast<const CCommandButton*>(dlg.GetButtons().GetNext(pos)));
    ASSERT_EQ(buttons.size(), 8u);
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            CRect a = buttons[i]->GetRect(), b = buttons[j]->GetRect(), both;
            a.InflateRect(4, 4);
            EXPECT_FALSE(both.IntersectRect(&a, &b))
                << "button " << buttons[i]->GetId() << " over or against button " << buttons[j]->GetId();
        }
    // The slots' column, from the first slot's well to below OK and Cancel:
    // paper and the wells' light shade only, no ink of the pine drawn
    // through it.
    CDIB& ground = dlg.GetBackground();
    if (ground.GetBitCount() == 8) ASSERT_TRUE(ground.ConvertTo24Bit());
    const int bytes = ground.GetBitCount() / 8;
    ASSERT_GE(bytes, 3);
    const CRect first = CLoadGameDlg::SlotRect(1), last = CLoadGameDlg::SlotRect(CLoadGameDlg::kSlots);
    int inked = 0;
    for (int y = first.top - 4; y < last.bottom + 4; ++y)
        for (int x = first.left - 4; x < first.right + 4; ++x) {
            const BYTE* px = ground.GetPixelAddress(x, y);
            ASSERT_NE(px, nullptr);
            if (px[0] + px[1] + px[2] < 3 * 120) ++inked;
        }
    EXPECT_EQ(inked, 0) << "dark pixels among the slots";
}

namespace {

// The inside of a gold frame `band` wide drawn `at` from the screen's edge,
// with its ink rules either side.
CRect InsideScreenFrame(int width, int height, double at, double band) {
    const int in = int(at + band + 0.5) + 1;
    return CRect(in, in, width - in, height - in);
}

// `r` lies inside `inside`, meets none of `frames` and no button of the
// view; `what` names it in the failures.
void ExpectClear(COrvaneView& view, const CRect& r, const CRect& inside, const std::vector<CRect>& frames,
                 const std::string& what) {
    CRect both;
    EXPECT_FALSE(r.IsRectEmpty()) << what;
    EXPECT_TRUE(both.IntersectRect(&r, &inside) && both == r) << what << ": across the screen's frame";
    for (const CRect& f : frames) EXPECT_FALSE(both.IntersectRect(&r, &f)) << what << ": on a frame";
    for (POSITION pos = view.GetButtons().GetHeadPosition(); pos;) {
        const CCommandButton* b = static_cast<const CCommandButton*>(view.GetButtons().GetNext(pos));
        const CRect br = b->GetRect();
        EXPECT_FALSE(both.IntersectRect(&r, &br)) << what << ": under button " << b->GetId();
    }
}

// The game started headless in `layout`, on its introduction.
std::unique_ptr<CGameRun> StartedIn(const CScreenLayout& layout) {
    auto run = std::make_unique<CGameRun>(layout.desktop);
    if (layout.width == 1280) EXPECT_TRUE(ChooseLargeLayout());
    EXPECT_TRUE(run->Start());
    run->Run(1500);
    return run;
}

// F2 pressed twice shows both blocks of the link's statistics: they stand
// inside the screen's frame, off `frames`, its buttons and every icon it
// shows but the picture `picture` (a plain picture they may stand on), and
// change the screen only where they stand; the third F2 leaves the screen
// as it was (`lively`, a line the screen rewrites on its own, aside).
// Where they stood, for the checks after.
CRect ExpectStatisticsClear(CGameRun& run, COrvaneView& view, const CRect& inside, const std::vector<CRect>& frames,
                            int picture, const std::string& what, const CRect& lively = CRect(0, 0, 0, 0)) {
    constexpr UINT kF2 = 0x71;
    const auto press = [&] {
        AfxInputKey(kF2, true);
        AfxInputKey(kF2, false);
        run.Run(300);
    };
    run.Run(300);
    const CPixelSurface before = AfxGetScreen();
    press();
    press();
    const CRect blocks = view.StatisticsShown;
    EXPECT_EQ(view.StatisticsLines[0] + view.StatisticsLines[1], 2) << what;
    EXPECT_EQ(view.StatisticsPlates.size(), 2u) << what;
    ExpectClear(view, blocks, inside, frames, what);
    for (POSITION pos = view.GetIcons().GetHeadPosition(); pos;) {
        const CIcon* icon = static_cast<const CIcon*>(view.GetIcons().GetNext(pos));
        CRect both, at;
        if (icon->m_bEnabled && icon->m_nId != picture && both.IntersectRect(&blocks, &(at = icon->GetRect())))
            ADD_FAILURE() << what << ": over icon " << icon->m_nId;
    }
    EXPECT_TRUE(ChangedOnlyIn(before, blocks, nullptr, lively)) << what << ": the screen changed outside the blocks";
    KeepScreenShot(AfxGetScreen(), "statistics-" + what + "-" + std::to_string(view.m_nScreenWidth));
    press();
    EXPECT_TRUE(view.StatisticsShown.IsRectEmpty()) << what;
    EXPECT_TRUE(ChangedOnlyIn(before, CRect(0, 0, 0, 0), nullptr, lively)) << what << ": the screen is not as it was";
    return blocks;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += (all.empty() ? "" : " ") + l;
    return all;
}

}  // namespace

// The two-player screens in both layouts: the waiting sign stands whole
// (its chat hint too) inside the screen's gold frame, off the roster's
// recruit well and clear of the buttons; the log's notice of a recording
// stands clear of the same and of the sign, and so does the chat line on
// the battle map, typed and said; the link's statistics (F2) stand clear of
// every figure of the roster, the battle map, the deployment and the lobby
// and go without a trace; and each rank title of the lobby's record panels
// is written whole inside its panel, off the labels.
TEST(ScreenPlaces, TwoPlayerNoticesAndRankTitlesStandWholeAndClear) {
    for (const CScreenLayout& layout : kScreenLayouts) {
        SCOPED_TRACE(layout.width);
        const std::unique_ptr<CGameRun> game = StartedIn(layout);
        CGameRun& run = *game;
        COrvaneView* view = run.View();
        ASSERT_NE(view, nullptr);
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run));
        const int W = layout.width, H = layout.height;
        const double s = std::min(W / 1280.0, H / 1024.0);
        CScopedEnv port("VELMOR_NET_PORT", "0");
        ASSERT_EQ(view->NetSession->Host("Aki", "Aki"), 1);
        // The two-player screens' passes, as a session's lobby starts them.
        view->SetTimerInterval3(50);

        // The roster: its own frame 4 to 10 units in, the recruit well's 6
        // units out.
        view->BattleNumber = 9;
        view->BattleMap = CCampaign::getHostileATtackID(9);
        view->ChangeMode(MODE_SINGLE_BATTLE);
        run.Run(800);
        ASSERT_EQ(view->GameMode, MODE_SINGLE_BATTLE);
        const RosterPictures::Layout& rl = RosterPictures::LayoutFor(W);
        const RosterPictures::Rect w = RosterPictures::RecruitWell(rl);
        const int frameOut = int(6 * s + 0.5);
        CRect well(w.left, w.top, w.right, w.bottom);
        well.InflateRect(frameOut, frameOut);
        const CRect rosterInside = InsideScreenFrame(W, H, 4, 6 * s);
        // The statistics keep off the wells, their frames and headings: the
        // armies', the recruits' (its column headings above it) and the
        // prices'; on the battle's picture where they stand on it.
        const int armiesFoot = rl.slotY + 4 * rl.slotPitch + RosterPictures::kSlotHeight + 6 + frameOut;
        const CRect armies(std::min(rl.regions[4].left, rl.deadX) - 6 - frameOut, rl.slotY - 8 - int(34 * s),
                           rl.newX + RosterPictures::kSlotButtonWidth + 6 + frameOut, armiesFoot);
        const CRect recruits(well.left, rl.rowFirst.top - int(32 * s), well.right, well.bottom);
        const RosterPictures::Rect& p = rl.regions[2];
        const CRect prices(p.left - frameOut, p.top - int(30 * s), p.right + frameOut, p.bottom + frameOut);
        const CRect rosterBlocks = ExpectStatisticsClear(run, *view, rosterInside, {armies, recruits, prices},
                                                         RosterPictures::kBattlePictureId, "roster");
        const std::string army = "Waiting for opponent to select an army [Push 'T' to chat]... [Escape: cancel]";
        view->DrawWaitingBanner(army.c_str());
        const CRect sign = view->WaitingBannerRect;
        EXPECT_EQ(Joined(view->NoticeLinesDrawn), army);
        ExpectClear(*view, sign, rosterInside, {well, rosterBlocks}, "roster's waiting sign");
        view->AddMessage("Recording cancelled");
        run.Run(200);
        EXPECT_EQ(Joined(view->NoticeLinesDrawn), "Recording cancelled");
        ExpectClear(*view, view->GetLogArea(), rosterInside, {well, sign}, "roster's log");
        // Notices as long as the exchange sends stand whole on their plate,
        // broken into lines that fit it.
        for (const char* notice : {"ERROR: The file was not finished by its sender, try the exchange again.",
                                   "ERROR: The other player offered more files than one battle needs; the rest were "
                                   "refused."}) {
            run.Run(4200);  // the lines before are gone
            view->AddMessage(notice);
            run.Run(200);
            EXPECT_EQ(Joined(view->NoticeLinesDrawn), notice);
            ExpectClear(*view, view->GetLogArea(), rosterInside, {well, sign}, notice);
        }
        KeepScreenShot(AfxGetScreen(), "roster-long-notice-" + std::to_string(W));

        // The battle menu: the map's frame 10 to 16 units in.
        view->ChangeMode(MODE_SBTTL_MENU);
        run.Run(500);
        ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
        const CRect mapInside = InsideScreenFrame(W, H, 10 * s, 6 * s);
        // The title plaque, the islands' chart, "Choose a battlefield"
        // between them, the seal and the battles' spots.
        const auto units = [&](const MenuPictures::SpotRect& r) {
            return CRect(int(r.left * s), int(r.top * s), int(r.right * s + 1), int(r.bottom * s + 1));
        };
        const CRect plaque = units(MenuPictures::kMapTitleUnits);
        std::vector<CRect> mapFigures = {plaque, units(MenuPictures::kMapChartUnits),
                                         units({40, 136, 560, 194}), units({1185, 45, 1235, 95})};
        for (int i = 0; i < MenuPictures::kSpotCount; ++i) {
            const MenuPictures::SpotRect& spot = W > 1024 ? MenuPictures::kSpotsLarge[i] : MenuPictures::kSpots1024[i];
            mapFigures.emplace_back(spot.left, spot.top, spot.right, spot.bottom);
        }
        const CRect mapBlocks = ExpectStatisticsClear(run, *view, mapInside, mapFigures, -1, "battle map");
        const std::string battle = "Waiting for opponent to select a battle [Push 'T' to chat]...";
        view->DrawWaitingBanner(battle.c_str());
        ExpectClear(*view, view->WaitingBannerRect, mapInside, {mapBlocks}, "battle menu's sign by the statistics");
        EXPECT_EQ(Joined(view->NoticeLinesDrawn), battle);
        ExpectClear(*view, view->WaitingBannerRect, mapInside, {}, "battle menu's waiting sign");
        view->AddMessage("Recording stopped");
        run.Run(200);
        ExpectClear(*view, view->GetLogArea(), mapInside, {view->WaitingBannerRect}, "battle menu's log");
        // The chat line typed there stands inside the frame, above the sign.
        AfxInputKey('T', true);
        AfxInputKey('T', false);
        run.Run(50);
        EXPECT_TRUE(view->ChatOpen);
        ExpectClear(*view, view->ChatLineSpan, mapInside, {view->WaitingBannerRect}, "battle menu's chat line");
        AfxInputKey(VK_RETURN, true);
        AfxInputKey(VK_RETURN, false);
        run.Run(200);
        // Said, it stands at the top inside the frame, off the plaque, the
        // seal and the spots, and clear of the statistics' place.
        mapFigures.push_back(mapBlocks);
        ExpectClear(*view, view->ChatLinesShown, mapInside, mapFigures, "battle menu's line said");
        KeepScreenShot(AfxGetScreen(), "battle-map-chat-said-" + std::to_string(W));

        // The deployment of a chosen battle.
        run.Run(4200);  // the line said is gone
        ASSERT_TRUE(ChooseBattle(*view, CChosenBattle{}));
        view->ChangeMode(MODE_TACTIC);
        run.Run(500);
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        const int wide = W > 1024 ? 1 : 0;
        const auto area = [](const TacticNameArea& a) { return CRect(a.left, a.top, a.right, a.bottom); };
        const CTacticState& t = view->GetTacticState();
        std::vector<CRect> deployFigures = {t.mapArea, area(kGalleryPanel[wide]), area(kTacticSeal[wide]),
                                            area(kTacticChatBand[wide])};
        for (const CRect& slot : t.slotRects) deployFigures.push_back(slot);
        const TacticPlace c = kCommanderPortraitAt[wide];
        deployFigures.emplace_back(c.x - kCommanderFrameOut, c.y - kCommanderFrameOut, c.x + 64 + kCommanderFrameOut,
                                   c.y + 80 + kCommanderLabelBaseline + 4);
        // The formation's card in its gold frame. The figures as a whole
        // battle's traffic leaves them, six places wide.
        deployFigures.push_back(CRect(W > 1024 ? 785 : 627, W > 1024 ? 640 : 465, W > 1024 ? 1038 : 820,
                                      W > 1024 ? 870 : 645));
        view->NetSession->m_bytesSent = view->NetSession->m_totalBytesSent = 345678;
        view->NetSession->m_bytesReceived = view->NetSession->m_totalBytesReceived = 456789;
        ExpectStatisticsClear(run, *view, InsideScreenFrame(W, H, 0, 1), deployFigures, -1, "deployment");
        view->NetSession->Stop();

        // The lobby's record panels: the background draws each from 10
        // pixels left of its record to 6 left of its right edge, with a
        // border of 3 units, and right-aligns the labels 14 letters in.
        view->ChangeMode(MODE_MAIN_MENU);
        run.Run(300);
        view->ChangeMode(MODE_DUAL);
        run.Run(800);
        ASSERT_EQ(view->GameMode, MODE_DUAL);
        const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(W);
        // The version picture, OK and Cancel stand inside the screen's
        // frame (4 to 10 units in) with a clear gap, touching no line of it.
        const CRect lobbyInside = InsideScreenFrame(W, H, 4 * s, 6 * s + 3);
        const CIcon* version = view->GetIcons().FindById(LobbyPictures::kVersionIconId);
        ASSERT_NE(version, nullptr);
        ExpectClear(*view, version->GetRect(), lobbyInside, {}, "the lobby's version");
        for (int id : {1, 2}) {
            const CCommandButton* b = view->GetButtons().FindById(id);
            ASSERT_NE(b, nullptr) << id;
            const CRect r = b->GetRect();
            CRect both;
            EXPECT_TRUE(both.IntersectRect(&r, &lobbyInside) && both == r)
                << "the lobby's button " << id << " on the screen's frame";
        }
        KeepScreenShot(AfxGetScreen(), "lobby-" + std::to_string(W));
        // The statistics of a session hosted there, a whole run's figures
        // as the deployment left them, keep off its wells, the niches of
        // Host and Join and the record panels; its status line says what
        // the session does meanwhile.
        {
            const auto rect = [&](const LobbyPictures::Rect& r, double out) {
                return CRect(int(r.left - out), int(r.top - out), int(r.right + out), int(r.bottom + out));
            };
            const int panelTop = lay.localY - 8;
            const std::vector<CRect> wells = {rect(lay.list, 6 * s), rect(lay.status, 6 * s), rect(lay.player, 6 * s),
                                              rect(lay.host, 8 * s), rect(lay.join, 8 * s),
                                              CRect(lay.localX - 10, panelTop, lay.localRight, H),
                                              CRect(lay.remoteX - 10, panelTop, W, H)};
            ASSERT_EQ(view->NetSession->Host("Aki", "Aki"), 1);
            ExpectStatisticsClear(run, *view, lobbyInside, wells, -1, "lobby", rect(lay.status, 0));
            view->NetSession->Stop();
        }
        const int lw = view->GetLetterWidth(), border = int(3 * s + 0.5);
        // Every title of the layout in both panels is written at one size:
        // its letters' height, and their advance over the title's length.
        int height = -1;
        double advance = -1;
        for (int32_t rating : {1300, 1200, 1160, 1120, 1080, 1040, 1000, 960, 800, 0}) {
            const CString title = COrvaneView::GetRankTitle(rating);
            CPlayerRecord record;
            record.Name = "Bertram";
            record.Clan = 2;
            record.Rating = rating;
            CString identity;
            record.GetIdentityString(identity);
            for (int local : {1, 0}) {
                SCOPED_TRACE(std::string(title.GetString()) + (local ? " local" : " remote"));
                view->DumpPlayerRecord(identity, BYTE(local), 0);
                const int x = local ? lay.localX : lay.remoteX, right = local ? lay.localRight : W - 12;
                const CRect panel(x - 10 + border, 0, right - 6 - border, H);
                const CRect t = view->RankTitleDrawn[local ? 0 : 1];
                EXPECT_GE(t.left, x + 14 * lw + 1) << "on the label";
                EXPECT_LE(t.right, panel.right) << "past the panel's border";
                // Every letter written, none closer than 7 pixels.
                EXPECT_GE(t.Width(), (title.GetLength() - 1) * 7 + 1);
                if (height < 0) height = t.Height();
                EXPECT_EQ(t.Height(), height) << "letters of another size";
                const double each = double(t.Width()) / title.GetLength();
                if (advance < 0) advance = each;
                EXPECT_NEAR(each, advance, 1.0) << "letters drawn closer or wider than the others";
                // After the colon (its cell the 16th letter), which stays:
                // only the widest title takes its place. The player's own
                // title after a lost first battle stands in the values'
                // column.
                if (title != "supreme being") EXPECT_GE(t.left, x + 16 * lw) << "over the colon";
                if (title == "mercenary" && local) EXPECT_EQ(t.left, x + 17 * lw) << "out of the values' column";
            }
        }
        view->DumpPlayerRecord("", 0, 1);

        // Without a player the invitation to make one stands whole inside
        // the player line's frame: beside it the screen stays as it was.
        CPlayerRoster& roster = view->GetDocument()->GetRoster();
        const int32_t player = roster.CurrentPlayer;
        roster.CurrentPlayer = -1;
        view->DrawDualPlayerEntry(0, 1);
        const CRect line(lay.player.left, lay.player.top, lay.player.right, lay.player.bottom);
        const CRect beside(line.right + 1, line.top, std::min(W, line.right + 120), line.bottom);
        const CPixelSurface before = AfxGetScreen();
        view->DrawDualPlayerEntry(0, 0);
        const CRect invitation = view->PlayerEntryDrawn;
        EXPECT_FALSE(invitation.IsRectEmpty());
        EXPECT_LE(invitation.right, line.right - 4) << "the invitation runs past its frame";
        int changed = 0;
        for (int py = beside.top; py < beside.bottom; ++py)
            for (int px = beside.left; px < beside.right; ++px) changed += AfxGetScreen().GetPixel(px, py) != before.GetPixel(px, py);
        EXPECT_EQ(changed, 0) << "the invitation is written beside its frame";
        KeepScreenShot(AfxGetScreen(), "lobby-no-player-" + std::to_string(W));
        roster.CurrentPlayer = player;
        view->DrawDualPlayerEntry(0, 0);
    }
}

// The battle's panel in both layouts: each division's strength bar stands
// whole in its own portrait's column, sixty pixels long, and clear of every
// order marker, so that a bar redrawn as the division's strength changes
// paints over none.
TEST(ScreenPlaces, StrengthBarsStandInTheirColumnClearOfTheOrderMarkers) {
    for (const CScreenLayout& layout : kScreenLayouts) {
        SCOPED_TRACE(layout.width);
        const std::unique_ptr<CGameRun> game = StartedIn(layout);
        CGameRun& run = *game;
        COrvaneView* view = run.View();
        ASSERT_NE(view, nullptr);
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToBattle(run));
        run.Run(500);
        const int step = layout.width <= 1024 ? 66 : 68;
        int bars = 0;
        for (int k = 0; k < 15; ++k) {
            const COrvaneView::CDivisionSlot& slot = view->DivisionSlots[k];
            if (!slot.Meter) continue;
            ++bars;
            CRect bar = slot.MeterRect;
            bar.OffsetRect(view->m_frameOffset);
            EXPECT_EQ(bar.Width(), 60) << "division " << k;
            const CIcon* portrait = slot.PortraitIcon;
            ASSERT_NE(portrait, nullptr);
            // The portrait and the bar both stand on the panel's own surface.
            EXPECT_GE(slot.MeterRect.left, portrait->m_x) << "division " << k << ": left of its column";
            EXPECT_LE(slot.MeterRect.right, portrait->m_x + step) << "division " << k << ": into the next column";
            for (int id = 59; id < 59 + 8 * 15; ++id) {
                const CCommandButton* marker = view->GetButtons().FindById(id);
                if (!marker) continue;
                const CRect m = marker->GetRect();
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&bar, &m)) << "division " << k << "'s bar under marker " << id;
            }
        }
        EXPECT_GT(bars, 0);
        KeepScreenShot(AfxGetScreen(), "strength-bars-" + std::to_string(layout.width));
    }
}

// A dialog opened from the main menu (the options, the load dialog, the
// demos) leaves none of the menu's buttons showing round it, as one half
// under its lower edge would; they are all back once it closes.
TEST(ScreenPlaces, MenuDialogsLeaveNoMenuButtonShowingRoundThem) {
    for (const CScreenLayout& layout : kScreenLayouts) {
        SCOPED_TRACE(layout.width);
        const std::unique_ptr<CGameRun> game = StartedIn(layout);
        CGameRun& run = *game;
        COrvaneView* view = run.View();
        ASSERT_NE(view, nullptr);
        CHistoricalBattleWay::ChoosePlayer(*view);
        run.Click(500, 500);
        ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
        run.Run(500);
        std::vector<CRect> menu;
        for (POSITION pos = view->GetButtons().GetHeadPosition(); pos;)
            menu.push_back(static_cast<const CCommandButton*>(view->GetButtons().GetNext(pos))->GetRect());
        ASSERT_EQ(menu.size(), 8u);
        auto drawn = [&](const CRect& r, const CRect& except) { return DrawnOverBackground(run, *view, r, except); };
        ASSERT_GE(view->GetBackground().GetBitCount(), 24);
        for (int id : {6, 4, 2}) {
            SCOPED_TRACE(id);
            const CPoint at = view->GetButtons().FindById(id)->GetRect().CenterPoint();
            bool open = false;
            run.Display().After(400, [&] {
                auto* dlg = dynamic_cast<CDialog*>(AfxGetModal());
                if (!dlg) return;
                open = true;
                CRect d;
                dlg->GetWindowRect(&d);
                for (const CRect& b : menu) EXPECT_EQ(drawn(b, d), 0) << "a menu button beside the dialog";
                dlg->EndDialog(-99);
            });
            run.Click(at.x, at.y);
            run.Run(600);
            EXPECT_TRUE(open);
            ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
            for (const CRect& b : menu) EXPECT_GT(drawn(b, CRect()), 0) << "a menu button gone after the dialog";
        }
    }
}

}  // namespace screen_places_test
