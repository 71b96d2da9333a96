#pragma once

#include "vezed/connection/Storage.h"
#include "vezed/support/ApplicationContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSharedPointer>

namespace vezedtest {

// An application that provides the variable Storage through the application's context, as the
// program does, and nothing else of the program: Variable elements register with it. Tests
// that build Qt Quick items take the GUI application; headless programs (the soak, the
// registration benchmark) the core one.
template <typename Application>
class StoreApplicationOf : public Application, public vezed::ApplicationContext {
public:
    StoreApplicationOf(int &argc, char **argv) : Application(argc, argv) {}

    QSharedPointer<vezed::Storage> getStorage() const override { return m_store; }

    // A store that has seen no name yet, as when the program loads its first page.
    void replaceStore() { m_store = QSharedPointer<vezed::Storage>::create(); }

private:
    QSharedPointer<vezed::Storage> m_store = QSharedPointer<vezed::Storage>::create();
};

using StoreApplication = StoreApplicationOf<QGuiApplication>;
using CoreStoreApplication = StoreApplicationOf<QCoreApplication>;

} // namespace vezedtest
