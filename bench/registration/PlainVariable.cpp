/*
 * Setters for the baseline element: the first non-empty name is kept for good, and valueChanged is
 * emitted only when the value really differs.
 */
#include "registration/PlainVariable.h"

namespace vezedbench {

void PlainVariable::setName(const QString &name)
{
    if (m_name.isEmpty() && !name.isEmpty()) {
        m_name = name;
    }
}

void PlainVariable::setValue(const QVariant &value)
{
    if (value != m_value) {
        m_value = value;
        emit valueChanged(m_value);
    }
}

} // namespace vezedbench
