// The other game as a real process: a host in a child process, killed or
// stopped, and hostile bytes on the wire. Loss must be noticed within the
// keepalive limit (shortened here; the game's is 20 s), and nothing a peer
// sends may crash us or leave a session half made.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/KitDigest.h"
#include "platform/afx/Bytes.h"
#include "platform/afx/MessageBox.h"
#include "platform/net/NetLink.h"
#include "shell/OrvaneView.h"
#include "tests/net/NetTestSupport.h"

namespace {

// Kills and reaps a child when the test ends, however it ends.
struct CChildGuard {
    pid_t pid;
    ~CChildGuard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A child that hosts and pumps until it is killed; the port it listens on
// comes back through a pipe.
struct CChildHost {
    pid_t pid = -1;
    WORD port = 0;

    explicit CChildHost(const std::string& kit) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            CNetEnd host;
            host.session.SetKitFolder(kit.c_str());
            host.session.SetLinkTimes(50, 60000);  // a keepalive every 50 ms
            WORD p = host.session.Host("Child|2", "Child|2") == 1 ? host.session.GetDirectPlay()->GetPort() : 0;
            if (write(fds[1], &p, sizeof p) != sizeof p) _exit(1);
            close(fds[1]);
            for (;;) {
                host.session.Pump();
                usleep(2000);
            }
        }
        close(fds[1]);
        if (read(fds[0], &port, sizeof port) != sizeof port) port = 0;
        close(fds[0]);
    }
    ~CChildHost() { CChildGuard reap{pid}; }
};

class NetPeerTest : public ::testing::Test {
protected:
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CScratchFolder kit{"velmor-netkit"};
};

int ConnectRaw(WORD port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST_F(NetPeerTest, AKilledPeerIsReportedLostWithinTheLimit) {
    for (int signal : {SIGKILL, SIGSTOP}) {
        CChildHost child(kit.Path().string());
        ASSERT_NE(child.port, 0);
        CNetEnd joiner;
        joiner.session.SetKitFolder(kit.Path().c_str());
        // Keepalives every 50 ms; silent for 1 s is lost.
        joiner.session.SetLinkTimes(50, 1000);
        CNetListEntry* battle = FindBattle(joiner.session, child.port);
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(joiner.session.Join(battle->guid, "Aki|3"));
        ASSERT_TRUE(PumpUntil({&joiner.session}, [&] { return joiner.session.m_remote.id == 1; }));
        // Alive and quiet for longer than the limit: the keepalives hold it.
        EXPECT_FALSE(PumpUntil({&joiner.session}, [&] { return joiner.view.lost > 0; }, 1500));
        ASSERT_EQ(kill(child.pid, signal), 0);
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpUntil({&joiner.session}, [&] { return joiner.view.lost > 0; }, 8000))
            << "signal " << signal;
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Near the 1 s limit set here, far from the game's 20 s: a loaded
        // machine may add a second or two to it.
        EXPECT_LE(took.count(), 1000 + 3000) << "signal " << signal;
        EXPECT_FALSE(joiner.session.m_bConnected);
    }
}

// Bytes that are not a greeting, a frame over the cap and a greeting from
// another program are turned away; the host keeps hosting throughout.
TEST_F(NetPeerTest, TheHostTurnsAwayGarbageOversizedFramesAndStrangers) {
    CNetEnd host;
    host.session.SetKitFolder(kit.Path().c_str());
    WORD p = HostOnFreePort(host.session);
    ASSERT_NE(p, 0);
    IDirectPlay3A* dp = host.session.GetDirectPlay();

    std::vector<uint8_t> garbage;
    AfxPutLE32(garbage, 20);
    AfxPutLE32(garbage, 99);
    garbage.resize(40, 0x41);
    std::vector<uint8_t> oversized;
    AfxPutLE32(oversized, 1u << 30);
    AfxPutLE32(oversized, 1);
    std::vector<uint8_t> stranger;
    CNetHello hello;
    hello.application.Data1 = 0xBADBAD;
    hello.version = kNetProtocolVersion;
    NetWriteFrame(stranger, NetFrameKind::Hello, 0, 0, NetPackHello(hello));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;  // a part of the host's reason
    } cases[] = {
        {"garbage", garbage, "unknown kind 99"},
        {"oversized", oversized, "1073741824 bytes; the limit is"},
        {"another program", stranger, "another application id tried to join"},
    };
    for (const auto& c : cases) {
        int fd = ConnectRaw(p);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()));
        ASSERT_TRUE(PumpUntil({&host.session}, [&] { return dp->GetLastError().find(c.error) != std::string::npos; }))
            << c.what << ": " << dp->GetLastError();
        close(fd);
        EXPECT_TRUE(host.session.m_bConnected) << c.what;
        EXPECT_TRUE(host.session.m_players.IsEmpty()) << c.what;
    }
    // A real joiner still gets in.
    CNetEnd joiner;
    joiner.session.SetKitFolder(kit.Path().c_str());
    CNetListEntry* battle = FindBattle(joiner.session, p, {&host.session});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(joiner.session.Join(battle->guid, "Aki"));
    EXPECT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return host.session.m_players.GetCount() == 1; }));
}

// A joiner of another program (another application id) is refused, and
// says so.
TEST_F(NetPeerTest, AJoinerOfAnotherProgramIsRefused) {
    CNetEnd host;
    host.session.SetKitFolder(kit.Path().c_str());
    WORD p = HostOnFreePort(host.session);
    IDirectPlay3A stranger;
    const std::string address = "127.0.0.1:" + std::to_string(p);
    ASSERT_EQ(stranger.InitializeConnection(address.c_str(), 0), DP_OK);
    DPSESSIONDESC2 desc;
    desc.guidApplication = VELMOR_APPLICATION_GUID;  // finds the battle...
    GUID found;
    ASSERT_TRUE(PumpUntil({&host.session}, [&] {
        stranger.EnumSessions(&desc, 0,
                              [](const DPSESSIONDESC2* d, DWORD*, DWORD flags, void* context) -> BOOL {
                                  if (!(flags & DPESC_TIMEDOUT)) *static_cast<GUID*>(context) = d->guidInstance;
                                  return TRUE;
                              },
                              &found, DPENUMSESSIONS_AVAILABLE | DPENUMSESSIONS_ASYNC);
        return !found.IsNull();
    }));
    GUID other;
    other.Data1 = 0xBADBAD;
    const uint8_t digest[kNetDigestBytes] = {};
    stranger.SetIdentity(other, digest);  // ...but greets as another program
    DPSESSIONDESC2 join;
    join.guidInstance = found;
    EXPECT_EQ(stranger.Open(&join, DPOPEN_JOIN), DPERR_ACCESSDENIED);
    EXPECT_NE(stranger.GetLastError().find("another program"), std::string::npos) << stranger.GetLastError();
    EXPECT_TRUE(host.session.m_players.IsEmpty());
}

// A joiner whose host turns hostile once it is in: the frame is refused,
// the session is lost, and the reason is kept.
TEST_F(NetPeerTest, AJoinerLosesTheSessionOnAMalformedFrame) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof sa;
    getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    const WORD port = ntohs(sa.sin_port);

    pid_t pid = fork();
    if (pid == 0) {
        // A fake host: answers the search, accepts the greeting, then sends
        // a chat frame whose text claims more bytes than the frame holds.
        CNetSessionInfo info;
        info.instance.Data1 = 7;
        info.application = VELMOR_APPLICATION_GUID;
        info.version = kNetProtocolVersion;
        info.maxPlayers = 2;
        info.currentPlayers = 1;
        info.port = port;
        info.name = "Fake|1";
        for (;;) {
            int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) _exit(0);
            std::vector<uint8_t> in(4096);
            ssize_t n = recv(fd, in.data(), in.size(), 0);
            if (n >= 8 && AfxGetLE32(in.data() + 4) == uint32_t(NetFrameKind::Enumerate)) {
                std::vector<uint8_t> out;
                NetWriteFrame(out, NetFrameKind::SessionInfo, 1, 0, NetPackSessionInfo(info));
                send(fd, out.data(), out.size(), MSG_NOSIGNAL);
                close(fd);
                continue;
            }
            std::vector<uint8_t> out;
            NetWriteFrame(out, NetFrameKind::Accept, 1, 2, NetPackAccept({2, 1, "Fake|1"}));
            std::vector<uint8_t> bad;
            AfxPutLE32(bad, 5000);
            bad.push_back('x');
            NetWriteFrame(out, NetFrameKind::Chat, 1, 0, bad);
            send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            sleep(30);
            _exit(0);
        }
    }
    CChildGuard guard{pid};
    close(listener);
    CNetEnd joiner;
    joiner.session.SetKitFolder(kit.Path().c_str());
    CNetListEntry* battle = FindBattle(joiner.session, port);
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(joiner.session.Join(battle->guid, "Aki"));
    EXPECT_TRUE(PumpUntil({&joiner.session}, [&] { return joiner.view.lost == 1; }));
    EXPECT_TRUE(joiner.view.chats.empty());
}

// A game hosting in its lobby and a joiner that turns hostile once it is
// in: one malformed frame (a chat text claiming more bytes than it holds, a
// name frame that is no names, a leave with a payload) ends that joiner's
// link and is said, but the battle stays hosted and the next joiner gets in.
TEST_F(NetPeerTest, AHostingLobbyGoesOnHostingAfterAJoinersBadFrame) {
    std::vector<std::string> boxes;
    AfxSetMessageBoxHandler([&](const char* text, const char*, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    COrvaneView view;
    view.NetSession->SetKitFolder(kit.Path().c_str());
    view.GameMode = MODE_DUAL;
    view.LobbyName = "Ann";
    const WORD p = HostOnFreePort(*view.NetSession, "Ann|01");
    ASSERT_NE(p, 0);
    CNetHello hello;
    hello.application = VELMOR_APPLICATION_GUID;
    hello.version = kNetProtocolVersion;
    ComputeKitDigest(kit.Path().c_str(), hello.digest);
    auto pump = [&](const std::function<bool()>& done) {
        return PumpUntil({}, [&] {
            view.PumpNetSession();
            return done();
        });
    };
    const std::vector<uint8_t> badChat = {0xff, 0xff, 0xff, 0xff};
    const std::vector<uint8_t> badNames = {0xff, 0xff, 0xff, 0xff};
    const std::vector<uint8_t> leaveWithPayload = {1};
    struct Case {
        NetFrameKind kind;
        const std::vector<uint8_t>* payload;
        const char* what;
    } cases[] = {
        {NetFrameKind::Chat, &badChat, "malformed chat message"},
        {NetFrameKind::Rename, &badNames, "malformed name message"},
        {NetFrameKind::Leave, &leaveWithPayload, "malformed leave message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        view.GetMessageLog().RemoveAll();
        int fd = NetStartConnect(htonl(INADDR_LOOPBACK), p);
        ASSERT_TRUE(pump([&] { return NetConnectState(fd) != 0; }));
        std::vector<uint8_t> out;
        NetWriteFrame(out, NetFrameKind::Hello, 0, 0, NetPackHello(hello));
        ASSERT_EQ(send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
        // Let in (the host's acceptance read back), it brings its player...
        std::vector<uint8_t> in(4096);
        ASSERT_TRUE(pump([&] { return recv(fd, in.data(), in.size(), MSG_DONTWAIT) > 0; }));
        out.clear();
        NetWriteFrame(out, NetFrameKind::Player, DPID_JOINPLAYER, 0, NetPackNames({"Bob|04", "-1"}));
        ASSERT_EQ(send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
        ASSERT_TRUE(pump([&] { return view.NetSession->m_players.GetCount() == 1; }));
        // ... and then the bad frame.
        out.clear();
        NetWriteFrame(out, c.kind, DPID_JOINPLAYER, 0, c.payload->data(), c.payload->size());
        ASSERT_EQ(send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
        ASSERT_TRUE(pump([&] { return view.NetSession->m_players.IsEmpty(); }));
        close(fd);
        EXPECT_TRUE(view.IsConnected()) << "the battle is no longer hosted";
        EXPECT_EQ(view.NetSession->m_bIsHost, 1);
        EXPECT_EQ(view.NetReturnToLobby, 0);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        // The player reads why, and that the battle is still hosted.
        const std::string line = view.MessageLine.GetString();
        EXPECT_NE(line.find(c.what), std::string::npos) << line;
        EXPECT_NE(line.find("Still hosting."), std::string::npos) << line;
        EXPECT_EQ(view.LobbyStatus, "Started Host \"Ann's Battle\"");
    }
    // A good joiner comes in after them all.
    CNetEnd joiner;
    joiner.session.SetKitFolder(kit.Path().c_str());
    CNetListEntry* battle = FindBattle(joiner.session, p, {view.NetSession.get()});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(joiner.session.Join(battle->guid, "Cid|05")) << joiner.session.GetLastError().GetString();
    EXPECT_TRUE(PumpUntil({&joiner.session, view.NetSession.get()},
                          [&] { return view.NetSession->m_players.GetCount() == 1 && joiner.session.m_remote.id == 1; }));
    AfxSetMessageBoxHandler(nullptr);
}

// Connections that never say who they are, more of them than may wait, and
// a joiner let in that only keeps the link alive and never brings its
// player: none of them holds the door, and a real joiner gets in while
// they are all still open.
TEST_F(NetPeerTest, IdleConnectionsAndAJoinerWithoutAPlayerNeverHoldTheDoor) {
    CNetEnd host;
    host.session.SetKitFolder(kit.Path().c_str());
    host.session.SetLinkTimes(100, 1000);  // a second to say hello and to bring the player
    WORD p = HostOnFreePort(host.session);
    ASSERT_NE(p, 0);
    // Connected while the host takes them in (more than its listen queue
    // holds).
    auto connect = [&] {
        int fd = NetStartConnect(htonl(INADDR_LOOPBACK), p);
        EXPECT_TRUE(PumpUntil({&host.session}, [&] { return NetConnectState(fd) != 0; }));
        EXPECT_EQ(NetConnectState(fd), 1);
        return fd;
    };
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i) idle.push_back(connect());
    // The one that greets as a game would and then only keeps alive.
    CNetHello hello;
    hello.application = VELMOR_APPLICATION_GUID;
    hello.version = kNetProtocolVersion;
    ComputeKitDigest(kit.Path().c_str(), hello.digest);
    std::vector<uint8_t> greeting;
    NetWriteFrame(greeting, NetFrameKind::Hello, 0, 0, NetPackHello(hello));
    const int silent = connect();
    ASSERT_EQ(send(silent, greeting.data(), greeting.size(), MSG_NOSIGNAL), ssize_t(greeting.size()));
    std::vector<uint8_t> alive;
    NetWriteFrame(alive, NetFrameKind::Keepalive, 0, 0, nullptr, 0);

    CNetEnd joiner;
    joiner.session.SetKitFolder(kit.Path().c_str());
    bool joined = false;
    auto start = std::chrono::steady_clock::now();
    while (!joined && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        send(silent, alive.data(), alive.size(), MSG_NOSIGNAL);
        CNetListEntry* battle = FindBattle(joiner.session, p, {&host.session});
        ASSERT_NE(battle, nullptr);
        joined = joiner.session.Join(battle->guid, "Aki");
        host.session.Pump();
    }
    ASSERT_TRUE(joined) << joiner.session.GetLastError().GetString();
    EXPECT_TRUE(PumpUntil({&host.session, &joiner.session}, [&] { return host.session.m_players.GetCount() == 1; }));
    for (int fd : idle) close(fd);
    close(silent);
}

// A search over the local network is answered with no more bytes than it
// brought: a forged sender cannot turn the host against a third machine.
// A bare request, shorter than the answer, is not answered at all.
TEST_F(NetPeerTest, ASearchIsAnsweredWithNoMoreBytesThanItBrought) {
    CNetEnd host;
    host.session.SetKitFolder(kit.Path().c_str());
    WORD p = HostOnFreePort(host.session);
    ASSERT_NE(p, 0);
    // The bare request from one socket, the padded one from another, in
    // that order: the host reads them in that order.
    int bareFd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0), fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(bareFd, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(p);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const CNetEnumerate request{VELMOR_APPLICATION_GUID, kNetProtocolVersion};
    const std::vector<uint8_t> bare = NetPackDatagram(NetFrameKind::Enumerate, NetPackEnumerate(request));
    const std::vector<uint8_t> padded = NetPackSearchDatagram(request);
    ASSERT_EQ(sendto(bareFd, bare.data(), bare.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa),
              ssize_t(bare.size()));
    ASSERT_EQ(sendto(fd, padded.data(), padded.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa),
              ssize_t(padded.size()));
    std::vector<uint8_t> reply(2048);
    ssize_t n = -1;
    ASSERT_TRUE(PumpUntil({&host.session}, [&] { return (n = recv(fd, reply.data(), reply.size(), 0)) > 0; }));
    EXPECT_LE(size_t(n), padded.size());
    NetFrameKind kind;
    std::vector<uint8_t> payload;
    CNetSessionInfo info;
    ASSERT_TRUE(NetReadDatagram(reply.data(), size_t(n), kind, payload));
    ASSERT_TRUE(NetReadSessionInfo(payload, info));
    EXPECT_EQ(info.port, p);
    // An answer to the bare request would have gone out first.
    EXPECT_EQ(recv(bareFd, reply.data(), reply.size(), 0), -1);
    EXPECT_EQ(errno, EAGAIN);
    close(bareFd);
    close(fd);
}
