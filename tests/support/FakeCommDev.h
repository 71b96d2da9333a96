#pragma once

#include "common/ICommDev.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vezedtest {

// A scripted byte device: records what is sent, hands out queued response pieces, and can
// be told to accept only part of each send or to report nothing at all.
class FakeCommDev : public common::ICommDev {
public:
    std::vector<std::uint8_t> sent;
    std::vector<int> sendCalls;                   // the size asked for in each sendData call
    std::vector<int> sendResults;                 // scripted results; when empty, everything is accepted
    std::deque<std::vector<std::uint8_t>> pieces; // one piece per receive call; empty: time-out
    int receiveCalls = 0;
    std::function<void()> onReceive;  // runs at the start of every receive call
    std::vector<int> receiveTimeouts; // the time-out given to each receive that names one

    int sendData(const void *data, int size) override
    {
        sendCalls.push_back(size);
        int result = size;
        if (!sendResults.empty()) {
            result = std::min(sendResults.front(), size);
            sendResults.erase(sendResults.begin());
        }
        if (result > 0) {
            const auto *bytes = static_cast<const std::uint8_t *>(data);
            sent.insert(sent.end(), bytes, bytes + result);
        }
        return result;
    }

    int receiveAnyData(void *buffer, int size) override
    {
        ++receiveCalls;
        if (onReceive) {
            onReceive();
        }
        if (pieces.empty()) {
            return 0;
        }
        std::vector<std::uint8_t> &piece = pieces.front();
        const int count = std::min(size, static_cast<int>(piece.size()));
        std::memcpy(buffer, piece.data(), static_cast<std::size_t>(count));
        piece.erase(piece.begin(), piece.begin() + count);
        if (piece.empty()) {
            pieces.pop_front();
        }
        return count;
    }

    int receiveData(void *buffer, int size) override { return receiveAnyData(buffer, size); }
    int receiveAnyData(void *buffer, int size, int timeout) override
    {
        receiveTimeouts.push_back(timeout);
        return receiveAnyData(buffer, size);
    }
    int receiveData(void *buffer, int size, int timeout) override
    {
        receiveTimeouts.push_back(timeout);
        return receiveAnyData(buffer, size);
    }
    int flush() override { return 0; }
    int flush(unsigned int) override { return 0; }
    std::string getDescription() const override { return "fake:1"; }

    // Queues `bytes` as pieces of at most `pieceSize` bytes.
    void queueInPieces(const std::vector<std::uint8_t> &bytes, std::size_t pieceSize)
    {
        for (std::size_t i = 0; i < bytes.size(); i += pieceSize) {
            const std::size_t end = std::min(bytes.size(), i + pieceSize);
            pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                bytes.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
};

} // namespace vezedtest
