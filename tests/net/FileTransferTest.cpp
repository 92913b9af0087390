// Files between two real games on loopback: this process is the receiving
// game's view, the other game a child process (a real view sending, or a
// bare session laying hostile bytes on the wire). Files cross whole and
// byte for byte; a hostile offer or a short chunk is refused and said, and
// nothing is written under its name; a peer killed in the middle leaves a
// clear message and no file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "net/NetMessages.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/PathResolver.h"
#include "platform/win/MessageQueue.h"
#include "shell/OrvaneView.h"
#include "tests/net/NetTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<BYTE> Pattern(size_t size, int seed) {
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = BYTE((i * 131 + size_t(seed) * 17) ^ (i >> 8));
    return bytes;
}

std::vector<BYTE> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 64-byte control message laid out by hand (the builders refuse what a
// hostile peer may send).
NetBytes Control64(uint32_t type, uint32_t value, const char* text) {
    NetBytes m(64, 0);
    for (int i = 0; i < 4; ++i) m[i] = BYTE(type >> (8 * i)), m[4 + i] = BYTE(value >> (8 * i));
    std::memcpy(m.data() + 8, text, std::min<size_t>(std::strlen(text), 55));
    return m;
}

// The receiving game: a view that joins the other game, which is a child
// process hosting (forked before this process opens any socket, so that
// neither holds the other's), with its message boxes noted.
class FileTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetMessageBoxHandler([this](const char* text, const char*, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        view.reset();
        AfxSetMessageBoxHandler(nullptr);
    }

    // Starts the other game: `host` hosts in a child process and, once this
    // game has joined, runs `body` whose result is the child's exit status;
    // then this game's view joins it.
    template <class Host>
    void StartChild(const std::function<int(Host&, CNetSession&)>& body) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        child = fork();
        if (child == 0) {
            close(fds[0]);
            AfxSetMessageBoxHandler([](const char*, const char*, UINT) { return IDOK; });
            Host host;
            CNetSession& session = SessionOf(host);
            session.SetKitFolder(kit.Path().c_str());
            session.SetLinkTimes(100, 3000);
            WORD p = session.Host("Kenji|2", "Kenji|2") == 1 ? session.GetDirectPlay()->GetPort() : 0;
            if (write(fds[1], &p, sizeof p) != sizeof p) _exit(92);
            close(fds[1]);
            if (!PumpUntil({&session}, [&] { return session.m_remote.id != 0; })) _exit(91);
            _exit(body(host, session));
        }
        ASSERT_GT(child, 0);
        close(fds[1]);
        WORD port = 0;
        ASSERT_EQ(read(fds[0], &port, sizeof port), ssize_t(sizeof port));
        close(fds[0]);
        ASSERT_NE(port, 0);
        view = std::make_unique<COrvaneView>();
        view->NetSession->SetKitFolder(kit.Path().c_str());
        view->NetSession->SetLinkTimes(100, 3000);
        view->GameMode = MODE_SINGLE_BATTLE;
        CNetListEntry* battle = FindBattle(*view->NetSession, port);
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(view->NetSession->Join(battle->guid, "Bob|3"));
        ASSERT_TRUE(PumpUntil({view->NetSession.get()}, [&] { return view->NetSession->m_remote.id == 1; }));
    }
    static CNetSession& SessionOf(CNetEnd& end) { return end.session; }
    static CNetSession& SessionOf(COrvaneView& v) {
        v.GameMode = MODE_SINGLE_BATTLE;
        return *v.NetSession;
    }
    // Pumps this game's session and its roster dispatcher until the child
    // ends; its exit status, or -1 when it did not end in time.
    int PumpUntilChildEnds(int ms = 20000) {
        int status = 0;
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
            view->PumpNetSession();
            view->ProcessNetMessages();
            pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
    fs::path Received(const std::string& name) const { return AfxResolvePath(view->GetCacheFolder() + name.c_str()); }
    bool SaidAnError(const char* part) const {
        for (const std::string& b : boxes)
            if (b.rfind("ERROR: ", 0) == 0 && b.find(part) != std::string::npos) return true;
        return false;
    }

    CScopedEnv env{"VELMOR_NET_PORT", "0"};
    CScratchFolder kit{"velmor-netkit"};
    CScratchFolder files{"velmor-files"};
    std::unique_ptr<COrvaneView> view;
    pid_t child = -1;
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(FileTransferTest, FilesOfNoneOneAndTwoChunksCrossWholeAndAHeldFileIsNotSentAgain) {
    struct Case {
        const char* name;
        size_t size;
        int expected;  // the sender's result
    };
    const Case cases[] = {
        {"empty.tmp", 0, COrvaneView::kFileSent},
        {"one chunk.tmp", 4096, COrvaneView::kFileSent},
        {"two chunks.tmp", 4097, COrvaneView::kFileSent},
        // Offered again, of the same size: the receiver has it.
        {"one chunk.tmp", 4096, COrvaneView::kFileHeld},
    };
    for (const Case& c : cases) std::ofstream(files.Name(c.name), std::ios::binary).write(
        reinterpret_cast<const char*>(Pattern(c.size, int(c.size)).data()), std::streamsize(c.size));
    StartChild<COrvaneView>([&](COrvaneView& sender, CNetSession& session) {
        int code = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const int result = sender.SendNetFile(files.Name(cases[i].name).c_str(), session.m_remote.id);
            if (result != cases[i].expected) code |= 1 << i;
        }
        return code;
    });
    EXPECT_EQ(PumpUntilChildEnds(), 0) << "a send gave another result than expected";
    for (const Case& c : cases) {
        EXPECT_TRUE(fs::exists(Received(c.name))) << c.name;
        EXPECT_EQ(ReadAll(Received(c.name)), Pattern(c.size, int(c.size))) << c.name;
        EXPECT_FALSE(fs::exists(Received(std::string(c.name) + ".part.tmp")));
    }
    EXPECT_EQ(view->ReceivedFileCount, 3);
    ASSERT_EQ(view->TempFiles.GetCount(), 3);
    EXPECT_EQ(*view->TempFiles.GetAt(2), view->GetCacheFolder() + "two chunks.tmp");
    EXPECT_EQ(view->ReceivingFile, 0);
    EXPECT_EQ(view->FileTransferWanted, 0);
    // The game that sent them has gone since; nothing else was said.
    for (const std::string& b : boxes) EXPECT_EQ(b.rfind("ERROR: ", 0), std::string::npos) << b;
}

TEST_F(FileTransferTest, HostileOffersAndAShortChunkAreRefusedAndSaid) {
    // The peer sends each, then waits for the refusal (type 11) before the
    // next; a missing refusal is its exit status.
    StartChild<CNetEnd>([](CNetEnd&, CNetSession& session) {
        auto refused = [&] {
            bool seen = false;
            PumpUntil({&session}, [&] {
                while (NetQueuedMessage* q = session.m_incoming.DetachHead()) {
                    if (NetMessageTypeOf(q->pBytes, q->size) == NET_FILE_REFUSED) seen = true;
                    delete q;
                }
                return seen;
            });
            return seen;
        };
        auto send = [&](const NetBytes& m) { session.SendRaw(m.data(), DWORD(m.size()), session.m_remote.id, 1); };
        send(Control64(NET_FILE_OFFER, 10, "../evil.tmp"));
        if (!refused()) return 1;
        send(Control64(NET_FILE_OFFER, 1u << 30, "big.tmp"));
        if (!refused()) return 2;
        // A fair offer, then a chunk that says 100 bytes and brings 50.
        send(Control64(NET_FILE_OFFER, 100, "short.tmp"));
        std::vector<BYTE> data(100, 7);
        NetBytes chunk = BuildFileChunk(0, data.data(), 100);
        chunk.resize(16 + 50);
        send(chunk);
        if (!refused()) return 3;
        return 0;
    });
    EXPECT_EQ(PumpUntilChildEnds(), 0);
    for (const char* name : {"evil.tmp", "../evil.tmp", "big.tmp", "short.tmp", "short.tmp.part.tmp"})
        EXPECT_FALSE(fs::exists(Received(name))) << name;
    EXPECT_TRUE(SaidAnError("offered a file that was refused"));
    EXPECT_TRUE(SaidAnError("damaged"));
    EXPECT_EQ(view->ReceivedFileCount, 0);
    EXPECT_EQ(view->ReceivingFile, 0);
    EXPECT_EQ(view->FileTransferWanted, 0);
}

TEST_F(FileTransferTest, APeerKilledInTheMiddleLeavesAClearMessageAndNoFile) {
    StartChild<CNetEnd>([](CNetEnd&, CNetSession& session) {
        auto send = [&](const NetBytes& m) { session.SendRaw(m.data(), DWORD(m.size()), session.m_remote.id, 1); };
        send(Control64(NET_FILE_OFFER, 100000, "battle.tmp"));
        // The answer, then one chunk of the hundred thousand bytes.
        PumpUntil({&session}, [&] { return !session.m_incoming.IsEmpty(); });
        std::vector<BYTE> data(4096, 3);
        send(BuildFileChunk(0, data.data(), 4096));
        PumpUntil({&session}, [] { return false; }, 200);
        kill(getpid(), SIGKILL);
        return 0;
    });
    EXPECT_EQ(PumpUntilChildEnds(), 128 + SIGKILL);
    // The receiver's wait ends with the session, whatever still comes.
    auto start = std::chrono::steady_clock::now();
    while (view->IsConnected() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        view->PumpNetSession();
        view->ProcessNetMessages();
    }
    EXPECT_FALSE(view->IsConnected());
    EXPECT_TRUE(SaidAnError("lost")) << (boxes.empty() ? std::string("no message") : boxes.front());
    EXPECT_FALSE(fs::exists(Received("battle.tmp")));
    EXPECT_FALSE(fs::exists(Received("battle.tmp.part.tmp")));
    EXPECT_EQ(view->ReceivingFile, 0);
}


// What the other game heard back of one type, counted as it pumps.
static int CountAnswers(CNetSession& session, uint32_t type, int& count) {
    while (NetQueuedMessage* q = session.m_incoming.DetachHead()) {
        if (NetMessageTypeOf(q->pBytes, q->size) == type) ++count;
        delete q;
    }
    return count;
}

// A peer that offers without end while a file comes: a few offers wait
// their turn and are served one after the other (no deeper call for each),
// the rest are refused at once and the player is told once; an offer
// answered but never sent ends with the peer's other offers refused.
TEST_F(FileTransferTest, EndlessOffersAreBoundedAndServedInTurn) {
    constexpr int kMore = 100;
    StartChild<CNetEnd>([](CNetEnd&, CNetSession& session) {
        auto send = [&](const NetBytes& m) { session.SendRaw(m.data(), DWORD(m.size()), session.m_remote.id, 1); };
        send(Control64(NET_FILE_OFFER, 10, "first.tmp"));
        int acks = 0, refusals = 0;
        if (!PumpUntil({&session}, [&] { return CountAnswers(session, NET_ACK, acks) > 0; })) return 1;
        for (int i = 0; i < kMore; ++i) send(Control64(NET_FILE_OFFER, 10, ("more" + std::to_string(i) + ".tmp").c_str()));
        // All but those that may wait are refused while the first file
        // is still coming.
        const int waiting = int(COrvaneView::kMaxPendingOffers);
        if (!PumpUntil({&session}, [&] { return CountAnswers(session, NET_FILE_REFUSED, refusals) >= kMore - waiting; }))
            return 2;
        std::vector<BYTE> data(10, 5);
        send(BuildFileChunk(0, data.data(), 10));
        send(BuildAllDone());
        // The first waiting offer is asked for and never sent: it and the
        // others behind it are refused in the end.
        if (!PumpUntil({&session}, [&] { return CountAnswers(session, NET_FILE_REFUSED, refusals) >= kMore; }, 15000))
            return 3;
        return refusals == kMore ? 0 : 4;
    });
    view->TransferStallMs = 500;
    EXPECT_EQ(PumpUntilChildEnds(), 0);
    EXPECT_EQ(ReadAll(Received("first.tmp")), std::vector<BYTE>(10, 5));
    for (int i = 0; i < kMore; ++i) EXPECT_FALSE(fs::exists(Received("more" + std::to_string(i) + ".tmp"))) << i;
    EXPECT_EQ(view->ReceivedFileCount, 1);
    int said = 0;
    for (CLinkNode<CLogEntry>* n = view->GetMessageLog().GetHeadNode(); n; n = n->next)
        said += n->element->Text.Find("more files than one battle needs") >= 0;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(view->PendingOffers.empty());
    EXPECT_EQ(view->ReceivingFile, 0);
    EXPECT_EQ(view->FileOffersPending, 0);
}

// A file trickled a byte at a time: every piece comes well within the
// stall time, but the whole file is given up once it is late by the
// slowest pace allowed, with a clear message, and nothing is kept.
TEST_F(FileTransferTest, AFileTrickledSlowlyIsGivenUpWithAClearMessage) {
    StartChild<CNetEnd>([](CNetEnd&, CNetSession& session) {
        auto send = [&](const NetBytes& m) { session.SendRaw(m.data(), DWORD(m.size()), session.m_remote.id, 1); };
        send(Control64(NET_FILE_OFFER, 400, "slow.tmp"));
        int acks = 0, refusals = 0;
        if (!PumpUntil({&session}, [&] { return CountAnswers(session, NET_ACK, acks) > 0; })) return 1;
        const BYTE byte = 9;
        for (uint32_t i = 0; i < 400; ++i) {
            send(BuildFileChunk(i, &byte, 1));
            // A byte every 50 ms, until the receiver gives up.
            if (PumpUntil({&session}, [&] { return CountAnswers(session, NET_FILE_REFUSED, refusals) > 0; }, 50))
                return 0;
        }
        return 2;
    });
    // No piece is ever that late, even on a loaded machine; the whole file
    // is.
    view->TransferStallMs = 1500;
    view->TransferMinRate = 1000;  // the whole file within 1.5 s + 0.4 s
    EXPECT_EQ(PumpUntilChildEnds(), 0) << "the trickle was taken to its end";
    EXPECT_TRUE(SaidAnError("came too slowly")) << (boxes.empty() ? std::string("no message") : boxes.back());
    EXPECT_FALSE(fs::exists(Received("slow.tmp")));
    EXPECT_FALSE(fs::exists(Received("slow.tmp.part.tmp")));
    EXPECT_EQ(view->ReceivingFile, 0);
}

// Escape while a file trickles in gives it up at once, long before any
// time limit: the other game is told (it reads a refusal and stops), the
// player reads that it was cancelled, and nothing is kept. With the chat
// line open, the first Escape closes the line and only the line, unsent;
// the second gives the file up.
class FileTransferEscape : public FileTransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FileTransferEscape, EscapeGivesAComingFileUpAndTellsTheOtherGame) {
    const bool chatOpen = GetParam();
    StartChild<CNetEnd>([](CNetEnd&, CNetSession& session) {
        auto send = [&](const NetBytes& m) { session.SendRaw(m.data(), DWORD(m.size()), session.m_remote.id, 1); };
        send(Control64(NET_FILE_OFFER, 400, "slow.tmp"));
        // The answer and the refusal may come together: both counted.
        int acks = 0, refusals = 0;
        auto hear = [&] {
            while (NetQueuedMessage* q = session.m_incoming.DetachHead()) {
                const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
                acks += type == NET_ACK;
                refusals += type == NET_FILE_REFUSED;
                delete q;
            }
        };
        if (!PumpUntil({&session}, [&] { return hear(), acks > 0; })) return 1;
        const BYTE byte = 9;
        for (uint32_t i = 0; i < 400 && refusals == 0; ++i) {
            send(BuildFileChunk(i, &byte, 1));
            PumpUntil({&session}, [&] { return hear(), refusals > 0; }, 50);
        }
        if (refusals > 0) return 0;
        return 2;
    });
    // No time limit would end this trickle within the test.
    view->TransferMinRate = 1;
    // The keys wait in the queue until the transfer's own pump reads them.
    if (chatOpen) {
        ASSERT_TRUE(view->OpenTextEntry("Bob: ", 0, 0, 40, 5));
        view->ChatOpen = 1;
        PostMessage(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    PostMessage(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(PumpUntilChildEnds(), 0) << "the other game was not told";
    EXPECT_FALSE(view->ChatOpen) << "Escape did not close the chat line";
    EXPECT_FALSE(view->TextEntryActive);
    // Said once (the other game's leaving after it is another word).
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Receiving slow.tmp was cancelled; the other player was told.");
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const std::string& b) { return b.find("cancel") != std::string::npos; }), 1);
    EXPECT_FALSE(fs::exists(Received("slow.tmp")));
    EXPECT_FALSE(fs::exists(Received("slow.tmp.part.tmp")));
    EXPECT_EQ(view->ReceivingFile, 0);
}

INSTANTIATE_TEST_SUITE_P(ChatLine, FileTransferEscape, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Open" : "Closed"; });
