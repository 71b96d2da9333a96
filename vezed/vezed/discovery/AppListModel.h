#pragma once

#include "vezed/discovery/AppInfo.h"
#include "vezed/support/ObjectListModel.h"

#include <QList>
#include <QSharedPointer>

#include <chrono>

namespace vezed::discovery {

// The applications discovery has found, for the settings wizard. Each discovery cycle is
// merged in so that an unchanged application keeps its row (and the operator's selection).
class AppListModel : public RecordListModel<AppInfo> {
    Q_OBJECT

public:
    enum Roles {
        TypeRole = Qt::UserRole + 1,
        NameRole,
        UidRole,
        IpRole,
        VersionRole,
        BestServiceRole,
        ServiceInfosRole,
    };

    // An application whose services were last seen longer ago is dropped at the next merge.
    static constexpr std::chrono::seconds EXPIRY{10};

    explicit AppListModel(QObject *parent = nullptr);
    ~AppListModel() override = default;

    const Records &getAppInfos() const { return records(); }

public slots:
    // Merges one discovery result: unchanged applications are refreshed in place, new or
    // changed ones appended, silent ones expired, and older duplicates removed. A null list
    // with `forceClearOld` empties the model.
    void updateModel(vezed::discovery::AppInfosPtr appInfos, bool forceClearOld = false);

private:
    void mergeIn(const QList<QSharedPointer<AppInfo>> &appInfos);
    void removeExpired();
    void removeOlderDuplicates();
};

} // namespace vezed::discovery
