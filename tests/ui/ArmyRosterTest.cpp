// The army roster of two-player play, driven headless in the real game on
// the kit's pictures: a hosted session, the battle menu's way into mode 5,
// and clicks on the screen's own buttons. Costs and refunds are counted to
// the point, the thirty-division cap answers with its popup, a new army
// stores the one left first, the slots outlive a restart, and deleting an
// army asks a real yes/no question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Animate/DialogPictureNames.h"
#include "Animate/RosterPictureNames.h"
#include "core/Random.h"
#include "core/WorldNames.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/PathResolver.h"
#include "platform/win/MessageQueue.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenChanges.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TestFolders.h"
#include "ui/MessageDlg.h"
#include "ui/YesNoDlg.h"
#include "world/Campaign.h"

namespace army_roster_test {

namespace {

using namespace RosterPictures;

// What a player sees while the other has not yet pressed OK on his roster.
constexpr const char* kArmyWaitSign = "Waiting for opponent to select an army [Push 'T' to chat]... [Escape: cancel]";

// A profile of one player of the Velmor clan, chosen.
bool WriteOnePlayerProfile(bool wide) {
    CPlayerRoster roster;
    roster.GraphicChoice = wide ? 1 : 0;
    roster.Players[0].Name = "Aki";
    roster.Players[0].Clan = 1;
    roster.CurrentPlayer = 0;
    return WriteProfile(roster);
}

// Hands every control message the test's host has received to `take`,
// with the player who sent it; anything else is dropped.
template <class Take>
void TakeHostControls(CNetEnd& host, Take take) {
    host.session.Pump();
    while (NetQueuedMessage* q = host.session.m_incoming.DetachHead()) {
        std::unique_ptr<NetQueuedMessage> own(q);
        NetControlMessage m;
        std::string error;
        if (NetCheckControl(q->pBytes, q->size, m, error)) take(m, q->from);
    }
}

// What a popup was and how it was answered.
struct Seen {
    std::string picture;  // the question's or the notice's picture, "" when none came
    int kind = 0;         // 1 message, 2 yes/no, 3 yes/no with figures
    // A question's figures: men, horses, rifles and what the division is
    // worth.
    std::vector<int> figures;
};

// The game on the roster screen of battle 9, hosting a session, in the
// small layout or (wide) the large one.
class RosterGame {
public:
    // `host`: join that session (hosting on `hostPort`) instead of hosting.
    explicit RosterGame(std::shared_ptr<CScratchUserFolders> user = nullptr, bool wide = false,
                        CNetSession* host = nullptr, WORD hostPort = 0)
        : m_port("VELMOR_NET_PORT", "0"),
          m_user(user ? user : std::make_shared<CScratchUserFolders>()),
          m_wide(wide) {
        // A restart keeps the profile the last run left.
        if (!std::filesystem::exists(m_user->SavedData() / "Profile.vlm")) {
            EXPECT_TRUE(WriteOnePlayerProfile(wide));
        }
        run = std::make_unique<CGameRun>(wide ? DisplayMode{1280, 1024, 32} : DisplayMode{1024, 768, 32},
                                         std::vector<std::string>{"velmor"}, m_user);
        EXPECT_TRUE(run->Start());
        view = run->View();
        run->Click(500, 500);
        if (host) {
            CNetListEntry* battle = FindBattle(*view->NetSession, hostPort, {host});
            EXPECT_NE(battle, nullptr);
            if (battle) EXPECT_TRUE(view->NetSession->Join(battle->guid, "Aki|01"));
            EXPECT_TRUE(PumpUntil({host, view->NetSession.get()}, [&] {
                return view->IsConnected() && host->m_players.GetCount() == 1 && view->NetSession->m_remote.id == 1;
            }));
        } else {
            EXPECT_EQ(view->NetSession->Host("Aki", "Aki"), 1);
        }
        view->ChangeMode(MODE_SBTTL_MENU);
        view->BattleNumber = 9;
        view->BattleMap = CCampaign::getHostileATtackID(9);
        AfxClearMissingNames();
        view->ChangeMode(MODE_SINGLE_BATTLE);
        EXPECT_EQ(view->GameMode, MODE_SINGLE_BATTLE);
        // Every picture of the screen is in the kit.
        for (const std::string& name : AfxGetMissingNames()) ADD_FAILURE() << "the roster misses " << name;
    }
    ~RosterGame() { run.reset(); }

    const Layout& lay() const { return m_wide ? kLarge : kSmall; }
    int width() const { return m_wide ? 1280 : 1024; }
    int height() const { return m_wide ? 1024 : 768; }
    void ClickNew(int slot) { run->Click(lay().newX + 10, lay().newY + slot * lay().slotPitch + 10); }
    void ClickSlot(int slot) { run->Click(kSlotX + 40, lay().slotY + slot * lay().slotPitch + 20); }
    void ClickPlus(int row) { run->Click(lay().plusX + 20, RowButtonY(lay(), row) + 20); }
    void ClickMinus(int row) { run->Click(lay().minusX + 20, RowButtonY(lay(), row) + 20); }
    // Each row's + and - stand on that row's plate, the last pair too,
    // inside the recruit well and clear of its frame.
    void ExpectRowButtonsOnTheirPlates() {
        const Rect well = RecruitWell(lay());
        for (int row = 0; row < 5; ++row)
            for (int id : {227 + row, 232 + row}) {
                const auto* b = view->GetButtons().FindById(id);
                ASSERT_NE(b, nullptr) << id;
                const CRect r = b->GetRect();
                const Rect plate = RowPlate(lay(), row);
                EXPECT_TRUE(r.top >= plate.top && r.bottom <= plate.bottom)
                    << width() << ": button " << id << " at y " << r.top << ".." << r.bottom << ", row " << row
                    << "'s plate " << plate.top << ".." << plate.bottom;
                EXPECT_TRUE(r.left > well.left && r.right < well.right && r.bottom < well.bottom)
                    << width() << ": button " << id << " on the well's frame";
            }
    }
    void ClickOk() { run->Click(width() - 290 + 20, height() - lay().okFromBottom + 12); }
    // OK, and the host's Cancel, stand wholly on the screen and above the
    // gold frame along its foot (4 px in from the edge, 6 px wide at 1280,
    // 4.5 px at 1024).
    void ExpectOkRowInsideTheFrame() {
        const int frameTop = height() - (m_wide ? 10 : 9);
        for (int id : {1, 2}) {
            const auto* b = view->GetButtons().FindById(id);
            if (!b) {
                EXPECT_NE(id, 1) << "no OK";
                continue;
            }
            const CRect r = b->GetRect();
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width() && r.bottom <= frameTop)
                << width() << ": button " << id << " at " << r.left << "," << r.top << ".." << r.right << ","
                << r.bottom << ", the frame from y " << frameTop;
        }
    }
    void ClickRecord() { run->Click(lay().recordX + 20, lay().recordY + 20); }
    // Types `name` and Enter into the line the next click opens.
    void TypeAfter(DWORD delay, const std::string& name) {
        run->Display().After(delay, [name] {
            for (char c : name) {
                const bool upper = std::isupper(static_cast<unsigned char>(c));
                if (upper) AfxInputKey(VK_SHIFT, true);
                AfxInputKey(UINT(std::toupper(static_cast<unsigned char>(c))), true);
                AfxInputKey(UINT(std::toupper(static_cast<unsigned char>(c))), false);
                if (upper) AfxInputKey(VK_SHIFT, false);
            }
            AfxInputKey(VK_RETURN, true);
            AfxInputKey(VK_RETURN, false);
        });
    }
    // The popup that holds the input `delay` ms from now: noted, then
    // answered with `key` (a message goes with any key).
    void AnswerAfter(DWORD delay, UINT key, Seen& seen) {
        run->Display().After(delay, [key, &seen] {
            CWnd* top = AfxGetModal();
            if (auto* figures = dynamic_cast<CYesNoDlg*>(top)) {
                seen = {figures->m_strQuestion.GetString(), 3,
                        {figures->m_nUnits, figures->m_nHorses, figures->m_nRifles, figures->m_nCost}};
            } else if (auto* question = dynamic_cast<CYesNoImageDlg*>(top)) {
                seen = {question->m_strQuestion.GetString(), 2};
            } else if (auto* notice = dynamic_cast<CMessageDlg*>(top)) {
                seen = {notice->m_strPicture.GetString(), 1};
            }
            AfxInputKey(key, true);
            AfxInputKey(key, false);
        });
    }
    COrvaneDoc* doc() { return view->GetDocument(); }
    CGameInfoRecord* slot(int k) { return doc()->GetCurrentPlayerSlot(k); }

    CScopedEnv m_port;
    std::shared_ptr<CScratchUserFolders> m_user;
    bool m_wide;
    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
};

// The game on the roster as the joining player of a session the test
// hosts in its own session object.
struct JoinerRoster {
    explicit JoinerRoster(bool wide = false) : game(nullptr, wide, &host.session, hostPort) {}
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CNetEnd host;
    WORD hostPort = HostOnFreePort(host.session, "Ann|02");
    RosterGame game;
};

// The test's `joiner` joins the session the game hosts on its roster.
void JoinTheRoster(RosterGame& g, CNetEnd& joiner) {
    const WORD port = g.view->NetSession->GetDirectPlay()->GetPort();
    CNetListEntry* battle = FindBattle(joiner.session, port, {g.view->NetSession.get()});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(joiner.session.Join(battle->guid, "Bob|04"));
    ASSERT_TRUE(PumpUntil({&joiner.session, g.view->NetSession.get()},
                          [&] { return g.view->IsConnected() && g.view->NetSession->m_players.GetCount() == 1; }));
}

// OK on the joiner's roster, the messages shown cleared first: true once
// the test's host heard the exchange ended (`ends`, as `listen` counts it).
template <class Listen>
bool OkUntilTheHostHearsTheEnd(RosterGame& g, Listen listen, const int& ends) {
    AfxClearShownMessages();
    g.ClickOk();
    return PumpUntil({}, [&] {
        listen();
        return ends > 0;
    });
}

// The test's host presses OK on its roster: its switch into the deployment,
// with seed and clock, taken by the joiner's game.
bool HostGoesToTheDeployment(JoinerRoster& joiner) {
    NetBytes go = BuildModeSwitchConfirm(MODE_TACTIC, 1700000000u, 4242u);
    joiner.host.session.SendToAll(go.data(), DWORD(go.size()), 1, 0);
    COrvaneView* v = joiner.game.view;
    return PumpUntil({&joiner.host.session}, [v] {
        v->PumpNetSession();
        v->ProcessNetMessages();
        return v->HostSwitchWanted == 0;
    });
}

TEST(ArmyRoster, TheKitHoldsEveryPictureOfTheScreen) {
    for (const char* prefix : {"", "1024"}) {
        KitFile(std::string("Pictures\\") + prefix + kBackground + ".giz");
        KitFile(std::string("Pictures\\") + prefix + kDeadArmy + ".giz");
    }
    for (const char* name : {kSlotUp, kSlotDown}) KitFile(std::string("Pictures\\Cmb\\") + name + ".giz");
    for (const char* button : {kNewButton, kDeleteButton, kRecordButton, kPlusButton, kMinusButton, kOkButton, kCancelButton})
        for (const char* state : {" Up", " Dn"}) KitFile(std::string("Pictures\\Cmb\\") + button + state + ".giz");
    for (const char* name : {kPointsLeft, kRecordLabel, kConfirmLabel, kEmptyArmy, kMustPickArmy, kTooManyDivisions,
                             kMustRecruit, kDeleteArmyQuestion, kDisbandQuestion})
        KitFile(std::string("Pictures\\") + name + ".giz");
    // Each clan's soldiers of the five rows.
    for (int clan = 1; clan <= 8; ++clan)
        for (const char* word : kArmIconWord) KitFile("Pictures\\" + UnitIconName(kClanNames[clan], word) + ".giz");
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ArmyRoster, RecruitingAndDisbandingCostAndRefundExactly) {
    RosterGame g;
    ASSERT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
    g.ExpectRowButtonsOnTheirPlates();
    // Host: OK and Cancel; the New buttons wait for the empty slots.
    EXPECT_NE(g.view->GetButtons().FindById(2), nullptr);
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    ASSERT_EQ(g.view->PickedArmy, 0);
    EXPECT_EQ(g.slot(0)->Title, "Ken");
    EXPECT_EQ(g.view->RosterPoints, 1500);

    // Rows give cavalry, spear, sword, rifle, archer; Velmor pays 100 for
    // thirty men, 500 for their horses and 600 for their rifles.
    struct Step {
        int row;
        int points;     // after the press
        int divisions;  // after the press
    };
    const Step steps[] = {{3, 800, 1}, {0, 200, 2}, {1, 100, 3}, {4, 0, 4}, {2, 0, 4} /* nothing left to pay */};
    for (const Step& s : steps) {
        g.ClickPlus(s.row);
        EXPECT_EQ(g.view->RosterPoints, s.points) << "row " << s.row;
        EXPECT_EQ(g.view->CountRosterDivisions(), s.divisions) << "row " << s.row;
        EXPECT_EQ(g.view->RosterRecruited, s.divisions);
    }
    KeepScreenShot(AfxGetScreen(), "roster-1024");
    EXPECT_EQ(g.view->CountRosterDivisions(4), 1);
    EXPECT_EQ(g.view->CountRosterDivisions(1), 1);

    // Disbanding asks first, with the division's figures on the question,
    // and No keeps it. The cavalry came back from a battle with 20 of its
    // 30 men: the question says so, and what disbanding gives back is what
    // the men and horses left are worth, 66 and 500.
    CPerson* cavalry = nullptr;
    for (POSITION pos = g.view->RosterArmy.GetHeadPosition(); pos;) {
        CPerson* p = g.view->RosterArmy.GetPerson(pos);
        if (p->flags[0] && p->state == 1) cavalry = p;
    }
    ASSERT_NE(cavalry, nullptr);
    cavalry->units = 20;
    Seen seen;
    g.AnswerAfter(60, 'N', seen);
    g.ClickMinus(0);
    EXPECT_EQ(seen.kind, 3);
    EXPECT_TRUE(EndsWith(seen.picture, std::string(kDisbandQuestion) + ".giz")) << seen.picture;
    EXPECT_EQ(seen.figures, (std::vector<int>{20, 30, 0, 566}));
    EXPECT_EQ(g.view->RosterPoints, 0);
    // Yes gives back just that; the lord stays lord.
    CPerson* lord = g.view->FindRosterArmy(-1);
    ASSERT_NE(lord, nullptr);
    g.AnswerAfter(60, 'Y', seen);
    g.ClickMinus(0);
    EXPECT_EQ(g.view->RosterPoints, 566);
    EXPECT_EQ(g.view->CountRosterDivisions(1), 0);
    EXPECT_EQ(g.view->FindRosterArmy(-1), lord);
    // Without the question (the switch off) the rifles come back at once.
    g.run->Click(kSmall.recordX + 10, kSmall.confirmY + 10);
    EXPECT_EQ(g.view->ConfirmDisband, 0);
    g.ClickMinus(3);
    EXPECT_EQ(g.view->RosterPoints, 1266);
    EXPECT_EQ(g.view->CountRosterDivisions(), 2);
}

// Thirty divisions fill an army: the thirty-first press answers with its
// popup. The generals raised for them each bear a name of their own.
TEST(ArmyRoster, TheThirtyFirstDivisionIsRefusedWithItsPopup) {
    RosterGame g(nullptr, true);
    g.ExpectOkRowInsideTheFrame();
    g.ExpectRowButtonsOnTheirPlates();
    g.TypeAfter(60, "");
    g.ClickNew(2);
    ASSERT_EQ(g.view->PickedArmy, 2);
    EXPECT_EQ(g.slot(2)->Title, "Army 3");
    g.view->RosterPoints = 100000;
    // The roster's draws the same on every run: among them a name drawn
    // twice for the new generals.
    GameSrand(5);
    for (int i = 0; i < 30; ++i) g.ClickPlus(2);
    EXPECT_EQ(g.view->CountRosterDivisions(), 30);
    // Each of the generals the roster raised bears a name of his own.
    std::map<std::string, int> bearers;
    for (POSITION pos = g.doc()->m_persons.GetHeadPosition(); pos;)
        ++bearers[g.doc()->m_persons.GetPerson(pos)->GetFullName().GetString()];
    for (const auto& [name, n] : bearers) EXPECT_EQ(n, 1) << name;
    KeepScreenShot(AfxGetScreen(), "roster-1280");
    const int points = g.view->RosterPoints;
    Seen seen;
    g.AnswerAfter(60, 'Q', seen);
    g.ClickPlus(2);
    EXPECT_EQ(seen.kind, 1);
    EXPECT_TRUE(EndsWith(seen.picture, std::string(kTooManyDivisions) + ".giz")) << seen.picture;
    EXPECT_EQ(g.view->CountRosterDivisions(), 30);
    EXPECT_EQ(g.view->RosterPoints, points);
}

TEST(ArmyRoster, SlotsAreStoredKeptAcrossARestartAndDeletedOnlyOnYes) {
    auto user = std::make_shared<CScratchUserFolders>();
    {
        RosterGame g(user);
        g.TypeAfter(60, "Ken");
        g.ClickNew(0);
        g.ClickPlus(0);  // cavalry, 600
        g.ClickPlus(2);  // sword, 100
        // A new army stores the one left first, recruits and points.
        g.TypeAfter(60, "Sabe");
        g.ClickNew(1);
        ASSERT_EQ(g.view->PickedArmy, 1);
        EXPECT_EQ(g.slot(0)->PointsB, 800);
        // The count is the picked army's, not a running total.
        EXPECT_EQ(g.view->CountRosterDivisions(), 0);
        g.ClickPlus(1);
        EXPECT_EQ(g.view->RosterPoints, 1400);
        g.ClickSlot(0);
        EXPECT_EQ(g.view->PickedArmy, 0);
        EXPECT_EQ(g.view->RosterPoints, 800);
        EXPECT_EQ(g.view->CountRosterDivisions(), 2);
        EXPECT_EQ(g.slot(1)->PointsB, 1400);
        // OK without the peer's answer: the exchange cannot finish alone,
        // but the army is stored first. Here Cancel's way is taken instead.
    }
    RosterGame again(user);
    ASSERT_EQ(again.view->GameMode, MODE_SINGLE_BATTLE);
    EXPECT_EQ(again.slot(0)->Title, "Ken");
    EXPECT_EQ(again.slot(1)->Title, "Sabe");
    again.ClickSlot(1);
    ASSERT_EQ(again.view->PickedArmy, 1);
    EXPECT_EQ(again.view->RosterPoints, 1400);
    EXPECT_EQ(again.view->CountRosterDivisions(), 1);
    EXPECT_EQ(again.view->CountRosterDivisions(3), 1);

    const std::string file = again.doc()->GetSlotFilePath(again.slot(0)->FileName).GetString();
    ASSERT_TRUE(std::filesystem::exists(AfxResolvePath(file.c_str())));
    Seen seen;
    again.AnswerAfter(60, 'N', seen);
    again.ClickNew(0);  // the Delete button stands where New stood
    EXPECT_EQ(seen.kind, 2);
    EXPECT_TRUE(EndsWith(seen.picture, std::string(kDeleteArmyQuestion) + ".giz")) << seen.picture;
    EXPECT_EQ(again.slot(0)->Title, "Ken");
    again.AnswerAfter(60, 'Y', seen);
    again.ClickNew(0);
    EXPECT_TRUE(again.slot(0)->Title.IsEmpty());
    EXPECT_TRUE(again.slot(0)->FileName.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(AfxResolvePath(file.c_str())));
    // The picked army is untouched by another slot's deletion.
    EXPECT_EQ(again.view->PickedArmy, 1);
    EXPECT_EQ(again.view->CountRosterDivisions(), 1);
}

TEST(ArmyRoster, OkAsksForAnArmyAndForADivision) {
    RosterGame g;
    g.ExpectOkRowInsideTheFrame();
    Seen seen;
    g.AnswerAfter(60, 'Q', seen);
    g.ClickOk();
    EXPECT_TRUE(EndsWith(seen.picture, std::string(kMustPickArmy) + ".giz")) << seen.picture;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    seen = {};
    g.AnswerAfter(60, 'Q', seen);
    g.ClickOk();
    EXPECT_TRUE(EndsWith(seen.picture, std::string(kMustRecruit) + ".giz")) << seen.picture;
    EXPECT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
}

// The joiner's OK (he has no Cancel) stands whole on the small screen: a
// click on its lowest row is taken, and asks for an army.
TEST(ArmyRoster, TheJoinersOkStandsWhollyOnTheSmallScreenAndTakesAClickAtItsFoot) {
    JoinerRoster joiner;
    RosterGame& g = joiner.game;
    ASSERT_EQ(g.view->NetSession->m_bIsHost, 0);
    EXPECT_EQ(g.view->GetButtons().FindById(2), nullptr) << "a joiner's roster with a Cancel";
    g.ExpectOkRowInsideTheFrame();
    const auto* ok = g.view->GetButtons().FindById(1);
    ASSERT_NE(ok, nullptr);
    const CRect r = ok->GetRect();
    Seen seen;
    g.AnswerAfter(60, 'Q', seen);
    g.run->Click(r.left + 10, r.bottom - 1);
    EXPECT_TRUE(EndsWith(seen.picture, std::string(kMustPickArmy) + ".giz")) << "the click was not taken: " << seen.picture;
    EXPECT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
}

// OK sends the army into the exchange with its points; an exchange that
// never reaches the battle (here the other player never answers and the
// link goes) leaves them with the army, on the screen and in its slot.
TEST(ArmyRoster, AnExchangeThatNeverEndsKeepsTheArmysPoints) {
    RosterGame g;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    g.ClickPlus(3);
    ASSERT_EQ(g.view->RosterPoints, 800);
    int32_t pointsDuring = -1;
    g.run->Display().After(300, [&] {
        pointsDuring = g.view->RosterPoints;
        g.view->NetSession->Stop();
    });
    g.ClickOk();
    EXPECT_EQ(pointsDuring, 0) << "the points went with the army while it was under way";
    EXPECT_EQ(g.view->ExchangeUnderWay, 0);
    ASSERT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE) << "the roster stays up for the army";
    EXPECT_EQ(g.view->RosterPoints, 800);
    // A new army stores the one left with the points it shows.
    g.TypeAfter(60, "Rin");
    g.ClickNew(1);
    EXPECT_EQ(g.slot(0)->PointsB, 800);
}

// The joiner's OK after an exchange that failed (the host refused the army
// file) waits for the host's next switch into the deployment: it neither
// goes on with the failed try's seed and clock nor acknowledges a switch
// the host never sent.
TEST(ArmyRoster, AJoinersOkAfterAFailedExchangeWaitsForTheHostsNextSwitch) {
    JoinerRoster joiner;
    CNetEnd& host = joiner.host;
    RosterGame& g = joiner.game;
    ASSERT_EQ(g.view->NetSession->m_bIsHost, 0);
    ASSERT_EQ(g.view->HostSwitchWanted, 1);
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    g.ClickPlus(3);
    // What the host hears: acknowledgements of its switch, and file offers
    // (refused at once).
    int acks = 0;
    auto listen = [&] {
        TakeHostControls(host, [&](const NetControlMessage& m, DPID from) {
            if (m.type == NET_ACK && m.value == NET_MODE_SWITCH) ++acks;
            if (m.type == NET_FILE_OFFER) {
                NetBytes no = BuildFileRefused();
                host.session.SendRaw(no.data(), DWORD(no.size()), from, 0);
            }
        });
    };
    ASSERT_TRUE(HostGoesToTheDeployment(joiner));
    std::function<void()> serve = [&] {
        listen();
        if (g.view->ExchangeUnderWay) g.run->Display().After(20, serve);
    };
    g.run->Display().After(20, serve);
    const auto armyIds = [&] {
        std::vector<int32_t> ids;
        for (POSITION pos = g.view->RosterArmy.GetHeadPosition(); pos;) ids.push_back(g.view->RosterArmy.GetPerson(pos)->id);
        return ids;
    };
    const std::vector<int32_t> ids = armyIds();
    ASSERT_FALSE(ids.empty());
    const CNation* clan = g.doc()->m_nations.FindByID(g.view->RosterClanId());
    ASSERT_NE(clan, nullptr);
    const int32_t leader = clan->GetLeaderId();
    g.ClickOk();
    ASSERT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE) << "the refused exchange went on";
    ASSERT_TRUE(g.view->IsConnected());
    listen();
    EXPECT_EQ(acks, 1);
    EXPECT_EQ(g.view->HostSwitchWanted, 1) << "the failed try's switch still counts";
    // The army went out above the host's ids in its file only: the roster
    // (and so its slot) keeps its own.
    EXPECT_EQ(armyIds(), ids);
    EXPECT_LT(ids.front(), COrvaneView::kClientIdShift);
    EXPECT_EQ(clan->GetLeaderId(), leader) << "the clan's leader kept the id his file gave him";
    // OK again, with no new switch from the host: the joiner waits (and
    // says so) until the host goes.
    int acksWhileWaiting = -1;
    std::string banner;
    g.run->Display().After(1500, [&] {
        listen();
        acksWhileWaiting = acks - 1;
        banner = g.view->WaitingBannerText.GetString();
        host.session.Stop();
    });
    g.ClickOk();
    EXPECT_EQ(acksWhileWaiting, 0) << "a switch the host never sent was acknowledged";
    EXPECT_EQ(banner, kArmyWaitSign);
    EXPECT_NE(g.view->GameMode, MODE_TACTIC);
}

// The joiner's army has gone and he waits for the battle's scenario from
// the host (here the test's session, which takes the army whole and keeps
// its own file): the screen says what it waits for, and Escape ends the
// wait (his roster has no Cancel), or its time-out does with a word why (the test's clock runs the
// two minutes in a moment). Either way the host hears the exchange is over,
// the army keeps its points and the next OK waits for a new switch.
TEST(ArmyRoster, TheJoinersWaitForTheScenarioIsSaidAndEndsOnEscapeOrItsTimeOut) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Escape" : "time-out");
        JoinerRoster joiner;
        CNetEnd& host = joiner.host;
        RosterGame& g = joiner.game;
        ASSERT_EQ(g.view->NetSession->m_bIsHost, 0);
        g.TypeAfter(60, "Ken");
        g.ClickNew(0);
        g.ClickPlus(3);
        const int32_t points = g.view->RosterPoints;
        int ends = 0;
        auto listen = [&] {
            TakeHostControls(host, [&](const NetControlMessage& m, DPID from) {
                NetBytes answer;
                if (m.type == NET_FILE_OFFER) answer = BuildFileAck(NET_FILE_OFFER, m.text.c_str());
                if (m.type == NET_ALL_DONE) answer = BuildAllDoneAck();
                if (!answer.empty()) host.session.SendRaw(answer.data(), DWORD(answer.size()), from, 0);
                ends += m.type == NET_EXCHANGE_ENDED;
            });
        };
        ASSERT_TRUE(HostGoesToTheDeployment(joiner));
        std::string sign;
        std::function<void()> serve = [&] {
            listen();
            if (sign.empty() && g.view->ExchangeStage == 2 && !g.view->WaitingBannerText.IsEmpty()) {
                sign = g.view->WaitingBannerText.GetString();
                KeepScreenShot(AfxGetScreen(), "roster-scenario-wait-1024");
                if (cancel) {
                    AfxInputKey(VK_ESCAPE, true);
                    AfxInputKey(VK_ESCAPE, false);
                }
            }
            if (g.view->ExchangeUnderWay) g.run->Display().After(20, serve);
        };
        g.run->Display().After(20, serve);
        ASSERT_TRUE(OkUntilTheHostHearsTheEnd(g, listen, ends)) << "the host never heard";
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(sign, "Waiting for the battle's scenario from the opponent [Escape: cancel]...");
        EXPECT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
        EXPECT_EQ(g.view->ExchangeUnderWay, 0);
        EXPECT_TRUE(g.view->WaitingBannerText.IsEmpty()) << "the sign outlived its wait";
        EXPECT_EQ(g.view->RosterPoints, points);
        EXPECT_EQ(g.view->HostSwitchWanted, 1);
        const std::vector<std::string> said = AfxGetShownMessages();
        const bool timedOut = std::count(said.begin(), said.end(), "ERROR: The battle's scenario did not come from the other player.");
        EXPECT_EQ(timedOut, !cancel);
    }
}

// The record switch opens the demo's file at once; switched off again, or
// the roster left for the battle menu or the lobby, before any battle: the
// empty file goes and the player is told.
TEST(ArmyRoster, TheRecordSwitchStartsADemoAndOneLeftBeforeTheBattleLeavesNoFile) {
    RosterGame g;
    COrvaneView& v = *g.view;
    ASSERT_FALSE(v.Recording);
    g.ClickRecord();
    EXPECT_TRUE(v.RecordBattle);
    ASSERT_TRUE(v.Recording);
    KeepScreenShot(AfxGetScreen(), "roster-recording-1024");
    const std::filesystem::path file = AfxResolvePath(v.DemoPath);
    EXPECT_EQ(file.filename(), "demo00.dat");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), g.m_user->SavedData() / "Demos"))
        << "the player's own folder";
    g.ClickRecord();
    EXPECT_FALSE(v.RecordBattle);
    EXPECT_FALSE(v.Recording);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(LogHas(&v, "Recording cancelled"));

    // Back to the battle menu (the host's Cancel), or to the lobby (the
    // session lost).
    for (int left : {MODE_SBTTL_MENU, MODE_DUAL}) {
        SCOPED_TRACE(left);
        if (v.GameMode != MODE_SINGLE_BATTLE) {
            v.ChangeMode(MODE_SBTTL_MENU);
            v.ChangeMode(MODE_SINGLE_BATTLE);
        }
        g.ClickRecord();
        ASSERT_TRUE(v.Recording);
        ASSERT_TRUE(std::filesystem::exists(file));
        v.GetMessageLog().RemoveAll();
        v.ChangeMode(left);
        EXPECT_FALSE(v.Recording);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(LogHas(&v, "Recording cancelled"));
    }
}

// What the screen shows of the record switch.
std::vector<uint32_t> RecordSwitchPixels(COrvaneView& v) {
    const CRect r = v.GetButtons().FindById(225)->GetRect();
    const CPixelSurface& screen = AfxGetScreen();
    std::vector<uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(screen.GetRow(y)[x]);
    return pixels;
}

// A recording that stops without the switch (the console key, a scenario
// the exchange could not copy) or never starts (every name taken) leaves
// the switch off, as it looks before any click; the next click starts one.
TEST(ArmyRoster, TheRecordSwitchShowsWhetherABattleIsRecorded) {
    RosterGame g;
    COrvaneView& v = *g.view;
    const std::vector<uint32_t> off = RecordSwitchPixels(v);
    g.ClickRecord();
    ASSERT_TRUE(v.Recording);
    ASSERT_TRUE(RecordSwitchPixels(v) != off) << "the switch does not look ticked";
    const std::pair<const char*, std::function<void()>> stops[] = {
        {"the console key", [&] { v.OnTypedKey('`', 1, 0); }},
        {"no scenario to copy", [&] {
             v.TempFiles.RemoveAll();
             v.RecordExchangedScenario();
         }},
    };
    for (const auto& [how, stop] : stops) {
        SCOPED_TRACE(how);
        if (!v.Recording) g.ClickRecord();
        ASSERT_TRUE(v.Recording);
        stop();
        EXPECT_FALSE(v.Recording);
        EXPECT_FALSE(v.RecordBattle);
        EXPECT_FALSE(v.GetButtons().FindById(225)->m_bPressed);
        EXPECT_TRUE(RecordSwitchPixels(v) == off) << "the switch still looks ticked";
    }
    KeepScreenShot(AfxGetScreen(), "roster-recording-stopped-1024");
    // Every name taken: nothing is recorded and the switch stays off.
    const std::filesystem::path demos = g.m_user->SavedData() / "Demos";
    std::filesystem::create_directories(demos);
    for (int n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "demo%02d.dat", n);
        std::ofstream(demos / name).put('x');
    }
    g.ClickRecord();
    EXPECT_FALSE(v.Recording);
    EXPECT_FALSE(v.RecordBattle);
    EXPECT_TRUE(RecordSwitchPixels(v) == off) << "the switch looks ticked with nothing recorded";
    std::filesystem::remove(demos / "demo07.dat");
    g.ClickRecord();
    EXPECT_TRUE(v.Recording);
    EXPECT_EQ(std::filesystem::path(AfxResolvePath(v.DemoPath)).filename(), "demo07.dat");
    EXPECT_TRUE(RecordSwitchPixels(v) != off);
}

// The message log stands over the foot of the roster, the chat over the
// army slots at the top left and the statistics of F2 over the left of the
// screen: once the log's and the chat's lines are gone, and at the third
// F2, the slots' names and counts, the rows and their figures, the points,
// the prices and every button show again as they stood.
TEST(ArmyRoster, WhatTheLogTheChatAndTheStatisticsCoveredIsShownAgain) {
    RosterGame g;
    COrvaneView& v = *g.view;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    ASSERT_GE(v.PickedArmy, 0);
    g.ClickPlus(2);
    g.run->Run(300);
    // The log stands beside the recruit rows, over the record's panel and
    // its buttons once it holds enough lines.
    const CRect area = v.LogArea();
    const auto pixels = [&] { return PixelsIn(*g.run, area); };
    const std::vector<uint32_t> under = pixels();
    const int lines = area.Height() / COrvaneView::GetLetterHeight() - 1;
    for (int i = 0; i < lines; ++i) v.PrintMessage("Line %d of the log", i);
    g.run->Run(200);
    ASSERT_NE(pixels(), under) << "the log is not drawn";
    g.run->Run(4200);
    ASSERT_TRUE(v.GetMessageLog().IsEmpty());
    EXPECT_EQ(pixels(), under) << "what the log covered did not come back";

    const auto screen = [&] { return PixelsIn(*g.run, CRect(0, 0, g.width(), g.height())); };
    const std::vector<uint32_t> before = screen();
    // Lines enough to stand over the first slots' names and counts.
    for (int i = 0; i < 8; ++i) v.NetSession->AddChatLine("Bob: a line long enough to reach over the army slots");
    v.NetSession->UpdateChatLines();
    ASSERT_NE(screen(), before) << "the chat is not drawn";
    g.run->Run(4200);
    v.NetSession->UpdateChatLines();
    ASSERT_TRUE(v.NetSession->m_chatLines.IsEmpty());
    EXPECT_TRUE(screen() == before) << "what the chat covered did not come back";

    constexpr UINT kF2 = 0x71;
    for (int press = 1; press <= 3; ++press) {
        AfxInputKey(kF2, true);
        AfxInputKey(kF2, false);
        g.run->Run(300);
        // As the tick routine draws them.
        v.DrawNetStatistics();
        if (press == 2) ASSERT_NE(screen(), before) << "no statistics shown";
    }
    EXPECT_TRUE(screen() == before) << "the third F2 did not give the screen back whole";
}

}  // namespace

// The army's points go into its slot when the exchange begins; coming back
// to the roster (the deployment's Back) shows them again, not 0.
TEST(ArmyRoster, ThePointsLeftComeBackWithTheArmy) {
    RosterGame g;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    ASSERT_EQ(g.view->PickedArmy, 0);
    g.ClickPlus(3);
    ASSERT_EQ(g.view->RosterPoints, 800);
    // What OK's exchange does with them on the way to the deployment.
    g.slot(0)->PointsB = g.view->RosterPoints;
    g.view->RosterPoints = 0;
    g.view->ChangeMode(MODE_SINGLE_BATTLE);
    ASSERT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
    EXPECT_EQ(g.view->PickedArmy, 0);
    EXPECT_EQ(g.view->RosterPoints, 800);
}

// No general of the world names among his officers one who is no longer in
// it; "" when none does.
std::string StaleLink(COrvaneDoc& doc) {
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        CPerson* g = doc.m_persons.GetPerson(pos);
        for (POSITION m = g->subordinates.GetStartPosition(); m;) {
            DWORD key = 0, value = 0;
            g->subordinates.GetNextAssoc(m, key, value);
            if (!doc.m_persons.FindByID(int(key)))
                return std::to_string(g->id) + " names " + std::to_string(key);
        }
    }
    return "";
}

// Disbanding the lord's division: the lord stays lord and keeps the other
// division of his army, which his second general led; the lord's arm is
// refunded, and the army stored and picked again is the same. A general
// the roster made and disbanded leaves the world without a trace.
TEST(ArmyRoster, DisbandingTheLordsDivisionKeepsHimLordOfTheArmysOtherDivision) {
    RosterGame g;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    ASSERT_EQ(g.view->PickedArmy, 0);
    g.run->Click(kSmall.recordX + 10, kSmall.confirmY + 10);
    ASSERT_EQ(g.view->ConfirmDisband, 0);
    g.ClickPlus(3);  // rifles, 700: the lord's
    g.ClickPlus(0);  // cavalry, 600
    ASSERT_EQ(g.view->RosterPoints, 200);
    CPerson* lord = g.view->FindRosterArmy(-1);
    ASSERT_NE(lord, nullptr);
    ASSERT_EQ(lord->state, 4);

    g.ClickMinus(3);
    EXPECT_EQ(g.view->RosterPoints, 900);
    EXPECT_EQ(g.view->FindRosterArmy(-1), lord);
    EXPECT_EQ(g.view->CountRosterDivisions(4), 0);
    EXPECT_EQ(g.view->CountRosterDivisions(1), 1);
    EXPECT_EQ(g.view->CountRosterDivisions(), 1);
    EXPECT_TRUE(lord->flags[0]);
    EXPECT_EQ(lord->state, 1) << "the lord does not lead the cavalry";
    EXPECT_EQ(lord->horses, 30);
    EXPECT_EQ(lord->rifles, 0);
    const int32_t lordId = lord->id;

    // Stored with another army made, and picked again.
    g.TypeAfter(60, "Sabe");
    g.ClickNew(1);
    g.ClickSlot(0);
    ASSERT_EQ(g.view->PickedArmy, 0);
    EXPECT_EQ(g.view->RosterPoints, 900);
    CPerson* again = g.view->FindRosterArmy(-1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, lordId);
    EXPECT_EQ(again->state, 1);
    EXPECT_EQ(g.view->CountRosterDivisions(), 1);
    EXPECT_EQ(g.view->CountRosterDivisions(1), 1);

    // Every recruit a general the roster makes: the made ones disbanded go.
    g.view->RosterPoints = 100000;
    for (int i = 0; i < 29; ++i) g.ClickPlus(2);
    ASSERT_EQ(g.view->CountRosterDivisions(), 30);
    for (int i = 0; i < 29; ++i) g.ClickMinus(2);
    EXPECT_EQ(g.view->CountRosterDivisions(), 1);
    EXPECT_EQ(StaleLink(*g.doc()), "");
}

// Deleting an army that is not the picked one leaves the picked army as it
// stands: its rows, its divisions and points, its slot; the deleted slot
// offers New again.
TEST(ArmyRoster, DeletingAnotherSlotLeavesThePickedArmyAsItStands) {
    RosterGame g;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    g.ClickPlus(0);
    g.TypeAfter(60, "Sabe");
    g.ClickNew(1);
    g.ClickPlus(1);
    g.ClickPlus(3);
    ASSERT_EQ(g.view->PickedArmy, 1);
    ASSERT_EQ(g.view->CountRosterDivisions(), 2);
    const int points = g.view->RosterPoints;
    const CString named = g.slot(1)->FileName;
    const Rect well = RecruitWell(g.lay());
    const Rect picked = {kSlotX, g.lay().slotY + g.lay().slotPitch, kSlotX + kSlotWidth,
                         g.lay().slotY + 2 * g.lay().slotPitch};
    auto pixels = [&](const Rect& r) {
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(g.run->ScreenPixel(x, y));
        return out;
    };
    const std::vector<uint32_t> rows = pixels(well), slotRow = pixels(picked);

    Seen seen;
    g.AnswerAfter(60, 'Y', seen);
    g.ClickNew(0);  // Delete stands where New stood
    ASSERT_EQ(seen.kind, 2);
    EXPECT_TRUE(g.slot(0)->FileName.IsEmpty());
    EXPECT_EQ(g.view->PickedArmy, 1);
    EXPECT_EQ(g.slot(1)->FileName, named);
    EXPECT_EQ(g.view->RosterPoints, points);
    EXPECT_EQ(g.view->CountRosterDivisions(), 2);
    EXPECT_EQ(g.view->RosterRecruited, 2);
    EXPECT_TRUE(pixels(well) == rows) << "the picked army's rows changed";
    EXPECT_TRUE(pixels(picked) == slotRow) << "the picked army's slot changed";
    const CCommandButton* newButton = g.view->GetButtons().FindById(242);
    const CCommandButton* deleteButton = g.view->GetButtons().FindById(247);
    ASSERT_NE(newButton, nullptr);
    EXPECT_TRUE(newButton->m_bEnabled);
    EXPECT_TRUE(!deleteButton || !deleteButton->m_bEnabled);

    // New in the freed slot stores the picked army first, as it stood.
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    ASSERT_EQ(g.view->PickedArmy, 0);
    g.ClickSlot(1);
    ASSERT_EQ(g.view->PickedArmy, 1);
    EXPECT_EQ(g.view->RosterPoints, points);
    EXPECT_EQ(g.view->CountRosterDivisions(3), 1);
    EXPECT_EQ(g.view->CountRosterDivisions(4), 1);
}

}  // namespace army_roster_test


namespace army_roster_test {

namespace {

// Where the roster writes the points left.
CRect PointsFigure(RosterGame& g) {
    const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
    return CRect(g.lay().pointsX + kPointsWidth + 6, g.lay().pointsY, g.lay().pointsX + kPointsWidth + 6 + 6 * lw,
                 g.lay().pointsY + lh);
}

// Runs `step` every 20 ms while the exchange is under way, from its start.
void WhileExchanging(RosterGame& g, std::function<void()>& step) {
    step = [&g, &step, body = step] {
        body();
        if (g.view->ExchangeUnderWay) g.run->Display().After(20, step);
    };
    g.run->Display().After(20, step);
}

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

}  // namespace

// The joiner waits for the host's OK and gives the wait up with Escape:
// the sign said so, and the points his army went with come back on the
// screen as well as in the game, in both layouts.
TEST(ArmyRoster, TheJoinersPointsShowAgainWhenHisWaitForTheHostEndsOnEscape) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        JoinerRoster joiner(wide);
        RosterGame& g = joiner.game;
        g.TypeAfter(60, "Ken");
        g.ClickNew(0);
        g.ClickPlus(3);
        ASSERT_EQ(g.view->RosterPoints, 800);
        const CRect figure = PointsFigure(g);
        const std::vector<uint32_t> shown = PixelsIn(*g.run, figure);
        std::string sign;
        std::function<void()> escape = [&] {
            if (!sign.empty() || g.view->WaitingBannerText.IsEmpty()) return;
            sign = g.view->WaitingBannerText.GetString();
            Press(VK_ESCAPE);
        };
        WhileExchanging(g, escape);
        g.ClickOk();
        EXPECT_EQ(sign, kArmyWaitSign);
        ASSERT_EQ(g.view->ExchangeUnderWay, 0);
        ASSERT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
        EXPECT_EQ(g.view->RosterPoints, 800);
        EXPECT_TRUE(PixelsIn(*g.run, figure) == shown) << "the points left read other than 800";
        KeepScreenShot(AfxGetScreen(), std::string("roster-joiner-escaped-") + (wide ? "1280" : "1024"));
    }
}

// T opens the chat's line on the roster: a line takes the screen's width
// in letters less two (76 at 1024, 96 at 1280), as in the battle, and the
// other player receives all of it. While it is typed it stands in the
// open band between the army slots and the recruit rows, its end shown
// there as it grows past the band, and nothing else of the screen (the
// title, the slots, the rows, the prices) changes.
TEST(ArmyRoster, TheChatsLineIsAsLongAsTheBattlesAndIsTypedInsideItsBand) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        RosterGame g(nullptr, wide);
        CNetEnd joiner;
        ASSERT_NO_FATAL_FAILURE(JoinTheRoster(g, joiner));
        g.TypeAfter(60, "Ken");
        g.ClickNew(0);
        for (int row : {4, 0}) g.ClickPlus(row);
        ASSERT_EQ(g.view->CountRosterDivisions(), 2);
        g.run->Run(200);
        const CRect band = g.view->RosterChatBand();
        const CPixelSurface before = AfxGetScreen();
        // 72 letters typed, and more past the line's end.
        const std::string typed = std::string(40, 'A') + std::string(40, 'B');
        bool typing = false, clear = false;
        int written = 0;
        g.run->Display().After(60, [&] {
            for (char c : typed) Press(UINT(c));
        });
        g.run->Display().After(200, [&] {
            typing = g.view->TextEntryActive;
            clear = ChangedOnlyIn(before, band, &written);
            KeepScreenShot(AfxGetScreen(), std::string("roster-chat-") + (wide ? "1280" : "1024"));
            Press(VK_RETURN);
        });
        Press('T');
        g.run->Run(400);
        ASSERT_TRUE(typing) << "T opened no line";
        EXPECT_GT(written, 0) << "the line is not on the screen";
        EXPECT_TRUE(clear) << "the line was written outside the band between the slots and the rows";
        EXPECT_FALSE(g.view->TextEntryActive);
        const size_t longest = size_t(g.width() / COrvaneView::GetLetterWidth() - 2);
        EXPECT_EQ(longest, wide ? 96u : 76u);
        // The keys without Shift give small letters.
        std::string sent = "Aki: " + typed.substr(0, longest - 5);
        std::transform(sent.begin() + 5, sent.end(), sent.begin() + 5, [](char c) { return char(std::tolower(c)); });
        ASSERT_TRUE(PumpUntil({&joiner.session, g.view->NetSession.get()}, [&] { return !joiner.view.chats.empty(); }));
        EXPECT_EQ(std::string(joiner.view.chats[0].GetString()), sent) << "the other player got another line";
    }
}

// A line said, by either player, stands on the roster inside the chat's
// band, broken to its width, the newest first: the title above it, the
// slots and the rows stay as they were.
TEST(ArmyRoster, TheLinesSaidOnTheRosterStandInsideTheChatsBand) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        RosterGame g(nullptr, wide);
        g.run->Run(200);
        COrvaneView& v = *g.view;
        const CRect band = v.RosterChatBand();
        const CPixelSurface before = AfxGetScreen();
        const std::string said = "Bob: " + std::string(wide ? 91 : 71, 'w');
        v.NetSession->AddChatLine(said.c_str());
        v.NetSession->AddChatLine("Aki: a second line, newer");
        v.NetSession->UpdateChatLines();
        int written = 0;
        EXPECT_TRUE(ChangedOnlyIn(before, band, &written)) << "a line said was drawn outside the chat's band";
        EXPECT_GT(written, 0) << "no line said is shown";
        KeepScreenShot(AfxGetScreen(), std::string("roster-said-") + (wide ? "1280" : "1024"));
        g.run->Run(4200);
        v.NetSession->UpdateChatLines();
        ASSERT_TRUE(v.NetSession->m_chatLines.IsEmpty());
        EXPECT_TRUE(ChangedOnlyIn(before, CRect(0, 0, 0, 0))) << "what the lines covered did not come back";
    }
}

// The joiner opens the chat line in his wait for the host's OK and types:
// the host's switch to the deployment is answered at once, the line still
// open, and the exchange goes on under it (here to the host's refusal of
// the army); the line stays on the roster as typed, and Enter sends it.
TEST(ArmyRoster, AChatLineOpenInTheJoinersWaitHoldsNeitherHisAnswerNorTheExchange) {
    JoinerRoster joiner;
    CNetEnd& host = joiner.host;
    RosterGame& g = joiner.game;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    g.ClickPlus(3);
    int acks = 0;
    bool openAtAnswer = false, offered = false, openAtOffer = false, switched = false, typed = false;
    std::function<void()> serve = [&] {
        TakeHostControls(host, [&](const NetControlMessage& m, DPID from) {
            if (m.type == NET_ACK && m.value == NET_MODE_SWITCH) {
                ++acks;
                openAtAnswer = g.view->ChatOpen != 0;
            }
            if (m.type == NET_FILE_OFFER) {
                offered = true;
                openAtOffer = g.view->ChatOpen != 0;
                NetBytes no = BuildFileRefused();
                host.session.SendRaw(no.data(), DWORD(no.size()), from, 0);
            }
        });
        if (!typed && g.view->WaitingBannerText == kArmyWaitSign) {
            for (UINT key : {UINT('T'), UINT('H'), UINT('I')}) Press(key);
            typed = true;
        } else if (typed && !switched && g.view->ChatOpen && g.view->EntryText.Right(4) == ": hi") {
            NetBytes go = BuildModeSwitchConfirm(MODE_TACTIC, 1700000000u, 4242u);
            host.session.SendToAll(go.data(), DWORD(go.size()), 1, 0);
            switched = true;
        }
        if (g.view->GameMode == MODE_SINGLE_BATTLE && (!switched || g.view->ExchangeUnderWay))
            g.run->Display().After(20, serve);
    };
    g.run->Display().After(20, serve);
    g.ClickOk();
    ASSERT_TRUE(switched) << "no chat line was opened in the wait";
    EXPECT_EQ(acks, 1);
    EXPECT_TRUE(openAtAnswer) << "the answer waited for the line";
    EXPECT_TRUE(offered && openAtOffer) << "the army waited for the line";
    EXPECT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
    ASSERT_TRUE(g.view->ChatOpen) << "the line was lost";
    EXPECT_TRUE(g.view->EntryText.Right(4) == ": hi") << g.view->EntryText.GetString();
    g.run->Display().After(20, [] { Press(VK_RETURN); });
    g.run->Run(100);
    ASSERT_TRUE(PumpUntil({&host.session}, [&] { return !host.view.chats.empty(); }));
    const std::string said = host.view.chats[0].GetString();
    EXPECT_TRUE(said.size() > 4 && said.substr(said.size() - 4) == ": hi") << said;
    EXPECT_FALSE(g.view->ChatOpen);
}

// A Plus the points left do not pay for recruits nothing and says why;
// one they pay for recruits.
TEST(ArmyRoster, APlusThePointsDoNotPayForSaysWhy) {
    RosterGame g;
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    g.ClickPlus(3);
    g.ClickPlus(3);
    ASSERT_EQ(g.view->RosterPoints, 100);
    g.view->GetMessageLog().RemoveAll();
    g.ClickPlus(0);
    EXPECT_EQ(g.view->RosterPoints, 100);
    EXPECT_EQ(g.view->CountRosterDivisions(), 2);
    EXPECT_TRUE(LogHas(g.view, "Not enough points: Cavalry cost 600, 100 left."));
    g.view->GetMessageLog().RemoveAll();
    g.ClickPlus(2);
    EXPECT_EQ(g.view->RosterPoints, 0);
    EXPECT_EQ(g.view->CountRosterDivisions(), 3);
    EXPECT_TRUE(g.view->GetMessageLog().IsEmpty());
}

// The host waits for the joiner's OK and presses Cancel: one press gives
// the exchange up (the joiner hears it) and leaves the roster for the
// battle menu, the joiner told to follow.
TEST(ArmyRoster, TheHostsCancelInHisWaitForTheJoinerLeavesTheRosterAtOnce) {
    RosterGame g;
    CNetEnd joiner;
    ASSERT_NO_FATAL_FAILURE(JoinTheRoster(g, joiner));
    g.TypeAfter(60, "Ken");
    g.ClickNew(0);
    g.ClickPlus(3);
    // What the joiner hears, in order: the switch into the deployment, the
    // end of the exchange, the switch back to the battle menu (answered).
    std::vector<std::string> heard;
    auto listen = [&] {
        joiner.session.Pump();
        while (NetQueuedMessage* q = joiner.session.m_incoming.DetachHead()) {
            std::unique_ptr<NetQueuedMessage> own(q);
            NetControlMessage m;
            std::string error;
            if (!NetCheckControl(q->pBytes, q->size, m, error)) continue;
            if (m.type == NET_MODE_SWITCH) {
                heard.push_back("switch " + std::to_string(m.value));
                if (m.value == MODE_SBTTL_MENU) {
                    NetBytes ack = BuildModeSwitchAck(MODE_SBTTL_MENU, 2);
                    joiner.session.SendToAll(ack.data(), DWORD(ack.size()), 1, 0);
                }
            }
            if (m.type == NET_EXCHANGE_ENDED) heard.push_back("ended");
        }
    };
    std::string sign;
    int presses = 0;
    std::function<void()> serve = [&] {
        listen();
        if (sign.empty() && !g.view->WaitingBannerText.IsEmpty()) {
            sign = g.view->WaitingBannerText.GetString();
            const CPoint at = g.view->GetButtons().FindById(2)->GetRect().CenterPoint();
            ++presses;
            AfxInputMouseButton(0, true, at.x, at.y);
            AfxInputMouseButton(0, false, at.x, at.y);
        }
        if (g.view->GameMode == MODE_SINGLE_BATTLE) g.run->Display().After(20, serve);
    };
    g.run->Display().After(20, serve);
    g.ClickOk();
    ASSERT_TRUE(PumpUntil({}, [&] {
        listen();
        return heard.size() >= 3;
    }));
    EXPECT_EQ(sign, kArmyWaitSign);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(g.view->GameMode, MODE_SBTTL_MENU);
    EXPECT_EQ(heard, (std::vector<std::string>{"switch 14", "ended", "switch 4"}));
    EXPECT_TRUE(g.view->IsConnected());
}

// The sign of a file crossing stands whole on the screen, over none of
// the screen's buttons and clear of the waiting sign.
void ExpectTransferSignCoversNothing(RosterGame& g) {
    const CRect sign = g.view->TransferSignRect;
    ASSERT_FALSE(sign.IsRectEmpty()) << "no sign";
    EXPECT_TRUE(sign.left >= 0 && sign.top >= 0 && sign.right <= g.width() && sign.bottom <= g.height());
    CRect both;
    for (POSITION pos = g.view->GetButtons().GetHeadPosition(); pos;) {
        const auto* b = static_cast<CCommandButton*>(g.view->GetButtons().GetNext(pos));
        const CRect r = b->GetRect();
        if (b->m_bEnabled) EXPECT_FALSE(both.IntersectRect(&sign, &r)) << "the sign covers button " << b->GetId();
    }
    if (!g.view->WaitingBannerText.IsEmpty())
        EXPECT_FALSE(both.IntersectRect(&sign, &g.view->WaitingBannerRect)) << "the sign covers the waiting sign";
}

// The joiner's army goes out as a file offered to the host, who does not
// answer: from the offer on, a sign names the army it offers and says that
// Escape ends the wait, covering no button; Escape gives the exchange up,
// the host hears so, and the joiner is told once what happened, even when
// the host's end of the exchange follows.
TEST(ArmyRoster, TheJoinersOfferOfHisArmySaysItWaitsAndEndsOnEscape) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        JoinerRoster joiner(wide);
        CNetEnd& host = joiner.host;
        RosterGame& g = joiner.game;
        g.TypeAfter(60, "Ken");
        g.ClickNew(0);
        g.ClickPlus(3);
        const int32_t points = g.view->RosterPoints;
        int offers = 0;
        auto listen = [&] {
            TakeHostControls(host, [&](const NetControlMessage& m, DPID) { offers += m.type == NET_FILE_OFFER; });
        };
        ASSERT_TRUE(HostGoesToTheDeployment(joiner));
        const CPixelSurface bare = AfxGetScreen();
        std::string sign;
        std::function<void()> serve = [&] {
            listen();
            if (offers > 0 && sign.empty()) {
                sign = g.view->TransferSignText.GetString();
                ExpectTransferSignCoversNothing(g);
                KeepScreenShot(AfxGetScreen(), std::string("roster-offer-") + (wide ? "1280" : "1024"));
                Press(VK_ESCAPE);
            }
        };
        // The box saying so stands while the link is served, as on the
        // screen: the host's exchange ends meanwhile, and its game says so.
        std::vector<std::string> said;
        AfxSetMessageBoxHandler([&](const char* text, const char*, UINT) {
            said.push_back(text);
            if (said.size() == 1) {
                NetBytes end = BuildExchangeEnded();
                host.session.SendToAll(end.data(), DWORD(end.size()), 1, 0);
                PumpUntil({&host.session}, [&] {
                    g.view->PumpNetSession();
                    g.view->ProcessNetMessages();
                    return g.view->ExchangePeerEnded != 0;
                });
            }
            return IDOK;
        });
        WhileExchanging(g, serve);
        g.ClickOk();
        AfxSetMessageBoxHandler(nullptr);
        EXPECT_EQ(sign, "Offering your army Ken to the other player...");
        EXPECT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
        EXPECT_EQ(g.view->ExchangeUnderWay, 0);
        EXPECT_EQ(g.view->RosterPoints, points);
        EXPECT_EQ(said, std::vector<std::string>{"Sending your army Ken was cancelled; the other player was told."});
        // The host heard the cancel.
        int refusals = 0;
        EXPECT_TRUE(PumpUntil({}, [&] {
            TakeHostControls(host, [&](const NetControlMessage& m, DPID) { refusals += m.type == NET_FILE_REFUSED; });
            return refusals > 0;
        })) << "the host never heard";
        KeepScreenShot(AfxGetScreen(), std::string("roster-offer-after-") + (wide ? "1280" : "1024"));
        EXPECT_TRUE(ChangedOnlyIn(bare, CRect(0, 0, 0, 0))) << "the sign outlived its wait";
    }
}

// The host waits for the joiner's army; the joiner offers it and cancels
// before a piece of it came. While it is coming the sign says whose army
// it is, covering neither a button nor the host's waiting sign; then the
// host is told once that the other player cancelled (not that the file
// ended short), and the roster is as it was.
TEST(ArmyRoster, TheHostIsToldOnceThatTheJoinerCancelledHisArmy) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "1280" : "1024");
        RosterGame g(nullptr, wide);
        CNetEnd joiner;
        ASSERT_NO_FATAL_FAILURE(JoinTheRoster(g, joiner));
        g.TypeAfter(60, "Ken");
        g.ClickNew(0);
        g.ClickPlus(3);
        g.run->Run(300);
        auto send = [&](const NetBytes& m) { joiner.session.SendToAll(m.data(), DWORD(m.size()), 1, 0); };
        // The joiner answers the host's switch, offers its army and, once
        // told to send it, cancels: a refusal and the end of its exchange.
        bool answered = false, offered = false, cancelled = false, bannerSeen = false;
        std::string sign;
        std::function<void()> serve = [&] {
            joiner.session.Pump();
            while (NetQueuedMessage* q = joiner.session.m_incoming.DetachHead()) {
                std::unique_ptr<NetQueuedMessage> own(q);
                NetControlMessage m;
                std::string error;
                if (!NetCheckControl(q->pBytes, q->size, m, error)) continue;
                if (m.type == NET_MODE_SWITCH && m.value == MODE_TACTIC && !answered) {
                    send(BuildAck(NET_MODE_SWITCH, "TACTIC_MODE switch return from <2>"));
                    answered = true;
                }
                if (m.type == NET_ACK && m.value == NET_FILE_OFFER && !cancelled) {
                    sign = g.view->TransferSignText.GetString();
                    bannerSeen = !g.view->WaitingBannerText.IsEmpty();
                    ExpectTransferSignCoversNothing(g);
                    KeepScreenShot(AfxGetScreen(), std::string("roster-host-receiving-") + (wide ? "1280" : "1024"));
                    send(BuildFileRefused());
                    send(BuildExchangeEnded());
                    cancelled = true;
                }
            }
            // Once the host waits with its sign up.
            if (answered && !offered && g.view->ExchangeStage == 2 && !g.view->WaitingBannerText.IsEmpty()) {
                send(BuildFileOffer(5000, "client2.tmp"));
                offered = true;
            }
            if (g.view->ExchangeUnderWay) g.run->Display().After(20, serve);
        };
        const CPixelSurface bare = AfxGetScreen();
        AfxClearShownMessages();
        g.run->Display().After(20, serve);
        g.ClickOk();
        g.run->Run(300);
        ASSERT_TRUE(cancelled) << "the army was never coming";
        EXPECT_EQ(sign, "Receiving the other player's army: 0%");
        EXPECT_TRUE(bannerSeen) << "the host's waiting sign went while the army came";
        EXPECT_EQ(g.view->GameMode, MODE_SINGLE_BATTLE);
        EXPECT_EQ(g.view->ExchangeUnderWay, 0);
        EXPECT_EQ(AfxGetShownMessages(), std::vector<std::string>{"The other player cancelled sending his army."});
        EXPECT_TRUE(ChangedOnlyIn(bare, CRect(0, 0, 0, 0))) << "a sign outlived the exchange";
    }
}

}  // namespace army_roster_test
