/*
 * Finds the running program's context by casting the application object; any other application
 * object yields null.
 */
#include "vezed/support/ApplicationContext.h"

#include <QCoreApplication>

namespace vezed {

ApplicationContext::~ApplicationContext() = default;

ApplicationContext *ApplicationContext::current()
{
    return dynamic_cast<ApplicationContext *>(QCoreApplication::instance());
}

} // namespace vezed
