#pragma once

#include <QObject>
#include <QVariantList>

namespace vezed::profiles {

class ProfileConfig;

// The profile's settings as the manual settings page lays them out and checks them, read from
// the one table of profile fields so the page writes none of them out itself.
class ProfileFieldList : public QObject {
    Q_OBJECT

public:
    explicit ProfileFieldList(QObject *parent = nullptr) : QObject(parent) {}

    // The groups in page order, each a map {"title", "fields"}; each field a map {"property",
    // "kind", "label", "controlName"}. Titles and labels are translated into the current
    // language when asked.
    Q_INVOKABLE QVariantList manualPageGroups() const;
    // What keeps `text` from being stored in the field `property` ("" when nothing does).
    Q_INVOKABLE QString problemOf(const QString &property, const QString &text) const;
    // What keeps `profile` from being saved under `name` ("" when nothing does): a name must be
    // one folder inside the profiles folder and not another profile's; the name `profile`
    // already has is its own.
    Q_INVOKABLE QString nameProblem(vezed::profiles::ProfileConfig *profile, const QString &name) const;
};

} // namespace vezed::profiles
