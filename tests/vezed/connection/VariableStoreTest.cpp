// The variable store and the Variable element: registration under the first name, operator
// writes and the text they are sent with, values arriving from a worker thread (they must
// reach the elements on the GUI thread), registration racing with those values, and the
// element as a page declares it. Runs inside an application that provides the store the way
// the program's does, started in a temporary working directory.
#include "vezed/connection/Storage.h"

#include "vezed/connection/VarInfo.h"
#include "vezed/connection/Variable.h"
#include "vezed/support/ApplicationContext.h"

#include "LogCapture.h"
#include "StoreTestMain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

using vezed::Storage;
using vezed::Variable;

namespace {

Storage &theStorage()
{
    // One store serves every test in the program. Each test therefore watches it with spies it
    // creates itself, so counts start at zero.
    return *vezed::ApplicationContext::current()->getStorage();
}

// Delivers a value as the connection worker does: from a thread of its own.
void receiveFromWorker(const QString &name, const QVariant &value)
{
    // The lambda captures by reference, which is valid because join waits. onReceivedVariable runs
    // on the worker thread. Elements get the value later on the GUI thread, so callers wait with
    // QTRY or call sendPostedEvents.
    std::thread worker([&name, &value] { theStorage().onReceivedVariable(name, value); });
    worker.join();
}

// Ends the test program when a test does not finish in time: a deadlock would otherwise
// hang it until the test driver kills it without saying where.
class Watchdog {
public:
    // The watcher thread starts at construction and waits up to the limit for the finished flag.
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
              std::unique_lock lock(m_mutex);
              // With a predicate, wait_for returns false only when the time ran out with
              // m_finished still false. Spurious wake-ups just check the flag again.
              if (!m_finishedChanged.wait_for(lock, limit, [this] { return m_finished; })) {
                  std::fprintf(stderr, "%s did not finish within %lld s (deadlock?)\n", QTest::currentTestFunction(),
                               static_cast<long long>(limit.count()));
                  // Aborting ends the whole test program at once and leaves the message above on
                  // stderr.
                  std::abort();
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            // The flag is set under the lock, so the watcher cannot check it, find it false and
            // miss the notify that follows.
            m_finished = true;
        }
        m_finishedChanged.notify_one();
        // Joining before the members are destroyed keeps the watcher from touching the mutex or
        // the flag after they are gone.
        m_thread.join();
    }

    // Copying is deleted because the thread captured this; a copy would hold a thread bound to the
    // original.
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    bool m_finished = false;
    std::thread m_thread; // last: it uses the members above
};

} // namespace

class VariableStoreTest : public QObject {
    Q_OBJECT

private slots:
    void receivedValueReachesEveryElementOfTheName_data()
    {
        QTest::addColumn<QVariant>("fromPage"); // invalid: the page wrote nothing
        QTest::addColumn<QVariant>("received");
        // This is how many valueChanged signals each element must emit. It is 0 when the received
        // value equals what the page already holds, as in the 7-over-7 row.
        QTest::addColumn<int>("valueSignals");

        QTest::newRow("into new elements") << QVariant() << QVariant(42) << 1;
        QTest::newRow("text over a page value") << QVariant(1) << QVariant("on") << 1;
        QTest::newRow("same as the page wrote") << QVariant(7) << QVariant(7) << 0;
    }

    void receivedValueReachesEveryElementOfTheName()
    {
        QFETCH(QVariant, fromPage);
        QFETCH(QVariant, received);
        QFETCH(int, valueSignals);

        Variable first;
        Variable second;
        // Carries a different name, so it must get nothing from the delivery.
        Variable other;
        first.setName("A.b");
        second.setName("A.b");
        other.setName("A.c");
        if (fromPage.isValid()) {
            first.setValue(fromPage, true);
            second.setValue(fromPage, true);
        }
        QSignalSpy firstValues(&first, &Variable::valueChanged);
        QSignalSpy secondValues(&second, &Variable::valueChanged);
        QList<QThread *> signalThreads;
        for (Variable *element : {&first, &second}) {
            connect(
                element, &Variable::valueChanged, this,
                [&signalThreads] { signalThreads.append(QThread::currentThread()); }, Qt::DirectConnection);
            connect(
                element, &Variable::stateChanged, this,
                [&signalThreads] { signalThreads.append(QThread::currentThread()); }, Qt::DirectConnection);
        }

        receiveFromWorker("A.b", received);

        // The state turns synchronized only when the queued delivery runs on the GUI thread. QTRY
        // processes events until then.
        QTRY_COMPARE_WITH_TIMEOUT(first.getState(), Variable::STATE_SYNCHRONIZED, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(second.getState(), Variable::STATE_SYNCHRONIZED, 5000);
        QCOMPARE(first.getValue(), received);
        QCOMPARE(second.getValue(), received);
        QCOMPARE(firstValues.count(), valueSignals);
        QCOMPARE(secondValues.count(), valueSignals);
        // stateChanged fires in every row, so the list cannot be empty. This keeps the thread
        // check below from passing vacuously.
        QVERIFY(!signalThreads.isEmpty());
        for (QThread *thread : std::as_const(signalThreads)) {
            // Every emission must happen on the test's own thread, never on the worker's.
            QCOMPARE(thread, QThread::currentThread());
        }
        QCOMPARE(other.getState(), Variable::STATE_EMPTY);
        QVERIFY(!other.getValue().isValid());
    }

    void valueForAnotherNameChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("other name") << "A.x";
        // Matching is exact: a change of case, a trailing space or an empty name must not reach
        // "A.b".
        QTest::newRow("case differs") << "a.b";
        QTest::newRow("trailing space") << "A.b ";
        QTest::newRow("empty") << "";
    }

    void valueForAnotherNameChangesNothing()
    {
        QFETCH(QString, name);
        Variable element;
        element.setName("A.b");
        QSignalSpy values(&element, &Variable::valueChanged);
        receiveFromWorker(name, 5);
        // Anything queued for the GUI thread is delivered now, so a wrongly matched value would
        // show up in the checks below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(values.count(), 0);
        QCOMPARE(element.getState(), Variable::STATE_EMPTY);
    }

    void valuesArriveInTheOrderTheyWereReceived()
    {
        Variable element;
        element.setName("Seq.x");
        QSignalSpy values(&element, &Variable::valueChanged);
        std::thread worker([] {
            for (int i = 1; i <= 200; ++i) {
                // 200 values from one worker in a row, none of them waited for before the next is
                // sent.
                theStorage().onReceivedVariable("Seq.x", i);
            }
        });
        worker.join();
        QTRY_COMPARE_WITH_TIMEOUT(values.count(), 200, 5000);
        for (int i = 0; i < 200; ++i) {
            // Each value gives its own signal, in send order. A merged, dropped or reordered value
            // changes the count or the sequence.
            QCOMPARE(values.at(i).at(0).toInt(), i + 1);
        }
    }

    void pageWritesReachTheStore_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QByteArray>("text");

        // Fractions are cut toward zero, so 3.7 gives "3" and -3.7 gives "-3". 1e19 lies above the
        // signed 64-bit range and is written as unsigned.
        QTest::newRow("fraction") << QVariant(3.7) << true << QByteArray("3");
        QTest::newRow("negative fraction") << QVariant(-3.7) << true << QByteArray("-3");
        QTest::newRow("above 2^63") << QVariant(1e19) << true << QByteArray("10000000000000000000");
        QTest::newRow("integer") << QVariant(42) << true << QByteArray("42");
        QTest::newRow("text") << QVariant("on") << true << QByteArray("on");
        QTest::newRow("bool") << QVariant(true) << true << QByteArray("true");
        // An invalid value changes the element but is never queued for the server.
        QTest::newRow("invalid") << QVariant() << false << QByteArray();
    }

    void pageWritesReachTheStore()
    {
        QFETCH(QVariant, written);
        QFETCH(bool, queued);
        QFETCH(QByteArray, text);

        Variable element;
        element.setName("W.x");
        // Starting from 5 makes each row's value differ from the current one. valueChanged
        // therefore fires exactly once, even for the invalid row.
        element.setValue(5, false);
        QSignalSpy changes(&theStorage(), &Storage::changedVariable);
        QSignalSpy values(&element, &Variable::valueChanged);

        // Writing through the property system is the same path a QML assignment takes.
        element.setProperty("value", written);

        QCOMPARE(element.getValue(), written);
        // The element turns dirty in every row, including the one that queues nothing.
        QCOMPARE(element.getState(), Variable::STATE_DIRTY);
        QCOMPARE(values.count(), 1);
        QCOMPARE(changes.count(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(changes.at(0).at(0).toString(), QString("W.x"));
            QCOMPARE(changes.at(0).at(1), written);
            // The queued value itself stays unconverted; pendingValueText turns it into the text
            // sent.
            QCOMPARE(vezed::pendingValueText(changes.at(0).at(1).value<QVariant>()), text);
        }
    }

    void pendingValueText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("text");

        // Doubles are cut toward zero: 3.7 gives "3" and -0.5 gives "0".
        QTest::newRow("3.7") << QVariant(3.7) << QByteArray("3");
        QTest::newRow("-0.5 toward zero") << QVariant(-0.5) << QByteArray("0");
        QTest::newRow("whole double") << QVariant(12.0) << QByteArray("12");
        // This is the largest double below 2^63, so it still fits the signed range and prints as
        // written.
        QTest::newRow("largest below 2^63") << QVariant(9223372036854774784.0) << QByteArray("9223372036854774784");
        // From 2^63 up the text is unsigned, because the value no longer fits qint64.
        QTest::newRow("2^63 is unsigned") << QVariant(9223372036854775808.0) << QByteArray("9223372036854775808");
        QTest::newRow("1e19") << QVariant(1e19) << QByteArray("10000000000000000000");
        QTest::newRow("-2^63") << QVariant(-9223372036854775808.0) << QByteArray("-9223372036854775808");
        // Above the unsigned range the text is clamped to the largest unsigned 64-bit value.
        // Infinity gives the same, and below -2^63 the text is clamped to the smallest signed
        // value.
        QTest::newRow("beyond unsigned range") << QVariant(1e30) << QByteArray("18446744073709551615");
        QTest::newRow("beyond signed range") << QVariant(-1e30) << QByteArray("-9223372036854775808");
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity())
                                  << QByteArray("18446744073709551615");
        // NaN has no integer value and gives "0".
        QTest::newRow("nan") << QVariant(std::nan("")) << QByteArray("0");
        QTest::newRow("signed 64") << QVariant::fromValue<qint64>(-5) << QByteArray("-5");
        QTest::newRow("unsigned 64") << QVariant::fromValue<quint64>(18446744073709551615ull)
                                     << QByteArray("18446744073709551615");
        // A float keeps its fraction, unlike a double.
        QTest::newRow("float keeps its fraction") << QVariant::fromValue<float>(2.5f) << QByteArray("2.5");
        // Text is sent as the UTF-8 bytes of the string.
        QTest::newRow("utf-8 text") << QVariant(QString::fromUtf8("Ä✓")) << QByteArray("\xc3\x84\xe2\x9c\x93");
    }

    void pendingValueText()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, text);
        QCOMPARE(vezed::pendingValueText(value), text);
    }

    void sameValueAgainMakesDirtyWithoutAChange()
    {
        Variable element;
        element.setName("D.x");
        element.setValue(5, false);
        QSignalSpy changes(&theStorage(), &Storage::changedVariable);
        QSignalSpy values(&element, &Variable::valueChanged);
        QSignalSpy states(&element, &Variable::stateChanged);

        // The value equals the current one. The state turns dirty, with one stateChanged, but no
        // valueChanged is emitted and the store is not told of any change.
        element.setValue(5, true);
        QCOMPARE(element.getState(), Variable::STATE_DIRTY);
        QCOMPARE(states.count(), 1);
        QCOMPARE(values.count(), 0);
        QCOMPARE(changes.count(), 0);

        receiveFromWorker("D.x", 5);
        // A server value equal to the held one makes the element synchronized again, still without
        // a valueChanged.
        QTRY_COMPARE_WITH_TIMEOUT(element.getState(), Variable::STATE_SYNCHRONIZED, 5000);
        QCOMPARE(values.count(), 0);
    }

    void nameKeepsTheFirstNonEmptyAssignment_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("kept");

        QTest::newRow("one name") << QStringList{"N.a"} << "N.a";
        QTest::newRow("second name ignored") << QStringList{"N.a", "N.b"} << "N.a";
        QTest::newRow("same name twice") << QStringList{"N.a", "N.a"} << "N.a";
        // An empty name is not a first assignment, so the next non-empty name becomes the kept
        // one.
        QTest::newRow("empty first does not count") << QStringList{"", "N.b"} << "N.b";
        QTest::newRow("only empty") << QStringList{"", ""} << "";
    }

    void nameKeepsTheFirstNonEmptyAssignment()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, kept);

        QSignalSpy created(&theStorage(), &Storage::createdVariable);
        QSignalSpy deleted(&theStorage(), &Storage::deletedVariable);
        {
            Variable element;
            for (const QString &name : std::as_const(names)) {
                element.setName(name);
            }
            QCOMPARE(element.getName(), kept);
            // The store hears of a creation only for a non-empty kept name, and only once even
            // when the same name is set twice.
            QCOMPARE(created.count(), kept.isEmpty() ? 0 : 1);
            if (!kept.isEmpty()) {
                QCOMPARE(created.at(0).at(0).toString(), kept);
            }

            // Only the kept name brings values.
            receiveFromWorker(names.last(), 9);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(element.getValue() == QVariant(9), !kept.isEmpty() && names.last() == kept);
        }
        // Destroying the element always emits exactly one deletedVariable, carrying the kept name.
        // This holds even when that name is empty and no creation was announced.
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toString(), kept);
    }

    void elementDestroyedBeforeItsValueArrivesIsSkipped()
    {
        auto gone = std::make_unique<Variable>();
        gone->setName("Gone.x");
        Variable stays;
        stays.setName("Gone.x");
        receiveFromWorker("Gone.x", 1);
        // The value was accepted while both elements were registered, but delivery has not run
        // yet.
        gone.reset(); // its value is on the way; delivering it would touch freed memory
        // The remaining element still gets the value, so the delivery skips the destroyed one and
        // continues.
        QTRY_COMPARE_WITH_TIMEOUT(stays.getValue(), QVariant(1), 5000);
        QCOMPARE(stays.getState(), Variable::STATE_SYNCHRONIZED);
    }

    // What happens to the elements of a name between a value's arrival and its application
    // on the GUI thread: the value goes to the elements registered when it arrived that still
    // exist, and to no other.
    void valueGoesToTheElementsRegisteredWhenItArrived_data()
    {
        QTest::addColumn<int>("kept");      // of the two first elements, how many remain
        QTest::addColumn<bool>("added");    // a third element, declared with a value, registers meanwhile
        QTest::addColumn<bool>("reaction"); // the first element's reaction destroys the second

        // Rows cover: both elements gone before delivery, with or without a newcomer; both kept
        // with a newcomer; and the second destroyed by the first's reaction during delivery.
        QTest::newRow("both destroyed") << 0 << false << false;
        QTest::newRow("both destroyed, one added") << 0 << true << false;
        QTest::newRow("one added") << 2 << true << false;
        QTest::newRow("reaction destroys the other") << 2 << false << true;
    }

    void valueGoesToTheElementsRegisteredWhenItArrived()
    {
        QFETCH(int, kept);
        QFETCH(bool, added);
        QFETCH(bool, reaction);

        auto first = std::make_unique<Variable>();
        auto second = std::make_unique<Variable>();
        first->setName("Apply.x");
        second->setName("Apply.x");
        if (reaction) {
            // The second element is destroyed from inside the first one's valueChanged. This
            // happens while the delivery for that same value is still running.
            connect(first.get(), &Variable::valueChanged, this, [&second] { second.reset(); });
        }
        receiveFromWorker("Apply.x", 6);
        if (kept == 0) {
            // Both elements are destroyed after the value arrived but before its queued delivery
            // runs.
            first.reset();
            second.reset();
        }
        std::unique_ptr<Variable> third;
        if (added) {
            // As a page declares it: its own value first, then the name.
            third = std::make_unique<Variable>();
            third->setValue(9, true);
            third->setName("Apply.x");
        }
        // The queued delivery runs here, after every destruction and registration the row asked
        // for.
        QCoreApplication::sendPostedEvents();

        if (first) {
            QCOMPARE(first->getValue(), QVariant(6));
        }
        if (second) {
            QCOMPARE(second->getValue(), QVariant(6));
        }
        // The second element is absent exactly when the row or the reaction destroyed it. In the
        // reaction row the delivery must not reach it afterwards.
        QCOMPARE(second == nullptr, kept == 0 || reaction);
        if (third) {
            // The server's older value must not replace what the page declared.
            QCOMPARE(third->getValue(), QVariant(9));
            // The newcomer registered after the value arrived, so it keeps its own 9 and stays
            // dirty.
            QCOMPARE(third->getState(), Variable::STATE_DIRTY);
        }
    }

    void registeringWhileValuesArriveDoesNotDeadlock()
    {
        // A deadlock between registration and delivery aborts the program after 60 s instead of
        // hanging it.
        const Watchdog watchdog(std::chrono::seconds(60));
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::thread worker([&stop, &sent] {
            for (int i = 1; !stop.load(); ++i) {
                theStorage().onReceivedVariable("R.x", i);
                // sent records the last value handed to the store, so the test can show that
                // values really flowed.
                sent.store(i);
                // Paced, so the GUI thread's queue does not grow without bound.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });

        int reactions = 0;
        std::deque<std::unique_ptr<Variable>> alive;
        QElapsedTimer clock;
        clock.start();
        int created = 0;
        // The loop runs at least one second and until at least one reaction has run, but stops at
        // ten seconds. If no reaction ran by then, the check below fails.
        for (; (clock.elapsed() < 1000 || reactions == 0) && clock.elapsed() < 10000; ++created) {
            auto element = std::make_unique<Variable>();
            // Every third element reacts to a value by registering and then dropping another
            // element of the same name. This registers and unregisters during a delivery.
            if (created % 3 == 0) {
                // A page reacting to a value by creating and dropping another element.
                connect(element.get(), &Variable::valueChanged, element.get(), [&reactions] {
                    Variable extra;
                    extra.setName("R.x");
                    ++reactions;
                });
            }
            element->setName("R.x");
            alive.push_back(std::move(element));
            // At most eight elements stay alive, so older ones unregister while values keep
            // arriving.
            if (alive.size() > 8) {
                alive.pop_front();
            }
            // Processing events here lets deliveries and reactions interleave with the next
            // registration.
            QCoreApplication::processEvents();
        }
        stop = true;
        worker.join();
        QVERIFY(sent.load() > 0);
        QVERIFY(reactions > 0);
        qInfo("%d elements made while %d values arrived; %d reactions", created, sent.load(), reactions);

        // Sent after the worker stopped, this value must reach every remaining element. That shows
        // the store still delivers after the race.
        receiveFromWorker("R.x", "last");
        for (const std::unique_ptr<Variable> &element : alive) {
            QTRY_COMPARE_WITH_TIMEOUT(element->getValue(), QVariant("last"), 5000);
            QCOMPARE(element->getState(), Variable::STATE_SYNCHRONIZED);
        }
    }

    void valueWrittenBeforeTheNameWaitsForIt_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<bool>("queued");
        QTest::newRow("number") << QVariant(3.7) << true;
        QTest::newRow("invalid") << QVariant() << false;
    }

    void valueWrittenBeforeTheNameWaitsForIt()
    {
        QFETCH(QVariant, written);
        QFETCH(bool, queued);

        QSignalSpy changes(&theStorage(), &Storage::changedVariable);
        Variable element;
        // No name exists yet, so nothing can be queued.
        element.setValue(written, true);
        QCOMPARE(changes.count(), 0);
        element.setName("Early.x");
        element.setName("Early.y");
        // The first name queues the waiting value, and only under that name; the second setName is
        // ignored. An invalid value is never queued.
        QCOMPARE(changes.count(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(changes.at(0).at(0).toString(), QString("Early.x"));
            QCOMPARE(changes.at(0).at(1), written);
        }
    }

    void pageDeclarationQueuesTheInitialValue_data()
    {
        QTest::addColumn<QByteArray>("pump");
        QTest::addColumn<QByteArray>("level");

        QTest::newRow("name then value") << QByteArray("Variable { name: \"Q.pump\"; value: 0 }")
                                         << QByteArray("Variable {\n name: \"Q.level\"\n value: 3.7\n }");
        // The same declarations with the value before the name, so property order must not change
        // the outcome.
        QTest::newRow("value then name") << QByteArray("Variable { value: 0; name: \"Q.pump\" }")
                                         << QByteArray("Variable {\n value: 3.7\n name: \"Q.level\"\n }");
    }

    void pageDeclarationQueuesTheInitialValue()
    {
        QFETCH(QByteArray, pump);
        QFETCH(QByteArray, level);

        // Captures warnings so the single notice about declared values can be counted.
        vezedtest::LogCapture log(common::LogLevel::Warning);
        QSignalSpy created(&theStorage(), &Storage::createdVariable);
        QSignalSpy changes(&theStorage(), &Storage::changedVariable);
        QSignalSpy deleted(&theStorage(), &Storage::deletedVariable);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The page declares pump and level with values, and shown without one. shownValue
        // substitutes 0 in script, so shown never writes anything.
        component.setData("import QtQml\n"
                          "import VeZED\n"
                          "QtObject {\n"
                          "    property Variable pump: " +
                              pump +
                              "\n"
                              "    property Variable level: " +
                              level +
                              "\n"
                              // A display default instead: shown, never written.
                              "    property Variable shown: Variable { name: \"Q.shown\" }\n"
                              "    property var shownValue: shown.value !== undefined ? shown.value : 0\n"
                              "    property bool pumpSynchronized: pump.state === Variable.STATE_SYNCHRONIZED\n"
                              "    property var pumpValue: pump.value\n"
                              "    function switchPump(on) { pump.value = on }\n"
                              "}\n",
                          QUrl());
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));

        QStringList createdNames;
        for (const QList<QVariant> &arguments : std::as_const(created)) {
            createdNames.append(arguments.at(0).toString());
        }
        // Sorted, because only which names were created is checked, not their order.
        createdNames.sort();
        QCOMPARE(createdNames, (QStringList{"Q.level", "Q.pump", "Q.shown"}));
        QMap<QString, QByteArray> queued;
        for (const QList<QVariant> &arguments : std::as_const(changes)) {
            queued.insert(arguments.at(0).toString(), vezed::pendingValueText(arguments.at(1).value<QVariant>()));
        }
        // Only the two declared values are queued: pump as "0" and level cut to "3". shown queues
        // nothing.
        QCOMPARE(queued, (QMap<QString, QByteArray>{{"Q.pump", "0"}, {"Q.level", "3"}}));
        auto *pumpElement = page->property("pump").value<Variable *>();
        QVERIFY(pumpElement != nullptr);
        QCOMPARE(pumpElement->getState(), Variable::STATE_DIRTY);
        // Right after loading, the declared value is a pending write, and the element is dirty
        // until the server answers.
        QCOMPARE(pumpElement->getWriteStatus(), Variable::WRITE_PENDING);
        // shown has no value, so the fallback 0 shows.
        QCOMPARE(page->property("shownValue"), QVariant(0));

        // The declared values are a write at every load: named together once the page is
        // built, the display default not among them.
        const auto declaredValueWarnings = [&log] {
            QStringList lines;
            for (const auto &record : log.records()) {
                if (record.line.find("written to the server at every load") != std::string::npos) {
                    lines.append(QString::fromStdString(record.line));
                }
            }
            return lines;
        };
        // The notice is polled for because it only appears some time after the page is built.
        // There is exactly one line, naming both declared elements in either order.
        QTRY_COMPARE_WITH_TIMEOUT(declaredValueWarnings().size(), 1, 5000);
        QVERIFY(declaredValueWarnings().at(0).endsWith("at every load: Q.pump, Q.level") ||
                declaredValueWarnings().at(0).endsWith("at every load: Q.level, Q.pump"));

        receiveFromWorker("Q.pump", 5);
        // A server value synchronizes pump, and the page's bindings see both the state and the
        // value 5.
        QTRY_VERIFY_WITH_TIMEOUT(page->property("pumpSynchronized").toBool(), 5000);
        QCOMPARE(page->property("pumpValue").toInt(), 5);

        changes.clear();
        // A script assignment from the page queues one change for Q.pump and leaves it no longer
        // synchronized.
        QVERIFY(QMetaObject::invokeMethod(page.get(), "switchPump", Q_ARG(QVariant, 1)));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), QString("Q.pump"));
        QCOMPARE(page->property("pumpSynchronized").toBool(), false);
        // The operator's writes are not declarations.
        QCoreApplication::processEvents();
        QCOMPARE(declaredValueWarnings().size(), 1);

        page.reset();
        // Destroying the page unregisters all three elements, including shown.
        QCOMPARE(deleted.count(), 3);
    }
};

int main(int argc, char **argv)
{
    // Runs the test class inside the application that provides the store which theStorage()
    // reaches.
    return vezedtest::execInStoreApplication<VariableStoreTest>(argc, argv);
}

#include "VariableStoreTest.moc"
