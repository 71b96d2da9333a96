#pragma once

#include "vezed/app/VeZED.h"

#include <QList>
#include <QTest>

#include <chrono>

namespace vezedtest {

// The status object with its alarm timer in the test's hand: it records how the timer is
// started and stopped, and runs out only when told, so the alarm's rule is checked without
// waiting for time to pass.
class StatusWithManualAlarmTimer : public vezed::VeZED {
public:
    void runOut()
    {
        QVERIFY(running);
        running = false;
        onAlarmTimer();
    }

    QList<qint64> startsMs;
    int stops = 0;
    bool running = false;

protected:
    void startAlarmTimer(std::chrono::milliseconds delay) override
    {
        startsMs.append(delay.count());
        running = true;
    }
    void stopAlarmTimer() override
    {
        ++stops;
        running = false;
    }
};

} // namespace vezedtest
