#pragma once
// A console reporter that also remembers each benchmark's time per
// iteration, so a benchmark program can print the ratios of its
// measurements against their references from the same run.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Lumo::Bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark.
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_medians[r.run_name.str()] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "name / reference = ratio" for each pair that ran.
    void printRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const {
        std::printf("\nRatios (time / reference time, same run):\n");
        const auto& times = m_medians.empty() ? m_times : m_medians;
        for (const auto& [name, reference] : pairs) {
            auto a = times.find(name), b = times.find(reference);
            if (a != times.end() && b != times.end() && b->second > 0)
                std::printf("  %-40s / %-40s = %.3f\n", name.c_str(), reference.c_str(),
                            a->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_medians;
};

// Runs the registered benchmarks and prints the ratios.
inline int runWithRatios(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(pairs);
    benchmark::Shutdown();
    return 0;
}

} // namespace Lumo::Bench
