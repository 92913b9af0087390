// The tournament dialog on the kit's pictures, run modally headless: who
// is out, victory and defeat, and the clicks each state allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/WorldNames.h"
#include "tests/support/Headless.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/TestFolders.h"
#include "ui/TournamentDlg.h"

namespace tournament_dlg_test {

namespace {

// The dialog on the kit's pictures and buttons.
void UseKitPictures(CTournamentDlg& dlg) {
    std::string pictures = (KitFolder() / "Pictures").string() + "/";
    dlg.m_strPictureFolder = pictures.c_str();
    dlg.m_strButtonFolder = (pictures + "Cmb/").c_str();
    dlg.m_strBackgroundName = (pictures + "Bkgnd Dlg Tournament.giz").c_str();
}

// What the dialog shows just before OK is pressed: the clan whose button
// stands in the vermilion frame (0 for none) and whether "Choose an
// opponent" is written on the paper beside the player's clan.
struct Shown {
    int framed = 0;
    bool prompt = false;
    int pressedOwn = -1;  // whether the player's own clan stands drawn pressed (-1: no clan)
};

// Whether button `id` of the dialog stands drawn with its pressed picture:
// its pixels nearer the kit's " Dn" picture than its " Up" one.
bool DrawnPressed(CTournamentDlg& dlg, int id) {
    CDIB* s = dlg.GetSurface();
    CCommandButton* b = dlg.GetButtons().FindById(id);
    if (!s || !b) return false;
    CDIB pictures[2];
    int64_t apart[2] = {};
    for (int k = 0; k < 2; ++k) {
        CDIB& p = pictures[k];
        const std::string name = std::string(dlg.m_strButtonFolder) + (k ? b->GetDownName() : b->GetUpName()).GetString();
        if (!p.Load((name + ".giz").c_str()) && !p.Load(name.c_str())) return false;
        if (p.GetBitCount() == 8 && !p.ConvertTo24Bit()) return false;
        const CRect r = b->GetRect();
        for (int y = 4; y < p.GetHeight() - 4; ++y)
            for (int x = 4; x < p.GetWidth() - 4; ++x) {
                const BYTE* a = p.GetPixelAddress(x, y);
                const BYTE* on = s->GetPixelAddress(r.left + x, r.top + y);
                if (a && on)
                    for (int c = 0; c < 3; ++c) apart[k] += std::abs(int(a[c]) - int(on[c]));
            }
    }
    return apart[1] < apart[0];
}

Shown WhatIsShown(CTournamentDlg& dlg) {
    Shown shown;
    CDIB* s = dlg.GetSurface();
    if (!s) return shown;
    auto vermilion = [&](int x, int y) {
        const BYTE* p = s->GetPixelAddress(x, y);
        return p && p[2] > 180 && p[1] < 90 && p[0] < 60;
    };
    for (int clan = 1; clan <= 8; ++clan) {
        CCommandButton* b = dlg.GetButtons().FindById(clan);
        if (!b) continue;
        const CRect r = b->GetRect();
        // Left of the button, beside its middle, and above its middle.
        if (vermilion(r.left - 2, r.CenterPoint().y) && vermilion(r.CenterPoint().x, r.top - 2)) {
            EXPECT_EQ(shown.framed, 0) << "two clans framed";
            shown.framed = clan;
        }
    }
    // Ink on the paper between the player's clan and Resign.
    int ink = 0;
    for (int y = 55; y < 85; ++y)
        for (int x = 108; x < 336; ++x) {
            const BYTE* p = s->GetPixelAddress(x, y);
            ink += p && p[0] < 70 && p[1] < 70 && p[2] < 70;
        }
    shown.prompt = ink > 100;
    if (dlg.PlayerClan >= 1 && dlg.PlayerClan <= 8) shown.pressedOwn = DrawnPressed(dlg, dlg.PlayerClan);
    return shown;
}

struct Outcome {
    int result = 0;
    int ended = -1;
    int opponent = -1;
    int playerClan = -1;
    int32_t troops[8] = {};
    CString background;
    Shown shown;
};

// Runs the dialog with `troops` (0 marks a clan that is out) and the clicks
// on the clan buttons `clicks`, then OK; a dialog OK leaves open is ended
// with -99.
Outcome RunTournament(int playerClan, int opponent, std::vector<int> troops, std::vector<int> clicks) {
    CHeadlessScope scope;
    CTournamentDlg dlg;
    UseKitPictures(dlg);
    dlg.PlayerClan = playerClan;
    dlg.Opponent = opponent;
    for (int c = 0; c < 8; ++c) {
        dlg.InitialTroops[c] = 1000 + c;
        dlg.Troops[c] = troops[c];
    }
    Outcome out;
    DWORD at = 50;
    clicks.push_back(CTournamentDlg::kOk);
    for (int id : clicks) {
        if (id == CTournamentDlg::kOk) scope.Display().After(at - 5, [&] { out.shown = WhatIsShown(dlg); });
        scope.Display().After(at, [&dlg, id] {
            CCommandButton* b = dlg.GetButtons().FindById(id);
            ASSERT_NE(b, nullptr);
            CRect w;
            dlg.GetWindowRect(&w);
            CPoint p = b->GetRect().CenterPoint();
            AfxInputMouseButton(0, true, w.left + p.x, w.top + p.y);
            AfxInputMouseButton(0, false, w.left + p.x, w.top + p.y);
        });
        at += 20;
    }
    scope.Display().After(at + 200, [&dlg] {
        if (dlg.m_hWnd) dlg.EndDialog(-99);
    });
    out.result = int(dlg.DoModal());
    out.ended = dlg.Ended;
    out.opponent = dlg.Opponent;
    out.playerClan = dlg.PlayerClan;
    std::copy(std::begin(dlg.Troops), std::end(dlg.Troops), out.troops);
    return out;
}

}  // namespace

TEST(TournamentDlg, OutClansVictoryAndDefeat) {
    const std::vector<int> allIn = {900, 800, 700, 600, 500, 400, 300, 200};
    const std::vector<int> oneLeft = {0, 0, 0, 500, 0, 0, 0, 0};
    constexpr int kHeldOpen = -99;
    struct Case {
        int clan, opponent;
        std::vector<int> troops;
        std::vector<int> clicks;
        int ended, wantClan, wantOpponent;
        int result;  // of OK: IDOK, or kHeldOpen while an opponent is wanted
        Shown shown;
        const char* fault;
    };
    const Case cases[] = {
        {14, 14, allIn, {4, 3}, 0, 4, 3, IDOK, {3, false}, "the first clan is the player's, the next the opponent"},
        {4, 14, allIn, {8}, 0, 4, 8, IDOK, {8, false}, "a clan with exactly 200 troops is still in"},
        {4, 3, allIn, {5}, 0, 4, 5, IDOK, {5, false}, "the frame follows the opponent chosen last"},
        {4, 2, {900, 0, 700, 600, 500, 400, 300, 200}, {2}, 0, 4, 14, kHeldOpen, {0, true},
         "an opponent that is out is dropped and ignored, and another is asked for"},
        {4, 3, allIn, {4}, 0, 4, 14, kHeldOpen, {0, true}, "the player's own clan clears the opponent"},
        {4, 3, {900, 800, 700, 0, 500, 400, 300, 200}, {5}, 1, 4, 14, IDOK, {0, false},
         "a fallen player sees his defeat, no choice"},
        {4, 14, oneLeft, {}, 1, 4, 14, IDOK, {0, false}, "seven out and the player standing is victory"},
        {14, 14, oneLeft, {}, 0, 14, 14, kHeldOpen, {0, false}, "no clan chosen is no victory, and OK asks for one"},
        {14, 14, allIn, {}, 0, 14, 14, kHeldOpen, {0, false}, "OK in a new tournament asks for a clan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Outcome out = RunTournament(c.clan, c.opponent, c.troops, c.clicks);
        EXPECT_EQ(out.result, c.result) << c.fault;
        EXPECT_EQ(out.ended, c.ended) << c.fault;
        EXPECT_EQ(out.playerClan, c.wantClan) << c.fault;
        EXPECT_EQ(out.opponent, c.wantOpponent) << c.fault;
        EXPECT_EQ(out.shown.framed, c.shown.framed) << c.fault;
        EXPECT_EQ(out.shown.prompt, c.shown.prompt) << c.fault;
    }
    // Without a clan of his own the player sees the default world's troops.
    Outcome fresh = RunTournament(14, 14, oneLeft, {});
    for (int c = 0; c < 8; ++c) EXPECT_EQ(fresh.troops[c], 1000 + c);
}

// The click that makes a clan the player's draws it pressed in its own
// place, as every other click draws its button; the next click, on an
// opponent, lets it up.
TEST(TournamentDlg, TheClanTakenStandsPressedUntilTheNextClick) {
    const std::vector<int> allIn = {900, 800, 700, 600, 500, 400, 300, 200};
    EXPECT_EQ(RunTournament(14, 14, allIn, {4}).shown.pressedOwn, 1) << "the first click";
    EXPECT_EQ(RunTournament(14, 14, allIn, {4, 3}).shown.pressedOwn, 0) << "after the opponent's click";
}

TEST(TournamentDlg, TroopsArePrintedInSixCharacters) {
    EXPECT_EQ(CTournamentDlg::TroopText(250), "   250");
    EXPECT_EQ(CTournamentDlg::TroopText(1234567), "123456");
}

// Resign acts on a release inside its button, after its question; a press
// dragged off the button and released outside does nothing. Resigning
// clears every statistic: the new tournament has fought no battle.
TEST(TournamentDlg, ResignOnlyOnAReleaseInsideIt) {
    for (bool inside : {false, true}) {
        CHeadlessScope scope;
        CTournamentDlg dlg;
        UseKitPictures(dlg);
        dlg.PlayerClan = 4;
        dlg.Opponent = 3;
        for (int c = 0; c < 8; ++c) dlg.InitialTroops[c] = dlg.Troops[c] = 1000 + c;
        for (int i = 0; i < 9; ++i) dlg.Stats[i] = i + 1;
        bool asked = false;
        scope.Display().After(50, [&] {
            CRect w;
            dlg.GetWindowRect(&w);
            CPoint p = dlg.GetButtons().FindById(CTournamentDlg::kResign)->GetRect().CenterPoint();
            AfxInputMouseButton(0, true, w.left + p.x, w.top + p.y);
            const CPoint release = inside ? p : CPoint(p.x, p.y + 150);
            AfxInputMouseButton(0, false, w.left + release.x, w.top + release.y);
        });
        scope.Display().After(120, [&] {
            // The question, when asked, is answered with Y.
            if (AfxGetModal() != &dlg) {
                asked = true;
                AfxInputKey('Y', true);
                AfxInputKey('Y', false);
            }
        });
        scope.Display().After(300, [&dlg] {
            if (dlg.m_hWnd) dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_EQ(asked, inside) << (inside ? "inside" : "outside");
        EXPECT_EQ(dlg.PlayerClan, inside ? 14 : 4);
        EXPECT_EQ(dlg.RestartFlag, inside ? 1 : 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(dlg.Stats[i], inside ? 0 : i + 1) << "statistic " << i + 1 << (inside ? " inside" : " outside");
    }
}

// Without the question's picture the question is asked in words, and a yes
// resigns; a no keeps the player's clan.
TEST(TournamentDlg, ResigningAsksInWordsWithoutTheQuestionsPicture) {
    for (int answer : {IDYES, IDNO}) {
        CScratchFolder pictures;
        namespace fs = std::filesystem;
        // The kit's pictures less the question's.
        const fs::path kit = KitFolder() / "Pictures";
        for (const fs::directory_entry& e : fs::directory_iterator(kit))
            if (e.path().filename() != "Afx msg") fs::create_symlink(e.path(), pictures.Path() / e.path().filename());
        fs::create_directories(pictures.Path() / "Afx msg");
        CHeadlessScope scope;
        CTournamentDlg dlg;
        UseKitPictures(dlg);
        dlg.m_strPictureFolder = (pictures.Path().string() + "/").c_str();
        dlg.PlayerClan = 4;
        for (int c = 0; c < 8; ++c) dlg.InitialTroops[c] = dlg.Troops[c] = 1000 + c;
        std::vector<std::string> asked;
        AfxSetMessageBoxHandler([&](const char* text, const char*, UINT type) {
            if (type & MB_YESNO) asked.push_back(text);
            return (type & MB_YESNO) ? answer : IDOK;
        });
        scope.Display().After(50, [&] {
            CRect w;
            dlg.GetWindowRect(&w);
            CPoint p = dlg.GetButtons().FindById(CTournamentDlg::kResign)->GetRect().CenterPoint();
            AfxInputMouseButton(0, true, w.left + p.x, w.top + p.y);
            AfxInputMouseButton(0, false, w.left + p.x, w.top + p.y);
        });
        scope.Display().After(300, [&dlg] {
            if (dlg.m_hWnd) dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        AfxSetMessageBoxHandler(nullptr);
        ASSERT_EQ(asked.size(), 1u) << (answer == IDYES ? "yes" : "no");
        EXPECT_EQ(dlg.PlayerClan, answer == IDYES ? 14 : 4);
        EXPECT_EQ(dlg.RestartFlag, answer == IDYES ? 1 : 0);
    }
}

// The red X over a clan that is out, read from the screen in both layouts
// with every clan out (the player's Velmor too, in its own place): on each
// clan's tile a good share of the X's pixels stands far in colour from the
// tile's own colour, so that the X reads on the Velmor's red and the Lask's
// gold as on the Karsin's blue.
class TournamentCross : public ::testing::TestWithParam<CScreenLayout> {};

TEST_P(TournamentCross, StandsOutOnEveryClansTile) {
    CHeadlessScope scope(GetParam().desktop);
    CTournamentDlg dlg;
    UseKitPictures(dlg);
    dlg.PlayerClan = 1;
    std::fill(std::begin(dlg.InitialTroops), std::end(dlg.InitialTroops), 1000);
    struct Read {
        int painted = 0, plain = 0;
    } read[8];
    scope.Display().After(50, [&] {
        ASSERT_EQ(AfxGetScreen().GetWidth(), GetParam().width);
        CRect w;
        dlg.GetWindowRect(&w);
        for (int clan = 1; clan <= 8; ++clan) {
            CCommandButton* b = dlg.GetButtons().FindById(clan);
            ASSERT_NE(b, nullptr);
            CDIB tile;
            const std::string name = std::string(dlg.m_strButtonFolder) + b->GetUpName().GetString();
            ASSERT_TRUE(tile.Load(name.c_str())) << name;
            ASSERT_TRUE(tile.GetBitCount() == 24 || tile.ConvertTo24Bit());
            // The tile's colour: the middle value of each channel inside
            // its rim.
            std::vector<int> channels[3];
            for (int y = 4; y < tile.GetHeight() - 4; ++y)
                for (int x = 4; x < tile.GetWidth() - 4; ++x)
                    for (int k = 0; k < 3; ++k) channels[k].push_back(tile.GetPixelAddress(x, y)[k]);
            int colour[3];
            for (int k = 0; k < 3; ++k) {
                std::nth_element(channels[k].begin(), channels[k].begin() + channels[k].size() / 2, channels[k].end());
                colour[k] = channels[k][channels[k].size() / 2];
            }
            // What differs from the bare tile inside it is the X.
            const CRect r = b->GetRect();
            for (int y = 0; y < tile.GetHeight(); ++y)
                for (int x = 0; x < tile.GetWidth(); ++x) {
                    const BYTE* t = tile.GetPixelAddress(x, y);
                    const uint32_t s = AfxGetScreen().GetPixel(w.left + r.left + x, w.top + r.top + y);
                    const int shown[3] = {int(s & 0xFF), int((s >> 8) & 0xFF), int((s >> 16) & 0xFF)};
                    if (shown[0] == t[0] && shown[1] == t[1] && shown[2] == t[2]) continue;
                    ++read[clan - 1].painted;
                    const double apart = std::hypot(shown[0] - colour[0], shown[1] - colour[1], shown[2] - colour[2]);
                    read[clan - 1].plain += apart >= 120;
                }
        }
    });
    scope.Display().After(100, [&dlg] { dlg.EndDialog(IDCANCEL); });
    dlg.DoModal();
    EXPECT_EQ(dlg.Ended, 1) << "the player's clan is out too";
    for (int clan = 1; clan <= 8; ++clan) {
        const Read& r = read[clan - 1];
        EXPECT_GE(r.painted, 200) << kClanNames[clan] << ": no X over its tile";
        EXPECT_GE(5 * r.plain, 2 * r.painted) << kClanNames[clan] << ": " << r.plain << " of the X's " << r.painted
                                              << " pixels stand apart from the tile's colour";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TournamentCross, ::testing::ValuesIn(kScreenLayouts));

}  // namespace tournament_dlg_test
