/*
 * Keeps the discovered applications as rows, merging each discovery result into the rows already
 * held instead of replacing them. updateModel may first empty the model. Then mergeIn appends only
 * the applications that offer the supported protocol and version and are not already held strictly
 * the same; for those that are, it refreshes the time stamp. Next removeExpired drops rows not
 * valid since EXPIRY ago, and removeOlderDuplicates drops any row that an equal later row follows.
 * The three steps run in this order on every call.
 */
#include "vezed/discovery/AppListModel.h"

#include "vxprotocol/api/Services.h"

#include "common/Log.h"

#include <QQmlEngine>

#include <algorithm>

namespace vezed::discovery {

namespace {

// An application counts only if at least one of its services names both the protocol and the
// version constant; any other application never enters the model.
bool speaksSupportedProtocol(const AppInfo &app)
{
    const auto &services = app.getRawServiceInfos();
    return std::any_of(services.cbegin(), services.cend(), [](const auto &service) {
        return service->getProtocol() == QLatin1String(api::SERVICE_VXPROTOCOL) &&
               service->getProtocolVersion() == QLatin1String(api::PROTOCOL_VERSION_1_0);
    });
}

// Returns the first record that isTheSame with the strict flag set, or null when none matches.
QSharedPointer<AppInfo> findStrictlySame(const QList<QSharedPointer<AppInfo>> &apps, const AppInfo &app)
{
    const auto found =
        std::find_if(apps.cbegin(), apps.cend(), [&app](const auto &known) { return known->isTheSame(app, true); });
    return found == apps.cend() ? nullptr : *found;
}

std::string describe(const AppInfo &app)
{
    return app.getUid().toStdString() + " (" + app.getIp().toStdString() + ")";
}

} // namespace

AppListModel::AppListModel(QObject *parent)
    : RecordListModel({{TypeRole, "type"},
                       {NameRole, "name"},
                       {UidRole, "uid"},
                       {IpRole, "ip"},
                       {VersionRole, "version"},
                       {BestServiceRole, "bestService"},
                       {ServiceInfosRole, "serviceInfos"}},
                      parent)
{
}

void AppListModel::updateModel(AppInfosPtr appInfos, bool forceClearOld)
{
    // Clearing comes before the merge, so the new list lands in an empty model; the log and
    // replace are skipped when there is nothing to clear.
    if (forceClearOld && !records().isEmpty()) {
        common::Log(common::LogLevel::Debug) << "AppListModel - removing all items - " << records().size();
        replaceAll({});
    }
    // A null list merges nothing but still runs expiry and duplicate removal, so
    // clearApplications' forced call leaves the model empty.
    if (!appInfos.isNull()) {
        mergeIn(*appInfos);
    }
    // Expiry runs after the merge, so a record whose time stamp mergeIn just refreshed is not
    // dropped.
    removeExpired();
    removeOlderDuplicates();
}

void AppListModel::mergeIn(const QList<QSharedPointer<AppInfo>> &appInfos)
{
    QList<QSharedPointer<AppInfo>> appended;
    for (const auto &app : appInfos) {
        if (app.isNull() || !speaksSupportedProtocol(*app)) {
            continue;
        }
        // A record repeated within one cycle matches the copy appended a moment ago.
        auto known = findStrictlySame(records(), *app);
        if (known.isNull()) {
            known = findStrictlySame(appended, *app);
        }
        if (!known.isNull()) {
            // A match keeps its row and its object and only moves its time stamp, so a view's
            // selection of that row survives the cycle.
            known->updateTimeStamp();
            continue;
        }
        // The record is held through shared pointers, so the QML engine must not delete it when a
        // view lets go of it.
        QQmlEngine::setObjectOwnership(app.data(), QQmlEngine::CppOwnership);
        common::Log(common::LogLevel::Debug) << "AppListModel: adding " << describe(*app);
        appended.append(app);
    }
    if (appended.isEmpty()) {
        return;
    }
    // New records go to the end in one insertion, after every existing row.
    insertRecords(records().size(), appended);
}

void AppListModel::removeExpired()
{
    const auto limit = ServiceInfo::Clock::now() - EXPIRY;
    // The row only advances when kept, because removeRecord shifts the later rows up into the same
    // index.
    for (qsizetype row = 0; row < records().size();) {
        if (records().at(row)->isValid(limit)) {
            ++row;
            continue;
        }
        common::Log(common::LogLevel::Debug)
            << "AppListModel: removing not responding apps " << describe(*records().at(row));
        removeRecord(row);
    }
}

void AppListModel::removeOlderDuplicates()
{
    for (qsizetype row = 0; row < records().size();) {
        const AppInfo &earlier = *records().at(row);
        // Each row is compared with every later row by operator==. For rows A, B, A2 with A == A2,
        // row 0 is removed, and A2 then sits at index 1 and is kept.
        const bool hasLaterTwin = std::any_of(records().cbegin() + row + 1, records().cend(),
                                              [&earlier](const auto &later) { return earlier == *later; });
        if (!hasLaterTwin) {
            ++row;
            continue;
        }
        common::Log(common::LogLevel::Debug) << "AppListModel: removing old duplicated apps " << describe(earlier);
        removeRecord(row);
    }
}

} // namespace vezed::discovery
