#pragma once

#include "vezed/connection/Storage.h"
#include "vezed/support/ApplicationContext.h"

#include <QCoreApplication>

namespace vezedsoak {

// The main thread's application object as the program's provides it to the elements: the
// store they register with. The rest of the program is not needed to keep values in step.
class SoakApplication : public QCoreApplication, public vezed::ApplicationContext {
public:
    SoakApplication(int &argc, char **argv) : QCoreApplication(argc, argv) {}

    QSharedPointer<vezed::Storage> getStorage() const override { return m_store; }

private:
    QSharedPointer<vezed::Storage> m_store = QSharedPointer<vezed::Storage>::create();
};

} // namespace vezedsoak
