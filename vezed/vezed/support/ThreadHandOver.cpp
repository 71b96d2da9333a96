/*
 * Registers the hand-over event type once, on first call, then reuses it.
 */
#include "vezed/support/ThreadHandOver.h"

namespace vezed {

QEvent::Type threadHandOverEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace vezed
