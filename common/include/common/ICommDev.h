#pragma once

#include <string>

namespace common {

// A byte device the server protocol talks through: a TCP connection in the program, a fake in
// tests. All time-outs are in milliseconds.
class ICommDev {
public:
    virtual ~ICommDev() = default;

    // Sends at most one piece of the data; callers loop until everything is out. A result of
    // 0 or less means nothing went out.
    virtual int sendData(const void *data, int size) = 0;

    // Reads whatever is there (1 to size bytes), or returns 0 when the device's own time-out
    // passes with nothing to read. A closed connection is an exception, never 0.
    virtual int receiveAnyData(void *buffer, int size) = 0;

    // Reads until size bytes are in or a time-out cuts it short; returns the count.
    virtual int receiveData(void *buffer, int size) = 0;

    virtual int receiveAnyData(void *buffer, int size, int timeout) = 0;
    virtual int receiveData(void *buffer, int size, int timeout) = 0;

    // Drops pending input; returns the last read's result (0).
    virtual int flush() = 0;
    virtual int flush(unsigned int timeout) = 0;

    // Names the peer in log records and error texts.
    virtual std::string getDescription() const = 0;
};

} // namespace common
