#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lantu {

// Times a step of ours beside the same work done by its baselines, in rounds that run every contestant once
// in turn, forwards in one round and backwards in the next, so that whatever else the machine is doing in a
// round weighs on all of them alike. Rounds go on until, for every awaited figure, the median of the rounds'
// ratios of ours to each baseline is known to within a share of itself, or the time budget is spent. The
// spread printed is the 95% confidence interval of a median read from the sorted rounds (the binomial
// order-statistic interval), which holds however the times are spread and is not pulled by a few rounds that
// another process slowed down. Main thread only.
class AlternatingRuns final
{
public:
    // One contestant's run of the work in a round, returning the seconds of each figure in the figures'
    // order; what it does before or after its timers is not counted.
    using Step = std::function<std::vector<double>()>;

    struct Contestant
    {
        std::string name;
        Step step;
    };

    struct Figure
    {
        std::string name;
        // Rounds go on until this figure's ratios settle; one that is the worst of many moments (a scroll's
        // slowest step) or that waits for the disk is reported with its interval but waited for only as long
        // as the others.
        bool awaited = true;
    };

    struct Settings
    {
        int warmUpRounds = 3; // run first and not counted
        int minRounds = 15;
        // The machine's load changes over seconds: rounds over a few of them meet more of its states, so that
        // one run's figures agree with the next run's.
        double minSeconds = 5;
        double precision = 0.02; // the largest half-width of a ratio's interval, as a share of the ratio
        double budgetSeconds = 30; // for the counted rounds
    };

    // The first contestant is ours, the others its baselines.
    AlternatingRuns(
        std::string title, std::vector<Figure> figures, std::vector<Contestant> contestants, const Settings& settings);

    // The seconds work takes, as a step of one figure returns them.
    static std::vector<double> timed(const std::function<void()>& work);

    // Runs the rounds and prints every contestant's medians and ours over each baseline, and whether the
    // ratios settled within the budget.
    void run();

private:
    struct Median
    {
        double value = 0;
        double low = 0;
        double high = 0;
    };

    void runRound(int round, bool counted);
    bool settled() const;
    void print(int rounds, double seconds, bool settled) const;
    std::vector<double> ratios(size_t figure, size_t baseline) const;
    static Median median(std::vector<double> values);

    std::string m_title;
    std::vector<Figure> m_figures;
    std::vector<Contestant> m_contestants;
    Settings m_settings;
    // Seconds by contestant, figure and round.
    std::vector<std::vector<std::vector<double>>> m_seconds;
};

} // namespace lantu
