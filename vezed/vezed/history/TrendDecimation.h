#pragma once

#include "vxrecords/HistoryTypes.h"

#include <cstdint>
#include <vector>

namespace vezed {

// A point of a trend line: x in pixel columns from the window's left edge, y the value.
struct TrendVertex {
    double x = 0;
    double y = 0;

    bool operator==(const TrendVertex &) const = default;
};

// One unbroken stretch of a line; a span where the value was stale or unknown lies between two.
using TrendStrip = std::vector<TrendVertex>;

// The lines that draw `points` (one variable's, in record order, led by the value the window
// starts with) in a window of `columns` pixel columns from `fromMs` to `toMs`. A value holds
// until the next one (the store records changes), so a line runs level and steps. Each column
// gets at most its entering, lowest, highest and leaving value, usually two of them: any
// window draws about two vertices a column, and a single-sample spike keeps its peak. The last
// value holds until `endMs` (now, for a live trend), never past the window.
std::vector<TrendStrip> decimateTrend(const std::vector<vxrecords::HistoryPoint> &points, std::int64_t fromMs,
                                      std::int64_t toMs, int columns, std::int64_t endMs);

} // namespace vezed
