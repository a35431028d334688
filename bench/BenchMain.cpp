// Runs the benchmarks and then prints each goal's ratio from the measured
// times, so a run says at once whether the goals hold.
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchRatios.h"

namespace
{

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // The median when repetitions are asked for, the single run otherwise.
            const bool wanted = run.run_type == Run::RT_Iteration ? run.repetitions <= 1
                                                                   : run.aggregate_name == "median";
            if (!wanted || run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            m_figures[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [counter, value] : run.counters)
                m_figures[name + ":" + counter] = value;
        }
    }

    const std::map<std::string, double>& Figures() const { return m_figures; }

private:
    std::map<std::string, double> m_figures;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter.Figures());
    return 0;
}
