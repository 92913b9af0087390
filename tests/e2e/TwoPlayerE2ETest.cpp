// Two real games on the loopback address, each with user folders of its
// own, started as a player starts them ("velmor -host -name Ann", "velmor
// -join 127.0.0.1:PORT -name Bob") and driven through their control
// channels: they meet in the lobby, refuse a member of the same clan and a
// game of another version, go to the battle menu together, see each
// other's pointer and chat, the host's choice of battle reaches the joiner,
// and the loss of either game brings the other back to the lobby.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cairo.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "Animate/LobbyPictureNames.h"
#include "Animate/MenuPictureNames.h"
#include "Animate/PlayerPictureNames.h"
#include "Animate/RosterPictureNames.h"
#include "net/DemoFile.h"
#include "net/KitDigest.h"
#include "platform/net/NetFrame.h"
#include "platform/win/WinDefs.h"
#include "shell/TestReport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/GameProcess.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/DemoViewer.h"
#include "tests/support/XvfbServer.h"
#include "world/PlayerRecord.h"
#include "world/PlayerRoster.h"
#include "shell/OrvaneView.h"
#include "world/Person.h"
#include "world/WorldLists.h"

namespace {

// The screen both games of a test use: the headless one is 1024 x 768, the
// lobby's small layout; a test in windows of 1280 x 1024 switches to the
// wide one. The places a player clicks follow the screen.
struct CTwoPlayerScreen {
    int w = 1024, h = 768;
    bool Wide() const { return w > 1024; }
};
CTwoPlayerScreen g_screen;
struct CScreenInUse {
    explicit CScreenInUse(int w, int h) { g_screen = {w, h}; }
    ~CScreenInUse() { g_screen = {}; }
};
const LobbyPictures::Layout& Lobby() { return LobbyPictures::LayoutFor(g_screen.w); }
const RosterPictures::Layout& Roster() { return RosterPictures::LayoutFor(g_screen.w); }
// The new-player dialog, centred on the screen.
int InputX() { return (g_screen.w - kPlayerInputWidth) / 2; }
int InputY() { return (g_screen.h - kPlayerInputHeight) / 2; }

// A port no one listens on now.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    close(fd);
    return port;
}

bool Is(const GameState& s, const char* key, const std::string& value) { return s.count(key) && s.at(key) == value; }
bool Has(const GameState& s, const char* key, const std::string& part) {
    return s.count(key) && s.at(key).find(part) != std::string::npos;
}

CGameProcess::Options Game(const char* name, std::vector<std::string> args, int port = 0, std::string display = "") {
    CGameProcess::Options o;
    o.name = name;
    o.args = std::move(args);
    o.netPort = port;
    o.display = std::move(display);
    return o;
}

// Where a person keeps the pictures of a run to look at: VELMOR_LOBBY_SHOTS
// names a folder; without it the pictures go with the game's scratch folder.
std::string ShotPath(const CGameProcess& game, const std::string& name) {
    const char* folder = std::getenv("VELMOR_LOBBY_SHOTS");
    return folder && *folder ? std::string(folder) + "/" + name : (game.Folder() / name).string();
}

// Whether the innermost dialog stands with its top-left corner at (x, y).
std::function<bool(const GameState&)> DialogAt(int x, int y) {
    return [x, y](const GameState& s) { return Is(s, "modal", std::to_string(x) + "," + std::to_string(y)); };
}

// A network start with a name no player bears opens the roster over the
// lobby, the name offered: New on the first place, the clan, OK, OK. Each
// click goes into a dialog that is up: a busy machine takes its time to
// show one.
void MakePlayer(CGameProcess& game, int clan) {
    ASSERT_TRUE(game.Connect()) << game.Output();
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return Is(s, "mode", "13"); })) << game.Output();
    // The roster stands where the lobby puts it: its corner is read.
    const std::string input = std::to_string(InputX()) + "," + std::to_string(InputY());
    ASSERT_TRUE(game.WaitFor([&](const GameState& s) { return s.count("modal") && !s.at("modal").empty() && s.at("modal") != input; }))
        << game.Name() << ": no roster: " << game.Output();
    int rosterX = 0, rosterY = 0;
    ASSERT_EQ(std::sscanf(game.State()["modal"].c_str(), "%d,%d", &rosterX, &rosterY), 2);
    game.Click(rosterX + 404, rosterY + 32);
    ASSERT_TRUE(game.WaitFor(DialogAt(InputX(), InputY()))) << game.Name() << ": no new player: " << game.Output();
    for (const PlayerClanButton& b : kPlayerClanButtons)
        if (b.id - 2 == clan) game.Click(InputX() + b.x + 24, InputY() + 84);
    game.Click(InputX() + 110, InputY() + 126);
    ASSERT_TRUE(game.WaitFor(DialogAt(rosterX, rosterY))) << game.Name() << ": no roster: " << game.Output();
    game.Click(rosterX + 110, rosterY + 496);
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return !s.at("player").empty(); }))
        << game.Name() << " has no player: " << game.Output();
}

// Back in the lobby, a game of a command-line start asks for its player
// again: OK on the roster keeps the one chosen at the start.
void KeepThePlayer(CGameProcess& game) {
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return Is(s, "mode", "13") && !s.at("modal").empty(); }, 30000))
        << game.Name() << ": no roster: " << game.Output();
    int rosterX = 0, rosterY = 0;
    ASSERT_EQ(std::sscanf(game.State()["modal"].c_str(), "%d,%d", &rosterX, &rosterY), 2);
    game.Click(rosterX + 110, rosterY + 496);
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return s.at("modal").empty(); })) << game.Name() << ": " << game.Output();
}

// The middle of the battle map's spot `index`.
void ClickSpot(CGameProcess& game, int index) {
    const MenuPictures::SpotRect& r = g_screen.Wide() ? MenuPictures::kSpotsLarge[index] : MenuPictures::kSpots1024[index];
    game.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The deployment screen: the commander's portrait, the first slot, OK. The
// host's deployment offers Back beside OK, which moves aside for it.
int CommanderX() { return g_screen.Wide() ? 370 : 50; }
int CommanderY() { return g_screen.Wide() ? 671 : 580; }
int FirstSlotX() { return g_screen.Wide() ? 72 : 56; }
int FirstSlotY() { return g_screen.Wide() ? 239 : 186; }
int TacticOkX() { return (g_screen.Wide() ? 1055 : 806) + 40; }
int HostTacticOkX() { return (g_screen.Wide() ? 990 : 741) + 40; }
int TacticBackX() { return (g_screen.Wide() ? 1119 : 875) + 40; }
int TacticOkY() { return (g_screen.Wide() ? 585 : 435) + 12; }
// The battle's army command buttons by their ids: forward, backward, off
// the field; where the screen shows them is read from the game.
constexpr int kArmyForward = 31, kArmyBackward = 30, kArmyRetreat = 32;
bool ClickButton(CGameProcess& game, int id) {
    std::istringstream in(game.State()["buttons"]);
    std::string item;
    while (in >> item) {
        int b = 0, x = 0, y = 0;
        if (std::sscanf(item.c_str(), "%d:%d,%d", &b, &x, &y) == 3 && b == id) return game.Click(x, y);
    }
    ADD_FAILURE() << game.Name() << " shows no button " << id << ": " << game.State()["buttons"];
    return false;
}
// The results' OK.
int ResultsOkX() { return (g_screen.Wide() ? MenuPictures::kResultsOkAt.xLarge : MenuPictures::kResultsOkAt.x1024) + 40; }
int ResultsOkY() { return (g_screen.Wide() ? MenuPictures::kResultsOkAt.yLarge : MenuPictures::kResultsOkAt.y1024) + 12; }

// A portrait dragged from (x, y) to (toX, toY) on the deployment.
void DragPortrait(CGameProcess& game, int x, int y, int toX, int toY) {
    game.Down(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    game.Move((x + toX) / 2, (y + toY) / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    game.Move(toX, toY);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    game.Up(toX, toY);
}

// The commander's portrait dragged into the first slot of the deployment.
void PlaceCommander(CGameProcess& game) { DragPortrait(game, CommanderX(), CommanderY(), FirstSlotX(), FirstSlotY()); }

// The generals offered first on the deployment's page, dragged into the
// second and third slots beside the commander's: three divisions.
void PlaceTwoGenerals(CGameProcess& game) {
    const bool wide = g_screen.Wide();
    for (int k = 0; k < 2; ++k) {
        const int x = wide ? 50 + 77 * k + 32 : 167 + 74 * k + 32, y = wide ? 820 : 547;
        const int slotX = wide ? 380 : 332, slotY = k == 0 ? (wide ? 240 : 186) : (wide ? 110 : 76);
        DragPortrait(game, x, y, slotX, slotY);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void ClickLobbyOk(CGameProcess& game) {
    game.Click(g_screen.w - LobbyPictures::kOkFromRight + 60, g_screen.h - LobbyPictures::kButtonsFromBottom + 16);
}
void ClickFirstRow(CGameProcess& game) { game.Click(Lobby().list.left + 60, Lobby().list.top + 8); }

// A joiner that found the host's battle, picked it and pressed OK. The
// waits are long: a game in a window of its own, started on a busy machine
// of two cores, takes a while to reach its lobby and find the host; each
// wait ends as soon as what it waits for is there.
// The row is listed a moment after the battle is found, and a loaded
// machine may drop the battle from its list for a moment between two
// searches: the row is picked again until the lobby offers to connect.
bool PickTheBattle(CGameProcess& joiner) {
    if (!joiner.WaitFor([](const GameState& s) { return s.at("sessions") != "0"; }, 60000)) return false;
    auto offered = [](const GameState& s) { return Has(s, "lobby", "Push OK to connect to \"Ann's Battle\""); };
    for (int i = 0; i < 20; ++i) {
        ClickFirstRow(joiner);
        if (joiner.WaitFor(offered, 3000)) return true;
    }
    return false;
}

// A game started with "-join HOST:PORT" joins the battle it finds there by
// itself; a loaded machine may see that first join fail (no answer in
// time), and the player then picks the row and presses OK, again until he
// is in. Whether it joined by itself is the answer.
bool JoinsOrIsJoined(CGameProcess& joiner) {
    if (joiner.WaitFor([](const GameState& s) { return Is(s, "connected", "1") || Has(s, "lobby", "Failed To Join"); }, 60000) &&
        Is(joiner.State(), "connected", "1"))
        return true;
    bool joined = false;
    for (int i = 0; i < 5 && !joined; ++i) {
        if (!PickTheBattle(joiner)) continue;
        ClickLobbyOk(joiner);
        joined = joiner.WaitFor([](const GameState& s) { return Is(s, "connected", "1"); }, 15000);
    }
    EXPECT_TRUE(joined) << joiner.Output();
    return false;
}
void PickAndJoin(CGameProcess& joiner) { JoinsOrIsJoined(joiner); }

// The battle menu, once its opening sweep is over (it takes no input
// before). `hurry`: the player clicks the sweep away, on a place of the
// map where a click does nothing else (should it come after the sweep, it
// falls there harmlessly); else the sweep runs to its end.
void ReachTheMenu(CGameProcess& game, bool hurry = true, int ms = 20000) {
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return Is(s, "mode", "4"); }, ms)) << game.Name() << ": " << game.Output();
    if (hurry && !Is(game.State(), "menu", "1")) game.Click(2, 2);
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return Is(s, "mode", "4") && Is(s, "menu", "1"); }, ms))
        << game.Name() << ": " << game.Output();
}

// Bob joins the host's battle and the host's OK takes both to the battle
// menu.
void MeetInTheMenu(CGameProcess& host, CGameProcess& bob, bool hurry = true) {
    PickAndJoin(bob);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(bob.WaitFor([](const GameState& s) { return Is(s, "connected", "1"); })) << bob.Output();
    ASSERT_TRUE(host.WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }));
    ClickLobbyOk(host);
    for (CGameProcess* g : {&host, &bob}) ReachTheMenu(*g, hurry);
}

// The lobby's identity text of a player of this version, for a host played
// by the test's own session.
CString IdentityOf(const char* name, int clan) {
    CPlayerRecord record;
    record.Name = name;
    record.Clan = clan;
    CString identity;
    record.GetIdentityString(identity);
    return identity;
}

// A battle hosted by the test's own session for a player of `clan`, on
// `port` (0: any free one); its port, or 0 when it could not host.
WORD HostInTheTest(CNetEnd& end, const char* name, int clan, WORD port = 0) {
    end.session.SetKitFolder(KitFolder().c_str());
    if (port) end.session.GetDirectPlay()->SetPort(port);
    const CString identity = IdentityOf(name, clan);
    if (end.session.Host(identity, identity) != 1) {
        ADD_FAILURE() << name << " cannot host: " << end.session.GetLastError().GetString();
        return 0;
    }
    return end.session.GetDirectPlay()->GetPort();
}

// Everything a failure message should say about a game: its state and
// its output.
std::string Describe(CGameProcess& game) {
    std::string d;
    for (const auto& [k, v] : game.State()) d += k + "=" + v + " ";
    return d + "\n" + game.Output();
}

// Each presses OK at his own place, the joiner first (it waits for the
// host); then both must reach `mode`.
// `sign`: the sign the joiner shows while he waits, once his OK is taken;
// without one, he is given a moment.
void PressOkJoinerFirst(CGameProcess& host, int hostX, CGameProcess& bob, int bobX, int y, const char* mode,
                        const char* sign = nullptr) {
    bob.Click(bobX, y);
    if (sign)
        ASSERT_TRUE(bob.WaitFor([sign](const GameState& s) { return Has(s, "waiting", sign); }, 10000)) << Describe(bob);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    host.Click(hostX, y);
    for (CGameProcess* g : {&host, &bob})
        ASSERT_TRUE(g->WaitFor([mode](const GameState& s) { return Is(s, "mode", mode); }, 30000))
            << g->Name() << ": " << Describe(*g) << "\nthe other: " << Describe(g == &host ? bob : host);
}

// The roster's OK in the layout the games run in.
int RosterOkX() { return g_screen.w - 290 + 20; }
int RosterOkY() { return g_screen.h - Roster().okFromBottom + 12; }

// The roster's OK on both: both reach the deployment.
void PressRosterOk(CGameProcess& host, CGameProcess& bob) {
    PressOkJoinerFirst(host, RosterOkX(), bob, RosterOkX(), RosterOkY(), "14");
}

// The joiner's sign while he waits for the host's generals.
constexpr const char* kWaitingForGenerals = "Waiting for opponent to select generals";

// Each drags his commander's portrait into the first slot and presses OK:
// both reach the battle.
void EnterTheBattle(CGameProcess& host, CGameProcess& bob) {
    for (CGameProcess* g : {&host, &bob}) PlaceCommander(*g);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PressOkJoinerFirst(host, HostTacticOkX(), bob, TacticOkX(), TacticOkY(), "15", kWaitingForGenerals);
}

// The current player's record as the game's profile on disk holds it.
CPlayerRecord StoredPlayer(const CGameProcess& game) {
    CPlayerRoster roster;
    CFile file;
    if (!file.Open((game.DataFolder() / "velmor" / "Profile.VLM").c_str(), CFile::modeRead)) return {};
    CArchive ar(&file, CArchive::load);
    roster.Serialize(ar);
    ar.Close();
    return roster.CurrentPlayer >= 0 && roster.CurrentPlayer < 10 ? roster.Players[roster.CurrentPlayer] : CPlayerRecord{};
}

// The generals of a game's first army slot as its file holds them: id ->
// clan, and how many ids were found twice (none when the file is missing).
struct CSlotGenerals {
    std::map<int32_t, int32_t> clanOf;
    int doubled = 0;
};
// The file of a game's first army slot; empty when there is none.
std::filesystem::path FirstSlotFile(const CGameProcess& game) {
    std::filesystem::path slot;
    for (const auto& f : std::filesystem::recursive_directory_iterator(game.DataFolder()))
        if (f.path().filename().string().size() > 6 && f.path().filename().string().ends_with("A0.sav")) slot = f.path();
    return slot;
}
CSlotGenerals FirstSlotGenerals(const CGameProcess& game) {
    CSlotGenerals out;
    const std::filesystem::path slot = FirstSlotFile(game);
    CFile in;
    if (slot.empty() || !in.Open(slot.c_str(), CFile::modeRead)) return out;
    CWorldLists world;
    CArchive ar(&in, CArchive::load);
    world.Serialize(ar);
    for (POSITION pos = world.persons.GetHeadPosition(); pos;) {
        const CPerson* g = world.persons.GetPerson(pos);
        if (!out.clanOf.emplace(g->id, g->clan).second) ++out.doubled;
    }
    return out;
}

// The names that more than one general of a world file bears, each with
// the clans of its bearers ("" when every name is borne once).
std::string NamesBorneTwice(const std::string& path) {
    CWorldLists world;
    CFile in;
    if (!in.Open(path.c_str(), CFile::modeRead)) return "the file " + path + " cannot be read";
    CArchive ar(&in, CArchive::load);
    world.Serialize(ar);
    std::map<std::string, std::string> clans;
    std::map<std::string, int> bearers;
    for (POSITION pos = world.persons.GetHeadPosition(); pos;) {
        const CPerson* g = world.persons.GetPerson(pos);
        const std::string name = g->GetFullName().GetString();
        clans[name] += " " + std::to_string(g->clan);
        ++bearers[name];
    }
    std::string twice;
    for (const auto& [name, n] : bearers)
        if (n > 1) twice += name + " (clans" + clans[name] + ") ";
    return twice;
}

// The pixels of `r` in a picture the game wrote of its screen; empty when
// it cannot be read.
std::vector<uint32_t> ShotPixels(const std::string& path, const RosterPictures::Rect& r) {
    std::vector<uint32_t> pixels;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && r.right <= cairo_image_surface_get_width(s) &&
        r.bottom <= cairo_image_surface_get_height(s)) {
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(s);
    return pixels;
}

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// On the roster (small layout): a new army in the first slot, named, and
// two divisions of swordsmen recruited into it.
// `pointsAfter`: the points left, by the clan's price of thirty men.
void BuildArmy(CGameProcess& game, const char* name, int pointsAfter) {
    const RosterPictures::Layout& r = Roster();
    game.Click(r.newX + 10, r.newY + 10);
    // The new army is picked as its name's entry opens.
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return Is(s, "picked", "0"); }, 5000)) << game.Name() << ": " << game.Output();
    game.Type(name);
    game.Key(VK_RETURN);
    ASSERT_TRUE(game.WaitFor([](const GameState& s) { return Is(s, "picked", "0") && Is(s, "points", "1500"); }, 5000))
        << game.Name() << ": " << game.Output();
    for (int i = 0; i < 2; ++i) {
        game.Click(r.plusX + 20, RosterPictures::RowButtonY(r, 2) + 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(game.WaitFor([&](const GameState& s) { return Is(s, "divisions", "2") && Is(s, "points", std::to_string(pointsAfter)); }, 5000))
        << game.Name() << ": " << game.Output();
}


class TwoPlayerE2E : public ::testing::Test {
protected:
    int port = FreePort();
    std::string address = "127.0.0.1:" + std::to_string(port);

    // Ann of the Velmor hosting from the command line.
    std::unique_ptr<CGameProcess> StartHost(const std::string& display = "") {
        auto host = std::make_unique<CGameProcess>(Game("Ann", {"-host", "-name", "Ann"}, port, display));
        MakePlayer(*host, 1);
        EXPECT_TRUE(host->WaitFor([](const GameState& s) {
            return Is(s, "connected", "1") && Has(s, "lobby", "Started Host \"Ann's Battle\"");
        })) << host->Output();
        return host;
    }
    std::unique_ptr<CGameProcess> StartJoiner(const char* name, int clan, const std::string& display = "") {
        auto joiner = std::make_unique<CGameProcess>(Game(name, {"-join", address, "-name", name}, 0, display));
        MakePlayer(*joiner, clan);
        return joiner;
    }
    // Ann hosts, Bob joins; the host picks a battle, both build an army on
    // the roster and press OK: both must reach the deployment of one
    // scenario, with the same seed, clock and draws. `record`: both switch
    // on the roster's record switch before OK.
    void ReachTheDeployment(std::unique_ptr<CGameProcess>& host, std::unique_ptr<CGameProcess>& bob, bool record = false) {
        ReachTheRoster(host, bob, record);
        ASSERT_FALSE(HasFailure());
        PressOkIntoTheDeployment(*host, *bob);
    }
    // Ann hosts, Bob joins, the host picks a battle and both build an army
    // on the roster (`record`: and switch on the record switch).
    void ReachTheRoster(std::unique_ptr<CGameProcess>& host, std::unique_ptr<CGameProcess>& bob, bool record) {
        host = StartHost();
        ASSERT_FALSE(HasFailure());
        bob = StartJoiner("Bob", 4);
        ASSERT_FALSE(HasFailure());
        MeetInTheMenu(*host, *bob);
        ASSERT_FALSE(HasFailure());
        ClickSpot(*host, 1);
        for (CGameProcess* g : {host.get(), bob.get()})
            ASSERT_TRUE(g->WaitFor([](const GameState& s) { return Is(s, "mode", "5"); }, 20000)) << g->Name() << ": " << g->Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        BuildArmy(*host, "Ann Guard", 1500 - 2 * 100);  // the Velmor pay 100 for thirty men
        ASSERT_FALSE(HasFailure());
        BuildArmy(*bob, "Bob Guard", 1500 - 2 * 120);  // the Lask 120
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(host->Shot((host->Folder() / "roster.png").string()));
        EXPECT_TRUE(bob->Shot((bob->Folder() / "roster.png").string()));
        if (record)
            for (CGameProcess* g : {host.get(), bob.get()}) {
                const RosterPictures::Layout& r = Roster();
                g->Click(r.recordX + 20, r.recordY + 20);
                ASSERT_TRUE(g->WaitFor([&](const GameState&) { return std::filesystem::exists(DemoPath(*g)); }, 5000))
                    << g->Name() << " opened no demo: " << g->Output();
            }
    }
    // The roster's OK on both, the joiner first: both deploy one scenario
    // with the same seed, clock and draws.
    void PressOkIntoTheDeployment(CGameProcess& hostGame, CGameProcess& bobGame) {
        PressRosterOk(hostGame, bobGame);
        ASSERT_FALSE(HasFailure());
        ExpectOneDeployment(hostGame, bobGame);
    }
    // Both on the deployment of one scenario, with the same seed, clock
    // and draws.
    void ExpectOneDeployment(CGameProcess& hostGame, CGameProcess& bobGame) {
        CGameProcess* host = &hostGame;
        CGameProcess* bob = &bobGame;
        const GameState a = host->State(), b = bob->State();
        ASSERT_TRUE(Is(a, "mode", "14") && Is(b, "mode", "14")) << Describe(*host) << "\nthe joiner: " << Describe(*bob);
        EXPECT_EQ(a.at("seed"), b.at("seed"));
        EXPECT_NE(a.at("seed"), "0");
        EXPECT_EQ(a.at("clock"), b.at("clock"));
        EXPECT_EQ(a.at("battle"), b.at("battle"));
        ASSERT_FALSE(a.at("scenario").empty());
        ASSERT_FALSE(b.at("scenario").empty());
        EXPECT_NE(a.at("scenario"), b.at("scenario"));  // each game's own cache folder
        const std::vector<char> hostFile = FileBytes(a.at("scenario")), bobFile = FileBytes(b.at("scenario"));
        EXPECT_GT(hostFile.size(), 1000u);
        EXPECT_TRUE(hostFile == bobFile) << "the two games deploy different scenarios";
        // One general serves one clan: no name stands in both armies.
        EXPECT_EQ(NamesBorneTwice(a.at("scenario")), "");
        EXPECT_EQ(a.at("draws"), b.at("draws")) << "the deployment drew on one side only";
        // Both games named the same captains for the armies' generals, as a
        // replay of the battle names them.
        EXPECT_EQ(a.at("captains"), b.at("captains"));
        EXPECT_EQ(a.at("captains").substr(0, 2), "0,") << "a general went without the captains his men call for";
        EXPECT_TRUE(host->Shot((host->Folder() / "deployment.png").string()));
        EXPECT_TRUE(bob->Shot((bob->Folder() / "deployment.png").string()));
        KeepShots(*host, *bob, {"roster.png", "deployment.png"});
    }
    // The first demo a game records, in its player's own folder.
    static std::filesystem::path DemoPath(const CGameProcess& game) {
        return game.DataFolder() / "velmor" / "Demos" / "demo00.dat";
    }
    // The pictures of a run are kept where VELMOR_SHOTS names, as
    // "host-<shot>" and "bob-<shot>", for a person to look at.
    static void KeepShots(CGameProcess& host, CGameProcess& bob, std::initializer_list<const char*> shots) {
        const char* keep = std::getenv("VELMOR_SHOTS");
        if (!keep) return;
        for (auto [game, name] : {std::pair{&host, "host"}, std::pair{&bob, "bob"}})
            for (const char* shot : shots)
                if (std::filesystem::exists(game->Folder() / shot))
                    std::filesystem::copy_file(game->Folder() / shot, std::string(keep) + "/" + name + "-" + shot,
                                               std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(TwoPlayerE2E, TheyMeetChooseChatAndTheLossOfTheJoinerBringsTheHostBack) {
    auto host = StartHost();
    ASSERT_FALSE(HasFailure());

    // A member of the host's own clan is refused before anything is joined:
    // her "-join" finds the battle and asks to join it by itself.
    {
        auto cara = StartJoiner("Cara", 1);
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(cara->WaitFor([](const GameState& s) {
            return Is(s, "message", "You cannot engage another member of your own clan!!!");
        })) << cara->Output();
        EXPECT_TRUE(Is(cara->State(), "connected", "0"));
    }

    auto bob = StartJoiner("Bob", 4);  // of the Lask
    ASSERT_FALSE(HasFailure());
    // The menu's opening sweep runs to its end by itself.
    MeetInTheMenu(*host, *bob, false);
    ASSERT_FALSE(HasFailure());

    // The host's pointer shows on the joiner's screen.
    for (int x = 300; x <= 640; x += 20) {
        host->Move(x, 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    host->Move(640, 401);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    host->Move(641, 401);
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) { return Has(s, "ghost", "1,64"); }, 5000)) << bob->State()["ghost"];

    // Chat: T, the line, Enter.
    bob->Key('T');
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bob->Type("hello ann");
    bob->Key(VK_RETURN);
    EXPECT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "chat", "Bob: hello ann"); }, 5000))
        << host->State()["chat"];

    const std::string hostShot = (host->Folder() / "menu.png").string(), bobShot = (bob->Folder() / "menu.png").string();
    EXPECT_TRUE(host->Shot(hostShot));
    EXPECT_TRUE(bob->Shot(bobShot));

    // The host picks the battle of the second spot; the joiner learns it.
    ClickSpot(*host, 1);
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) { return Is(s, "battle", "12"); }, 10000)) << bob->Output();

    // The joiner's game dies: the host says so and is back in the lobby,
    // where it hosts again as its command line asks: the next joiner from
    // the command line joins by himself.
    bob->Kill();
    EXPECT_TRUE(host->WaitFor([](const GameState& s) {
        return Is(s, "mode", "13") && Is(s, "connected", "0") && Has(s, "message", "Session Lost!");
    }, 30000)) << host->Output();
    KeepThePlayer(*host);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(host->WaitFor([](const GameState& s) {
        return Is(s, "connected", "1") && Is(s, "host", "1") && Has(s, "lobby", "Started Host \"Ann's Battle\"");
    }, 10000)) << Describe(*host);
    auto dan = StartJoiner("Dan", 4);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }, 30000))
        << Describe(*host) << "\nthe joiner: " << Describe(*dan);
}

// The host's game dies in the battle menu: the joiner is back in the lobby,
// where his "-join" looks for the host at its address again and joins the
// battle hosted there next by itself.
TEST_F(TwoPlayerE2E, TheLossOfTheHostBringsTheJoinerBackToTheLobbyToJoinItsNextBattle) {
    auto host = StartHost();
    ASSERT_FALSE(HasFailure());
    auto bob = StartJoiner("Bob", 4);
    ASSERT_FALSE(HasFailure());
    MeetInTheMenu(*host, *bob);
    ASSERT_FALSE(HasFailure());
    host->Kill();
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) {
        return Is(s, "mode", "13") && Is(s, "connected", "0") && Has(s, "message", "Session Lost!");
    }, 30000)) << bob->Output();
    KeepThePlayer(*bob);
    ASSERT_FALSE(HasFailure());
    host = StartHost();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) {
        return Is(s, "connected", "1") && Has(s, "lobby", "Waiting for host to start battle");
    }, 30000)) << Describe(*bob);
    EXPECT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }, 30000))
        << Describe(*host);
}

// The host's game dies while both wait in the lobby: the joiner's lobby is
// idle again, as one just entered: its OK says no one has connected yet,
// and its Join searches the address it was given again and lists the
// battle hosted there next.
TEST_F(TwoPlayerE2E, AJoinerWhoseHostDiedInTheLobbyIsIdleAndSearchesAgain) {
    auto host = StartHost();
    ASSERT_FALSE(HasFailure());
    auto bob = StartJoiner("Bob", 4);
    ASSERT_FALSE(HasFailure());
    PickAndJoin(*bob);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); })) << Describe(*host);
    host->Kill();
    ASSERT_TRUE(bob->WaitFor([](const GameState& s) {
        return Is(s, "mode", "13") && Is(s, "connected", "0") && Has(s, "message", "Session Lost!") &&
               Has(s, "lobby", "TCP/IP Initialization Successful");
    }, 30000)) << Describe(*bob);
    ClickLobbyOk(*bob);
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) { return Is(s, "lobby", "No one has connected yet"); }, 5000))
        << Describe(*bob);

    // A battle hosted again at the address the joiner was given.
    CScopedEnv anyPort("VELMOR_NET_PORT", "0");
    CNetEnd ann;
    ASSERT_NE(HostInTheTest(ann, "Ann", 1, WORD(port)), 0);
    bob->Click(Lobby().join.left + 5, Lobby().join.top + 5);
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) { return s.at("sessions") != "0"; }, 20000,
                             [&ann] { ann.session.Pump(); }))
        << Describe(*bob);
}

// The joiner's OK waits for the host's answer without holding its window:
// the host is this test's own session, not pumped, so it says nothing; the
// game goes on answering, says what it waits for, and its Cancel gives the
// join up and leaves it in the lobby. Once the host answers, the next OK
// joins. The host leaves: the joiner's lobby is reset, finds the host
// again at the address it was given and keeps its choice while the battle
// drops off the list for a moment; the joiner closes its window and the
// host hears it at once.
TEST_F(TwoPlayerE2E, AJoinWaitingForTheHostKeepsTheWindowAliveAndCancelGivesItUp) {
    CScopedEnv anyPort("VELMOR_NET_PORT", "0");
    CNetEnd ann;
    const WORD annPort = HostInTheTest(ann, "Ann", 1);
    ASSERT_NE(annPort, 0);
    address = "127.0.0.1:" + std::to_string(annPort);

    auto dan = StartJoiner("Dan", 4);
    ASSERT_FALSE(HasFailure());
    auto pump = [&ann] { ann.session.Pump(); };
    auto pick = [&] {
        ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return s.at("sessions") != "0"; }, 30000, pump)) << Describe(*dan);
        bool offered = false;
        for (int i = 0; i < 20 && !offered; ++i) {
            ClickFirstRow(*dan);
            offered = dan->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to connect to \"Ann's Battle\""); },
                                   3000, pump);
        }
        ASSERT_TRUE(offered) << Describe(*dan);
    };
    // Dan's "-join" joins the battle it finds at the address by itself, in
    // the lobby's step that finds it: from then on the host is not pumped
    // and the join waits.
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return s.at("sessions") != "0" || Is(s, "joining", "1"); }, 30000,
                             pump))
        << Describe(*dan);
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) {
        return Is(s, "joining", "1") && Has(s, "lobby", "Connecting to \"Ann's Battle\"");
    }, 10000)) << Describe(*dan);
    dan->Click(g_screen.w - LobbyPictures::kCancelFromRight + 50, g_screen.h - LobbyPictures::kButtonsFromBottom + 16);
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) {
        return Is(s, "joining", "0") && Is(s, "mode", "13") && Is(s, "connected", "0");
    }, 10000)) << Describe(*dan);
    EXPECT_FALSE(Has(dan->State(), "lobby", "did not answer")) << "the join ended by its time-out, not by Cancel";
    // The abandoned greeting brings the host no player.
    for (int i = 0; i < 20; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ann.session.m_players.GetCount(), 0);

    pick();
    ASSERT_FALSE(HasFailure());
    ClickLobbyOk(*dan);
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return Is(s, "connected", "1"); }, 20000, pump)) << Describe(*dan);
    ASSERT_TRUE(PumpUntil({&ann.session}, [&] { return ann.session.m_players.GetCount() == 1; }));

    // The host leaves while both wait in the lobby: the joiner's lobby is
    // reset, with no row of the old battle to pick and nothing latched...
    ann.session.Close();
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) {
        return Is(s, "connected", "0") && Has(s, "message", "Your opponent has disconnected") &&
               Has(s, "lobby", "TCP/IP Initialization Successful") && Is(s, "sessions", "0");
    }, 10000)) << Describe(*dan);
    // ... and its Join searches the address it was given again: the host,
    // back on its port, is found and joined.
    ASSERT_TRUE(ann.session.Reset());
    ASSERT_NE(HostInTheTest(ann, "Ann", 1, annPort), 0);
    dan->Click(Lobby().join.left + 5, Lobby().join.top + 5);
    pick();
    ASSERT_FALSE(HasFailure());
    // A busy host misses a few searches: the battle drops off the list for
    // a moment. The player's choice holds, and OK once it is back joins it.
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return Is(s, "sessions", "0"); }, 15000)) << Describe(*dan);
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return s.at("sessions") != "0"; }, 15000, pump)) << Describe(*dan);
    ClickLobbyOk(*dan);
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return Is(s, "connected", "1"); }, 20000, pump)) << Describe(*dan);

    // The joiner closes its window: the host hears the goodbye at once,
    // not after the link's silence limit.
    ASSERT_TRUE(PumpUntil({&ann.session}, [&] { return ann.session.m_players.GetCount() == 1; }));
    ASSERT_TRUE(dan->CloseWindow());
    EXPECT_TRUE(PumpUntil({&ann.session}, [&] { return ann.session.m_players.GetCount() == 0; }, 3000));
    EXPECT_EQ(ann.view.lossReason, kNetPeerLeftText);
    EXPECT_EQ(dan->WaitExit(20000), 0) << dan->Output();
}

// A host of an older version, played by this test's own session: the
// joiner lists it, reads why it cannot join and joins nothing.
TEST_F(TwoPlayerE2E, AHostOfAnotherVersionIsListedButNotJoined) {
    CScopedEnv anyPort("VELMOR_NET_PORT", "0");
    CNetEnd old;
    old.session.SetKitFolder(KitFolder().c_str());
    const CString identity = IdentityOf("Old", 99);  // no clan of ours: never taken as one
    // The same record as a game of version 1.07 announces it.
    std::string text = identity.GetString();
    text = text.substr(0, text.rfind('|') + 1) + "0x0107";
    ASSERT_EQ(old.session.Host(text.c_str(), text.c_str()), 1) << old.session.GetLastError().GetString();
    address = "127.0.0.1:" + std::to_string(old.session.GetDirectPlay()->GetPort());

    auto dan = StartJoiner("Dan", 4);
    ASSERT_FALSE(HasFailure());
    auto pump = [&old] { old.session.Pump(); };
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return s.at("sessions") != "0"; }, 15000, pump)) << dan->Output();
    ClickFirstRow(*dan);
    const std::string older =
        "Incompatible versions: Old has v1.07, you have v1.08...  Old should get the latest patch from "
        "velmor.example.net";
    EXPECT_TRUE(dan->WaitFor([&](const GameState& s) { return Is(s, "lobby", older); }, 5000, pump))
        << dan->State()["lobby"];
    ClickLobbyOk(*dan);
    for (int i = 0; i < 20; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    GameState s = dan->State();
    EXPECT_TRUE(Is(s, "connected", "0"));
    EXPECT_TRUE(Is(s, "clans", "-1,4")) << "clans " << s["clans"];
    EXPECT_TRUE(Is(s, "lobby", older)) << s["lobby"];
    EXPECT_EQ(old.session.m_playerList.GetCount(), 0);
}

// "velmor -join HOST:PORT" joins the battle hosted there as the lobby
// finds it: no row to pick, no OK to press, and no second Join.
TEST_F(TwoPlayerE2E, AJoinFromTheCommandLineJoinsTheHostWithoutAClick) {
    auto host = StartHost();
    ASSERT_FALSE(HasFailure());
    auto bob = StartJoiner("Bob", 4);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(bob->WaitFor([](const GameState& s) { return Is(s, "connected", "1"); }, 60000)) << Describe(*bob);
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) { return Has(s, "lobby", "Waiting for host to start battle"); }, 10000))
        << Describe(*bob);
    EXPECT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }, 30000))
        << Describe(*host);
    EXPECT_TRUE(Is(bob->State(), "clans", "1,4")) << "the host's clan, read from the battle joined";
}

// "-join HOST:PORT" joins only the battle at that address, though another
// battle on this machine answers the joiner's search of the local network
// (the joiner's port is that battle's): while nothing is hosted at the
// address the joiner says so and joins nothing, and the battle hosted
// there later is the one it joins by itself.
TEST_F(TwoPlayerE2E, AJoinFromTheCommandLineJoinsOnlyTheBattleAtItsAddress) {
    CScopedEnv anyPort("VELMOR_NET_PORT", "0");
    CNetEnd eve;
    const WORD evePort = HostInTheTest(eve, "Eve", 1);
    ASSERT_NE(evePort, 0);

    auto dan = std::make_unique<CGameProcess>(Game("Dan", {"-join", address, "-name", "Dan"}, evePort));
    MakePlayer(*dan, 4);
    ASSERT_FALSE(HasFailure());
    CNetEnd ann;
    auto pump = [&] {
        eve.session.Pump();
        ann.session.Pump();
    };
    const std::string none = "No battle answers at " + address;
    ASSERT_TRUE(dan->WaitFor([&](const GameState& s) { return s.at("sessions") != "0" && Has(s, "lobby", none); }, 30000,
                             pump))
        << "Eve's battle unlisted or the empty address unsaid: " << Describe(*dan);
    GameState s = dan->State();
    EXPECT_TRUE(Is(s, "connected", "0") && Is(s, "joining", "0")) << Describe(*dan);

    ASSERT_NE(HostInTheTest(ann, "Ann", 2, WORD(port)), 0);
    ASSERT_TRUE(dan->WaitFor([](const GameState& s) { return Is(s, "connected", "1"); }, 30000, pump)) << Describe(*dan);
    EXPECT_TRUE(PumpUntil({&ann.session, &eve.session}, [&] { return ann.session.m_players.GetCount() == 1; }));
    EXPECT_EQ(eve.session.m_players.GetCount(), 0) << "the joiner went into the other battle";
}

// A joiner's bad frame in the lobby costs the host only that joiner: Ann
// says why and goes on hosting, and the next game's "-join" gets in.
TEST_F(TwoPlayerE2E, AHostGoesOnHostingAfterAJoinersBadFrame) {
    auto host = StartHost();
    ASSERT_FALSE(HasFailure());
    // A joiner on a raw socket greets as a game does and brings its player...
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval wait{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(uint16_t(port));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    CNetHello hello;
    hello.application = VELMOR_APPLICATION_GUID;
    hello.version = kNetProtocolVersion;
    ComputeKitDigest(KitFolder().c_str(), hello.digest);
    auto write = [fd](NetFrameKind kind, const std::vector<uint8_t>& payload, uint32_t from = DPID_JOINPLAYER) {
        std::vector<uint8_t> out;
        NetWriteFrame(out, kind, from, 0, payload.data(), payload.size());
        ASSERT_EQ(::send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
    };
    write(NetFrameKind::Hello, NetPackHello(hello), 0);
    std::vector<uint8_t> in(4096);
    ASSERT_GT(recv(fd, in.data(), in.size(), 0), 0) << "not let in: " << Describe(*host);
    const CString bob = IdentityOf("Bob", 4);
    write(NetFrameKind::Player, NetPackNames({bob.GetString(), bob.GetString()}));
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }, 20000))
        << Describe(*host);
    // ... and then a chat frame that is not one.
    write(NetFrameKind::Chat, {0xff, 0xff, 0xff, 0xff});
    EXPECT_TRUE(host->WaitFor([](const GameState& s) {
        return Has(s, "lobby", "malformed chat message") && Has(s, "lobby", "Still hosting.");
    }, 20000)) << Describe(*host);
    close(fd);
    GameState s = host->State();
    EXPECT_TRUE(Is(s, "mode", "13") && Is(s, "connected", "1") && Is(s, "host", "1")) << Describe(*host);
    EXPECT_TRUE(Is(s, "message", "")) << "a box over the lobby: " << s["message"];

    auto dan = StartJoiner("Dan", 4);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }, 30000))
        << Describe(*host) << "\nthe joiner: " << Describe(*dan);
    EXPECT_TRUE(dan->WaitFor([](const GameState& s) { return Is(s, "connected", "1"); }, 10000)) << Describe(*dan);
}

// Two real windows, each on an X server of its own: both lobbies as the
// players see them, then both at the battle menu together.
TEST_F(TwoPlayerE2E, TwoRealWindowsReachTheBattleMenuTogether) {
    CXvfbServer hostScreen, joinScreen;
    ASSERT_FALSE(hostScreen.display.empty()) << "Xvfb did not start";
    ASSERT_FALSE(joinScreen.display.empty()) << "Xvfb did not start";
    auto host = StartHost(hostScreen.display);
    ASSERT_FALSE(HasFailure());
    auto bob = StartJoiner("Bob", 4, joinScreen.display);
    ASSERT_FALSE(HasFailure());
    PickAndJoin(*bob);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }, 60000)) << host->Output();
    EXPECT_TRUE(host->Shot(ShotPath(*host, "lobby-host.png"))) << host->Output();
    EXPECT_TRUE(bob->Shot(ShotPath(*bob, "lobby-join.png"))) << bob->Output();
    ClickLobbyOk(*host);
    for (CGameProcess* g : {host.get(), bob.get()}) ReachTheMenu(*g, true, 30000);
    EXPECT_TRUE(host->Shot(ShotPath(*host, "menu-host.png"))) << host->Output();
    EXPECT_TRUE(bob->Shot(ShotPath(*bob, "menu-join.png"))) << bob->Output();
}

}  // namespace


// The whole road, from the battle menu through both rosters to the
// deployment: each builds an army and presses OK (the joiner first, so it
// waits for the host); the armies cross as files and both games deploy the
// same scenario, bytes for bytes, with the host's seed, clock and count of
// draws.
TEST_F(TwoPlayerE2E, BothArmiesReachTheDeploymentInTheSameScenario) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheDeployment(host, bob);
}

// An exchange that fails (the host cannot write the joiner's army file and
// refuses it) leaves both on the roster with their armies as they were:
// the joiner's generals keep their own ids (moved only in the file he
// sent), which his slot would store. At their next OK, the joiner's
// first, the joiner waits for the host's own switch into the deployment
// rather than taking the failed try's, and both deploy one scenario.
TEST_F(TwoPlayerE2E, AfterARefusedArmyBothPressOkAgainAndDeployTogether) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheRoster(host, bob, false);
    ASSERT_FALSE(HasFailure());
    const GameState hostBefore = host->State(), bobBefore = bob->State();
    ASSERT_FALSE(bobBefore.at("army").empty());
    ASSERT_LT(std::stoi(bobBefore.at("army")), 10000) << "the joiner's army starts with its own ids";
    // The host's cache folder, where the army would be written, is a file
    // for a while.
    const std::filesystem::path cache = host->Folder() / "cache" / "velmor", kept = cache.string() + ".kept";
    const bool made = std::filesystem::exists(cache);
    if (made) std::filesystem::rename(cache, kept);
    std::ofstream(cache) << "not a folder";
    bob->Click(RosterOkX(), RosterOkY());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    host->Click(RosterOkX(), RosterOkY());
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "message", "it was refused"); }, 30000))
        << Describe(*host);
    // The joiner hears of the refusal (and then that the host's exchange
    // ended too: the messages a headless game shows go to its output).
    ASSERT_TRUE(bob->WaitFor([&](const GameState&) { return bob->Output().find("refused or cancelled your army") != std::string::npos; },
                             30000))
        << Describe(*bob);
    // Each exchange is over: the army's points are back on its roster.
    for (auto [g, points] : {std::pair{host.get(), "1300"}, std::pair{bob.get(), "1260"}})
        ASSERT_TRUE(g->WaitFor([points](const GameState& s) {
            return Is(s, "mode", "5") && Is(s, "connected", "1") && Is(s, "points", points);
        }, 10000)) << g->Name() << ": " << Describe(*g);
    for (auto [g, before] : {std::pair{host.get(), &hostBefore}, std::pair{bob.get(), &bobBefore}}) {
        const GameState after = g->State();
        EXPECT_EQ(after.at("army"), before->at("army")) << g->Name() << "'s generals changed their ids";
        EXPECT_EQ(after.at("generals"), before->at("generals")) << g->Name() << "'s world kept another army";
    }
    std::filesystem::remove(cache);
    if (made) std::filesystem::rename(kept, cache);
    PressOkIntoTheDeployment(*host, *bob);
}

// The host's army was saved by an older game, whose ids stood where the
// joiner's go in the battle (the test writes its slot so, with the very
// ids the joiner's generals take there): at OK the host's army takes free
// ids below them, in its slot too, and the battle's scenario holds both
// armies whole.
TEST_F(TwoPlayerE2E, AnArmySavedWithIdsWhereTheJoinersGoStillMeetsTheJoinersArmyWhole) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheRoster(host, bob, false);
    ASSERT_FALSE(HasFailure());
    auto ids = [](const std::string& list) {
        std::vector<int> out;
        std::istringstream in(list);
        for (std::string id; std::getline(in, id, ',');) out.push_back(std::stoi(id));
        return out;
    };
    const std::vector<int> hostArmy = ids(host->State().at("army")), bobArmy = ids(bob->State().at("army"));
    ASSERT_FALSE(hostArmy.empty());
    ASSERT_FALSE(bobArmy.empty());
    // A second army picked stores the first in its slot file.
    const RosterPictures::Layout& r = Roster();
    host->Click(r.newX + 10, r.newY + r.slotPitch + 10);
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Is(s, "picked", "1"); }, 10000)) << Describe(*host);
    host->Type("Spare");
    host->Key(VK_RETURN);
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Is(s, "picked", "1") && Is(s, "points", "1500"); }, 10000))
        << Describe(*host);
    const std::filesystem::path slot = FirstSlotFile(*host);
    ASSERT_FALSE(slot.empty()) << "no slot file of the first army";
    // The first army's generals take the joiner's ids of the battle (and
    // ids above them when it has more), their links with them.
    int hostClan = -1;
    {
        CWorldLists world;
        {
            CFile in;
            ASSERT_TRUE(in.Open(slot.c_str(), CFile::modeRead));
            CArchive ar(&in, CArchive::load);
            world.Serialize(ar);
        }
        std::map<int32_t, int32_t> moved;
        if (CPerson* lord = world.persons.FindByID(hostArmy.front())) hostClan = lord->clan;
        for (size_t i = 0; i < hostArmy.size(); ++i)
            moved[hostArmy[i]] = i < bobArmy.size() ? bobArmy[i] + COrvaneView::kClientIdShift : 30000 + int(i);
        for (POSITION pos = world.persons.GetHeadPosition(); pos;) {
            CPerson* g = world.persons.GetPerson(pos);
            if (moved.count(g->id)) g->id = moved[g->id];
            if (moved.count(g->commanderId)) g->commanderId = moved[g->commanderId];
        }
        for (POSITION pos = world.nations.GetHeadPosition(); pos;) {
            CNation* n = world.nations.GetNation(pos);
            if (moved.count(n->group)) n->group = moved[n->group];
        }
        CFile out;
        ASSERT_TRUE(out.Open(slot.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&out, CArchive::store);
        world.Serialize(ar);
        ar.Close();
    }
    host->Click(RosterPictures::kSlotX + 40, r.slotY + 20);
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Is(s, "picked", "0") && Is(s, "points", "1300"); }, 10000))
        << Describe(*host);
    ASSERT_GE(ids(host->State().at("army")).front(), COrvaneView::kClientIdShift) << "the old slot was not read";
    PressOkIntoTheDeployment(*host, *bob);
    ASSERT_FALSE(HasFailure());
    // Both armies whole in the battle's scenario: the joiner's at its ids
    // of the battle, the host's below them.
    CWorldLists battle;
    {
        CFile in;
        ASSERT_TRUE(in.Open(host->State().at("scenario").c_str(), CFile::modeRead));
        CArchive ar(&in, CArchive::load);
        battle.Serialize(ar);
    }
    std::map<int32_t, int> inBattle;  // id -> clan
    for (POSITION pos = battle.persons.GetHeadPosition(); pos;) {
        const CPerson* g = battle.persons.GetPerson(pos);
        inBattle[g->id] = g->clan;
    }
    for (int id : bobArmy) {
        const auto there = inBattle.find(id + COrvaneView::kClientIdShift);
        EXPECT_TRUE(there != inBattle.end() && there->second != hostClan) << "the joiner's general " << id << " was left out";
    }
    // The host's slot holds its army below them now, and all of it fights.
    CWorldLists stored;
    {
        CFile in;
        ASSERT_TRUE(in.Open(slot.c_str(), CFile::modeRead));
        CArchive ar(&in, CArchive::load);
        stored.Serialize(ar);
    }
    int own = 0;
    for (POSITION pos = stored.persons.GetHeadPosition(); pos;) {
        const CPerson* g = stored.persons.GetPerson(pos);
        if (g->clan != hostClan) continue;
        ++own;
        EXPECT_LT(g->id, COrvaneView::kClientIdShift);
        EXPECT_TRUE(inBattle.count(g->id) && inBattle[g->id] == hostClan) << "the host's general " << g->id << " was left out";
    }
    EXPECT_GE(own, int(hostArmy.size()));
}

// The host merges the joiner's army and then cannot write the battle's
// scenario: its exchange ends on the roster, whose world gives the
// joiner's generals up again, as its own slot holds it.
TEST_F(TwoPlayerE2E, AHostWhoseExchangeEndsAfterTheMergeKeepsOnlyItsOwnArmy) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheRoster(host, bob, false);
    ASSERT_FALSE(HasFailure());
    const GameState before = host->State();
    // Where the host would write the scenario stands a folder.
    std::filesystem::create_directories(host->Folder() / "cache" / "velmor" / "host.tmp" / "in the way");
    bob->Click(RosterOkX(), RosterOkY());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    host->Click(RosterOkX(), RosterOkY());
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "message", "host.tmp"); }, 30000)) << Describe(*host);
    EXPECT_TRUE(host->WaitFor([&](const GameState& s) {
        return Is(s, "mode", "5") && Is(s, "generals", before.at("generals")) && Is(s, "army", before.at("army"));
    }, 10000)) << "the joiner's army stayed in the host's world: " << Describe(*host);
}

// On the roster the joiner sends a line of chat: the buttons under the
// line he typed it on are whole again while the chat is up. Then the
// host's exchange fails after the joiner's army came (a folder stands
// where its scenario file goes): the joiner is told at once instead of
// waiting for a file that will not come, and neither game waits for the
// other without end. The folder goes and the host presses OK again, at
// each moment of the table; his switch into the deployment is never lost,
// whether it comes before the joiner's next OK or while it waits, and both
// deploy one scenario. The host's Back then brings both to the roster for
// the next moment.
TEST_F(TwoPlayerE2E, ARosterChatLeavesTheButtonsAndAFailedExchangeTellsTheJoinerAndLosesNoOk) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheRoster(host, bob, false);
    ASSERT_FALSE(HasFailure());
    const std::filesystem::path scenario = host->Folder() / "cache" / "velmor" / "host.tmp";
    enum class Moment { HostBackOnItsRoster, JoinerTold, JoinerWaitingAgain };
    const std::pair<Moment, const char*> moments[] = {
        {Moment::HostBackOnItsRoster, "the host presses OK as soon as its own exchange ended"},
        {Moment::JoinerTold, "the host presses OK once the joiner was told, before the joiner's OK"},
        {Moment::JoinerWaitingAgain, "the host presses OK while the joiner's next OK waits for it"},
    };
    // First a line of chat from the roster: the last recruit row's + and -
    // stand under the line it is typed on, and are whole again once it is
    // sent, while the chat is still up.
    {
        const RosterPictures::Layout& r = Roster();
        const int y = RosterPictures::RowButtonY(r, 4);
        const RosterPictures::Rect buttons{r.plusX, y, r.minusX + RosterPictures::kPlusSize, y + RosterPictures::kPlusSize};
        const std::string before = ShotPath(*bob, "roster-before-chat.png"), after = ShotPath(*bob, "roster-chat.png");
        ASSERT_TRUE(bob->Shot(before));
        bool seenWhileUp = false;
        // The chat lasts four seconds: on a slow machine it may be gone
        // before the picture is taken, and then the line is sent again.
        for (int tries = 0; tries < 3 && !seenWhileUp; ++tries) {
            const std::string line = "ready " + std::to_string(tries);
            bob->Key('T');
            bob->Type(line);
            bob->Key(VK_RETURN);
            ASSERT_TRUE(bob->WaitFor([&](const GameState& s) { return Has(s, "chat", "Bob: " + line); }, 10000))
                << Describe(*bob);
            ASSERT_TRUE(bob->Shot(after));
            seenWhileUp = Has(bob->State(), "chat", "Bob: " + line);
        }
        ASSERT_TRUE(seenWhileUp) << "the chat never stayed up long enough for a picture";
        const std::vector<uint32_t> was = ShotPixels(before, buttons), is = ShotPixels(after, buttons);
        ASSERT_FALSE(was.empty());
        EXPECT_TRUE(was == is) << "the chat's line took the last row's + and - away: see " << after;
    }

    auto out = [](const GameState& s) { return Is(s, "mode", "5") && Is(s, "exchange", "0"); };
    auto waitsForTheHost = [](const GameState& s) { return Has(s, "waiting", "Waiting for opponent to select an army"); };
    for (const auto& [moment, what] : moments) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(scenario);
        std::filesystem::create_directories(scenario / "in the way");
        bob->Click(RosterOkX(), RosterOkY());
        ASSERT_TRUE(bob->WaitFor(waitsForTheHost, 10000)) << Describe(*bob);
        host->Click(RosterOkX(), RosterOkY());
        // The joiner took the host's switch (his sign goes), then both
        // exchanges end on the roster, the joiner's with a word why.
        ASSERT_TRUE(bob->WaitFor([&](const GameState& s) { return !waitsForTheHost(s); }, 30000)) << Describe(*bob);
        ASSERT_TRUE(host->WaitFor(out, 30000)) << Describe(*host);
        EXPECT_TRUE(Has(host->State(), "message", "host.tmp")) << Describe(*host);
        std::filesystem::remove_all(scenario);
        if (moment == Moment::HostBackOnItsRoster) host->Click(RosterOkX(), RosterOkY());
        ASSERT_TRUE(bob->WaitFor(out, 30000)) << Describe(*bob);
        EXPECT_TRUE(Has(bob->State(), "message", "ended in the other player's game")) << Describe(*bob);
        if (moment == Moment::JoinerTold) {
            host->Click(RosterOkX(), RosterOkY());
            ASSERT_TRUE(host->WaitFor(waitsForTheHost, 10000)) << Describe(*host);
        }
        bob->Click(RosterOkX(), RosterOkY());
        if (moment == Moment::JoinerWaitingAgain) {
            ASSERT_TRUE(bob->WaitFor(waitsForTheHost, 10000)) << Describe(*bob);
            host->Click(RosterOkX(), RosterOkY());
        }
        for (CGameProcess* g : {host.get(), bob.get()})
            ASSERT_TRUE(g->WaitFor([](const GameState& s) { return Is(s, "mode", "14"); }, 30000))
                << g->Name() << ": " << Describe(*g) << "\nthe other: " << Describe(g == host.get() ? *bob : *host);
        ExpectOneDeployment(*host, *bob);
        ASSERT_FALSE(HasFailure());
        host->Click(TacticBackX(), TacticOkY());
        for (CGameProcess* g : {host.get(), bob.get()})
            ASSERT_TRUE(g->WaitFor([](const GameState& s) { return Is(s, "mode", "5"); }, 20000)) << Describe(*g);
    }
}

// The host's Back on the deployment takes both games to the roster, the
// joiner too while it waits for the host's selection; the session holds:
// from the roster both deploy again and go into the battle, where the
// joiner's game is killed and the host returns to the lobby with the loss.
// The battle never ended: it stays begun and unfinished in the host's
// record, neither a win nor a loss.
TEST_F(TwoPlayerE2E, TheHostsBackOnTheDeploymentTakesBothToTheRosterAndTheRoadGoesOnIntoTheBattle) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheDeployment(host, bob);
    ASSERT_FALSE(HasFailure());
    PlaceCommander(*bob);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bob->Click(TacticOkX(), TacticOkY());
    ASSERT_TRUE(bob->WaitFor([](const GameState& s) { return Has(s, "waiting", kWaitingForGenerals); }, 10000))
        << Describe(*bob);
    host->Click(TacticBackX(), TacticOkY());
    for (CGameProcess* g : {host.get(), bob.get()})
        ASSERT_TRUE(g->WaitFor([](const GameState& s) { return Is(s, "mode", "5") || Is(s, "connected", "0"); }, 20000) &&
                    Is(g->State(), "mode", "5") && Is(g->State(), "connected", "1"))
            << g->Name() << ": " << g->Output();

    PressRosterOk(*host, *bob);
    ASSERT_FALSE(HasFailure());
    const GameState a = host->State(), b = bob->State();
    EXPECT_EQ(a.at("seed"), b.at("seed"));
    EXPECT_EQ(a.at("draws"), b.at("draws"));

    EnterTheBattle(*host, *bob);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return std::stoi(s.at("tick")) >= 5; }, 30000)) << Describe(*host);
    bob->Kill();
    EXPECT_TRUE(host->WaitFor([](const GameState& s) {
        return Is(s, "mode", "13") && Is(s, "connected", "0") && Has(s, "message", "Session Lost!");
    }, 30000)) << host->Output();
    const CPlayerRecord ann = StoredPlayer(*host);
    EXPECT_EQ(ann.Name, "Ann");
    EXPECT_EQ(ann.BattlesBegun, 1);
    EXPECT_EQ(ann.BattlesUnfinished, 1) << "the lost battle was booked as finished";
    EXPECT_EQ(ann.Wins, 0);
    EXPECT_EQ(ann.Losses, 0);
}

// The host's Escape right behind its OK, the joiner already waiting:
// wherever it lands (in the wait for the joiner's generals, or after the
// call into the battle has gone out), both games end in one mode, no wait
// is left up, and the battles begun on both records agree.
TEST_F(TwoPlayerE2E, TheHostsEscapeBehindItsOkKeepsBothGamesTogether) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheDeployment(host, bob);
    ASSERT_FALSE(HasFailure());
    for (CGameProcess* g : {host.get(), bob.get()}) PlaceCommander(*g);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    bob->Click(TacticOkX(), TacticOkY());
    ASSERT_TRUE(bob->WaitFor([](const GameState& s) { return Has(s, "waiting", kWaitingForGenerals); }, 10000))
        << Describe(*bob);
    host->Click(HostTacticOkX(), TacticOkY());
    host->Key(VK_ESCAPE);
    auto settledIn = [](const std::string& mode) {
        return [mode](const GameState& s) {
            return Is(s, "connected", "1") && Is(s, "mode", mode) && Is(s, "deploywait", "0");
        };
    };
    // The joiner waits until the host's word comes: its "left", or its call.
    ASSERT_TRUE(bob->WaitFor([](const GameState& s) { return Is(s, "deploywait", "0"); }, 20000)) << Describe(*bob);
    const std::string mode = bob->State().at("mode");
    ASSERT_TRUE(mode == "14" || mode == "15") << Describe(*bob);
    EXPECT_TRUE(host->WaitFor(settledIn(mode), 20000)) << "the joiner ended in " << mode << ", the host: " << Describe(*host);
    EXPECT_TRUE(bob->WaitFor(settledIn(mode), 20000)) << Describe(*bob);
    // Each record is written as its game settles: they agree once both are.
    const int begun = mode == "15" ? 1 : 0;
    for (CGameProcess* g : {host.get(), bob.get()})
        EXPECT_TRUE(g->WaitFor([&](const GameState&) { return StoredPlayer(*g).BattlesBegun == begun; }, 20000))
            << g->Name() << " booked " << StoredPlayer(*g).BattlesBegun << " battles begun, in mode " << mode;
}

// The host opens the chat line while the joiner picks his generals and
// keeps it open, pressing nothing, past the joiner's limit for the call:
// the call goes out as the joiner's generals come, both games go into the
// battle together and fight on, connected; the line goes on in the battle
// with what was typed, and Enter sends it.
TEST_F(TwoPlayerE2E, AChatLineHeldOpenInTheDeploymentsWaitHoldsNeitherGame) {
    // Both games' limit for an answer, short for the test.
    constexpr int kLimitMs = 4000;
    CScopedEnv limit{"VELMOR_ANSWER_WAIT", std::to_string(kLimitMs).c_str()};
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheDeployment(host, bob);
    ASSERT_FALSE(HasFailure());
    for (CGameProcess* g : {host.get(), bob.get()}) PlaceCommander(*g);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    host->Click(HostTacticOkX(), TacticOkY());
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "waiting", kWaitingForGenerals); }, 10000))
        << Describe(*host);
    host->Key('T');
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host->Type("wait for me");
    ASSERT_TRUE(host->WaitFor([](const GameState& s) { return Has(s, "chatline", "Ann: wait for me"); }, 5000))
        << Describe(*host);
    bob->Click(TacticOkX(), TacticOkY());
    auto fighting = [](int tick) {
        return [tick](const GameState& s) {
            return Is(s, "mode", "15") && Is(s, "connected", "1") && std::stoi(s.at("tick")) >= tick;
        };
    };
    for (CGameProcess* g : {host.get(), bob.get()})
        ASSERT_TRUE(g->WaitFor(fighting(1), 30000)) << g->Name() << ": " << Describe(*g);
    // Past the limit, the line still open.
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs + 1000));
    const int tick = std::stoi(host->State().at("tick"));
    for (CGameProcess* g : {host.get(), bob.get()})
        EXPECT_TRUE(g->WaitFor(fighting(tick + 5), 20000)) << g->Name() << ": " << Describe(*g);
    EXPECT_TRUE(Has(host->State(), "chatline", "Ann: wait for me")) << "the line was lost: " << Describe(*host);
    host->Key(VK_RETURN);
    EXPECT_TRUE(bob->WaitFor([](const GameState& s) { return Has(s, "chat", "Ann: wait for me"); }, 10000))
        << Describe(*bob);
    for (CGameProcess* g : {host.get(), bob.get()})
        EXPECT_TRUE(Is(g->State(), "connected", "1") && Is(g->State(), "mode", "15")) << Describe(*g);
}

// Then both put their commander in the first slot and press OK, the
// selections cross, and the battle is fought with orders clicked on both
// sides; a pause on either side holds both games while it is up; then the
// joiner's army leaves the field (the battle goes on while he is asked, so
// his order must still reach both battles at one tick); both show the
// results, and the two battles ended alike: tick, draws and every unit.
// Both switched on the roster's record switch: each player's demo plays
// back in a third game to that same end.
TEST_F(TwoPlayerE2E, BothArmiesDeployOneScenarioAndFightItThroughAPauseToTheSameEnd) {
    std::unique_ptr<CGameProcess> host, bob;
    ReachTheDeployment(host, bob, true);
    ASSERT_FALSE(HasFailure());
    // The joiner's army went into the battle above the host's ids; his
    // slot keeps it under its own.
    const CSlotGenerals bobsBefore = FirstSlotGenerals(*bob);
    ASSERT_FALSE(bobsBefore.clanOf.empty());
    EnterTheBattle(*host, *bob);
    ASSERT_FALSE(HasFailure());

    // The fastest speed on both; the host's army steps back, the joiner's
    // advances, each by its button.
    for (CGameProcess* g : {host.get(), bob.get()}) g->Type("0");
    ClickButton(*host, kArmyBackward);
    ClickButton(*bob, kArmyForward);
    auto tickOf = [](CGameProcess& g) {
        const GameState s = g.State();
        return s.count("tick") ? std::stoi(s.at("tick")) : -1;
    };
    ASSERT_TRUE(bob->WaitFor([](const GameState& s) { return std::stoi(s.at("tick")) >= 20; }, 30000)) << Describe(*bob);

    // A pause on either side: neither battle moves while it is up, no
    // silence in it counts as a lost link, and both go on after it.
    for (CGameProcess* pauser : {bob.get(), host.get()}) {
        pauser->Key(VK_PAUSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const int pausedHost = tickOf(*host), pausedBob = tickOf(*bob);
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        EXPECT_EQ(tickOf(*host), pausedHost) << "the host stepped on through " << pauser->Name() << "'s pause";
        EXPECT_EQ(tickOf(*bob), pausedBob) << "the joiner stepped on through " << pauser->Name() << "'s pause";
        pauser->Key(VK_PAUSE);
        for (CGameProcess* g : {host.get(), bob.get()})
            ASSERT_TRUE(g->WaitFor([&](const GameState& s) { return std::stoi(s.at("tick")) >= pausedHost + 10; }, 30000))
                << g->Name() << " did not go on after " << pauser->Name() << "'s pause: " << Describe(*g);
    }

    ClickButton(*bob, kArmyRetreat);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bob->Key('Y');
    // A lost session ends the wait at once: the battles parted.
    for (CGameProcess* g : {host.get(), bob.get()})
        ASSERT_TRUE(g->WaitFor([](const GameState& s) { return Is(s, "mode", "16") || Is(s, "connected", "0"); }, 120000) &&
                    Is(g->State(), "mode", "16"))
            << g->Name() << ": " << Describe(*g) << "\nthe other: " << Describe(g == host.get() ? *bob : *host);

    const GameState endA = host->State(), endB = bob->State();
    ASSERT_FALSE(endA.at("ended").empty()) << Describe(*host);
    EXPECT_EQ(endA.at("ended"), endB.at("ended")) << "tick, draws and units at the end differ";
    for (const GameState* s : {&endA, &endB}) {
        EXPECT_FALSE(Has(*s, "message", "out of sync")) << s->at("message");
        EXPECT_FALSE(Has(*s, "log", "out of sync")) << s->at("log");
        EXPECT_TRUE(Is(*s, "connected", "1"));
    }
    // Each player's record counts the battle begun and finished, won by
    // the host.
    const CPlayerRecord ann = StoredPlayer(*host), bobs = StoredPlayer(*bob);
    EXPECT_EQ(ann.Name, "Ann");
    EXPECT_EQ(bobs.Name, "Bob");
    for (const CPlayerRecord* p : {&ann, &bobs}) {
        EXPECT_EQ(p->BattlesBegun, 1) << p->Name;
        EXPECT_EQ(p->BattlesUnfinished, 0) << p->Name;
    }
    EXPECT_EQ(ann.Wins, 1);
    EXPECT_EQ(bobs.Losses, 1);
    // The rated battle saved the joiner's army into its slot under the ids
    // it had there, each general once, and no captain named for the battle
    // (all of them above the joiner's ids of the battle) with it.
    const CSlotGenerals bobsAfter = FirstSlotGenerals(*bob);
    EXPECT_EQ(bobsAfter.doubled, 0);
    EXPECT_EQ(bobsAfter.clanOf, bobsBefore.clanOf);
    // A face or picture the kit lacks is reported on the output.
    for (CGameProcess* g : {host.get(), bob.get()})
        EXPECT_EQ(g->Output().find("cannot be loaded"), std::string::npos) << g->Name() << ": " << g->Output();
    for (CGameProcess* g : {host.get(), bob.get()}) EXPECT_TRUE(g->Shot((g->Folder() / "results.png").string()));

    // OK on the results, the joiner first: he waits, with a sign, for the
    // host, and both reach the battle menu together.
    bob->Click(ResultsOkX(), ResultsOkY());
    ASSERT_TRUE(bob->WaitFor([](const GameState& s) { return Has(s, "waiting", "Waiting for the opponent"); }, 10000))
        << Describe(*bob);
    EXPECT_TRUE(bob->Shot((bob->Folder() / "results-waiting.png").string()));
    EXPECT_TRUE(Is(bob->State(), "mode", "16"));
    host->Click(ResultsOkX(), ResultsOkY());
    for (CGameProcess* g : {host.get(), bob.get()})
        ASSERT_TRUE(g->WaitFor([](const GameState& s) { return Is(s, "mode", "4") || Is(s, "connected", "0"); }, 30000) &&
                    Is(g->State(), "mode", "4") && Is(g->State(), "connected", "1"))
            << g->Name() << ": " << Describe(*g);
    KeepShots(*host, *bob, {"results.png", "results-waiting.png"});
    // The joiner's game is told to end: it tells the host, who is back in
    // his lobby with the words for it, not after a silence.
    EXPECT_EQ(bob->Terminate(), 0) << bob->Output();
    EXPECT_TRUE(host->WaitFor([](const GameState& s) {
        return Is(s, "mode", "13") && Is(s, "connected", "0") && Has(s, "message", "Your opponent has disconnected");
    }, 30000)) << Describe(*host);

    // Each switched on the roster's record switch: a third game, headless
    // in this process, plays each player's demo to the same end, tick,
    // draws and units, seen from the recording player's side.
    CGameRun run;
    COrvaneView* viewer = StartDemoViewer(run);
    ASSERT_TRUE(viewer);
    COrvaneView& v = *viewer;
    for (const auto& [game, side] : {std::pair{host.get(), 0}, std::pair{bob.get(), 1}}) {
        SCOPED_TRACE(game->Name());
        // The file is whole: the battle's end closed it.
        const std::vector<char> bytes = FileBytes(DemoPath(*game).string());
        CDemoFile demo;
        CString error;
        ASSERT_TRUE(ParseDemo(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), demo, error)) << error.GetString();
        EXPECT_TRUE(demo.problems.empty());
        EXPECT_EQ(std::to_string(demo.endTick), endA.at("ended").substr(0, endA.at("ended").find(',')));
        ASSERT_TRUE(v.PlayDemo(DemoPath(*game).c_str())) << Describe(*game);
        ASSERT_EQ(v.GameMode, MODE_BATTLE);
        EXPECT_EQ(v.LocalSide, side);
        ASSERT_TRUE(PlayDemoToItsEnd(v, 20000)) << "the demo's battle did not end";
        EXPECT_EQ(DescribeBattleEnd(v), endA.at("ended")) << "tick, draws and units at the demo's end";
        v.LeaveDemoPlayback(FALSE);
        ASSERT_EQ(v.GameMode, MODE_MAIN_MENU);
    }
}

// ---------------------------------------------------------------------------
// The lockstep under stress: N two-player battles between real games, from
// the lobby through both rosters and deployments into the battle, with the
// orders of a player (army keys and buttons, a division sent across the
// field by clicks on its portrait, its panel and the small map) given at
// random moments; each battle's end (tick, draws, units) is compared
// between the two games. It runs only when VELMOR_STRESS_BATTLES names the
// number of battles (scripts/lockstep-stress starts it, pinned to cores and
// under load as asked); VELMOR_STRESS_WINDOWED=1 puts both games in windows
// of their own on Xvfb; VELMOR_STRESS_SEED varies the moments;
// VELMOR_STRESS_TRACE names a folder where each game traces its counted
// draws (host-N.txt, bob-N.txt).
namespace {

int EnvInt(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : otherwise;
}

std::vector<std::pair<int, int>> Points(const std::string& text, std::vector<int>* slots = nullptr) {
    std::vector<std::pair<int, int>> out;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        int slot = -1, x = 0, y = 0;
        if (std::sscanf(item.c_str(), "%d:%d,%d", &slot, &x, &y) == 3) {
            if (slots) slots->push_back(slot);
            out.push_back({x, y});
        }
    }
    return out;
}

struct CStressOutcome {
    std::string host, bob;  // "tick,draws,units" at the end, or what went wrong
    bool diverged = false;
};

}  // namespace

class LockstepStress : public TwoPlayerE2E {
protected:
    // The moments' own sequence (a 64-bit xorshift): the test's choices,
    // never the game's.
    uint64_t random = 1;
    int Pick(int lo, int hi) {
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return lo + int(random % uint64_t(hi - lo + 1));
    }
    // The moments' lengths, in percent of those of a stress run: a battle
    // that only has to end alike in both games may give its orders sooner.
    int momentsPercent = 100;
    void Pause(int lo, int hi) { std::this_thread::sleep_for(std::chrono::milliseconds(Pick(lo, hi) * momentsPercent / 100)); }

    // Both games' screen when they share one X display: the players' input
    // then goes through the X server as a player's does, into the window
    // raised and given the focus first, which moves the focus between the
    // two games. Otherwise (headless, or a screen each) it goes through
    // each game's control channel.
    std::string shared;
    std::string XWindowOf(CGameProcess& game) {
        const std::string found = RunQuiet("xdotool search --pid " + std::to_string(game.Pid()));
        const size_t eol = found.find('\n');
        return found.substr(0, eol);
    }
    std::string RunQuiet(const std::string& what) {
        std::string out;
        if (FILE* p = popen(("DISPLAY=" + shared + " " + what + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out;
    }
    void Raise(CGameProcess& game) {
        const std::string w = XWindowOf(game);
        if (w.empty() || w == raised) return;
        RunQuiet("xdotool windowraise " + w + " windowfocus " + w + " sleep 0.05");
        raised = w;
    }
    std::string raised;  // the window raised last
    void PlayerClick(CGameProcess& game, int x, int y, int button = 1) {
        if (shared.empty()) {
            button == 1 ? game.Click(x, y) : game.RightClick(x, y);
            return;
        }
        Raise(game);
        // A window smaller than the desktop shows the game's screen scaled:
        // the point is taken where the window shows it.
        int wx = 0, wy = 0, ww = g_screen.w, wh = g_screen.h;
        const std::string shape = RunQuiet("xdotool getwindowgeometry --shell " + raised);
        for (const auto& [key, value] : {std::pair{"X=", &wx}, {"Y=", &wy}, {"WIDTH=", &ww}, {"HEIGHT=", &wh}})
            if (const size_t at = shape.find(std::string("\n") + key); at != std::string::npos)
                *value = std::atoi(shape.c_str() + at + 1 + std::strlen(key));
            else if (shape.rfind(key, 0) == 0)
                *value = std::atoi(shape.c_str() + std::strlen(key));
        const int sx = wx + x * ww / g_screen.w, sy = wy + y * wh / g_screen.h;
        // Not "--sync": a pointer already there never reports the move.
        RunQuiet("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " sleep 0.05 click " +
                 std::to_string(button));
    }
    // Letters, digits and the keys of the battle; `xkey` is the X name of a
    // key that types no letter (Pause), `vk` its code.
    void PlayerType(CGameProcess& game, const std::string& text) {
        if (shared.empty()) {
            game.Type(text);
            return;
        }
        Raise(game);
        RunQuiet("xdotool type '" + text + "'");
    }
    void PlayerKey(CGameProcess& game, const char* xkey, int vk) {
        if (shared.empty()) {
            game.Key(vk);
            return;
        }
        Raise(game);
        RunQuiet(std::string("xdotool key ") + xkey);
    }
    bool PlayerButton(CGameProcess& game, int id) {
        std::istringstream in(game.State()["buttons"]);
        std::string item;
        while (in >> item) {
            int b = 0, x = 0, y = 0;
            if (std::sscanf(item.c_str(), "%d:%d,%d", &b, &x, &y) == 3 && b == id) {
                PlayerClick(game, x, y);
                return true;
            }
        }
        return false;
    }

    // A division's order given on its panel: `open` opens the panel (a
    // right click on the division's portrait, or a click on its order
    // marker), then Move, then a point of the small map.
    void MoveByPanel(CGameProcess& game, const std::function<bool(const GameState&)>& open, int fieldX, int fieldY) {
        const GameState s = game.State();
        if (!s.count("minimap") || !open(s)) return;
        if (!game.WaitFor([](const GameState& g) { return g.count("move") && !g.at("move").empty(); }, 3000)) return;
        int bx = 0, by = 0;
        if (std::sscanf(game.State().at("move").c_str(), "%d,%d", &bx, &by) != 2) return;
        PlayerClick(game, bx, by);
        Pause(50, 400);
        int l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(s.at("minimap").c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4 || r <= l || b <= t) return;
        PlayerClick(game, std::clamp(l + fieldX / 20, l + 1, r - 2), std::clamp(t + fieldY / 20, t + 1, b - 2));
    }

    // A division of the player's line sent by clicks: its portrait, a right
    // click there for its panel, Move, then a point of the small map.
    void SendADivision(CGameProcess& game) {
        MoveByPanel(game, [&](const GameState& s) {
            const auto markers = Points(s.at("markers"));
            if (markers.empty()) return false;
            const auto [mx, my] = markers[size_t(Pick(0, int(markers.size()) - 1))];
            PlayerClick(game, mx, my);
            Pause(50, 400);
            PlayerClick(game, mx, my, 3);
            return true;
        }, Pick(100, 2900), Pick(100, 1900));
    }

    // The player's second division's panel opened from its order marker
    // (the lit one of the eight under its portrait), Move, and the small
    // map's east end.
    void SendTheSecondDivisionEast(CGameProcess& game) {
        MoveByPanel(game, [&](const GameState& s) {
            std::istringstream in(s.at("buttons"));
            std::string item;
            while (in >> item) {
                int b = 0, x = 0, y = 0;
                if (std::sscanf(item.c_str(), "%d:%d,%d", &b, &x, &y) == 3 && b >= 67 && b <= 74) {
                    PlayerClick(game, x, y);
                    return true;
                }
            }
            return false;
        }, 2920, 1000);
    }

    // One player's move at a random moment: the army's keys and buttons, a
    // speed key, a pause held a moment, or a division sent by clicks.
    void RandomOrder(CGameProcess& game) {
        switch (Pick(0, 7)) {
        case 0: PlayerType(game, "F"); break;
        case 1: PlayerType(game, "A"); Pause(20, 200); PlayerType(game, "F"); break;
        case 2: PlayerButton(game, kArmyForward); break;
        case 3: PlayerButton(game, kArmyBackward); break;
        case 4: PlayerType(game, std::to_string(Pick(0, 9))); break;
        case 5:
            PlayerKey(game, "Pause", VK_PAUSE);
            Pause(200, 1500);
            PlayerKey(game, "Pause", VK_PAUSE);
            break;
        default: SendADivision(game); break;
        }
    }

    static bool OutOfSync(const GameState& s) { return Has(s, "message", "out of sync") || Has(s, "log", "out of sync"); }

    // Failures the test has seen so far: a battle's road judged by its own.
    static int Failures() {
        const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int failed = 0;
        for (int i = 0; i < r->total_part_count(); ++i) failed += r->GetTestPartResult(i).failed();
        return failed;
    }

    std::unique_ptr<CGameProcess> host, bob;

    // Ann hosts, Bob joins and both reach the battle menu: "" or what went
    // wrong. `n` names their draw traces.
    std::string Meet(int n, const std::string& hostDisplay, const std::string& bobDisplay) {
        const int before = Failures();
        // New games, new windows: a number the last ones had may come again.
        raised.clear();
        const char* trace = std::getenv("VELMOR_STRESS_TRACE");
        auto env = [&](const char* who) {
            std::vector<std::pair<std::string, std::string>> e;
            if (trace && *trace) e.push_back({"VELMOR_DRAW_TRACE", std::string(trace) + "/" + who + "-" + std::to_string(n) + ".txt"});
            return e;
        };
        CGameProcess::Options h = Game("Ann", {"-host", "-name", "Ann"}, port, hostDisplay);
        h.env = env("host");
        host = std::make_unique<CGameProcess>(h);
        MakePlayer(*host, 1);
        if (Failures() > before) return "no host";
        if (!host->WaitFor([](const GameState& s) { return Is(s, "connected", "1") && Has(s, "lobby", "Started Host"); }))
            return "no host";
        CGameProcess::Options j = Game("Bob", {"-join", address, "-name", "Bob"}, 0, bobDisplay);
        j.env = env("bob");
        bob = std::make_unique<CGameProcess>(j);
        MakePlayer(*bob, 4);
        if (Failures() > before) return "no joiner";
        // Bob's game finds Ann's battle and joins it, and her OK takes both
        // to the battle menu.
        JoinsOrIsJoined(*bob);
        if (!Is(bob->State(), "connected", "1")) return "no join: " + Tail(*bob);
        if (!host->WaitFor([](const GameState& s) { return Has(s, "lobby", "Push OK to continue"); }))
            return "no joiner in the lobby: " + Tail(*host);
        ClickLobbyOk(*host);
        for (CGameProcess* g : {host.get(), bob.get()}) {
            ReachTheMenu(*g, true, 30000);
            if (Failures() > before) return "no menu: " + Tail(*g);
        }
        return "";
    }
    static std::string Tail(CGameProcess& g) {
        const std::string o = g.Output();
        return o.substr(o.size() > 300 ? o.size() - 300 : 0);
    }

    // How a battle is fought.
    struct CRoad {
        int orders = -1;      // orders the players give at random, -1 for a few
        bool record = false;  // either player, both or neither switch on the roster's record switch
        // The joiner's second division sent east by its panel this many ms
        // after the battle opens (-1: not), the army back by S 2 s later.
        int eastAfterMs = -1;
    };

    // From the battle menu, where both games stand, into a battle (the
    // `n`th of their session) fought as `road` says, to its end; with
    // `again`, both press OK on the results and stand in the battle menu
    // again.
    CStressOutcome Fight(int n, const CRoad& road, bool again) {
        CStressOutcome out;
        const int before = Failures();
        auto HasFailure = [&] { return Failures() > before; };
        ClickSpot(*host, Pick(0, 2));
        for (CGameProcess* g : {host.get(), bob.get()})
            if (!g->WaitFor([](const GameState& s) { return Is(s, "mode", "5"); }, 20000)) return out.host = "no roster", out;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (n == 0) {
            BuildArmy(*host, "Ann Guard", 1500 - 2 * 100);
            BuildArmy(*bob, "Bob Guard", 1500 - 2 * 120);
        } else {
            // The army of the first battle, picked again.
            for (CGameProcess* g : {host.get(), bob.get()}) {
                if (!Is(g->State(), "picked", "0")) g->Click(RosterPictures::kSlotX + 100, Roster().slotY + 20);
                if (!g->WaitFor([](const GameState& s) { return Is(s, "picked", "0"); }, 5000))
                    return out.host = "no army picked", out;
            }
        }
        if (HasFailure()) return out.host = "no armies", out;
        if (road.record)
            if (const int who = Pick(0, 3); who != 0)
                for (CGameProcess* g : {host.get(), bob.get()})
                    if (who == 3 || (who == 1) == (g == host.get())) g->Click(Roster().recordX + 20, Roster().recordY + 20);
        PressRosterOk(*host, *bob);
        if (HasFailure()) return out.host = "no deployment", out;
        // Each deploys three generals: the commander and two more.
        for (CGameProcess* g : {host.get(), bob.get()}) PlaceTwoGenerals(*g);
        EnterTheBattle(*host, *bob);
        if (HasFailure()) return out.host = "no battle", out;

        if (road.eastAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(road.eastAfterMs));
            SendTheSecondDivisionEast(*bob);
        }
        // The fastest speed on both, then orders on both sides at random
        // moments until the joiner's army leaves the field.
        for (CGameProcess* g : {host.get(), bob.get()}) PlayerType(*g, "0");
        if (road.eastAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            PlayerType(*bob, "S");
        }
        const int orders = road.orders < 0 ? Pick(3, 8) : road.orders;
        for (int i = 0; i < orders; ++i) {
            Pause(0, 2500);
            RandomOrder(Pick(0, 1) ? *host : *bob);
            if (OutOfSync(host->State()) || OutOfSync(bob->State())) break;
        }
        Pause(0, 3000);
        // Off the field: the question is answered once it is up (a
        // message of the battle's that was up instead goes by itself).
        for (int i = 0; i < 5; ++i) {
            PlayerButton(*bob, kArmyRetreat);
            if (bob->WaitFor([](const GameState& s) { return !s.at("modal").empty(); }, 5000)) break;
        }
        PlayerKey(*bob, "y", 'Y');
        for (CGameProcess* g : {host.get(), bob.get()})
            g->WaitFor([](const GameState& s) { return Is(s, "mode", "16") || Is(s, "connected", "0") || OutOfSync(s); },
                       180000);
        const GameState a = host->State(), b = bob->State();
        auto end = [](const GameState& s) {
            if (OutOfSync(s)) return std::string("out of sync: ") + s.at("message") + " " + s.at("log");
            if (!Is(s, "mode", "16")) return std::string("no end: mode ") + (s.count("mode") ? s.at("mode") : "?");
            return s.at("ended");
        };
        out.host = end(a);
        out.bob = end(b);
        out.diverged = OutOfSync(a) || OutOfSync(b) || (Is(a, "mode", "16") && Is(b, "mode", "16") && out.host != out.bob);
        // Both players' records tell the same battles: one's wins are the
        // other's losses, and neither has more left unfinished.
        if (!out.diverged && out.host == out.bob && !RecordsAgree(a.at("record"), b.at("record")))
            out.bob += " (records differ: host " + a.at("record") + ", joiner " + b.at("record") + ")";
        if (!again || out.diverged || out.host != out.bob) return out;
        // OK on the results, the joiner first: both stand in the battle
        // menu again.
        bob->Click(ResultsOkX(), ResultsOkY());
        bob->WaitFor([](const GameState& s) { return Has(s, "waiting", "Waiting for the opponent"); }, 10000);
        host->Click(ResultsOkX(), ResultsOkY());
        for (CGameProcess* g : {host.get(), bob.get()}) ReachTheMenu(*g, true, 30000);
        if (HasFailure()) out.bob += " (no menu after the results)";
        return out;
    }

    // Two players' records, "wins,losses,begun,unfinished", after the same
    // battles against each other.
    static bool RecordsAgree(const std::string& host, const std::string& bob) {
        int h[4] = {}, b[4] = {};
        if (std::sscanf(host.c_str(), "%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3]) != 4) return false;
        if (std::sscanf(bob.c_str(), "%d,%d,%d,%d", &b[0], &b[1], &b[2], &b[3]) != 4) return false;
        return h[0] == b[1] && h[1] == b[0] && h[2] == b[2] && h[3] == b[3];
    }

    // `orders`: how many orders the players give, -1 for a few at random.
    CStressOutcome OneBattle(int n, const std::string& hostDisplay, const std::string& bobDisplay, int orders = -1) {
        CStressOutcome out;
        if (const std::string failed = Meet(n, hostDisplay, bobDisplay); !failed.empty()) return out.host = failed, out;
        return Fight(0, CRoad{.orders = orders}, false);
    }
};

// VELMOR_STRESS_SESSION=K: K battles in each session of two games, the
// next begun from the results of the last; with VELMOR_STRESS_WINDOWED=1
// both windows stand on one X display and the players' input goes through
// it, the focus moving to whichever game is used; either player, both or
// neither record each battle. VELMOR_STRESS_ROAD=east: in each battle the
// joiner sends his second division east by its panel and the small map
// between 0 and 2 s after the battle opens, then his army back.
TEST_F(LockstepStress, BattlesUnderLoadStayInStep) {
    const int battles = EnvInt("VELMOR_STRESS_BATTLES", 0);
    if (battles <= 0) GTEST_SKIP() << "set VELMOR_STRESS_BATTLES (scripts/lockstep-stress)";
    random = 0x9E3779B97F4A7C15ull * uint64_t(EnvInt("VELMOR_STRESS_SEED", 1) | 1);
    const bool windowed = EnvInt("VELMOR_STRESS_WINDOWED", 0) != 0;
    // VELMOR_STRESS_LAYOUT=1280: both windows on screens of 1280 x 1024.
    const bool wide = EnvInt("VELMOR_STRESS_LAYOUT", 1024) == 1280;
    const int perSession = std::max(1, EnvInt("VELMOR_STRESS_SESSION", 1));
    const char* road = std::getenv("VELMOR_STRESS_ROAD");
    const bool east = road && std::string(road) == "east";
    CScreenInUse screen(wide ? 1280 : 1024, wide ? 1024 : 768);
    const char* size = wide ? "1280x1024x24" : "1024x768x24";
    int diverged = 0, unfinished = 0;
    for (int n = 0; n < battles;) {
        std::unique_ptr<CXvfbServer> hostScreen, bobScreen;
        if (windowed) {
            hostScreen = std::make_unique<CXvfbServer>(size);
            if (perSession == 1) bobScreen = std::make_unique<CXvfbServer>(size);
        }
        const std::string hostDisplay = windowed ? hostScreen->display : "";
        const std::string bobDisplay = bobScreen ? bobScreen->display : hostDisplay;
        shared = windowed && perSession > 1 ? hostDisplay : "";
        port = FreePort();
        address = "127.0.0.1:" + std::to_string(port);
        const std::string met = Meet(n, hostDisplay, bobDisplay);
        for (int k = 0; k < perSession && n < battles; ++k, ++n) {
            CStressOutcome o;
            if (!met.empty()) {
                o.host = met;
            } else {
                CRoad r;
                r.record = perSession > 1;
                if (east) r.eastAfterMs = Pick(0, 2000), r.orders = Pick(0, 2);
                o = Fight(k, r, k + 1 < perSession);
            }
            const bool ended = !o.diverged && o.host == o.bob && !o.host.empty() && std::isdigit(o.host[0]);
            diverged += o.diverged;
            unfinished += !o.diverged && !ended;
            std::printf("battle %d: host %s | joiner %s%s\n", n + 1, o.host.c_str(), o.bob.c_str(),
                        o.diverged ? "  DIVERGED" : ended ? "" : "  UNFINISHED");
            std::fflush(stdout);
            if (!ended) {
                ++n;  // the session is over: the next battles begin one of their own
                break;
            }
        }
        host.reset();
        bob.reset();
    }
    std::printf("battles %d, divergences %d, unfinished %d\n", battles, diverged, unfinished);
    EXPECT_EQ(diverged, 0);
    EXPECT_EQ(unfinished, 0);
}

// Two real games, each in a window of its own, both on one X display, in
// either layout: from the lobby through both rosters and deployments (three
// generals each) into a battle where both give orders by clicks and keys
// through the X server, the focus moving to whichever window is used, to
// the joiner's retreat; both battles end alike, tick, draws and units.
class TwoWindowBattle : public LockstepStress, public ::testing::WithParamInterface<CScreenLayout> {};

TEST_P(TwoWindowBattle, BothWindowsFightOneBattleInStepToItsEnd) {
    const CScreenLayout& layout = GetParam();
    CScreenInUse screen(layout.width, layout.height);
    const std::string size = std::to_string(layout.width) + "x" + std::to_string(layout.height) + "x24";
    CXvfbServer display(size.c_str());
    ASSERT_FALSE(display.display.empty()) << "Xvfb did not start";
    shared = display.display;
    random = 0x9E3779B97F4A7C15ull * 3;
    momentsPercent = 30;
    const CStressOutcome o = OneBattle(0, display.display, display.display, 2);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(o.diverged) << "host " << o.host << " | joiner " << o.bob;
    ASSERT_FALSE(o.host.empty());
    EXPECT_TRUE(std::isdigit(o.host[0])) << "the battle did not end: " << o.host << " | " << o.bob;
    EXPECT_EQ(o.host, o.bob) << "tick, draws and units at the end differ";
}
INSTANTIATE_TEST_SUITE_P(BothLayouts, TwoWindowBattle, ::testing::ValuesIn(kScreenLayouts));


