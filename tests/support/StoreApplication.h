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

    vezed::Config *settings() override { return nullptr; }
    vezed::SettingsNavigator *settingsNavigator() override { return nullptr; }
    vezed::Storage *store() override { return &m_store; }
    vezed::profiles::ProfileConfig *currentProfile() override { return nullptr; }
    vezed::gui::UndoManager *undoManager() override { return nullptr; }
    vezed::VeZED *status() override { return nullptr; }

private:
    vezed::Storage m_store;
};

} // namespace vezedtest
