// The main of every Google Benchmark program of bench/: the benchmarks run
// and report as usual (console, or --benchmark_format=csv / json), and the
// program exits 1, naming them, when any benchmark could not time what it
// names (it skipped with an error: no kit, a battle that ended early...).
// Its figures would be missing or mean something else, and `make bench`
// must say so rather than end as if all were timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passes the runs on to the reporter shown, noting those that failed. The
// CSV report takes its columns from the first runs it is given, and a
// failed run has no counters: its runs are held and given all at once at
// the end, so a failure first does not leave the later runs' counters
// without a column.
class CFailureReporter : public benchmark::BenchmarkReporter {
public:
    CFailureReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown, bool holdRuns)
        : m_shown(std::move(shown)), m_holdRuns(holdRuns) {}
    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) m_failed.push_back(run.benchmark_name() + ": " + run.error_message);
        if (m_holdRuns)
            m_held.insert(m_held.end(), runs.begin(), runs.end());
        else
            m_shown->ReportRuns(runs);
    }
    void Finalize() override {
        if (!m_held.empty()) m_shown->ReportRuns(m_held);
        m_shown->Finalize();
    }
    const std::vector<std::string>& Failed() const { return m_failed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_shown;
    bool m_holdRuns;
    std::vector<Run> m_held;
    std::vector<std::string> m_failed;
};

// The format --benchmark_format asks for (the console by default).
std::string Format(int argc, char** argv) {
    std::string format = "console";
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "--benchmark_format=", 19)) format = argv[i] + 19;
    return format;
}

std::unique_ptr<benchmark::BenchmarkReporter> ShownReporter(const std::string& format) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the library's CSV report stays while it has one
    if (format == "csv") return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
    return std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO)
                                                            ? benchmark::ConsoleReporter::OO_ColorTabular
                                                            : benchmark::ConsoleReporter::OO_Tabular);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string format = Format(argc, argv);  // before Initialize takes the flags out
    CFailureReporter reporter(ShownReporter(format), format == "csv");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Failed().empty()) return 0;
    std::fprintf(stderr, "ERROR: %zu benchmark(s) could not time what they name:\n", reporter.Failed().size());
    for (const std::string& failed : reporter.Failed()) std::fprintf(stderr, "  %s\n", failed.c_str());
    return 1;
}
