#include "vezed/connection/Storage.h"

#include "vezed/connection/VarInfo.h"
#include "vezed/connection/Variable.h"
#include "vezed/support/OperatorAction.h"

#include "common/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHashFunctions>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace vezed {

namespace {

// Reports the declared values of the load that just ended.
const QEvent::Type g_reportDeclaredValuesEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

std::size_t Storage::NameHash::operator()(const QString &name) const
{
    return qHash(name);
}

bool Storage::NameEqual::operator()(const QString &left, const QString &right) const noexcept
{
    return (left.constData() == right.constData() && left.size() == right.size()) || left == right;
}

Storage::Storage(QObject *parent)
    : QObject(parent), m_deliveries(this, [this](std::vector<Delivery> &deliveries) { applyDeliveries(deliveries); })
{
    common::Log(common::LogLevel::Debug) << "Storage::Storage()";
}

Storage::~Storage()
{
    common::Log(common::LogLevel::Debug) << "Storage::~Storage()";
}

void Storage::addVariable(Variable *variable)
{
    const QString name = variable->getName();
    {
        std::lock_guard lock(m_mutex);
        // Room first: an index entry must never name a place that does not exist. The room
        // grows by doubling, so a page of n names costs n registrations, not n moves each.
        if (m_named.size() == m_named.capacity()) {
            m_named.reserve(std::max<std::size_t>(16, 2 * m_named.size()));
        }
        const auto [place, added] = m_indexByName.try_emplace(name, static_cast<std::uint32_t>(m_named.size()));
        if (added) {
            m_named.emplace_back();
        }
        m_named[place->second].elements.append({variable, ++m_lastRegistration});
    }
    emit createdVariable(name);
}

void Storage::removeVariable(Variable *variable)
{
    const QString name = variable->getName();
    {
        std::lock_guard lock(m_mutex);
        const auto place = m_indexByName.find(name);
        if (place != m_indexByName.end()) {
            auto &elements = m_named[place->second].elements;
            elements.erase(std::remove_if(elements.begin(), elements.end(),
                                          [variable](const Registration &r) { return r.variable == variable; }),
                           elements.end());
        }
    }
    emit deletedVariable(name);
}

void Storage::changeVariable(Variable *variable)
{
    if (!writeRefusal(*variable).isEmpty()) {
        return;
    }
    emit changedVariable(variable->getName(), variable->getValue());
}

QString Storage::writeRefusal(const Variable &variable) const
{
    return operatorActionRefusal(OperatorAction::Write, static_cast<int>(variable.getWriteRole()));
}

void Storage::noteDeclaredValue(const QString &name)
{
    // Posted behind the page that is being built: the Warning comes once it is complete, with
    // every name it declared.
    if (m_declaredValues.isEmpty()) {
        QCoreApplication::postEvent(this, new QEvent(g_reportDeclaredValuesEvent));
    }
    m_declaredValues.append(name);
}

void Storage::reportDeclaredValues()
{
    QStringList names;
    names.swap(m_declaredValues);
    names.removeDuplicates();
    if (names.isEmpty()) {
        return;
    }
    common::Log(common::LogLevel::Warning)
        << "the page declares values for these variables, which are written to the server at every load: "
        << namesForLog(std::vector<QString>(names.begin(), names.end()));
}

void Storage::onReceivedVariable(const QString &name, const QVariant &value)
{
    record(name, Kind::Value, 0, value);
}

void Storage::onVariableQuality(const QString &name, Variable::Quality quality)
{
    record(name, Kind::Quality, static_cast<std::uint8_t>(quality), QVariant());
}

void Storage::onWriteOutcome(const QString &name, const QByteArray &sentText, Variable::WriteStatus status)
{
    record(name, Kind::WriteOutcome, static_cast<std::uint8_t>(status), QVariant(sentText));
}

void Storage::record(const QString &name, Kind kind, std::uint8_t state, const QVariant &value)
{
    // The values are only recorded here; the elements take them later on this object's thread,
    // which is theirs, where a reaction to a value may register or remove elements without
    // waiting on this mutex.
    std::lock_guard lock(m_mutex);
    const auto place = m_indexByName.find(name);
    if (place == m_indexByName.end()) {
        return;
    }
    // Still under the index's lock: deliveries queue in the order their registrations were
    // read, whichever thread records them.
    m_deliveries.add({place->second, kind, state, m_lastRegistration, value});
}

void Storage::customEvent(QEvent *event)
{
    if (m_deliveries.handle(event)) {
        return;
    }
    if (event->type() == g_reportDeclaredValuesEvent) {
        reportDeclaredValues();
        return;
    }
    QObject::customEvent(event);
}

void Storage::applyDeliveries(std::vector<Delivery> &deliveries)
{
    // One time for the batch: the values of one answer arrived together.
    const qint64 receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    // A reaction to a value may register or remove elements, which moves the lists: they are
    // looked up afresh for every value.
    for (const Delivery &delivery : deliveries) {
        const auto &elements = m_named[delivery.named].elements;
        if (elements.size() == 1) {
            if (elements.front().serial <= delivery.registeredUpTo) {
                deliver(elements.front().variable, delivery, receivedAtMs);
            }
        } else if (elements.size() > 1) {
            // One element's reaction may destroy another of the same name.
            QVarLengthArray<QPointer<Variable>, 4> guarded;
            for (const Registration &registration : elements) {
                if (registration.serial <= delivery.registeredUpTo) {
                    guarded.append(registration.variable);
                }
            }
            for (const QPointer<Variable> &variable : guarded) {
                if (variable) {
                    deliver(variable, delivery, receivedAtMs);
                }
            }
        }
    }
}

void Storage::deliver(Variable *variable, const Delivery &delivery, qint64 receivedAtMs)
{
    switch (delivery.kind) {
    case Kind::Value:
        variable->takeServerValue(delivery.value, receivedAtMs);
        break;
    case Kind::Quality:
        variable->setQuality(static_cast<Variable::Quality>(delivery.state));
        break;
    case Kind::WriteOutcome:
        variable->takeWriteOutcome(static_cast<Variable::WriteStatus>(delivery.state), delivery.value.toByteArray());
        break;
    }
}

} // namespace vezed
