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

    vezed::Config *settings() override { return nullptr; }
    vezed::SettingsNavigator *settingsNavigator() override { return nullptr; }
    vezed::Storage *store() override { return &m_store; }
    vezed::profiles::ProfileConfig *currentProfile() override { return nullptr; }
    vezed::gui::UndoManager *undoManager() override { return nullptr; }
    vezed::VeZED *status() override { return nullptr; }

private:
    vezed::Storage m_store;
};

} // namespace vezedsoak
