#pragma once

#include "SoakFigures.h"
#include "SoakOptions.h"

#include <ostream>

namespace vezedsoak {

// The most the resident size may grow from the start reading to the end one.
inline constexpr double MAX_RESIDENT_RATIO = 1.05;

// Prints the figures with each check and its rule; returns the program's exit code: 0 when
// every check held, 1 otherwise.
int reportSoak(const SoakOptions &options, const SoakFigures &figures, std::ostream &out);

} // namespace vezedsoak
