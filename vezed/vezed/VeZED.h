#pragma once

// Placeholder: the status object is being written; System needs only these members now.
#include <QObject>

namespace vezed {

class VeZED : public QObject {
    Q_OBJECT

public:
    explicit VeZED(QObject *parent = nullptr) : QObject(parent) {}
    static bool getFullScreenLocked() { return false; }
    void setLastLogMsg(const char *) {}
};

} // namespace vezed
