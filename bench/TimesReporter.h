#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace lantu {

// The console reporter of a benchmark program that also keeps each benchmark's wall time per iteration and
// hands them to the program's summary once every run is done (where it prints its ratios to the baseline).
// Main thread only.
class TimesReporter final : public benchmark::ConsoleReporter
{
public:
    // Seconds per iteration by benchmark name ("BM_...").
    using Times = std::map<std::string, double>;

    explicit TimesReporter(std::function<void(const Times&)> summary);

    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    std::function<void(const Times&)> m_summary;
    Times m_times;
};

} // namespace lantu
