// Loading a demo: its bytes read whole and checked (ParseDemo), then every
// recorded order queued for its tick on the battle's order lists, as a
// playback does before the battle starts. A long battle's demo holds tens
// of thousands of orders; the load must grow with their number, not with
// its square. One run times 20,000 and 80,000 records and prints, beside
// the times, "us/record" and, on the larger, "x of 20k": four times the
// records should take about four times as long (a quadratic load took
// sixteen). The figures are the process's CPU time, which a loaded machine
// disturbs less than the wall clock.
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <vector>

#include "Units/Division.h"
#include "battle/ViewArmy.h"
#include "net/DemoFile.h"
#include "platform/afx/MessageBox.h"
#include "shell/OrvaneView.h"

namespace {

// An army that has every division the records name and does nothing with
// its orders: only the load is measured.
class CBenchArmy : public IViewArmy {
public:
    CDivision* FindDivision(int) const override { return &m_division; }
    void SendOrder(CDivision*, CObjective*, BOOL, BOOL) override {}
    void ProcessQueuedDivision(int) override {}
    void BeatDrum() override {}
    void AdvanceFront(BOOL, BOOL, int) override {}
    void OrderAllWithdraw() override {}
    void ApplyFrontStep() override {}
    void RepositionDivisions(const CCommandFormation&) override {}
    void SetVisibilityFactor(double) override {}
    void Update() override {}
    BOOL IsInBattle() const override { return TRUE; }

private:
    mutable CDivision m_division;
};

// A demo of `records` orders, a few to a tick as a battle gives them: most
// division orders, some army commands, both sides.
std::vector<BYTE> MakeDemo(int records) {
    std::vector<BYTE> bytes(DemoFormat::kMagic, DemoFormat::kMagic + 4);
    auto add = [&](const std::vector<BYTE>& part) { bytes.insert(bytes.end(), part.begin(), part.end()); };
    add(EncodeDemoDescription("Ann", "Bob", "A1M"));
    const std::vector<BYTE> scenario(4096, 0x5A);
    add(EncodeDemoScenarioHead(7, 1, 2, uint32_t(scenario.size())));
    add(scenario);
    CDemoSetup setup;
    for (auto& army : setup.armies) army.slots[0] = {1, 0};
    add(EncodeDemoArmies(setup));
    add(EncodeDemoClock(setup));
    const int32_t fields[9] = {256, 1200, 900, -1, 2, -1000, -1000, -1000, -1000};
    for (int i = 0; i < records; ++i) {
        const uint32_t tick = uint32_t(i / 3);
        if (i % 5 == 4) {
            const BYTE unit[DemoFormat::kUnitOrderBytes] = {BYTE(1 | ((i & 1) << 1)), 30, 0, 0, 0, BYTE(tick),
                                                            BYTE(tick >> 8), BYTE(tick >> 16), 0};
            bytes.insert(bytes.end(), unit, unit + sizeof unit);
        } else {
            add(EncodeDemoDivisionOrder(i % 12, fields, i & 1, tick, false, true, false, false));
        }
    }
    add(EncodeDemoEnd(uint32_t(records / 3)));
    return bytes;
}

std::map<int64_t, double>& MicrosPerRecord() {
    static std::map<int64_t, double> seen;
    return seen;
}

void BM_DemoLoad(benchmark::State& state) {
    AfxSetMessageBoxHandler([](const char*, const char*, UINT) { return IDOK; });
    const int records = int(state.range(0));
    const std::vector<BYTE> bytes = MakeDemo(records);
    COrvaneView view;
    CBenchArmy armies[2];
    view.BattleArmies[0] = &armies[0];
    view.BattleArmies[1] = &armies[1];
    double seconds = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        CDemoFile demo;
        CString error;
        if (!ParseDemo(bytes.data(), bytes.size(), demo, error) || int(demo.records.size()) != records) {
            state.SkipWithError("the demo did not read whole");
            return;
        }
        if (view.QueueDemoOrders(demo) != 0 ||
            view.TargetOrders.GetCount() + view.UnitOrders.GetCount() != records) {
            state.SkipWithError("not every order was queued");
            return;
        }
        seconds += double(std::clock() - start) / CLOCKS_PER_SEC;
        state.PauseTiming();
        view.ClearOrderQueues();
        state.ResumeTiming();
    }
    const double perRecord = seconds * 1e6 / double(state.iterations()) / records;
    MicrosPerRecord()[records] = perRecord;
    state.counters["us/record"] = perRecord;
    if (records != 20000 && MicrosPerRecord().count(20000))
        state.counters["x of 20k"] = perRecord * records / (MicrosPerRecord()[20000] * 20000);
    view.BattleArmies[0] = view.BattleArmies[1] = nullptr;
}

}  // namespace

BENCHMARK(BM_DemoLoad)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
