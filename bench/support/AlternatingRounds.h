#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vezedbench {

// The sides of a pair timed in many short rounds, one after the other within each round (the
// order turning from round to round), so that both sides of a round see the same load from the
// machine's other jobs, and a burst of that load spoils a round or two rather than one side of
// a whole run. A ratio is the median over the rounds of the candidate's time against the
// baseline's in the same round: rounds a burst fell on land at either end and are left out.
class AlternatingRounds {
public:
    enum class Clock {
        // For work that stays on the calling thread: the scheduler's gifts to other jobs do not
        // count.
        ThreadCpu,
        // For work that waits on other threads or processes.
        Wall,
    };

    // Runs `count` units of one side's work.
    using Work = std::function<void(std::size_t count)>;

    AlternatingRounds(Clock clock, std::size_t unitsPerRound, std::size_t rounds)
        : m_clock(clock), m_unitsPerRound(unitsPerRound), m_rounds(rounds)
    {
    }

    // Returns the side's index for ratio().
    std::size_t addSide(Work work)
    {
        m_sides.push_back(std::move(work));
        m_seconds.emplace_back();
        return m_sides.size() - 1;
    }

    void run()
    {
        for (std::vector<double> &seconds : m_seconds) {
            seconds.clear();
            seconds.reserve(m_rounds);
        }
        std::vector<std::size_t> order(m_sides.size());
        for (std::size_t round = 0; round < m_rounds; ++round) {
            // Each side goes first, last and in between equally often: a side that warms the
            // caches for the next one does so for each in turn.
            for (std::size_t k = 0; k < order.size(); ++k) {
                order[k] = (round + k) % order.size();
            }
            if (round % 2 == 1) {
                std::reverse(order.begin(), order.end());
            }
            for (const std::size_t side : order) {
                const double start = now();
                m_sides[side](m_unitsPerRound);
                m_seconds[side].push_back(now() - start);
            }
        }
    }

    // The median over the rounds of candidate / baseline.
    double ratio(std::size_t candidate, std::size_t baseline) const
    {
        std::vector<double> ratios;
        ratios.reserve(m_rounds);
        for (std::size_t round = 0; round < m_seconds[candidate].size(); ++round) {
            if (m_seconds[baseline][round] > 0) {
                ratios.push_back(m_seconds[candidate][round] / m_seconds[baseline][round]);
            }
        }
        return median(std::move(ratios));
    }

    // One unit of a side, in seconds: the median round's time divided by its units.
    double secondsPerUnit(std::size_t side) const
    {
        return median(m_seconds[side]) / static_cast<double>(m_unitsPerRound);
    }

    static double median(std::vector<double> values)
    {
        if (values.empty()) {
            return 0;
        }
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

private:
    double now() const
    {
        if (m_clock == Clock::Wall) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        }
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
    }

    Clock m_clock;
    std::size_t m_unitsPerRound;
    std::size_t m_rounds;
    std::vector<Work> m_sides;
    std::vector<std::vector<double>> m_seconds;
};

} // namespace vezedbench
