#pragma once

// Placeholder: the variable store is being written.
#include <QObject>

namespace vezed {

class Storage : public QObject {
    Q_OBJECT

public:
    explicit Storage(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace vezed
