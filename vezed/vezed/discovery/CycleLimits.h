#pragma once

#include "common/utils/FileDownloader.h"

#include <cstddef>
#include <cstdint>

namespace vezed::discovery {

// What one discovery cycle takes in at most. Answers come from anyone on the network, so every
// count they steer is bounded; the defaults are far above any plant we know of. What lies
// beyond a bound is dropped and reported once per cycle.
struct CycleLimits {
    static constexpr std::size_t DEFAULT_APPLICATIONS = 256;
    static constexpr std::size_t DEFAULT_SERVICES_PER_APPLICATION = 16;
    static constexpr std::size_t DEFAULT_DESCRIPTORS_PER_SERVICE = 16;
    static constexpr std::uint64_t DEFAULT_DESCRIPTOR_BYTES = common::utils::MEMORY_BODY_LIMIT;
    static constexpr std::size_t DEFAULT_DOWNLOAD_THREADS = 4;
    static constexpr std::size_t DEFAULT_PROBE_THREADS = 16;

    std::size_t applications = DEFAULT_APPLICATIONS;
    std::size_t servicesPerApplication = DEFAULT_SERVICES_PER_APPLICATION;
    std::size_t descriptorsPerService = DEFAULT_DESCRIPTORS_PER_SERVICE;
    std::uint64_t descriptorBytes = DEFAULT_DESCRIPTOR_BYTES;
    // Descriptor downloads of one service run side by side on at most this many threads.
    std::size_t downloadThreads = DEFAULT_DOWNLOAD_THREADS;
    // Services are probed side by side on at most this many threads, so that services which
    // accept and never answer wait out their time-outs together rather than in turn.
    std::size_t probeThreads = DEFAULT_PROBE_THREADS;
};

} // namespace vezed::discovery
