// One battle tick with two armies engaged on a kit battlefield (A1M, the
// clans of "Default.STE"), at a quarter, half and the whole of fifteen
// divisions a side. In the first benchmark every division attacks across
// the field and the clock starts once the lines have met (tick 600), for
// 500 ticks of fighting; in the second both armies are under the
// computer's command (each thinks every ten ticks, deploys into its
// formation and orders its divisions), timed from tick 600 as they close
// and meet. The counters give the units of the battle and those on the
// field, so the growth can be read against them. Run from the build
// folder, or with VELMOR_KIT naming the kit.
//
// The seed is one whose battles all last past the last timed tick (1,100)
// at every size, scripted and under the computer (the shortest, the
// scripted four divisions a side, ends at tick 1,259): a battle that ends
// sooner cannot time its ticks, and the benchmark then fails saying at
// which tick it ended, rather than timing a finished battle.
#include <benchmark/benchmark.h>

#include <string>

#include "battle/BattleRunner.h"
#include "bench/KitField.h"

namespace {
constexpr uint32_t kEngaged = 600;
constexpr uint32_t kTimedTicks = 500;
constexpr uint32_t kSeed = 1;

void TimeTicks(benchmark::State& state, bool computer) {
    CBattleRunner run;
    CBattleSetupSpec spec;
    std::string data = bench::KitData();  // the kit's "Data/" folder
    spec.kitFolder = data.empty() ? "" : data.substr(0, data.size() - 6);
    spec.divisionsPerSide = int(state.range(0));
    spec.seed = kSeed;
    spec.computer[0] = spec.computer[1] = computer;
    std::string error;
    if (!run.Load(spec, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!computer) run.ScriptAttackAcross(1);
    if (run.Run(kEngaged).ended) {
        state.SkipWithError("the battle ended before the lines met");
        return;
    }
    for (auto _ : state) {
        if (!run.Step()) {
            const std::string ended = "the battle ended at tick " + std::to_string(run.Result().ticks);
            state.SkipWithError(ended.c_str());
            return;
        }
    }
    state.counters["units"] = run.UnitCount();
    state.counters["on field"] = run.UnitsOnField();
}

void BM_BattleTick(benchmark::State& state) { TimeTicks(state, false); }
void BM_BattleTickUnderAI(benchmark::State& state) { TimeTicks(state, true); }
BENCHMARK(BM_BattleTick)->Arg(4)->Arg(8)->Arg(15)->Iterations(kTimedTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleTickUnderAI)->Arg(4)->Arg(8)->Arg(15)->Iterations(kTimedTicks)->Unit(benchmark::kMicrosecond);
}  // namespace
