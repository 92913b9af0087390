// Two sessions on the loopback address, in this process: hosting, finding
// and joining, every message both ways, the system messages and the resend
// cache. The other process's side is in NetPeerTest.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "net/KitDigest.h"
#include "net/NetMessages.h"
#include "platform/afx/Bytes.h"
#include "platform/afx/Time.h"
#include "tests/net/NetTestSupport.h"

namespace {

// Hosts on a free port; local-network searches stay off (port 0).
class NetSessionTest : public ::testing::Test {
protected:
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CScratchFolder kit{"velmor-netkit"};
    CNetEnd host, joiner;

    void SetUp() override {
        host.session.SetKitFolder(kit.Path().c_str());
        joiner.session.SetKitFolder(kit.Path().c_str());
    }

    // Host, find, join, and wait until each side knows the other.
    void Connect() {
        WORD p = HostOnFreePort(host.session, "Kenji|1");
        ASSERT_NE(p, 0);
        CNetListEntry* battle = FindBattle(joiner.session, p, {&host.session});
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->name, "Kenji|1");
        ASSERT_TRUE(joiner.session.Join(battle->guid, "Aki|3"));
        ASSERT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] {
            return host.session.m_players.GetCount() == 1 && joiner.session.m_remote.id == 1;
        }));
    }

    // The next application message that reaches `to`, pumping both.
    NetBytes NextMessage(CNetEnd& to) {
        EXPECT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return !to.session.m_incoming.IsEmpty(); }));
        if (to.session.m_incoming.IsEmpty()) return {};
        NetQueuedMessage* m = to.session.m_incoming.GetHead();
        NetBytes bytes(m->pBytes, m->pBytes + m->size);
        to.session.m_incoming.RemoveHead();
        return bytes;
    }
};

}  // namespace

TEST_F(NetSessionTest, TwoGamesHostFindEachOtherAndJoinWithOneSeed) {
    Connect();
    EXPECT_TRUE(host.session.m_bIsHost);
    EXPECT_TRUE(host.session.m_bConnected);
    EXPECT_FALSE(joiner.session.m_bIsHost);
    EXPECT_EQ(host.session.m_local.id, 1u);
    EXPECT_EQ(joiner.session.m_local.id, 2u);
    ASSERT_EQ(host.session.m_playerList.GetCount(), 1);
    EXPECT_EQ(host.session.m_playerList.GetHead()->text, "Aki|3 has joined the battle");
    EXPECT_EQ(host.session.m_playerList.GetHead()->id, 2u);
    EXPECT_EQ(host.view.joinedRow, 0);
    EXPECT_EQ(host.view.playerName, "Kenji|1");
    EXPECT_EQ(joiner.view.playerName, "Aki|3");
    // The host's seed reached the joiner as its player's long name.
    EXPECT_EQ(joiner.session.m_remote.name, "Kenji|1");
    EXPECT_EQ(joiner.session.m_seed, host.session.m_seed);
    EXPECT_EQ(RandCallCount, 0);
    // The joiner's list stays as it was; a second joiner is refused.
    CNetEnd third;
    third.session.SetKitFolder(kit.Path().c_str());
    CNetListEntry* battle =
        FindBattle(third.session, host.session.GetDirectPlay()->GetPort(), {&host.session}, 1500);
    EXPECT_EQ(battle, nullptr) << "a full battle is not offered";
}

// Without an address, Join asks the local network: the host answers the
// broadcast on its port.
TEST_F(NetSessionTest, AJoinerFindsAHostOnTheLocalNetwork) {
    WORD p = HostOnFreePort(host.session);
    ASSERT_NE(p, 0);
    CScopedEnv lan{"VELMOR_NET_PORT", std::to_string(p)};
    // The loopback network's broadcast address stands in for the LAN's.
    joiner.session.GetDirectPlay()->SetBroadcastAddress("127.255.255.255");
    ASSERT_TRUE(PumpUntil({&host.session}, [&] {
        joiner.session.Refresh();
        return !joiner.session.m_sessionList.IsEmpty();
    }));
    EXPECT_EQ(joiner.session.m_sessionList.GetHead()->name, "Kenji");
    EXPECT_EQ(joiner.session.m_connections.GetCount(), 1) << "no address was given";
    ASSERT_TRUE(joiner.session.Join(joiner.session.m_sessionList.GetHead()->guid, "Aki"));
    EXPECT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return host.session.m_players.GetCount() == 1; }));
}

// A joiner given an address tells the battle that answers there from one
// the local network lists beside it, and knows when nothing answers there;
// a battle hosted there later is the one found at the address.
TEST_F(NetSessionTest, TheBattleAtTheAddressGivenIsToldFromTheLocalNetworks) {
    WORD lanPort = HostOnFreePort(host.session);
    ASSERT_NE(lanPort, 0);
    CScopedEnv lan{"VELMOR_NET_PORT", std::to_string(lanPort)};
    // A port nothing listens on now.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    const WORD emptyPort = ntohs(sa.sin_port);
    close(fd);

    const std::string address = "127.0.0.1:" + std::to_string(emptyPort);
    ASSERT_TRUE(joiner.session.AddCustomAddress(address.c_str()));
    ASSERT_TRUE(joiner.session.Reset());
    joiner.session.GetDirectPlay()->SetBroadcastAddress("127.255.255.255");
    CNetEnd aki;
    aki.session.SetKitFolder(kit.Path().c_str());
    auto atAddress = [&](const char* name) {
        for (const auto& e : joiner.session.m_sessionList)
            if (e->name == name) return int(e->pEntry->atAddress);
        return -1;  // not listed
    };
    ASSERT_TRUE(PumpUntil({&host.session}, [&] {
        joiner.session.Refresh();
        return atAddress("Kenji") != -1 && joiner.session.AddressHasNoBattle();
    }));
    EXPECT_EQ(atAddress("Kenji"), 0) << "a battle of the local network taken for the one at the address";

    aki.session.GetDirectPlay()->SetPort(emptyPort);
    ASSERT_EQ(aki.session.Host("Aki", "Aki"), 1);
    ASSERT_TRUE(PumpUntil({&host.session, &aki.session}, [&] {
        joiner.session.Refresh();
        return atAddress("Aki") == 1;
    }));
    EXPECT_FALSE(joiner.session.AddressHasNoBattle());
    EXPECT_NE(atAddress("Kenji"), 1);
}

TEST_F(NetSessionTest, EveryMessageTypeCrossesBothWaysUnchanged) {
    Connect();
    NetOrderRecord order;
    order.words[0] = 3;
    order.words[12] = 6;
    std::vector<BYTE> data(300, 0xAB);
    NetGeneralSelection selection;
    selection.general.fill(-1);
    const NetBytes messages[] = {
        BuildModeSwitch(4, "requesting mode change to SBTTL_MENU_MODE", 0),
        BuildAck(1, "4 mode switch return from <2>"),
        BuildTickMessage(1, 77, 5, {order}),
        BuildTickMessage(0, 77, 5, {}),
        BuildFileChunk(0, data.data(), 300),
        BuildGeneralSelection(selection),
        BuildPause(true),
        BuildFileOffer(300, "host.tmp"),
        BuildFileRefused(),
        BuildCursor(512, 384, false),
        BuildButtonBattle(9),
        BuildAllDone(),
        BuildProbe(),
        BuildPauseEnd(),
        BuildOpponentLeft(),
        BuildOutOfSync("Rand mismatch: L<1> R<2>"),
    };
    for (const NetBytes& m : messages) {
        ASSERT_TRUE(host.session.SendToAll(m.data(), DWORD(m.size()), DPSEND_GUARANTEED, 0));
        EXPECT_EQ(NextMessage(joiner), m) << "host to joiner, type " << NetMessageTypeOf(m.data(), m.size());
        ASSERT_TRUE(joiner.session.SendToPeer(m.data(), DWORD(m.size()), DPSEND_GUARANTEED, 0));
        EXPECT_EQ(NextMessage(host), m) << "joiner to host, type " << NetMessageTypeOf(m.data(), m.size());
    }
    // The sender's id and the counts come with them.
    ASSERT_TRUE(host.session.SendRaw(messages[0].data(), 64, 2, 0));
    ASSERT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return !joiner.session.m_incoming.IsEmpty(); }));
    EXPECT_EQ(joiner.session.m_incoming.GetHead()->from, 1u);
    EXPECT_GE(host.session.m_packetsSent, 17);
    EXPECT_GE(joiner.session.m_packetsReceived, 17);
    // Connected, the statistics give the session's time, hours in three
    // places.
    const std::string stats = joiner.session.GetStatsText();
    EXPECT_NE(stats.find("Packets received: " + std::to_string(joiner.session.m_packetsReceived)), std::string::npos);
    EXPECT_NE(stats.find("Time:     000:00:"), std::string::npos) << stats;
    EXPECT_NE(std::string(joiner.session.GetStatsTextLocal()).find("Time:     000:00:"), std::string::npos);
}

// A message larger than the 64-byte first try arrives whole through the
// grown buffer.
TEST_F(NetSessionTest, ALargeMessageArrivesWhole) {
    Connect();
    std::vector<BYTE> data(4096);
    for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i);
    NetBytes chunk = BuildFileChunk(3, data.data(), 4096);
    ASSERT_TRUE(host.session.SendToAll(chunk.data(), DWORD(chunk.size()), DPSEND_GUARANTEED, 0));
    NetBytes got = NextMessage(joiner);
    EXPECT_EQ(got.size(), 4112u);
    EXPECT_EQ(got, chunk);
}

TEST_F(NetSessionTest, ChatRenameAndLeavingArriveAsTheGamesEvents) {
    Connect();
    ASSERT_TRUE(joiner.session.SendChat("hello there"));
    ASSERT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return !host.view.chats.empty(); }));
    EXPECT_EQ(host.view.chats[0], "hello there");
    ASSERT_EQ(host.session.m_chatLines.GetCount(), 1);
    EXPECT_EQ(host.session.m_chatLines.GetHead()->text, "hello there\n");
    EXPECT_GE(host.view.traffic, 1);
    // The sender keeps its own line too, with one line feed only.
    ASSERT_EQ(joiner.session.m_chatLines.GetCount(), 1);
    joiner.session.AddChatLine("ends already\n");
    EXPECT_EQ(joiner.session.m_chatLines.GetTail()->text, "ends already\n");

    joiner.session.SetPlayerName("Aki the Bold|3");
    ASSERT_TRUE(PumpUntil({&host.session, &joiner.session},
                          [&] { return host.session.m_playerList.GetHead()->name == "Aki the Bold|3"; }));
    // A rename of the joiner's player does not reseed anybody; the host's
    // own rename (its long name "-1") renames it without a new seed.
    EXPECT_EQ(host.session.m_seed, joiner.session.m_seed);
    const DWORD seed = joiner.session.m_seed;
    host.session.SetPlayerName("Kenji the Elder|1");
    ASSERT_TRUE(PumpUntil({&host.session, &joiner.session},
                          [&] { return joiner.session.m_remote.name == "Kenji the Elder|1"; }));
    EXPECT_EQ(joiner.session.m_seed, seed);

    // The joiner leaves: the host's last player is gone, so is its session.
    joiner.session.Stop();
    ASSERT_TRUE(PumpUntil({&host.session}, [&] { return host.view.lost == 1; }));
    EXPECT_EQ(host.view.left, 1);
    EXPECT_TRUE(host.session.m_playerList.IsEmpty());
    EXPECT_FALSE(host.session.m_bConnected);
}

TEST_F(NetSessionTest, TheJoinerLosesTheSessionWhenTheHostCloses) {
    Connect();
    host.session.Stop();
    ASSERT_TRUE(PumpUntil({&joiner.session}, [&] { return joiner.view.lost >= 1; }));
    EXPECT_EQ(joiner.view.lost, 1) << "one loss, however it is told";
    EXPECT_FALSE(joiner.session.m_bConnected);
}

// Only ticks and receipts are kept for a resend, in a slot that the other
// messages never overwrite; the resent bit is set or cleared as asked.
TEST_F(NetSessionTest, TheResendCacheKeepsTheLastTickOnly) {
    Connect();
    EXPECT_FALSE(host.session.SendToAll(nullptr, 0, 0, 1)) << "nothing to resend yet";
    EXPECT_FALSE(host.session.SendToPeer(BuildPauseEnd().data(), 64, 1, 0)) << "the host has no peer to send to";
    NetBytes tick0 = BuildTickMessage(1, 0, 0, {});
    ASSERT_TRUE(host.session.SendToAll(tick0.data(), 36, 0, 0));
    EXPECT_EQ(NextMessage(joiner), tick0);
    // A cursor, a control message and the pause come after it.
    for (const NetBytes& m : {BuildCursor(1, 2, false), BuildModeSwitch(5, "x", 0), BuildPause(true), BuildPauseEnd()}) {
        ASSERT_TRUE(host.session.SendToAll(m.data(), DWORD(m.size()), 1, 0));
        EXPECT_EQ(NextMessage(joiner), m);
    }
    // The resend is tick 0 with bit 31 of its size word; then without.
    ASSERT_TRUE(host.session.SendToAll(nullptr, 0, 0, 1));
    NetBytes resent = NextMessage(joiner);
    ASSERT_EQ(resent.size(), 36u);
    EXPECT_EQ(AfxGetLE32(resent.data()), 6u);
    EXPECT_EQ(AfxGetLE32(resent.data() + 4), 36u | 0x80000000u);
    EXPECT_EQ(AfxGetLE32(resent.data() + 8), 0u);
    ASSERT_TRUE(host.session.SendToAll(nullptr, 0, 0, 0));
    EXPECT_EQ(NextMessage(joiner), tick0);
    // The joiner keeps its receipt the same way.
    NetBytes receipt = BuildTickMessage(0, 9, 0, {});
    ASSERT_TRUE(joiner.session.SendToPeer(receipt.data(), 36, 0, 0));
    NextMessage(host);
    NetBytes cursor = BuildCursor(3, 4, false);
    ASSERT_TRUE(joiner.session.SendToPeer(cursor.data(), 13, 0, 0));
    NextMessage(host);
    ASSERT_TRUE(joiner.session.SendToPeer(nullptr, 0, 0, 1));
    NetBytes again = NextMessage(host);
    ASSERT_EQ(again.size(), 36u);
    EXPECT_EQ(AfxGetLE32(again.data()), 7u);
    EXPECT_EQ(AfxGetLE32(again.data() + 4), 36u | 0x80000000u);
}

// The test-only fault injector drops and delays unguaranteed sends only.
TEST_F(NetSessionTest, TheFaultInjectorDropsAndDelaysUnguaranteedMessages) {
    Connect();
    host.session.GetDirectPlay()->SetFaults({2, 0});
    for (int i = 0; i < 4; ++i) {
        NetBytes m = BuildCursor(i, i, false);
        host.session.SendToAll(m.data(), 13, 0, 0);
    }
    NetBytes sure = BuildAllDone();
    host.session.SendToAll(sure.data(), 64, DPSEND_GUARANTEED, 0);
    ASSERT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return joiner.session.m_incoming.GetCount() == 3; }));
    EXPECT_EQ(AfxGetLE32(joiner.session.m_incoming.GetAt(0)->pBytes + 4), 0u);
    EXPECT_EQ(AfxGetLE32(joiner.session.m_incoming.GetAt(1)->pBytes + 4), 2u);
    EXPECT_EQ(AfxGetLE32(joiner.session.m_incoming.GetAt(2)->pBytes), uint32_t(NET_ALL_DONE));
    joiner.session.m_incoming.RemoveAll();

    host.session.GetDirectPlay()->SetFaults({0, 200});
    NetBytes late = BuildCursor(9, 9, false);
    host.session.SendToAll(late.data(), 13, 0, 0);
    host.session.SendToAll(sure.data(), 64, DPSEND_GUARANTEED, 0);
    ASSERT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return joiner.session.m_incoming.GetCount() == 2; }));
    EXPECT_EQ(AfxGetLE32(joiner.session.m_incoming.GetAt(0)->pBytes), uint32_t(NET_ALL_DONE));
    EXPECT_EQ(AfxGetLE32(joiner.session.m_incoming.GetAt(1)->pBytes), uint32_t(NET_CURSOR));
}

// A peer that floods the chat: what it says past a reader's pace is
// dropped before it is kept or shown, the lines kept stay few, the player
// is told once, and the game's own messages still come through.
TEST_F(NetSessionTest, AChatFloodIsDroppedAndTheSessionGoesOn) {
    Connect();
    constexpr int kLines = 2000;
    const std::string text(4000, 'w');
    for (int i = 0; i < kLines; ++i) ASSERT_TRUE(joiner.session.SendChat(text.c_str()));
    EXPECT_LE(joiner.session.m_chatLines.GetCount(), kNetMaxChatLines) << "our own lines too";
    NetBytes after = BuildAllDone();
    joiner.session.SendToPeer(after.data(), DWORD(after.size()), DPSEND_GUARANTEED, 0);
    ASSERT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return !host.session.m_incoming.IsEmpty(); }, 30000));
    EXPECT_EQ(AfxGetLE32(host.session.m_incoming.GetHead()->pBytes), uint32_t(NET_ALL_DONE));
    EXPECT_LT(host.view.chats.size(), size_t(kLines / 2)) << "the flood was taken whole";
    EXPECT_LE(host.session.m_chatLines.GetCount(), kNetMaxChatLines);
    ASSERT_EQ(host.view.errors.size(), 1u);
    EXPECT_NE(host.view.errors[0].Find("chat faster than it can be read"), -1);
    EXPECT_TRUE(host.session.m_bConnected);
    EXPECT_TRUE(joiner.session.m_bConnected);
}

// A joiner with another data kit is refused before it is in, and told why.
TEST_F(NetSessionTest, AJoinerWithAnotherKitIsRefusedWithAClearMessage) {
    CScratchFolder otherKit{"velmor-netkit2"};
    std::filesystem::create_directories(otherKit.Path() / "Data");
    std::ofstream(otherKit.Path() / "Data" / "Default.STE") << "another world";
    joiner.session.SetKitFolder(otherKit.Path().c_str());
    WORD p = HostOnFreePort(host.session);
    CNetListEntry* battle = FindBattle(joiner.session, p, {&host.session});
    ASSERT_NE(battle, nullptr);
    EXPECT_FALSE(joiner.session.Join(battle->guid, "Aki"));
    EXPECT_NE(joiner.session.GetLastError().Find("data kit"), -1) << joiner.session.GetLastError().GetString();
    ASSERT_EQ(joiner.view.errors.size(), 1u);
    EXPECT_EQ(joiner.view.errors[0].Find("ERROR: "), 0);
    EXPECT_FALSE(joiner.session.m_bConnected);
    // The host is still hosting, for a joiner with the right kit.
    host.session.Pump();
    EXPECT_TRUE(host.session.m_bConnected);
    EXPECT_TRUE(host.session.m_players.IsEmpty());
}

// Two kits agree when every file the battle reads is the same, wherever
// they stand: through a link to the folder or to its data folder, and in
// any letter case of the names. A kit that differs in one such file (the
// terrain rectangle database, an altitude map the rules read) is refused
// at the door with words that say so; one that differs only in a picture
// that is only shown is not.
TEST_F(NetSessionTest, KitsAgreeWhereverTheyStandAndDifferInAnyFileTheBattleReads) {
    namespace fs = std::filesystem;
    CScratchFolder place{"velmor-kits"};
    const fs::path base = place.Path() / "base";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Data/Default.STE", "world"},
        {"Data/terrain_rect_db.trm", "rectangles"},
        {"Data/Default.fed", "formations"},
        {"Data/MapData/Terrain A1M.TED", "terrain"},
        {"Data/MapData/Paths A1M.pth", "paths"},
        {"Data/MapData/Data Map A1M.giz", "altitudes"},
        {"Data/MapData/Bkgnd A1M.giz", "background"},
        {"Pictures/Cmb OK med Up.giz", "button"},
    };
    auto write = [](const fs::path& root, const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary | std::ios::trunc) << text;
    };
    for (const auto& [rel, text] : files) write(base, rel, text);
    auto copyWith = [&](const std::string& name, const std::string& rel, const std::string& text) {
        fs::copy(base, place.Path() / name, fs::copy_options::recursive);
        write(place.Path() / name, rel, text);
        return place.Path() / name;
    };
    fs::create_directory_symlink(base, place.Path() / "link");
    fs::create_directories(place.Path() / "datalink");
    fs::create_directory_symlink(base / "Data", place.Path() / "datalink" / "Data");
    fs::create_directories(place.Path() / "cased" / "DATA" / "mapdata");
    for (const auto& [rel, text] : files) {
        std::string lower = rel;
        for (char& c : lower) c = char(std::tolower(c));
        write(place.Path() / "cased", rel.rfind("Data/", 0) == 0 ? "DATA/" + lower.substr(5) : rel, text);
    }
    struct Case {
        fs::path kit;
        bool same;
    } cases[] = {
        {place.Path() / "link", true},
        {place.Path() / "datalink", true},
        {place.Path() / "cased", true},
        {copyWith("shown", "Data/MapData/Bkgnd A1M.giz", "another background"), true},
        {copyWith("picture", "Pictures/Cmb OK med Up.giz", "another button"), true},
        {copyWith("rects", "Data/terrain_rect_db.trm", "other rectangles"), false},
        {copyWith("heights", "Data/MapData/Data Map A1M.giz", "other altitudes"), false},
        {copyWith("paths", "Data/MapData/Paths A1M.pth", "other paths"), false},
        {copyWith("added", "Data/Extra.fed", "more formations"), false},
    };
    uint8_t want[kNetDigestBytes], got[kNetDigestBytes];
    ComputeKitDigest(base.c_str(), want);
    for (const Case& c : cases) {
        ComputeKitDigest(c.kit.c_str(), got);
        EXPECT_EQ(std::memcmp(want, got, kNetDigestBytes) == 0, c.same) << c.kit;
    }

    // At the door: the linked kit is let in, the one with other rectangles
    // told why not.
    host.session.SetKitFolder(base.c_str());
    WORD p = HostOnFreePort(host.session);
    CNetEnd other;
    other.session.SetKitFolder((place.Path() / "rects").c_str());
    CNetListEntry* battle = FindBattle(other.session, p, {&host.session});
    ASSERT_NE(battle, nullptr);
    EXPECT_FALSE(other.session.Join(battle->guid, "Aki"));
    EXPECT_NE(other.session.GetLastError().Find("data kit differs"), -1) << other.session.GetLastError().GetString();
    joiner.session.SetKitFolder((place.Path() / "link").c_str());
    battle = FindBattle(joiner.session, p, {&host.session});
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(joiner.session.Join(battle->guid, "Aki")) << joiner.session.GetLastError().GetString();
    EXPECT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return host.session.m_players.GetCount() == 1; }));
}

// The stand-alone pieces of the session: chat lines age out oldest first,
// the statistics text, and addresses.
TEST(NetSessionAlone, ChatLinesAgeOutOldestFirst) {
    DWORD now = 100000;
    AfxSetTickSource([&] { return now; });
    CNetEnd end;
    end.session.AddChatLine("first");
    now += 1000;
    end.session.AddChatLine("second");
    end.view.capacity = 1;
    now += 2000;
    end.session.UpdateChatLines();
    EXPECT_EQ(end.view.drawnVisible, "second\n") << "the newest line first, within the capacity";
    now += 1000;  // "first" has lived 4000 ms
    end.session.UpdateChatLines();
    ASSERT_EQ(end.session.m_chatLines.GetCount(), 1);
    EXPECT_EQ(end.session.m_chatLines.GetHead()->text, "second\n");
    now += 1000;
    end.session.AgeChatLines();
    EXPECT_TRUE(end.session.m_chatLines.IsEmpty());
    AfxSetTickSource(nullptr);

    EXPECT_STREQ(end.session.GetStatsText(),
                 "Bytes sent:       0         \nBytes received:   0         \nPackets sent:     0         \n"
                 "Packets received: 0         \nTime:     ---:--:--");
}

TEST(NetSessionAlone, OnlyAddressesBecomeConnections) {
    CNetEnd end;
    const int before = end.session.m_connections.GetCount();
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"127.0.0.1", true},     {"game.example.org:4000", true}, {"host:0", false}, {"host:65536", false},
        {"", false},             {"a b", false},                  {"host:", false},  {"../etc:80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(end.session.AddCustomAddress(c.text), c.ok) << c.text;
    EXPECT_EQ(end.session.m_connections.GetCount(), before + 2);
    EXPECT_EQ(end.session.m_connections.GetHead()->shortName, "TCP/IP Connection to Custom Address");
}

namespace {

// A port forwarded to the host's, as a router does: what reaches `port`
// goes on to the host and back. Counts the connections it carried.
class CPortForward {
public:
    explicit CPortForward(WORD to) : m_to(to) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(m_listen, 8) == 0 &&
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CPortForward() {
        m_stop = true;
        m_thread.join();
        for (auto& [a, b] : m_pairs) close(a), close(b);
        close(m_listen);
    }
    WORD port = 0;
    std::atomic<int> carried{0};

private:
    void Run() {
        while (!m_stop) {
            const int in = accept(m_listen, nullptr, nullptr);
            if (in >= 0) {
                const int out = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(m_to);
                if (connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    m_pairs.push_back({in, out});
                    ++carried;
                } else {
                    close(in), close(out);
                }
            }
            std::vector<pollfd> fds;
            for (auto& [a, b] : m_pairs) fds.push_back({a, POLLIN, 0}), fds.push_back({b, POLLIN, 0});
            poll(fds.data(), fds.size(), 5);
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buffer[4096];
                const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                const int other = i % 2 ? m_pairs[i / 2].first : m_pairs[i / 2].second;
                if (n > 0) send(other, buffer, size_t(n), MSG_NOSIGNAL);
                else if (n == 0) shutdown(other, SHUT_WR);
            }
        }
    }
    WORD m_to;
    int m_listen = -1;
    std::vector<std::pair<int, int>> m_pairs;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

// The host stands behind a forwarded port and announces the one it
// listens on: the joiner connects where the player told it to ("-join
// address:port"), not where the host says it is.
TEST_F(NetSessionTest, AJoinerConnectsToThePortItWasGiven) {
    WORD p = HostOnFreePort(host.session, "Kenji|1");
    ASSERT_NE(p, 0);
    CPortForward forward(p);
    ASSERT_NE(forward.port, 0);
    CNetListEntry* battle = FindBattle(joiner.session, forward.port, {&host.session});
    ASSERT_NE(battle, nullptr);
    const int searched = forward.carried;
    ASSERT_TRUE(joiner.session.Join(battle->guid, "Aki|3"));
    EXPECT_EQ(forward.carried, searched + 1) << "the join went to the port the host announced";
    EXPECT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return host.session.m_players.GetCount() == 1; }));
}

// A join that waits for its host never blocks: each step returns at once
// while the host says nothing; a host that never answers ends the join at
// the handshake's time, with words that say so; a join given up leaves
// the battle listed; a host that answers lets the next join through.
TEST_F(NetSessionTest, AJoinStepsOnWithoutWaitingAndEndsAtItsTimeOutOrWhenGivenUp) {
    joiner.session.SetLinkTimes(100, 800);  // the handshake bounded by 0.8 s
    WORD p = HostOnFreePort(host.session, "Kenji|1");
    ASSERT_NE(p, 0);
    CNetListEntry* battle = FindBattle(joiner.session, p, {&host.session});
    ASSERT_NE(battle, nullptr);
    const GUID guid = battle->guid;

    // The host is not pumped: it never answers.
    ASSERT_TRUE(joiner.session.BeginJoin(guid, "Aki|3"));
    EXPECT_TRUE(joiner.session.IsJoining());
    int steps = 0, result = 0;
    while ((result = joiner.session.StepJoin()) == 0) {
        ++steps;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, -1);
    EXPECT_GT(steps, 5) << "the join waited inside one step";
    EXPECT_FALSE(joiner.session.m_bConnected);
    EXPECT_NE(joiner.session.GetLastError().Find("The host did not answer within 1 second"), -1)
        << joiner.session.GetLastError().GetString();

    // Given up after a few steps: nothing joined, the battle still found.
    ASSERT_TRUE(joiner.session.BeginJoin(guid, "Aki|3"));
    EXPECT_EQ(joiner.session.StepJoin(), 0);
    joiner.session.CancelJoin();
    EXPECT_FALSE(joiner.session.IsJoining());
    EXPECT_EQ(joiner.session.StepJoin(), -1);
    ASSERT_TRUE(PumpUntil({&host.session}, [&] {
        joiner.session.Refresh();
        return !joiner.session.m_sessionList.IsEmpty();
    }));
    EXPECT_EQ(host.session.m_players.GetCount(), 0);

    // Now the host answers.
    ASSERT_TRUE(joiner.session.BeginJoin(joiner.session.m_sessionList.GetHead()->guid, "Aki|3"));
    ASSERT_TRUE(PumpUntil({&host.session}, [&] { return (result = joiner.session.StepJoin()) != 0; }));
    EXPECT_EQ(result, 1) << joiner.session.GetLastError().GetString();
    EXPECT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return host.session.m_players.GetCount() == 1; }));
    EXPECT_EQ(joiner.session.m_remote.name, "Kenji|1");
}
