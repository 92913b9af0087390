// Recording a battle into a demo: the file's head when recording starts, the
// scenario and the armies as the battle is set up, then every order, chat
// line and camera point as it happens, and the end when the battle is left.
// The battle's order queues reach the recorder through IDemoOrderSink.
#include <unistd.h>

#include <cstdio>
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
    void WriteUnitOrder(const BYTE* bytes, int count) override {
        if (!m_view.DemoStream) return;
        std::fwrite(bytes, 1, size_t(count), m_view.DemoStream);
        std::fflush(m_view.DemoStream);
    }

private:
    COrvaneView& m_view;
};

bool Write(std::FILE* f, const std::vector<BYTE>& bytes) {
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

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
    if (number == 1000) return;
    std::FILE* f = std::fopen(AfxResolvePathForWrite(path).c_str(), "wb");
    if (!f) return;
    DemoStream = f;
    DemoPath = path;
    Recording = 1;
    if (!m_pDemoSinkLink) m_pDemoSinkLink = std::make_unique<CViewDemoSink>(*this);
    DemoSink = m_pDemoSinkLink.get();
    // The local player's name first on the host.
    const CString first = IsHost ? LobbyName : OpponentName;
    const CString second = IsHost ? OpponentName : LobbyName;
    Write(f, EncodeDemoDescription(first, second, GetBattlefieldName(BattleMap)));
    std::fflush(f);
    DemoMark = std::ftell(f);
    if (!Channels[0].Active) SetTimerInterval1(50);
    NoRecords = 1;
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
    BOOL whole = Write(DemoStream, EncodeDemoScenarioHead(BattleSeed, BattleClans[0], BattleClans[1], uint32_t(size)));
    uint64_t copied = 0;
    char block[4096];
    while (whole && copied < size) {
        const size_t n = std::fread(block, 1, sizeof block, in);
        if (n == 0 || std::fwrite(block, 1, n, DemoStream) != n) break;
        copied += n;
    }
    std::fclose(in);
    std::fflush(DemoStream);
    return whole && copied == size;
}

void COrvaneView::RecordExchangedScenario() {
    if (!Recording) return;
    const CString* newest = TempFiles.IsEmpty() ? nullptr : TempFiles.GetAt(TempFiles.GetCount() - 1);
    if (!newest || !RecordDemoScenario(*newest)) StopDemoRecording();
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
    Write(DemoStream, EncodeDemoArmies(setup));
    Write(DemoStream, EncodeDemoClock(setup));
    std::fflush(DemoStream);
    NoRecords = 0;
}

void COrvaneView::RecordDemoOrder(int divisionNumber, const CObjective& order, int side, uint32_t tick, BYTE flagA,
                                  BYTE flagB, BYTE flagC, BYTE flagD) {
    if (!DemoStream) return;
    const int32_t fields[9] = {order.m_type,   order.m_x,      order.m_y,      order.m_targetId, order.m_facing,
                               order.m_extra1, order.m_extra2, order.m_extra3, order.m_extra4};
    Write(DemoStream, EncodeDemoDivisionOrder(divisionNumber, fields, side, tick, flagA, flagB, flagC, flagD));
    std::fflush(DemoStream);
}

void COrvaneView::RecordDemoChat(const char* text) {
    // Lines said before the armies are written have no tick of the battle,
    // and between the scenario and the armies they would break the file.
    if (!DemoStream || NoRecords) return;
    Write(DemoStream, EncodeDemoChat(BattleTick, CString(text)));
    std::fflush(DemoStream);
}

void COrvaneView::RecordDemoCamera() {
    if (!DemoStream || GameMode != MODE_BATTLE) return;
    Write(DemoStream, EncodeDemoCamera(BattleTick, (m_rcVisible.left + m_rcVisible.right) / 2,
                                       (m_rcVisible.top + m_rcVisible.bottom) / 2));
    std::fflush(DemoStream);
    // The file holds a record now: stopped, it is kept.
    NoRecords = 0;
}

void COrvaneView::StopDemoRecording() {
    bool kept = false;
    if (DemoStream) {
        Write(DemoStream, EncodeDemoEnd(BattleTick));
        // On the disk before it counts as ended, as every other file the
        // game writes; a demo a crash cut short has no end record, and its
        // playback says so.
        std::fflush(DemoStream);
        ::fsync(fileno(DemoStream));
        std::fclose(DemoStream);
        DemoStream = nullptr;
        // A battle that never began holds nothing to play: the file goes.
        if (NoRecords) std::remove(AfxResolvePath(DemoPath).c_str());
        kept = !NoRecords;
    }
    DemoSink = nullptr;
    DemoMark = -1;
    const BYTE was = Recording;
    Recording = 0;
    // However it stopped (the switch, the console key, a scenario that
    // could not be copied), the roster's switch no longer shows it on.
    RecordBattle = 0;
    ShowRecordSwitch();
    // Only a recording that left no demo behind was cancelled; one whose
    // battle so far is kept (and listed) has stopped.
    if (was && !ClosingView && GameMode != MODE_AFTER_BATTLE) AddMessage(kept ? "Recording stopped" : "Recording cancelled");
}
