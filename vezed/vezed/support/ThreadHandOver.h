#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vezed {

// The event a ThreadHandOver posts to its receiver; it names the hand-over it belongs to.
class ThreadHandOverEvent : public QEvent {
public:
    static QEvent::Type eventType();

    explicit ThreadHandOverEvent(const void *handOver) : QEvent(eventType()), m_handOver(handOver) {}

    const void *handOver() const { return m_handOver; }

private:
    const void *m_handOver;
};

// Hands items from any thread to the thread of `receiver`: they wait in a list under a lock,
// and the first item of a batch posts one event to the receiver, on whose arrival `take` gets
// everything added up to then, in the order added. The receiver passes its custom events to
// handle() first. The event is posted under the lock and taken under it, so whatever the
// sender wrote before adding is visibly ordered before its use (also to ThreadSanitizer, which
// cannot see the locks inside the Qt libraries). Nothing here writes a log record, so a log
// sink may use it. Make it the receiver's last member: it goes first, with what still waits.
// A receiver has one hand-over: a second one's handle() would look at the first one's events
// under its own lock, which does not order that look.
template <typename Item>
class ThreadHandOver {
public:
    using Take = std::function<void(std::vector<Item> &items)>;

    ThreadHandOver(QObject *receiver, Take take) : m_receiver(receiver), m_take(std::move(take)) {}

    ThreadHandOver(const ThreadHandOver &) = delete;
    ThreadHandOver &operator=(const ThreadHandOver &) = delete;

    // Any thread.
    void add(Item item)
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
        if (!m_scheduled) {
            m_scheduled = true;
            QCoreApplication::postEvent(m_receiver, new ThreadHandOverEvent(this));
        }
    }

    // On the receiver's thread: takes the waiting items when `event` is this hand-over's, and
    // returns whether it was.
    bool handle(QEvent *event)
    {
        // The lock comes before the first look at the event: it was made on the sending thread.
        std::unique_lock lock(m_mutex);
        if (event->type() != ThreadHandOverEvent::eventType() ||
            static_cast<const ThreadHandOverEvent *>(event)->handOver() != this) {
            return false;
        }
        std::vector<Item> items;
        items.swap(m_items);
        // The next batch is likely as large: room for it now spares the sender the regrowth.
        m_items.reserve(items.size());
        m_scheduled = false;
        lock.unlock();
        m_take(items);
        return true;
    }

private:
    QObject *const m_receiver;
    const Take m_take;
    std::mutex m_mutex;
    std::vector<Item> m_items;
    bool m_scheduled = false;
};

} // namespace vezed
