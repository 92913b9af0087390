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
// Each size plays the seed whose battle lasted longest past the last timed
// tick (1,100) when it was picked, for a wide margin as the battle's rules
// change: a battle that ends sooner cannot time its ticks. The benchmark
// then fails naming the battle and the tick it ended at, and lists the
// seeds whose battles of that size still last, to pick from.
#include <benchmark/benchmark.h>

#include <string>

#include "battle/BattleRunner.h"
#include "bench/KitField.h"

namespace {
constexpr uint32_t kEngaged = 600;
constexpr uint32_t kTimedTicks = 500;
constexpr uint32_t kLastTimed = kEngaged + kTimedTicks;
// The seeds looked at for a battle that lasts, when the chosen one does not.
constexpr uint32_t kSeedsToTry = 12;

struct Battle {
    int divisions;
    bool computer;
    uint32_t seed;
};

// When picked again for the divisions' own formations, the scripted
// battles of 4 and 8 divisions were still on at tick 2,100. The other four
// were picked earlier, when they ended at 1,499 (scripted, 15) and 3,452,
// 2,791 and 2,723 (under the computer); all six still last past the last
// timed tick.
constexpr Battle kBattles[] = {{4, false, 6}, {8, false, 5}, {15, false, 1},
                               {4, true, 4},  {8, true, 4},  {15, true, 2}};

const Battle& BattleOf(int divisions, bool computer) {
    for (const Battle& b : kBattles)
        if (b.divisions == divisions && b.computer == computer) return b;
    return kBattles[0];
}

std::string Describe(const Battle& b) {
    return "the battle of " + std::to_string(b.divisions) + " divisions a side on A1M " +
           (b.computer ? "under the computer" : "attacking across") + ", seed " + std::to_string(b.seed);
}

bool Load(CBattleRunner& run, const Battle& b, std::string& error) {
    CBattleSetupSpec spec;
    std::string data = bench::KitData();  // the kit's "Data/" folder
    spec.kitFolder = data.empty() ? "" : data.substr(0, data.size() - 6);
    spec.divisionsPerSide = b.divisions;
    spec.seed = b.seed;
    spec.computer[0] = spec.computer[1] = b.computer;
    if (!run.Load(spec, error)) return false;
    if (!b.computer) run.ScriptAttackAcross(1);
    return true;
}

// The seeds whose battle of this size and command lasts past the last
// timed tick, with the tick each ended at ("3 (ended at 1,323)").
std::string LastingSeeds(Battle b) {
    std::string found;
    for (b.seed = 1; b.seed <= kSeedsToTry; ++b.seed) {
        CBattleRunner run;
        std::string error;
        if (!Load(run, b, error)) break;
        const CBattleResult r = run.Run(kLastTimed + 1000);
        if (r.ticks <= kLastTimed) continue;
        found += (found.empty() ? "" : ", ") + std::to_string(b.seed) +
                 (r.ended ? " (ended at " + std::to_string(r.ticks) + ")" : " (still on at " + std::to_string(r.ticks) + ")");
    }
    return found.empty() ? "none of seeds 1 to " + std::to_string(kSeedsToTry) : found;
}

void TimeTicks(benchmark::State& state, bool computer) {
    const Battle& battle = BattleOf(int(state.range(0)), computer);
    // Every run reports the same counters, failed or not (the CSV report
    // needs them all).
    state.counters["units"] = 0;
    state.counters["on field"] = 0;
    state.SetLabel("seed " + std::to_string(battle.seed));
    std::string failure;
    {
        CBattleRunner run;
        std::string error;
        if (!Load(run, battle, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        CBattleResult opening = run.Run(kEngaged);
        if (opening.ended) failure = " ended at tick " + std::to_string(opening.ticks) + ", before the lines met";
        for (auto _ : state) {
            if (!failure.empty()) break;
            if (!run.Step())
                failure = " ended at tick " + std::to_string(run.Result().ticks) + ", before the last timed tick " +
                          std::to_string(kLastTimed);
        }
        state.counters["units"] = run.UnitCount();
        state.counters["on field"] = run.UnitsOnField();
    }
    if (failure.empty()) return;
    const std::string message = Describe(battle) + failure + "; seeds whose battle lasts: " + LastingSeeds(battle) +
                                " (set it in kBattles of bench/battle.cpp)";
    state.SkipWithError(message.c_str());
}

void BM_BattleTick(benchmark::State& state) { TimeTicks(state, false); }
void BM_BattleTickUnderAI(benchmark::State& state) { TimeTicks(state, true); }
BENCHMARK(BM_BattleTick)->Arg(4)->Arg(8)->Arg(15)->Iterations(kTimedTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleTickUnderAI)->Arg(4)->Arg(8)->Arg(15)->Iterations(kTimedTicks)->Unit(benchmark::kMicrosecond);
}  // namespace
