#pragma once

#include <QObject>
#include <QVariantList>

namespace vezed::profiles {

// The profile's settings as the manual settings page lays them out, read from the one table
// of profile fields so the page writes none of them out itself.
class ProfileFieldList : public QObject {
    Q_OBJECT

public:
    explicit ProfileFieldList(QObject *parent = nullptr) : QObject(parent) {}

    // The groups in page order, each a map {"title", "fields"}; each field a map {"property",
    // "kind", "label", "controlName"}. Titles and labels are translated into the current
    // language when asked.
    Q_INVOKABLE QVariantList manualPageGroups() const;
};

} // namespace vezed::profiles
