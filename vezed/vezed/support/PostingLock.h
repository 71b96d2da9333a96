#pragma once

#include <mutex>
#include <utility>

namespace vezed {

// Orders the queued calls another thread makes to an object in a way ThreadSanitizer sees too,
// which cannot see the locks of Qt's event queue. The sending thread posts (emits a queued
// signal, makes a queued invokeMethod) inside post(); the receiver calls arrived() first thing
// in its event() override, before anything looks at the event, which was made on the sending
// thread. Qt's own order of delivery is kept.
class PostingLock {
public:
    // Any thread.
    template <typename Post>
    void post(Post &&post)
    {
        std::lock_guard lock(m_mutex);
        std::forward<Post>(post)();
    }

    // The receiver's thread, for every event.
    void arrived() { std::lock_guard lock(m_mutex); }

private:
    std::mutex m_mutex;
};

} // namespace vezed
