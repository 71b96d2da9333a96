#include "vezed/history/TrendDecimation.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vezed {

namespace {

// Gathers the values of the column being drawn and writes them to the strip when the line
// leaves it.
class StripBuilder {
public:
    StripBuilder(std::vector<TrendStrip> &strips, std::int64_t fromMs, std::int64_t toMs, int columns)
        : m_strips(strips), m_fromMs(fromMs),
          m_scale(static_cast<double>(columns) / static_cast<double>(toMs - fromMs)), m_columns(columns)
    {
    }

    double xOf(std::int64_t ms) const
    {
        return std::clamp(static_cast<double>(ms - m_fromMs) * m_scale, 0.0, static_cast<double>(m_columns));
    }

    void value(std::int64_t ms, double y)
    {
        const double x = xOf(ms);
        const int column = std::min(static_cast<int>(x), m_columns - 1);
        if (!m_held) {
            // A line starts where its first value is, not at its column's edge.
            m_strips.emplace_back();
            m_strips.back().push_back({x, y});
            open(column, y);
            m_held = y;
            return;
        }
        if (column != m_column) {
            flush();
            // The held value enters the new column.
            open(column, *m_held);
        }
        m_min = std::min(m_min, y);
        m_max = std::max(m_max, y);
        if (y == m_min) {
            m_minOrder = ++m_order;
        }
        if (y == m_max) {
            m_maxOrder = ++m_order;
        }
        m_held = y;
    }

    // The line ends at `ms` (a gap starts, or the data ends) with the value it holds.
    void end(std::int64_t ms)
    {
        if (!m_held) {
            return;
        }
        flush();
        add({xOf(ms), *m_held});
        m_held.reset();
    }

private:
    void open(int column, double y)
    {
        m_column = column;
        m_entry = y;
        m_min = m_max = y;
        m_order = 0;
        m_minOrder = m_maxOrder = 0;
    }

    // The column's values at its middle, in the order the line meets them: the value it
    // enters with, the lowest and highest in the order they came, the value it leaves with.
    void flush()
    {
        const double x = m_column + 0.5;
        add({x, m_entry});
        const bool minFirst = m_minOrder <= m_maxOrder;
        add({x, minFirst ? m_min : m_max});
        add({x, minFirst ? m_max : m_min});
        add({x, *m_held});
    }

    void add(TrendVertex vertex)
    {
        TrendStrip &strip = m_strips.back();
        // A line never runs back: a strip that starts right of its column's middle keeps its x.
        if (!strip.empty()) {
            vertex.x = std::max(vertex.x, strip.back().x);
        }
        // Equal neighbours draw nothing more: most columns keep two vertices.
        if (strip.empty() || strip.back() != vertex) {
            strip.push_back(vertex);
        }
    }

    std::vector<TrendStrip> &m_strips;
    const std::int64_t m_fromMs;
    const double m_scale;
    const int m_columns;
    std::optional<double> m_held;
    int m_column = -1;
    double m_entry = 0;
    double m_min = 0;
    double m_max = 0;
    int m_order = 0;
    int m_minOrder = 0;
    int m_maxOrder = 0;
};

} // namespace

std::vector<TrendStrip> decimateTrend(const std::vector<vxrecords::HistoryPoint> &points, std::int64_t fromMs,
                                      std::int64_t toMs, int columns, std::int64_t endMs)
{
    std::vector<TrendStrip> strips;
    if (columns <= 0 || toMs <= fromMs) {
        return strips;
    }
    // Drawn at their wall time: a clock set back leaves records out of time order.
    std::vector<vxrecords::HistoryPoint> ordered = points;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &left, const auto &right) { return left.ms < right.ms; });
    StripBuilder builder(strips, fromMs, toMs, columns);
    for (const vxrecords::HistoryPoint &point : ordered) {
        if (point.ms > toMs) {
            break;
        }
        const std::int64_t ms = std::max(point.ms, fromMs);
        if (point.quality == vxrecords::HistoryQuality::Good && point.value && std::isfinite(*point.value)) {
            builder.value(ms, *point.value);
        } else {
            builder.end(ms);
        }
    }
    builder.end(std::clamp(endMs, fromMs, toMs));
    return strips;
}

} // namespace vezed
