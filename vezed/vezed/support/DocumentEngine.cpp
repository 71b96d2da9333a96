/*
 * Borrows the program's QML engine when a context provides one; otherwise builds one in m_own,
 * which lives as long as this object.
 */
#include "vezed/support/DocumentEngine.h"

#include "vezed/support/ApplicationContext.h"

namespace vezed {

DocumentEngine::DocumentEngine()
{
    ApplicationContext *context = ApplicationContext::current();
    m_engine = context != nullptr ? context->getQmlEngine() : nullptr;
    if (m_engine == nullptr) {
        m_engine = &m_own.emplace();
    }
}

} // namespace vezed
