// The chat line against a peer on loopback, on the real game, host or
// joiner, in both layouts, one session walking the screens where the line
// stands: the battle, the results (the line carried from the battle), the
// battle map (where the joiner waits for the host's choice) and the roster. Escape typed in the open line closes the line
// and only the line (nothing is sent, no dialog opens); the next Escape is
// the screen's own. New on the roster with the line open: the name's entry
// takes the keys while the line steps aside, the army is named as typed
// and stored so, nothing of the name reaches the other player, and the
// line comes back with its own words, which Enter then sends. The
// roster's boxes opened over the line take the keys while they stand and
// leave the line as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "Animate/RosterPictureNames.h"
#include "net/NetMessages.h"
#include "platform/win/Dialog.h"
#include "tests/net/PeerBattle.h"
#include "tests/support/BoxReading.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenLetters.h"
#include "tests/support/ScreenShot.h"
#include "world/Campaign.h"
#include "world/PlayerRoster.h"

namespace chat_line_aside_test {

namespace {

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

// Types `text` as a player does: capitals with Shift held.
void Type(const std::string& text) {
    for (char c : text) {
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        if (upper) AfxInputKey(VK_SHIFT, true);
        Press(UINT(std::toupper(static_cast<unsigned char>(c))));
        if (upper) AfxInputKey(VK_SHIFT, false);
    }
}

// The player's profile as the game stored it last.
CPlayerRoster StoredProfile() {
    CPlayerRoster roster;
    CFile file;
    if (!file.Open("Data\\Saved Data\\Profile.vlm", CFile::modeRead)) return roster;
    CArchive ar(&file, CArchive::load);
    roster.Serialize(ar);
    return roster;
}

struct CAsideCase {
    CScreenLayout layout;
    bool host;
};
void PrintTo(const CAsideCase& c, std::ostream* os) { *os << c.layout.width << (c.host ? " host" : " joiner"); }

class ChatLineAside : public ::testing::TestWithParam<CAsideCase> {
protected:
    void SetUp() override {
        run = std::make_unique<CGameRun>(GetParam().layout.desktop);
        // A player of the Velmor, in the layout of the case.
        CPlayerRoster roster;
        roster.GraphicChoice = GetParam().layout.width > 1024 ? 1 : 0;
        roster.Players[0].Name = "Aki";
        roster.Players[0].Clan = 1;
        roster.CurrentPlayer = 0;
        ASSERT_TRUE(WriteProfile(roster));
        ASSERT_NO_FATAL_FAILURE(EnterBattleAgainstPeer(*run, peer, GetParam().host));
        view = run->View();
        // The network's clock, as the lobby sets it for a session.
        view->SetTimerInterval3(50);
        ASSERT_EQ(view->GetScreenWidth(), GetParam().layout.width);
        run->Run(200);
    }
    void TearDown() override { run.reset(); }

    // Runs `ms` of the game's clock with `keys` pressed at its start,
    // counting every dialog that comes up (each is closed).
    int DialogsWhile(const std::function<void()>& keys, int ms) {
        run->Display().After(1, keys);
        return RunClosingDialogs(*run, ms);
    }

    // T, and `words` typed in the line it opens.
    void OpenTheLine(const std::string& words) {
        Press('T');
        run->Run(50);
        ASSERT_TRUE(view->ChatOpen) << "T opened no line";
        prompt = view->EntryText.GetString();
        Type(words);
        run->Run(100);
        ASSERT_EQ(std::string(view->EntryText.GetString()), prompt + words);
    }

    // Whether the chat line stands on the screen as typed, prompt and all.
    bool LineShown() {
        const CString shown = view->EntryText.Mid(view->EntryFirstShown());
        return view->ChatOpen &&
               CScreenLetters("Letter Set").Shows(CLetterGround::Any(), shown.GetString(), view->EntryX, view->EntryY);
    }

    // The line opened with `words` (unless it is open already), then
    // Escape: the line closes, unsent, and no dialog opens; the next Escape
    // opens the screen's options.
    void EscapeClosesOnlyTheLine(const char* screen, const std::string& words) {
        SCOPED_TRACE(screen);
        if (!view->ChatOpen) ASSERT_NO_FATAL_FAILURE(OpenTheLine(words));
        ASSERT_EQ(std::string(view->EntryText.GetString()), prompt + words);
        EXPECT_TRUE(LineShown()) << "the line is not on the screen";
        const int32_t mode = view->GameMode;
        EXPECT_EQ(DialogsWhile([] { Press(VK_ESCAPE); }, 300), 0) << "Escape in the line opened a dialog";
        EXPECT_FALSE(view->ChatOpen) << "Escape left the line open";
        EXPECT_FALSE(view->TextEntryActive);
        EXPECT_EQ(view->GameMode, mode);
        EXPECT_EQ(DialogsWhile([] { Press(VK_ESCAPE); }, 300), 1) << "the next Escape is not the screen's";
        EXPECT_EQ(view->GameMode, mode);
        ASSERT_TRUE(view->IsConnected());
        peer.session.Pump();
        EXPECT_TRUE(peer.view.chats.empty()) << "a line closed by Escape was sent";
    }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    std::unique_ptr<CGameRun> run;
    CNetEnd peer;
    COrvaneView* view = nullptr;
    // The line's prompt: the player's name.
    std::string prompt;
};

}  // namespace

TEST_P(ChatLineAside, EscapeClosesTheLineOnEveryScreenAndNewNamesTheArmyAsTypedBesideIt) {
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(EscapeClosesOnlyTheLine("the battle", "attack at dawn"));
    // A line typed in the battle goes on on the results, as typed.
    ASSERT_NO_FATAL_FAILURE(OpenTheLine("well fought"));
    view->ChangeMode(MODE_AFTER_BATTLE);
    ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
    run->Run(300);
    ASSERT_NO_FATAL_FAILURE(EscapeClosesOnlyTheLine("the results", "well fought"));

    view->ChangeMode(MODE_SBTTL_MENU);
    ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
    run->Run(300);
    // The joiner waits there for the host's choice, and says so.
    if (!GetParam().host)
        EXPECT_EQ(std::string(view->WaitingBannerText.GetString()),
                  "Waiting for opponent to select a battle [Push 'T' to chat]...");
    ASSERT_NO_FATAL_FAILURE(EscapeClosesOnlyTheLine("the battle map", "which one"));

    view->BattleNumber = 9;
    view->BattleMap = CCampaign::getHostileATtackID(9);
    view->ChangeMode(MODE_SINGLE_BATTLE);
    ASSERT_EQ(view->GameMode, MODE_SINGLE_BATTLE);
    run->Run(300);
    const std::string words = "ready soon";
    ASSERT_NO_FATAL_FAILURE(OpenTheLine(words));
    // New on the first slot: the name is typed and entered.
    bool asideWhileNamed = false;
    std::string nameTyped;
    run->Display().After(60, [] { Type("Ken"); });
    run->Display().After(200, [&] {
        asideWhileNamed = !view->ChatOpen && view->TextEntryActive;
        nameTyped = view->EntryText.GetString();
        Press(VK_RETURN);
    });
    const RosterPictures::Layout& lay = RosterPictures::LayoutFor(view->GetScreenWidth());
    run->Click(lay.newX + 10, lay.newY + 10);
    run->Run(200);
    EXPECT_TRUE(asideWhileNamed) << "the chat line held the keys while the name was typed";
    EXPECT_EQ(nameTyped, "Ken");
    const CGameInfoRecord* slot = view->GetDocument()->GetCurrentPlayerSlot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(std::string(slot->Title.GetString()), "Ken") << "the army is not named as typed";
    EXPECT_FALSE(slot->FileName.IsEmpty()) << "the army was not stored";
    EXPECT_EQ(std::string(StoredProfile().Players[0].ArmySlots[0].Title.GetString()), "Ken");
    EXPECT_EQ(view->PickedArmy, 0);
    // The line is back with its own words, on the screen.
    ASSERT_TRUE(view->ChatOpen) << "the chat line was lost";
    EXPECT_EQ(std::string(view->EntryText.GetString()), prompt + words);
    EXPECT_TRUE(LineShown()) << "the line that came back is not on the screen";
    KeepScreenShot(AfxGetScreen(), "roster-chat-after-new-" + std::to_string(GetParam().layout.width) +
                                       (GetParam().host ? "-host" : "-joiner"));
    PumpUntil({&peer.session}, [] { return false; }, 200);
    EXPECT_TRUE(peer.view.chats.empty()) << "something of the name was sent: " << peer.view.chats[0].GetString();

    // The roster's boxes opened by a click with the line open take the
    // keys while they stand (the player answers them), and the line stays
    // behind them with its words: Delete's question answered No, OK's word
    // that the army has no division.
    struct CBox {
        const char* what;
        CPoint at;
        UINT answer;
    };
    const int w = view->GetScreenWidth(), h = view->GetScreenHeight();
    const CBox boxes[] = {{"Delete, No", CPoint(lay.newX + 10, lay.newY + 10), UINT('N')},
                          {"OK without a division", CPoint(w - 290 + 20, h - lay.okFromBottom + 12), VK_RETURN}};
    for (const CBox& box : boxes) {
        SCOPED_TRACE(box.what);
        bool up = false;
        run->Display().After(100, [&up, &box] {
            up = AfxGetModal() != nullptr;
            Press(box.answer);
        });
        run->Click(box.at.x, box.at.y);
        run->Run(200);
        EXPECT_TRUE(up) << "no box came";
        EXPECT_EQ(AfxGetModal(), nullptr);
        EXPECT_EQ(std::string(view->GetDocument()->GetCurrentPlayerSlot(0)->Title.GetString()), "Ken");
        ASSERT_TRUE(view->ChatOpen) << "the chat line was lost";
        EXPECT_EQ(std::string(view->EntryText.GetString()), prompt + words);
        EXPECT_TRUE(LineShown()) << "the line is not on the screen behind the box";
    }

    ASSERT_NO_FATAL_FAILURE(EscapeClosesOnlyTheLine("the roster", words));
    // The line again, and Enter sends its words alone.
    ASSERT_NO_FATAL_FAILURE(OpenTheLine("go"));
    Press(VK_RETURN);
    run->Run(100);
    ASSERT_TRUE(PumpUntil({&peer.session}, [&] { return !peer.view.chats.empty(); }));
    EXPECT_EQ(std::string(peer.view.chats[0].GetString()), prompt + "go");
    EXPECT_EQ(peer.view.chats.size(), 1u);

    // New again, the line open, and the name's entry cut off before Enter:
    // the host leads back to the battle map (on the joiner), the joiner
    // leaves (on the host). No army is stored under a name not given; the
    // line goes on on the battle map as typed, or closes unsent with the
    // session.
    ASSERT_NO_FATAL_FAILURE(OpenTheLine("still here"));
    bool naming = false;
    run->Display().After(60, [] { Type("Ab"); });
    run->Display().After(200, [&] {
        naming = view->TextEntryActive && !view->ChatOpen && view->EntryText == "Ab";
        const NetBytes m = GetParam().host ? BuildOpponentLeft()
                                           : BuildModeSwitch(MODE_SBTTL_MENU, "change to SBTTL_MENU_MODE", 0);
        peer.session.SendToAll(m.data(), DWORD(m.size()), 1, 0);
    });
    run->Click(lay.newX + 10, lay.newY + lay.slotPitch + 10);
    for (int i = 0; i < 100 && view->GameMode == MODE_SINGLE_BATTLE; ++i) {
        run->Run(20);
        peer.session.Pump();
    }
    EXPECT_TRUE(naming) << "the name's entry did not take the keys";
    EXPECT_FALSE(view->TextEntryActive && !view->ChatOpen) << "the name's entry outlived its screen";
    const CGameInfoRecord* second = view->GetDocument()->GetCurrentPlayerSlot(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Title.IsEmpty()) << "an army was named " << second->Title.GetString();
    EXPECT_TRUE(second->FileName.IsEmpty()) << "an army was stored under a name not given";
    EXPECT_TRUE(StoredProfile().Players[0].ArmySlots[1].Title.IsEmpty());
    if (GetParam().host) {
        EXPECT_EQ(view->GameMode, MODE_DUAL);
        EXPECT_FALSE(view->ChatOpen) << "the line outlived the session";
    } else {
        EXPECT_EQ(view->GameMode, MODE_SBTTL_MENU);
        ASSERT_TRUE(view->ChatOpen) << "the line was lost";
        EXPECT_EQ(std::string(view->EntryText.GetString()), prompt + "still here");
        EXPECT_TRUE(LineShown());
    }
    PumpUntil({&peer.session}, [] { return false; }, 200);
    EXPECT_EQ(peer.view.chats.size(), 1u) << "something of the name was sent";
}

INSTANTIATE_TEST_SUITE_P(BothLayoutsBothRoles, ChatLineAside,
                         ::testing::Values(CAsideCase{kScreenLayouts[0], true}, CAsideCase{kScreenLayouts[0], false},
                                           CAsideCase{kScreenLayouts[1], true}, CAsideCase{kScreenLayouts[1], false}));

}  // namespace chat_line_aside_test
