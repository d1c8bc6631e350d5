/*
 * Times contestants in alternating rounds and decides when to stop. run() does uncounted warm-up
 * rounds and then counted ones through runRound(), which stores each step's seconds in m_seconds
 * by contestant, figure and round. After each counted round, settled() turns the ratios of
 * contestant 0 to each baseline into a median and interval through median(). print() reports the
 * same medians from the same table, always with index 0 as ours.
 */
#include "bench/AlternatingRuns.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace lantu {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

// Every contestant gets one empty list of seconds per figure. Each counted round appends one value
// to every list, so all lists keep the same length.
AlternatingRuns::AlternatingRuns(
    std::string title, std::vector<Figure> figures, std::vector<Contestant> contestants, const Settings& settings)
    : m_title(std::move(title))
    , m_figures(std::move(figures))
    , m_contestants(std::move(contestants))
    , m_settings(settings)
    , m_seconds(m_contestants.size(), std::vector<std::vector<double>>(m_figures.size()))
{
}

// The result has one element, so it fits only a step of a single figure.
std::vector<double> AlternatingRuns::timed(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return { secondsSince(start) };
}

void AlternatingRuns::run()
{
    for (int round = 0; round < m_settings.warmUpRounds; ++round)
        runRound(round, false);
    // The clock starts after the warm-up, so minSeconds and budgetSeconds count only counted
    // rounds.
    const Clock::time_point start = Clock::now();
    int rounds = 0;
    bool done = false;
    while (!done) {
        runRound(rounds++, true);
        // Because && stops at the first false, settled() runs only once both minimums are met.
        // When the budget ends the loop first, done stays false, and print reports that.
        done = rounds >= m_settings.minRounds && secondsSince(start) >= m_settings.minSeconds && settled();
        if (secondsSince(start) >= m_settings.budgetSeconds)
            break;
    }
    print(rounds, secondsSince(start), done);
}

// Forwards in even rounds and backwards in odd ones, so no contestant always follows the same one.
void AlternatingRuns::runRound(int round, bool counted)
{
    const size_t count = m_contestants.size();
    for (size_t turn = 0; turn < count; ++turn) {
        // With three contestants, even rounds run 0, 1, 2 and odd rounds run 2, 1, 0.
        const size_t index = round % 2 == 0 ? turn : count - 1 - turn;
        const std::vector<double> seconds = m_contestants[index].step();
        if (!counted)
            continue;
        // at() throws when a step returns fewer values than there are figures.
        for (size_t figure = 0; figure < m_figures.size(); ++figure)
            m_seconds[index][figure].push_back(seconds.at(figure));
    }
}

bool AlternatingRuns::settled() const
{
    for (size_t figure = 0; figure < m_figures.size(); ++figure) {
        if (!m_figures[figure].awaited)
            continue;
        for (size_t baseline = 1; baseline < m_contestants.size(); ++baseline) {
            const Median ratio = median(ratios(figure, baseline));
            // Half the interval's width is set against a share of the ratio. At precision 0.02, a
            // median of 1.50 with interval 1.46 - 1.55 has half-width 0.045, which is over 0.03,
            // so rounds go on.
            if ((ratio.high - ratio.low) / 2 > m_settings.precision * ratio.value)
                return false;
        }
    }
    return true;
}

// Ours over the baseline in each round: a load that slows one round's pair slows both of its times.
std::vector<double> AlternatingRuns::ratios(size_t figure, size_t baseline) const
{
    const std::vector<double>& ours = m_seconds[0][figure];
    const std::vector<double>& theirs = m_seconds[baseline][figure];
    std::vector<double> ratios;
    for (size_t round = 0; round < ours.size(); ++round)
        ratios.push_back(theirs[round] > 0 ? ours[round] / theirs[round] : 0);
    return ratios;
}

// The sample median with the ranks n/2 -+ 1.96 sqrt(n)/2 around it, the interval that holds the true median
// with 95% probability whatever the distribution; with few values it is all of them.
AlternatingRuns::Median AlternatingRuns::median(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // With 15 values, half is about 3.80, giving ranks 3 and 13: the interval is values[2] to
    // values[12] and the median is values[7]. With 10 values or fewer the ranks are 1 and n.
    const double half = 1.96 * std::sqrt(double(n)) / 2;
    const auto lowRank = size_t(std::max(1.0, std::floor(double(n) / 2 - half)));
    const auto highRank = size_t(std::min(double(n), std::ceil(double(n) / 2 + 1 + half)));
    // For even n the value is the mean of the two middle values; for odd n both indices name the
    // same one.
    return { (values[(n - 1) / 2] + values[n / 2]) / 2, values[lowRank - 1], values[highRank - 1] };
}

void AlternatingRuns::print(int rounds, double seconds, bool settled) const
{
    std::printf("\n%s: %d rounds in %.1f s, %s\n", m_title.c_str(), rounds, seconds,
        settled ? "settled" : "NOT settled within the budget");
    for (size_t figure = 0; figure < m_figures.size(); ++figure) {
        if (m_figures.size() > 1)
            std::printf("  %s%s\n", m_figures[figure].name.c_str(), m_figures[figure].awaited ? "" : " (not awaited)");
        std::printf("    %-22s %10s   %s\n", "", "median", "95% interval");
        for (size_t index = 0; index < m_contestants.size(); ++index) {
            const Median time = median(m_seconds[index][figure]);
            std::printf("    %-22s %7.3f ms   %.3f - %.3f ms\n", m_contestants[index].name.c_str(), time.value * 1e3,
                time.low * 1e3, time.high * 1e3);
        }
        for (size_t baseline = 1; baseline < m_contestants.size(); ++baseline) {
            const Median ratio = median(ratios(figure, baseline));
            const std::string name = m_contestants[0].name + " / " + m_contestants[baseline].name;
            std::printf("    %-22s %8.3fx   %.3f - %.3f (+-%.1f%%)\n", name.c_str(), ratio.value, ratio.low, ratio.high,
                ratio.value > 0 ? (ratio.high - ratio.low) / 2 / ratio.value * 100 : 0.0);
        }
    }
    std::fflush(stdout);
}

} // namespace lantu
