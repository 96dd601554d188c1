#pragma once

// What every benchmark program here shares: Qt's offscreen platform, and a console
// reporter that remembers each benchmark's time so the program can print, after
// the run, the ratio of ours against its peer.
#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// One open, read and close of /proc/meminfo: the least any memory monitor does per
// sample, and the floor the samplers here are measured against.
inline void readMeminfoOnce()
{
    char buffer[4096];
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    benchmark::DoNotOptimize(n);
}

inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A benchmark run once is taken at its time; one repeated, at the median of its
        // repetitions (reported after them).
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            benchmark::BenchmarkName name = run.run_name;
            name.repetitions.clear(); // "BM_X/repeats:9" is looked for as "BM_X"
            real_[name.str()] = run.GetAdjustedRealTime();
            cpu_[name.str()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per iteration in the benchmark's unit; -1 when it did not run.
    double realTime(const std::string& name) const { return find(real_, name); }
    double cpuTime(const std::string& name) const { return find(cpu_, name); }
    // ours / peer; -1 when either did not run.
    double ratio(const std::string& ours, const std::string& peer) const { return divide(real_, ours, peer); }
    double cpuRatio(const std::string& ours, const std::string& peer) const { return divide(cpu_, ours, peer); }

private:
    using Times = std::map<std::string, double>;
    static double find(const Times& times, const std::string& name)
    {
        const auto found = times.find(name);
        return found == times.end() ? -1 : found->second;
    }
    static double divide(const Times& times, const std::string& ours, const std::string& peer)
    {
        const double a = find(times, ours), b = find(times, peer);
        return a < 0 || b <= 0 ? -1 : a / b;
    }
    Times real_;
    Times cpu_;
};

// Runs every registered benchmark (as the command line selects) through reporter.
inline void runAll(int& argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// One row of the table that bench/run_all.sh gathers from every benchmark: the
// figure, ours and the peer's (in unit), their ratio and the goal. A figure that
// did not run (negative) shows as "-".
inline void tableRow(const char* figure, double ours, double peer, const char* unit, const char* goal)
{
    auto amount = [unit](double v) {
        char text[64];
        if (v < 0)
            std::snprintf(text, sizeof text, "-");
        else
            std::snprintf(text, sizeof text, "%.4g %s", v, unit);
        return std::string(text);
    };
    char ratio[32];
    if (ours < 0 || peer <= 0)
        std::snprintf(ratio, sizeof ratio, "-");
    else
        std::snprintf(ratio, sizeof ratio, "%.2f", ours / peer);
    std::printf("TABLE|%s|%s|%s|%s|%s\n", figure, amount(ours).c_str(), amount(peer).c_str(), ratio, goal);
}

} // namespace bench
