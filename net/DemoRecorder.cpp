// Recording a battle into a demo: the file's head when recording starts, the
// scenario and the armies as the battle is set up, then every order, chat
// line and camera point as it happens, and the end when the battle is left.
// The battle's order queues reach the recorder through IDemoOrderSink.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Units/Division.h"
#include "Units/Objective.h"
#include "army/Army.h"
#include "field/BattlefieldTables.h"
#include "net/DemoFile.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"
#include "world/Person.h"

namespace {

// What the order queues write while the view records.
class CViewDemoSink : public IDemoOrderSink {
public:
    explicit CViewDemoSink(COrvaneView& view) : m_view(view) {}
    void RecordDemoOrder(int divisionId, const CObjective& objective, int side, uint32_t tick, BYTE slotFlag,
                         BYTE runAtOnce, BYTE optionA, BYTE optionB) override {
        m_view.RecordDemoOrder(divisionId, objective, side, tick, slotFlag, runAtOnce, optionA, optionB);
    }
    void WriteUnitOrder(const BYTE* bytes, int count) override;

private:
    COrvaneView& m_view;
};

// Writes one whole record to the demo and onto the disk. A record that
// does not reach the file whole is cut off again, so the demo ends at the
// last whole record, and the recording stops and says why: a demo that lost
// a record is never kept as if whole.
bool WriteDemoRecord(COrvaneView& view, const BYTE* bytes, size_t count) {
    std::FILE* f = view.DemoStream;
    if (!f) return false;
    const long before = std::ftell(f);
    errno = 0;
    if (std::fwrite(bytes, 1, count, f) == count && std::fflush(f) == 0) return true;
    view.DemoWriteError = errno ? errno : EIO;
    std::clearerr(f);
    if (before >= 0 && ::ftruncate(fileno(f), before) == 0) std::fseek(f, before, SEEK_SET);
    view.StopDemoRecording();
    return false;
}

bool WriteDemoRecord(COrvaneView& view, const std::vector<BYTE>& bytes) {
    return WriteDemoRecord(view, bytes.data(), bytes.size());
}

void CViewDemoSink::WriteUnitOrder(const BYTE* bytes, int count) { WriteDemoRecord(m_view, bytes, size_t(count)); }

}  // namespace

CString COrvaneView::GetDemoFolder() const {
    const std::string user = AfxGetUserDataFolder();
    if (user.empty()) {
        const COrvaneDoc* doc = GetDocument();
        return doc ? doc->GetInstallPath() : CString("");
    }
    return CString((user + "/Demos/").c_str());
}

CString COrvaneView::GetKitDemoFolder() const {
    const COrvaneDoc* doc = GetDocument();
    return (doc ? doc->GetInstallPath() : CString("")) + "Demos\\";
}

void COrvaneView::StartDemoRecording() {
    if (DemoStream) return;
    const CString folder = GetDemoFolder();
    CString path;
    int number = 0;
    for (; number < 1000; ++number) {
        path.Format("%sdemo%0*d.dat", folder.GetString(), 2, number);
        if (!AfxPathExists(path)) break;
    }
    if (number == 1000) {
        ShowMessage("ERROR: The battle is not recorded: the folder %s holds demo00.dat to demo999.dat already.",
                    AfxResolvePath(folder).c_str());
        return;
    }
    const std::string real = AfxResolvePathForWrite(path);
    std::FILE* f = std::fopen(real.c_str(), "wb");
    if (!f) {
        const int why = errno;
        ShowMessage("ERROR: The demo %s cannot be made: %s. The battle is not recorded.", real.c_str(),
                    std::strerror(why));
        RecordBattle = 0;
        ShowRecordSwitch();
        return;
    }
    DemoStream = f;
    DemoWriteError = 0;
    DemoPath = path;
    Recording = 1;
    if (!m_pDemoSinkLink) m_pDemoSinkLink = std::make_unique<CViewDemoSink>(*this);
    DemoSink = m_pDemoSinkLink.get();
    // The local player's name first on the host.
    const CString first = IsHost ? LobbyName : OpponentName;
    const CString second = IsHost ? OpponentName : LobbyName;
    NoRecords = 1;
    if (!WriteDemoRecord(*this, EncodeDemoDescription(first, second, GetBattlefieldName(BattleMap)))) return;
    DemoMark = std::ftell(f);
    if (!Channels[0].Active) SetTimerInterval1(50);
}

BOOL COrvaneView::RecordDemoScenario(const char* scenarioPath) {
    if (!DemoStream) return FALSE;
    std::FILE* in = std::fopen(AfxResolvePath(scenarioPath).c_str(), "rb");
    if (!in) return FALSE;
    std::error_code ec;
    const auto size = std::filesystem::file_size(AfxResolvePath(scenarioPath), ec);
    if (ec || size > DemoFormat::kMaxScenarioBytes) {
        std::fclose(in);
        return FALSE;
    }
    std::fseek(DemoStream, DemoMark, SEEK_SET);
    BOOL whole = WriteDemoRecord(*this, EncodeDemoScenarioHead(BattleSeed, BattleClans[0], BattleClans[1], uint32_t(size)));
    uint64_t copied = 0;
    char block[4096];
    while (whole && copied < size) {
        const size_t n = std::fread(block, 1, sizeof block, in);
        if (n == 0 || !WriteDemoRecord(*this, reinterpret_cast<const BYTE*>(block), n)) break;
        copied += n;
    }
    std::fclose(in);
    return whole && copied == size;
}

void COrvaneView::RecordExchangedScenario() {
    if (!Recording) return;
    const CString* newest = TempFiles.IsEmpty() ? nullptr : TempFiles.GetAt(TempFiles.GetCount() - 1);
    if (!newest || !RecordDemoScenario(*newest)) {
        // A write that failed has said so already, and stopped.
        if (DemoStream)
            PrintSpelledMessage("ERROR: The battle's scenario %s cannot be copied into the demo %s; the battle is "
                                "not recorded.",
                                newest ? PathToTell(AfxResolvePath(*newest)).c_str() : "(none)",
                                PathToTell(AfxResolvePath(DemoPath)).c_str());
        StopDemoRecording();
    }
}

void COrvaneView::RecordDemoArmies() {
    if (!DemoStream) return;
    CDemoSetup setup;
    setup.battleNumber = uint32_t(BattleNumber);
    setup.armySeed = BattleSeed;
    setup.viewedSide0 = LocalSide == 0 ? 1 : 0;
    for (int side = 0; side < 2; ++side) {
        const CArmy* army = Armies[side];
        CDemoArmy& out = setup.armies[side];
        if (!army) continue;
        out.formation = army->m_formation ? uint32_t(army->m_formation->m_nID) : 0;
        for (int i = 0; i < DemoFormat::kSlots; ++i) {
            const CDivision* d = const_cast<CArmy*>(army)->GetDivision(i, FALSE);
            if (!d || !d->m_general) continue;
            out.slots[i].general = uint32_t(d->m_general->id);
            out.slots[i].state = uint32_t(d->m_general->state);
        }
        out.tactic = uint32_t(army->m_detachmentMode);
    }
    setup.battleMap = BattleMap;
    setup.clockTime = BattleDate.time;
    setup.clockYearOffset = BattleDate.yearOffset;
    setup.connected = IsConnected() ? 1 : 0;
    std::vector<BYTE> record = EncodeDemoArmies(setup);
    const std::vector<BYTE> clock = EncodeDemoClock(setup);
    record.insert(record.end(), clock.begin(), clock.end());
    if (WriteDemoRecord(*this, record)) NoRecords = 0;
}

void COrvaneView::RecordDemoOrder(int divisionNumber, const CObjective& order, int side, uint32_t tick, BYTE flagA,
                                  BYTE flagB, BYTE flagC, BYTE flagD) {
    if (!DemoStream) return;
    const int32_t fields[9] = {order.m_type,   order.m_x,      order.m_y,      order.m_targetId, order.m_facing,
                               order.m_extra1, order.m_extra2, order.m_extra3, order.m_extra4};
    WriteDemoRecord(*this, EncodeDemoDivisionOrder(divisionNumber, fields, side, tick, flagA, flagB, flagC, flagD));
}

void COrvaneView::RecordDemoChat(const char* text) {
    // Lines said before the armies are written have no tick of the battle,
    // and between the scenario and the armies they would break the file.
    if (!DemoStream || NoRecords) return;
    WriteDemoRecord(*this, EncodeDemoChat(BattleTick, CString(text)));
}

void COrvaneView::RecordDemoCamera() {
    if (!DemoStream || GameMode != MODE_BATTLE) return;
    // The file holds a record now: stopped, it is kept.
    if (WriteDemoRecord(*this, EncodeDemoCamera(BattleTick, (m_rcVisible.left + m_rcVisible.right) / 2,
                                                (m_rcVisible.top + m_rcVisible.bottom) / 2)))
        NoRecords = 0;
}

void COrvaneView::StopDemoRecording() {
    bool kept = false;
    int failed = 0;
    std::string shown;
    if (DemoStream) {
        std::FILE* f = DemoStream;
        // The end record, and the file on the disk before it counts as
        // ended, as every other file the game writes. A demo a crash or a
        // failed write cut short has no end record, and its playback says
        // so.
        if (!DemoWriteError) WriteDemoRecord(*this, EncodeDemoEnd(BattleTick));
        // A failed end record stopped the recording already.
        if (!DemoStream) return;
        failed = DemoWriteError;
        if (!failed && ::fsync(fileno(f)) != 0 && errno != EINVAL) failed = errno;
        if (std::fclose(f) != 0 && !failed) failed = errno;
        DemoStream = nullptr;
        shown = AfxResolvePath(DemoPath);
        // A battle that never began holds nothing to play: the file goes.
        if (NoRecords) std::remove(shown.c_str());
        kept = !NoRecords;
    }
    DemoWriteError = 0;
    DemoSink = nullptr;
    DemoMark = -1;
    const BYTE was = Recording;
    Recording = 0;
    // However it stopped (the switch, the console key, a scenario that
    // could not be copied), the roster's switch no longer shows it on.
    RecordBattle = 0;
    ShowRecordSwitch();
    if (failed) {
        // The battle's log while a battle shows, the path told in its own
        // spelling; a box where no log is seen.
        const bool logged = !ClosingView && GameMode == MODE_BATTLE;
        const std::string named = logged ? PathToTell(shown) : shown;
        CString text;
        if (kept)
            text.Format("ERROR: The demo %s could not be written: %s. Recording stopped; the demo holds the battle "
                        "only up to there, and its playback says it is cut short.",
                        named.c_str(), std::strerror(failed));
        else
            text.Format("ERROR: The demo %s could not be written: %s. Recording cancelled; the file is removed.",
                        named.c_str(), std::strerror(failed));
        if (logged) AddMessage(text, TRUE);
        else ShowMessage("%s", text.GetString());
        return;
    }
    // Only a recording that left no demo behind was cancelled; one whose
    // battle so far is kept (and listed) has stopped.
    if (was && !ClosingView && GameMode != MODE_AFTER_BATTLE) AddMessage(kept ? "Recording stopped" : "Recording cancelled");
}
