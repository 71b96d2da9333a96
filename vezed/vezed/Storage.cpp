#include "vezed/Storage.h"

#include "vezed/Variable.h"

#include "common/Log.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace vezed {

namespace {

// Asks the Storage's thread to apply the values waiting for it.
const QEvent::Type g_applyReceivedValuesEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

Storage::Storage(QObject *parent) : QObject(parent)
{
    common::Log(common::LogLevel::Debug) << "Storage::Storage()";
}

Storage::~Storage()
{
    common::Log(common::LogLevel::Debug) << "Storage::~Storage()";
}

void Storage::addVariable(Variable *variable)
{
    {
        std::lock_guard lock(m_mutex);
        m_variablesByName[variable->getName()].append({variable, QPointer<Variable>(variable)});
    }
    emit createdVariable(variable->getName());
}

void Storage::removeVariable(Variable *variable)
{
    {
        std::lock_guard lock(m_mutex);
        const auto named = m_variablesByName.find(variable->getName());
        if (named != m_variablesByName.end()) {
            named->removeIf([variable](const Registration &r) { return r.variable == variable; });
            if (named->isEmpty()) {
                m_variablesByName.erase(named);
            }
        }
    }
    emit deletedVariable(variable->getName());
}

void Storage::changeVariable(Variable *variable)
{
    emit changedVariable(variable->getName(), variable->getValue());
}

void Storage::onReceivedVariable(const QString &name, const QVariant &value)
{
    // The values are only recorded here; the elements take them later on this object's thread,
    // which is theirs, where a reaction to a value may register or remove elements without
    // waiting on this mutex.
    // Only guarded pointers are recorded here; whether the element still exists is decided on
    // its own thread when the value is applied.
    std::lock_guard lock(m_mutex);
    const auto named = m_variablesByName.constFind(name);
    if (named == m_variablesByName.cend()) {
        return;
    }
    bool recorded = false;
    for (const Registration &registration : *named) {
        m_deliveries.push_back({registration.guarded, value});
        recorded = true;
    }
    // One event carries any number of values. It is posted under the lock and the receiver
    // takes the lock first, so everything recorded here is visibly ordered before its use
    // (also to ThreadSanitizer, which cannot see the locks inside the Qt libraries).
    if (recorded && !m_deliveriesScheduled) {
        m_deliveriesScheduled = true;
        QCoreApplication::postEvent(this, new QEvent(g_applyReceivedValuesEvent));
    }
}

void Storage::customEvent(QEvent *event)
{
    // The lock comes before the first look at the event: it was made on the posting thread.
    std::unique_lock lock(m_mutex);
    if (event->type() != g_applyReceivedValuesEvent) {
        lock.unlock();
        QObject::customEvent(event);
        return;
    }
    std::vector<Delivery> deliveries;
    deliveries.swap(m_deliveries);
    // The next batch is likely as large: room for it now spares the worker the regrowth.
    m_deliveries.reserve(deliveries.size());
    m_deliveriesScheduled = false;
    lock.unlock();
    applyReceivedValues(deliveries);
}

void Storage::applyReceivedValues(const std::vector<Delivery> &deliveries)
{
    for (const Delivery &delivery : deliveries) {
        // Null when the element was destroyed meanwhile, also by a reaction to an earlier value.
        if (Variable *variable = delivery.variable.data()) {
            variable->setValue(delivery.value, false);
        }
    }
}

} // namespace vezed
