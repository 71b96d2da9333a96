#pragma once

#include "StoreApplication.h"

#include "vezed/app/VeZedPlugin.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace vezedtest {

// Runs a Qt Test object inside a StoreApplication with the module registered, in a fresh working
// directory (the application builds its directory tree there). Every element writes a debug
// line when created and destroyed, and the tests make thousands: debug output is off.
template <typename Test>
int execInStoreApplication(int argc, char **argv)
{
    QTemporaryDir workingDirectory;
    if (!workingDirectory.isValid() || !QDir::setCurrent(workingDirectory.path())) {
        return 2;
    }
    QLoggingCategory::setFilterRules("default.debug=false");
    vezed::VeZedPlugin::regTypes("VeZED", false);
    StoreApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace vezedtest
