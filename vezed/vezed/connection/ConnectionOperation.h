#pragma once

#include <QObject>

namespace vezed {

// The exchanges the connection worker performs with the server. Declared to the meta-object
// system because the worker reports them to the GUI thread through queued signals.
struct ConnectionOperation {
    Q_GADGET

public:
    enum Operation { OPERATION_DESC = 0, OPERATION_GET = 1, OPERATION_SET = 2, OPERATION_NUM = 3 };
    Q_ENUM(Operation)
};

} // namespace vezed
