#pragma once

#include "vezed/connection/Storage.h"
#include "vezed/support/ApplicationContext.h"

#include <QGuiApplication>

namespace vezedtest {

// An application that provides the variable Storage through the application's context, as the
// program does, and nothing else of the program: Variable elements register with it.
class StoreApplication : public QGuiApplication, public vezed::ApplicationContext {
public:
    StoreApplication(int &argc, char **argv) : QGuiApplication(argc, argv) {}

    QSharedPointer<vezed::Storage> getStorage() const override { return m_store; }

private:
    QSharedPointer<vezed::Storage> m_store = QSharedPointer<vezed::Storage>::create();
};

} // namespace vezedtest
