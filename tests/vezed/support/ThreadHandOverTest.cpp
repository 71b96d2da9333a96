// The hand-over that brings what worker threads find to an object's thread: each sender's
// order, nothing for a receiver that is gone (also from a worker that outlives it, or when a
// take destroys its own receiver), and no batch lost or overtaken while another is being taken.
#include "vezed/support/ThreadHandOver.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using vezed::ThreadCallHandOver;
using vezed::ThreadHandOver;

namespace {

// A number from one sender.
struct Numbered {
    int sender;
    int number;
};

constexpr int WAIT_MS = 20000;

// A receiver as the program's are: the hand-over is its last member and sees its custom events
// first.
template <typename Item>
class Receiver : public QObject {
public:
    explicit Receiver(typename ThreadHandOver<Item>::Take take) : handOver(this, std::move(take)) {}

    ThreadHandOver<Item> handOver;

protected:
    void customEvent(QEvent *event) override
    {
        if (!handOver.handle(event)) {
            QObject::customEvent(event);
        }
    }
};

class CallReceiver : public Receiver<std::function<void()>> {
public:
    CallReceiver() : Receiver(vezed::runCallsInOrder(this)) {}
};

} // namespace

class ThreadHandOverTest : public QObject {
    Q_OBJECT

private slots:
    void keepsEachSendersOrder_data();
    void keepsEachSendersOrder();
    void deliversNothingOnceTheReceiverIsGone_data();
    void deliversNothingOnceTheReceiverIsGone();
    void takesABatchAddedDuringATakeAfterIt_data();
    void takesABatchAddedDuringATakeAfterIt();
};

void ThreadHandOverTest::keepsEachSendersOrder_data()
{
    QTest::addColumn<int>("senders");
    QTest::addColumn<bool>("throughHandles");
    QTest::newRow("one thread") << 1 << false;
    QTest::newRow("four threads") << 4 << false;
    QTest::newRow("four threads, each with its handle") << 4 << true;
}

void ThreadHandOverTest::keepsEachSendersOrder()
{
    QFETCH(int, senders);
    QFETCH(bool, throughHandles);
    constexpr int ITEMS_EACH = 20000;
    std::vector<std::vector<int>> received(static_cast<std::size_t>(senders));
    int total = 0;
    std::atomic<int> refused{0};
    Receiver<Numbered> receiver([&](std::vector<Numbered> &items) {
        for (const Numbered &item : items) {
            received[static_cast<std::size_t>(item.sender)].push_back(item.number);
        }
        total += static_cast<int>(items.size());
    });
    {
        std::vector<std::jthread> threads;
        for (int sender = 0; sender < senders; ++sender) {
            threads.emplace_back([&receiver, &refused, sender, throughHandles, handle = receiver.handOver.sender()] {
                for (int number = 0; number < ITEMS_EACH; ++number) {
                    if (throughHandles) {
                        refused += handle.add({sender, number}) ? 0 : 1;
                    } else {
                        receiver.handOver.add({sender, number});
                    }
                }
            });
        }
        // Taken while the senders still add: batches of every size.
        QTRY_COMPARE_WITH_TIMEOUT(total, senders * ITEMS_EACH, WAIT_MS);
    }
    QCOMPARE(refused.load(), 0);
    std::vector<int> expected(ITEMS_EACH);
    for (int number = 0; number < ITEMS_EACH; ++number) {
        expected[static_cast<std::size_t>(number)] = number;
    }
    for (const std::vector<int> &numbers : received) {
        QVERIFY(numbers == expected);
    }
}

// How the receiver goes while something is on its way to it.
enum class Going { WithABatchPending, WhileAWorkerAdds, ByItsOwnTake };

void ThreadHandOverTest::deliversNothingOnceTheReceiverIsGone_data()
{
    QTest::addColumn<Going>("going");
    QTest::newRow("with a batch pending") << Going::WithABatchPending;
    QTest::newRow("while a worker adds") << Going::WhileAWorkerAdds;
    QTest::newRow("by its own take") << Going::ByItsOwnTake;
}

void ThreadHandOverTest::deliversNothingOnceTheReceiverIsGone()
{
    QFETCH(Going, going);
    std::atomic<int> ranAfterwards{0};
    bool gone = false;
    auto *receiver = new CallReceiver;
    connect(receiver, &QObject::destroyed, this, [&gone] { gone = true; });
    ThreadCallHandOver::Sender handle = receiver->handOver.sender();
    std::atomic<int> added{0};
    std::atomic<int> addedAfterwards{0};
    std::jthread worker;

    switch (going) {
    case Going::WithABatchPending:
        receiver->handOver.add([&ranAfterwards] { ++ranAfterwards; });
        QVERIFY(handle.add([&ranAfterwards] { ++ranAfterwards; }));
        delete receiver;
        break;
    case Going::WhileAWorkerAdds:
        worker = std::jthread([&] {
            // Until it has been turned away a while, and never beyond the wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
            while (addedAfterwards < 100 && std::chrono::steady_clock::now() < deadline) {
                if (handle.add([&ranAfterwards, &gone] { ranAfterwards += gone ? 1 : 0; })) {
                    ++added;
                } else {
                    ++addedAfterwards;
                }
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(added > 100, WAIT_MS);
        delete receiver;
        worker.join();
        QCOMPARE(addedAfterwards.load(), 100);
        break;
    case Going::ByItsOwnTake:
        receiver->handOver.add([receiver] { delete receiver; });
        receiver->handOver.add([&ranAfterwards] { ++ranAfterwards; });
        QTRY_VERIFY_WITH_TIMEOUT(gone, WAIT_MS);
        break;
    }

    QVERIFY(gone);
    // Whatever a worker still adds goes nowhere, and nothing waiting arrives.
    QVERIFY(!handle.add([&ranAfterwards] { ++ranAfterwards; }));
    QCoreApplication::sendPostedEvents();
    QTest::qWait(50);
    QCOMPARE(ranAfterwards.load(), 0);
}

void ThreadHandOverTest::takesABatchAddedDuringATakeAfterIt_data()
{
    QTest::addColumn<bool>("takeSpinsTheEventLoop");
    QTest::newRow("the take returns first") << false;
    QTest::newRow("the take spins the event loop") << true;
}

void ThreadHandOverTest::takesABatchAddedDuringATakeAfterIt()
{
    QFETCH(bool, takeSpinsTheEventLoop);
    std::vector<int> taken;
    Receiver<int> *self = nullptr;
    Receiver<int> receiver([&](std::vector<int> &items) {
        for (int item : items) {
            taken.push_back(item);
            if (item == 1) {
                // Another thread adds while this batch is being taken.
                std::jthread([self] { self->handOver.add(2); }).join();
                if (takeSpinsTheEventLoop) {
                    QCoreApplication::processEvents();
                }
                taken.push_back(-1);
            }
        }
    });
    self = &receiver;
    receiver.handOver.add(1);
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t{3}, WAIT_MS);
    QCOMPARE(taken, (std::vector<int>{1, -1, 2}));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(taken.size(), std::size_t{3});
}

QTEST_GUILESS_MAIN(ThreadHandOverTest)
#include "ThreadHandOverTest.moc"
