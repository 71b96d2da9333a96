#pragma once

#include "vezed/discovery/AppInfo.h"
#include "vezed/discovery/ScanRun.h"
#include "vezed/discovery/ScanSettings.h"

#include <cstddef>
#include <memory>
#include <string>

namespace vezed::discovery {

class ServiceProbe;

// The body of the application manager's worker thread: discovers the server applications,
// probes their protocol services side by side, publishes each application as soon as its
// probe ends and each cycle's list at its end, until its run is stopped.
// Holds nothing of the manager but the shared settings and run, so it may end after the
// manager is gone.
class AppScanner {
public:
    // `previous` is the run this one follows, if any: a stopped worker may still be finishing
    // its cycle, and two discoveries at once would fight over the response port.
    AppScanner(std::shared_ptr<ScanSettings> settings, std::shared_ptr<ScanRun> run,
               std::shared_ptr<ScanRun> previous = nullptr);

    void run();

private:
    // What the cycle bounds cut away, reported once per cycle.
    struct Dropped {
        std::size_t applications = 0;
        std::size_t services = 0;
        std::size_t descriptors = 0;

        bool any() const { return applications + services + descriptors > 0; }
    };

    void runCycle();
    AppInfosPtr discover(const ScanSettings::Values &values, Dropped &dropped) const;
    void probeServices(const AppInfosPtr &appInfos, const ScanSettings::Values &values, Dropped &dropped) const;
    // Fills in what the service says, or marks it unreachable; never throws. Returns how many
    // descriptor addresses were left out.
    std::size_t probeService(const ServiceProbe &probe, const AppInfo &app, ServiceInfo &service) const;
    // Publishes the application, whose every service has been probed.
    void publishProbed(const QSharedPointer<AppInfo> &app) const;

    std::shared_ptr<ScanSettings> m_settings;
    std::shared_ptr<ScanRun> m_run;
    std::shared_ptr<ScanRun> m_previous;
};

} // namespace vezed::discovery
