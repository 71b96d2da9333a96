#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vezed {

// The type of the events a ThreadHandOver posts to its receiver.
QEvent::Type threadHandOverEventType();

// The one way a worker thread's results reach an object's thread (the GUI thread's objects
// above all): items wait in a list under a lock, and the first item of a batch posts one event
// to the receiver, on whose arrival `take` gets everything added up to then, in the order
// added. The receiver passes its custom events to handle() first.
//
// The event is posted under the lock and recognised under it by its address alone, never by
// reading it, so whatever a sender wrote before adding is visibly ordered before its use, also
// to ThreadSanitizer, which cannot see the locks inside the Qt libraries (a plain queued
// connection looks like a race to it). Comparing addresses also lets one receiver own several
// hand-overs. Nothing here writes a log record, so a log sink may use it.
//
// Once the hand-over is gone, nothing more reaches the receiver: what waits is dropped, and
// whatever a sender() handle adds later is dropped where it is added, so a worker may outlive
// the receiver. Make it the receiver's last member: it goes first, before what its items use.
// A batch added while a take runs is taken after it, also when the take spins an event loop.
template <typename Item>
class ThreadHandOver {
    struct Queue;

public:
    using Take = std::function<void(std::vector<Item> &items)>;

    // What a worker keeps to add with; copyable, and safe to use after the hand-over is gone.
    class Sender {
    public:
        Sender() = default;

        // Any thread. Whether the item will reach the receiver's thread: false once the
        // hand-over is gone (the item is then dropped on the calling thread).
        bool add(Item item) const { return m_queue && m_queue->add(std::move(item)); }

    private:
        friend class ThreadHandOver;
        explicit Sender(std::shared_ptr<Queue> queue) : m_queue(std::move(queue)) {}

        std::shared_ptr<Queue> m_queue;
    };

    ThreadHandOver(QObject *receiver, Take take) : m_queue(std::make_shared<Queue>(receiver, std::move(take))) {}
    ~ThreadHandOver() { m_queue->close(); }

    ThreadHandOver(const ThreadHandOver &) = delete;
    ThreadHandOver &operator=(const ThreadHandOver &) = delete;

    // Any thread, while the hand-over exists (a worker that may outlive it adds through a Sender).
    void add(Item item) { m_queue->add(std::move(item)); }

    Sender sender() const { return Sender(m_queue); }

    // On the receiver's thread: takes the waiting items when `event` is this hand-over's, and
    // returns whether it was. The receiver may be destroyed by its own take.
    bool handle(QEvent *event)
    {
        // The take may destroy the receiver, and this with it.
        const std::shared_ptr<Queue> queue = m_queue;
        return queue->handle(event);
    }

private:
    struct Queue {
        Queue(QObject *receiver_, Take take_) : receiver(receiver_), take(std::move(take_)) {}

        bool add(Item item)
        {
            std::lock_guard lock(mutex);
            if (receiver == nullptr) {
                return false;
            }
            items.push_back(std::move(item));
            if (pending == nullptr) {
                pending = new QEvent(threadHandOverEventType());
                QCoreApplication::postEvent(receiver, pending);
            }
            return true;
        }

        bool handle(QEvent *event)
        {
            // Before the lock: what a take leaves is let go outside it (a destructor may log,
            // and the log may hand over).
            std::vector<Item> batch;
            std::unique_lock lock(mutex);
            // The event was made on a sending thread: only its address is looked at.
            if (event != pending || receiver == nullptr) {
                return false;
            }
            pending = nullptr;
            if (taking) {
                // A take further up this thread's stack spins an event loop: it takes these
                // after its own batch, so the order stays.
                takeAgain = true;
                return true;
            }
            taking = true;
            do {
                takeAgain = false;
                batch.swap(items);
                // The next batch is likely as large: room for it now spares the sender the
                // regrowth.
                items.reserve(batch.size());
                if (batch.empty()) {
                    continue;
                }
                lock.unlock();
                take(batch);
                batch.clear();
                lock.lock();
            } while (takeAgain && receiver != nullptr);
            taking = false;
            return true;
        }

        // The receiver's thread, when the hand-over goes.
        void close()
        {
            std::vector<Item> dropped;
            std::lock_guard lock(mutex);
            receiver = nullptr;
            dropped.swap(items);
            // An event still on its way is the receiver's; Qt deletes it with the receiver.
            pending = nullptr;
        }

        std::mutex mutex;
        QObject *receiver;
        const Take take;
        std::vector<Item> items;
        // Posted and not yet taken; its address is how handle() knows it.
        QEvent *pending = nullptr;
        bool taking = false;
        bool takeAgain = false;
    };

    const std::shared_ptr<Queue> m_queue;
};

// Hand-over of calls: each runs on the receiver's thread, in the order added.
using ThreadCallHandOver = ThreadHandOver<std::function<void()>>;

// The take of a ThreadCallHandOver: runs the calls in order, and no more of them once one has
// destroyed the receiver.
inline ThreadCallHandOver::Take runCallsInOrder(QObject *receiver)
{
    return [receiver](std::vector<std::function<void()>> &calls) {
        const QPointer<QObject> alive(receiver);
        for (const std::function<void()> &call : calls) {
            if (alive.isNull()) {
                return;
            }
            call();
        }
    };
}

} // namespace vezed
