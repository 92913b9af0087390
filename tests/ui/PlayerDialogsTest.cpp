// The player dialogs on the kit's pictures, run modally headless: the name
// line, the clan buttons and OK of the new-player dialog, and the roster
// where a player is made, chosen, kept in the profile across a restart and
// deleted after the question.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "Animate/PlayerPictureNames.h"
#include "core/GameTables.h"
#include "tests/support/GameRun.h"
#include "tests/support/Headless.h"
#include "tests/support/TestFolders.h"
#include "ui/PlayerDlgs.h"

namespace player_dialogs_test {

namespace {

using Step = std::function<void(const CRect&)>;

std::string Pictures() { return (KitFolder() / "Pictures").string() + "/"; }

// Runs `dlg` on the kit's pictures with one step every 20 ms from 50 ms on
// (each given the dialog's window rectangle); returns its result, -99 when
// the steps left it open.
int RunDialog(CGameDialog& dlg, const char* background, std::vector<Step> steps, CHeadlessDisplay& display) {
    dlg.m_strPictureFolder = Pictures().c_str();
    dlg.m_strButtonFolder = (Pictures() + "Cmb/").c_str();
    dlg.m_strBackgroundName = (Pictures() + background + ".giz").c_str();
    DWORD at = 50;
    for (Step& step : steps) {
        display.After(at, [&dlg, step] {
            CRect r;
            CWnd* top = AfxGetModal();
            (top ? top : &dlg)->GetWindowRect(&r);
            step(r);
        });
        at += 20;
    }
    display.After(at + 200, [&dlg] {
        if (dlg.m_hWnd) dlg.EndDialog(-99);
    });
    return int(dlg.DoModal());
}
Step Click(int x, int y) {
    return [x, y](const CRect& r) {
        AfxInputMouseButton(0, true, r.left + x, r.top + y);
        AfxInputMouseButton(0, false, r.left + x, r.top + y);
    };
}
Step Keys(std::vector<UINT> keys) {
    return [keys](const CRect&) {
        // Enter and Escape also come as characters, as from the window.
        for (UINT k : keys) {
            AfxInputKey(k, true);
            if (k == VK_RETURN || k == VK_ESCAPE) AfxInputChar(k);
            AfxInputKey(k, false);
        }
    };
}
// A clan button of the new-player dialog by its clan, and OK.
Step ClanButton(int clan) {
    for (const PlayerClanButton& b : kPlayerClanButtons)
        if (b.id - 2 == clan) return Click(b.x + 24, 60 + 24);
    return Click(0, 0);
}
const Step kOk = Click(50 + 60, 110 + 16);

// Types `text` (letters, digits, blanks) into the line, key by key.
void Type(CNewPlayerDlg& dlg, const char* text) {
    for (const char* c = text; *c; ++c) {
        char up = char(std::toupper(static_cast<unsigned char>(*c)));
        dlg.ShiftDown = std::isupper(static_cast<unsigned char>(*c)) ? 1 : 0;
        dlg.TypeKey(up == ' ' ? 0x20 : UINT(up));
    }
    dlg.ShiftDown = 0;
}

}  // namespace

// The name line keeps its prefix and takes only the name's characters; a
// name of blanks, or none, becomes one of the default names.
TEST(PlayerDialogs, TheNameLine) {
    struct Case {
        std::function<void(CNewPlayerDlg&)> typing;
        const char* line;
        uint8_t typed;
        const char* fault;
    };
    const Case cases[] = {
        {[](CNewPlayerDlg& d) { Type(d, "Ann 2"); }, "Name: Ann 2", 1, "letters, digits and a blank"},
        {[](CNewPlayerDlg& d) { d.TypeKey(8), d.TypeKey(8); }, "Name: ", 0, "Backspace took the prefix"},
        {[](CNewPlayerDlg& d) { Type(d, "ab"), d.TypeKey(8), d.TypeKey(8), d.TypeKey(8); }, "Name: ", 0,
         "Backspace past the name"},
        {[](CNewPlayerDlg& d) { Type(d, "   "); }, "Name:    ", 0, "blanks are no name"},
        {[](CNewPlayerDlg& d) { d.ShiftDown = 1, d.TypeKey('3'), d.TypeKey(0xBB), d.ShiftDown = 0, d.TypeKey(0xBB); },
         "Name: ", 0, "#, + and = are not a name's characters"},
        {[](CNewPlayerDlg& d) { d.ShiftDown = 1, d.TypeKey('2'), d.TypeKey('9'), d.ShiftDown = 0, d.TypeKey(0xBF); },
         "Name: @(/", 1, "the at sign, brackets and the slash are"},
        {[](CNewPlayerDlg& d) { Type(d, std::string(40, 'x').c_str()); }, "Name: xxxxxxxxxxxxxxxxxxxxxxxxxx", 1,
         "the line stops at 32 characters, prefix included"},
    };
    for (const Case& c : cases) {
        CNewPlayerDlg dlg;
        c.typing(dlg);
        EXPECT_EQ(dlg.Line, c.line) << c.fault;
        EXPECT_EQ(dlg.NameTyped, c.typed) << c.fault;
        CString name = dlg.NameForOk();
        if (c.typed) {
            EXPECT_EQ(name, CString(c.line).Mid(6)) << c.fault;
        } else {
            EXPECT_FALSE(name.IsEmpty()) << c.fault;
            bool isDefault = false;
            for (int i = 0; i < DefaultPlayerNameCount; ++i) isDefault |= name == DefaultPlayerNames[i];
            EXPECT_TRUE(isDefault) << c.fault << ": " << name.GetString();
        }
    }
}

// OK needs a clan; a second clan button takes over from the first; Enter
// with a typed name and a clan hands both back.
TEST(PlayerDialogs, ANewPlayerNeedsAClan) {
    CHeadlessScope scope;
    CNewPlayerDlg dlg;
    AfxClearShownMessages();
    int pressedAfterTwo = 0;
    int result = RunDialog(dlg, kPlayerInputBackground,
                           {Keys({'K', 'E', 'N'}), kOk, ClanButton(4), ClanButton(5),
                            [&](const CRect&) { pressedAfterTwo = dlg.m_nPressedButton; }, Keys({VK_RETURN})},
                           scope.Display());
    EXPECT_EQ(result, IDOK);
    std::vector<std::string> shown = AfxGetShownMessages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Please Select A Clan For This Player"), 1);
    EXPECT_EQ(pressedAfterTwo, 7) << "the Zem button (7) is the one held down";
    EXPECT_EQ(dlg.Clan, 5);
    EXPECT_EQ(dlg.ResultName, "ken");
}

namespace {
// How much a clan button stands out on the dialog: its colour (the mean
// spread between the strongest and the weakest channel) and its contrast
// (the spread of its lightness) over its rectangle, so that a black or a
// white clan counts as a red one does.
double Vividness(CGameDialog& dlg, int id) {
    CDIBSurface* s = dlg.GetSurface();
    const CCommandButton* b = dlg.GetButtons().FindById(id);
    if (!s || !b || s->GetBitCount() < 24) return -1;
    const CRect r = b->GetRect();
    const int step = s->GetBitCount() / 8;
    double chroma = 0, luma = 0, luma2 = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const BYTE* p = s->GetPixelAddress(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += step) {
            chroma += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            const double l = 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
            luma += l;
            luma2 += l * l;
        }
    }
    const double n = double(r.Width() * r.Height());
    return chroma / n + std::sqrt(luma2 / n - (luma / n) * (luma / n));
}
}  // namespace

// Whichever clan is chosen stands out plainly from the seven that are not,
// and before any choice none looks chosen: the brightest colours included.
TEST(PlayerDialogs, TheChosenClanIsPlainlyMarked) {
    CHeadlessScope scope;
    CNewPlayerDlg dlg;
    std::vector<std::vector<double>> seen;  // before any click, then after each
    auto look = [&](const CRect&) {
        std::vector<double> v;
        for (const PlayerClanButton& b : kPlayerClanButtons) v.push_back(Vividness(dlg, b.id));
        seen.push_back(v);
    };
    std::vector<Step> steps = {look};
    for (const PlayerClanButton& b : kPlayerClanButtons) steps.insert(steps.end(), {ClanButton(b.id - 2), look});
    steps.push_back(Keys({VK_ESCAPE}));
    RunDialog(dlg, kPlayerInputBackground, steps, scope.Display());
    ASSERT_EQ(seen.size(), 9u);
    const double dullest = *std::min_element(seen[0].begin(), seen[0].end());
    const double brightest = *std::max_element(seen[0].begin(), seen[0].end());
    EXPECT_GT(dullest, 0);
    for (size_t k = 0; k < 8; ++k) {
        const double chosen = seen[k + 1][k];
        for (size_t other = 0; other < 8; ++other)
            if (other != k)
                EXPECT_GT(chosen, 1.5 * seen[k + 1][other])
                    << kPlayerClanButtons[k].picture << " chosen looks no more chosen than "
                    << kPlayerClanButtons[other].picture;
        EXPECT_GT(chosen, 1.5 * brightest) << kPlayerClanButtons[k].picture << " chosen looks as any clan not chosen";
    }
}

namespace {
// Pixels of the name line's caret colour on the dialog's surface.
int CaretPixels(CGameDialog& dlg) {
    CDIBSurface* s = dlg.GetSurface();
    if (!s || s->GetBitCount() < 24) return -1;
    int n = 0;
    const int step = s->GetBitCount() / 8;
    for (int y = 0; y < s->GetHeight(); ++y) {
        const BYTE* row = s->GetPixelAddress(0, y);
        for (int x = 0; x < s->GetWidth(); ++x, row += step) n += row[0] == 0x00 && row[1] == 0xDD && row[2] == 0xE0;
    }
    return n;
}

// Light pixels, the letters', in the name line's dark band at the top.
int BandLetterPixels(CGameDialog& dlg) {
    CDIBSurface* s = dlg.GetSurface();
    if (!s || s->GetBitCount() < 24) return -1;
    int n = 0;
    const int step = s->GetBitCount() / 8;
    for (int y = 10; y < 32; ++y) {
        const BYTE* row = s->GetPixelAddress(6, y);
        for (int x = 6; x < s->GetWidth() - 6; ++x, row += step) n += row[0] + row[1] + row[2] > 3 * 150;
    }
    return n;
}
}  // namespace

// The dual-player dialog starts with the caller's clan and takes no typing,
// so it shows no line to type into (the new-player dialog does), but its
// band says what it is for; OK at once gives it back with a default name.
TEST(PlayerDialogs, TheDualPlayerDialogAcceptsAtOnce) {
    CHeadlessScope scope;
    CDualPlayerDlg dlg;
    dlg.Clan = 6;
    int dualCaret = -1, newCaret = -1;
    int band = -1;
    int result = RunDialog(dlg, kPlayerInputBackground,
                           {[&](const CRect&) { dualCaret = CaretPixels(dlg), band = BandLetterPixels(dlg); },
                            Keys({'Z', VK_ESCAPE}),
                            Click(90 + 60, 110 + 16)},
                           scope.Display());
    CNewPlayerDlg typed;
    RunDialog(typed, kPlayerInputBackground, {[&](const CRect&) { newCaret = CaretPixels(typed); }, Keys({VK_ESCAPE})},
              scope.Display());
    EXPECT_GT(newCaret, 0) << "the new-player dialog's caret";
    EXPECT_EQ(dualCaret, 0) << "a caret where no key is taken";
    EXPECT_GT(band, 20) << "an empty band over the clans";
    EXPECT_EQ(result, IDOK) << "Escape changes nothing here";
    EXPECT_EQ(dlg.Clan, 6);
    EXPECT_EQ(dlg.Line, "Name: ");
    EXPECT_FALSE(dlg.ResultName.IsEmpty());
}

namespace {
// Where a dialog's line ("Name: ", the random battle's title) stands
// against the card's gold frame: how far in from the frame its letters
// keep, at the least, and whether the frame runs beside them in every row
// they fill (the line stands inside the frame, not over it).
struct LinePlace {
    int clearance = -1;     // pixels between the letters and the nearest gold
    bool framed = false;    // gold stands left of the letters in each of their rows
};
LinePlace PlaceOfTheLine(CGameDialog& dlg) {
    LinePlace place;
    CDIBSurface* s = dlg.GetSurface();
    CDIB& ground = dlg.GetBackground();
    if (!s || s->GetBitCount() < 24 || ground.IsEmpty()) return place;
    auto colour = [](const CDIB& d, int x, int y) {
        const BYTE* p = d.GetPixelAddress(x, y);
        if (d.GetBitCount() == 8) {
            const RGBQUAD& q = d.GetBitmapInfo()->bmiColors[*p];
            return std::array<int, 3>{q.rgbBlue, q.rgbGreen, q.rgbRed};
        }
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto gold = [](const std::array<int, 3>& c) { return c[2] > 120 && c[1] > 90 && c[0] < 110 && c[2] - c[0] > 50; };
    const int w = std::min(s->GetWidth(), ground.GetWidth()), h = std::min(48, ground.GetHeight());
    std::vector<CPoint> letters, frame;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<int, 3> g = colour(ground, x, y), now = colour(*s, x, y);
            const bool caret = now[0] == 0x00 && now[1] == 0xDD && now[2] == 0xE0;
            if (now != g && !caret) letters.push_back(CPoint(x, y));
            if (gold(g)) frame.push_back(CPoint(x, y));
        }
    if (letters.empty()) return place;
    place.clearance = 1 << 20;
    for (const CPoint& l : letters)
        for (const CPoint& f : frame)
            place.clearance = std::min(place.clearance, std::max(std::abs(l.x - f.x), std::abs(l.y - f.y)) - 1);
    place.framed = true;
    for (const CPoint& l : letters) {
        bool left = false;
        for (const CPoint& f : frame) left = left || (f.y == l.y && f.x < l.x);
        place.framed = place.framed && left;
    }
    return place;
}
}  // namespace

// The name line and the random battle's title stand inside the card's gold
// frame with clear space round them, in both dialogs.
TEST(PlayerDialogs, TheLineStandsClearInsideTheFrame) {
    CHeadlessScope scope;
    CNewPlayerDlg named;
    CDualPlayerDlg random;
    for (CNewPlayerDlg* dlg : std::initializer_list<CNewPlayerDlg*>{&named, &random}) {
        LinePlace place;
        RunDialog(*dlg, kPlayerInputBackground, {[&](const CRect&) { place = PlaceOfTheLine(*dlg); }},
                  scope.Display());
        const char* what = dlg == &named ? "the name line" : "the random battle's title";
        EXPECT_TRUE(place.framed) << what << " stands over the frame";
        EXPECT_GE(place.clearance, 3) << what << " touches the frame";
    }
}

namespace {
// The roster's places on its dialog.
Step Bar(int i) { return Click(5 + 100, 5 + 44 * i + 20); }
Step PlaceButton(int i) { return Click(359 + 45, 20 + 44 * i + 12); }
const Step kRosterOk = Click(50 + 60, 480 + 16);

// Runs the roster dialog on `roster`'s players and, after OK, takes them
// back with the choice as the current player and stores the profile.
int RunRoster(CGameRun& run, std::vector<Step> steps, CPlayerRosterDlg& dlg) {
    CPlayerRoster& roster = run.View()->GetDocument()->GetRoster();
    std::copy(std::begin(roster.Players), std::end(roster.Players), dlg.Players);
    int result = RunDialog(dlg, kPlayerListBackground, std::move(steps), run.Display());
    if (result == IDOK) {
        std::copy(std::begin(dlg.Players), std::end(dlg.Players), roster.Players);
        roster.CurrentPlayer = dlg.Selected;
        run.View()->GetDocument()->StoreProfile();
    }
    return result;
}
}  // namespace

TEST(PlayerDialogs, APlayerIsMadeChosenKeptAndDeleted) {
    std::shared_ptr<CScratchUserFolders> user;
    {
        CGameRun run;
        ASSERT_TRUE(run.Start());
        user = run.UserFolders();
        CPlayerRosterDlg dlg;
        dlg.NewPlayerName = "Tomo";
        AfxClearShownMessages();
        // OK without a choice is refused; New on place 3 names "Tomo" of
        // the Sabe (clan 7); its bar is then the choice.
        int result = RunRoster(run,
                               {kRosterOk, PlaceButton(3), ClanButton(7), kOk,
                                [&](const CRect&) { EXPECT_EQ(dlg.Selected, 3); }, kRosterOk},
                               dlg);
        ASSERT_EQ(result, IDOK);
        std::vector<std::string> shown = AfxGetShownMessages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "You have to select a player."), 1);
        EXPECT_EQ(dlg.Players[3].Name, "Tomo");
        EXPECT_EQ(dlg.Players[3].Clan, 7);
        EXPECT_TRUE(dlg.NewPlayerName.IsEmpty()) << "the offered name is used once";
    }
    CGameRun again(DisplayMode{1024, 768, 32}, {"velmor"}, user);
    ASSERT_TRUE(again.Start());
    CPlayerRoster& roster = again.View()->GetDocument()->GetRoster();
    ASSERT_EQ(roster.Players[3].Name, "Tomo") << "the player is kept in the profile";
    EXPECT_EQ(roster.CurrentPlayer, 3);

    // A second player; deleting him (No, then Yes) keeps the choice of the
    // first; deleting the chosen one clears it.
    roster.Players[5].Name = "Aya";
    roster.Players[5].Clan = 2;
    int answer = IDNO;
    AfxSetMessageBoxHandler([&](const char* text, const char*, UINT type) {
        EXPECT_STREQ(text, "Are you sure you want to delete this player?");
        EXPECT_TRUE(type & MB_DEFBUTTON2) << "Enter must answer No, not delete the player";
        return answer;
    });
    CPlayerRosterDlg dlg;
    int selected[3] = {};
    int result = RunRoster(again,
                           {Bar(3), PlaceButton(5), [&](const CRect&) { answer = IDYES; }, PlaceButton(5),
                            [&](const CRect&) { selected[0] = dlg.Selected; }, Bar(4),
                            [&](const CRect&) { selected[1] = dlg.Selected; }, Bar(3), PlaceButton(3),
                            [&](const CRect&) { selected[2] = dlg.Selected; }, Click(200 + 60, 480 + 16)},
                           dlg);
    AfxSetMessageBoxHandler(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(selected[0], 3) << "deleting another player keeps the choice";
    EXPECT_EQ(selected[1], -1) << "an empty place's bar clears the choice";
    EXPECT_EQ(selected[2], -1) << "deleting the chosen player clears the choice";
    EXPECT_TRUE(dlg.Players[5].Name.IsEmpty());
    EXPECT_TRUE(dlg.Players[3].Name.IsEmpty());
}

// A name too long for its bar is cut on the screen, never in the record,
// and drawing a place never chooses it.
TEST(PlayerDialogs, DrawingAPlaceNeverChoosesIt) {
    CHeadlessScope scope;
    CPlayerRosterDlg dlg;
    dlg.Players[1].Name = "Bartholomew the Very Long Named of the North";
    dlg.Players[1].Clan = 3;
    CString shown;
    int selected = 0;
    int result = RunDialog(dlg, kPlayerListBackground,
                           {[&](const CRect&) {
                                dlg.DrawPlace(1, false);
                                selected = dlg.Selected;
                                shown = dlg.PlaceText(1);
                            },
                            Keys({VK_RETURN}), Keys({VK_ESCAPE})},
                           scope.Display());
    EXPECT_EQ(result, IDCANCEL) << "Enter without a choice does nothing";
    EXPECT_EQ(selected, -1);
    EXPECT_LT(shown.GetLength(), dlg.Players[1].Name.GetLength());
    EXPECT_EQ(dlg.Players[1].Name, "Bartholomew the Very Long Named of the North");
}

}  // namespace player_dialogs_test
