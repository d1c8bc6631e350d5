/*
 * Passes every run on to the console table and keeps each iteration run's wall seconds per
 * iteration by function name. Once the console reporter has finished, it hands that map to the
 * summary.
 */
#include "bench/TimesReporter.h"

#include <utility>

namespace lantu {

TimesReporter::TimesReporter(std::function<void(const Times&)> summary)
    : m_summary(std::move(summary))
{
}

void TimesReporter::ReportRuns(const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        // Aggregate rows and failed runs are skipped; a later repetition overwrites an earlier
        // one.
        if (!run.error_occurred && run.iterations > 0 && run.run_type == Run::RT_Iteration)
            m_times[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    }
}

void TimesReporter::Finalize()
{
    ConsoleReporter::Finalize();
    if (m_summary)
        m_summary(m_times);
}

} // namespace lantu
