// Preloaded into a Qt Quick program (LD_PRELOAD) to time its start-up from outside without a
// line of benchmark code in the program: when the application object is constructed it
// watches for the first Quick window, and on the first frame whose scene holds the item named
// by VEZED_FIRST_FRAME_OBJECT it writes "first-frame <CLOCK_MONOTONIC ns> <VmHWM kB> <CPU microseconds>"
// (the CPU time of all the process's threads so far) to the file VEZED_FIRST_FRAME_REPORT and
// quits the program. Under callgrind it also dumps the instruction counts up to that frame.
// To show that the benchmark fails on a slower start, VEZED_FIRST_FRAME_BURN_MINSTR keeps the
// GUI thread busy for about that many million instructions and VEZED_FIRST_FRAME_EXTRA_KIB
// touches that much memory, both before the program goes on with its start.
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <sys/resource.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VEZED_FIRST_FRAME_CALLGRIND 1
#endif

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long processCpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval &time) {
        return static_cast<long long>(time.tv_sec) * 1000000LL + time.tv_usec;
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

bool holdsItemNamed(const QQuickItem *item, const QString &name)
{
    if (item == nullptr) {
        return false;
    }
    if (item->objectName() == name) {
        return true;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (const QQuickItem *child : children) {
        if (holdsItemNamed(child, name)) {
            return true;
        }
    }
    return false;
}

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QString objectName, std::string reportPath)
        : m_objectName(std::move(objectName)), m_reportPath(std::move(reportPath))
    {
    }

protected:
    // Every event of the GUI thread passes here until the first Quick window shows up; a
    // window gets events (surface creation, show, expose) before it renders anything.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            QCoreApplication::instance()->removeEventFilter(this);
            watch(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QQuickWindow *window)
    {
        // Synchronising copies the item tree into the frame about to be rendered, with the GUI
        // thread held: the one moment the render thread may look at the items.
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this, window] {
                if (!m_itemInFrame.load() && holdsItemNamed(window->contentItem(), m_objectName)) {
                    m_itemInFrame.store(true);
                }
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_itemInFrame.load() && !m_reported.exchange(true)) {
#ifdef VEZED_FIRST_FRAME_CALLGRIND
                    // Under callgrind: the instructions up to this frame go to a dump of their
                    // own, apart from the program's shutdown. Nothing otherwise.
                    CALLGRIND_DUMP_STATS_AT("first-frame");
#endif
                    report(monotonicNanoseconds(), static_cast<long>(vezedtest::processMemoryBytes("VmHWM") / 1024),
                           processCpuMicroseconds());
                    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                              Qt::QueuedConnection);
                }
            },
            Qt::DirectConnection);
    }

    void report(long long nanoseconds, long peakKiB, long long cpuMicroseconds) const
    {
        FILE *out = std::fopen(m_reportPath.c_str(), "w");
        if (out == nullptr) {
            return;
        }
        std::fprintf(out, "first-frame %lld %ld %lld\n", nanoseconds, peakKiB, cpuMicroseconds);
        std::fclose(out);
    }

    const QString m_objectName;
    const std::string m_reportPath;
    std::atomic<bool> m_itemInFrame{false};
    std::atomic<bool> m_reported{false};
};

// About a million instructions per unit (an xorshift step is some fifteen), the same under
// callgrind as outside it, where they take about 0.3 ms.
void burnInstructions(long long millions)
{
    std::uint64_t x = 88172645463325252ULL;
    for (long long i = 0; i < millions * 65000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    // Kept, so the loop is not optimised away.
    asm volatile("" : : "r"(x));
}

long long environmentNumber(const char *name)
{
    const char *value = std::getenv(name);
    return value == nullptr ? 0 : std::atoll(value);
}

void injectSlowdown()
{
    burnInstructions(environmentNumber("VEZED_FIRST_FRAME_BURN_MINSTR"));
    const long long extraKiB = environmentNumber("VEZED_FIRST_FRAME_EXTRA_KIB");
    if (extraKiB > 0) {
        // Kept until the process ends, as memory a slower start would hold.
        static std::vector<char> extra;
        extra.assign(static_cast<std::size_t>(extraKiB) * 1024, 1);
    }
}

void installFirstFrameWatch()
{
    injectSlowdown();
    const char *objectName = std::getenv("VEZED_FIRST_FRAME_OBJECT");
    const char *reportPath = std::getenv("VEZED_FIRST_FRAME_REPORT");
    if (objectName == nullptr || reportPath == nullptr) {
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    auto *watch = new FirstFrameWatch(QString::fromLocal8Bit(objectName), reportPath);
    watch->setParent(application);
    application->installEventFilter(watch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstFrameWatch)
