#include "vezed/connection/Storage.h"

#include "vezed/connection/Connection.h"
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
    // Kept before the connection sees the write: it may answer at once.
    if (const std::optional<QString> operatorName = operatorWritingNow()) {
        std::deque<UnansweredWrite> &writes = m_unansweredWrites[variable->getName()];
        if (writes.size() >= MAX_UNANSWERED_WRITES) {
            const UnansweredWrite &oldest = writes.front();
            journalOperatorWrite({oldest.operatorName, variable->getName(), QString::fromUtf8(oldest.text),
                                  oldest.before, QStringLiteral("superseded"), QString()});
            writes.pop_front();
        }
        writes.push_back(
            {pendingValueText(variable->getValue()), variable->getShownBeforeWrite().toString(), *operatorName});
    }
    emit changedVariable(variable->getName(), variable->getValue());
}

void Storage::journalWriteOutcome(const QString &name, const QByteArray &sentText, Variable::WriteStatus status,
                                  const QString &notSentReason)
{
    const auto found = m_unansweredWrites.find(name);
    if (found == m_unansweredWrites.end()) {
        return;
    }
    std::deque<UnansweredWrite> &writes = found->second;
    const auto answered = std::find_if(writes.begin(), writes.end(),
                                       [&sentText](const UnansweredWrite &write) { return write.text == sentText; });
    if (answered == writes.end()) {
        return;
    }
    // The connection sends the newest value of a name: the ones before it never left.
    for (auto write = writes.begin(); write != answered; ++write) {
        journalOperatorWrite({write->operatorName, name, QString::fromUtf8(write->text), write->before,
                              QStringLiteral("superseded"), QString()});
    }
    QString outcome = QStringLiteral("sent");
    QString reason;
    if (status != Variable::WRITE_SENT) {
        if (notSentReason == QLatin1String(Connection::NOT_SENT_WRITE_LIMIT)) {
            outcome = QStringLiteral("dropped");
        } else if (notSentReason == QLatin1String(Connection::NOT_SENT_UNSENDABLE) || notSentReason.isEmpty()) {
            outcome = QStringLiteral("not-sent");
        } else {
            outcome = QStringLiteral("refused");
            reason = notSentReason;
        }
    }
    journalOperatorWrite(
        {answered->operatorName, name, QString::fromUtf8(answered->text), answered->before, outcome, reason});
    writes.erase(writes.begin(), answered + 1);
    if (writes.empty()) {
        m_unansweredWrites.erase(found);
    }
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

void Storage::onWriteOutcome(const QString &name, const QByteArray &sentText, Variable::WriteStatus status,
                             const QString &notSentReason)
{
    // A write's outcome is rare next to values: it carries its name and reason for the journal.
    record(name, Kind::WriteOutcome, static_cast<std::uint8_t>(status),
           QVariantList{QVariant(sentText), QVariant(notSentReason), QVariant(name)});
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
        if (delivery.kind == Kind::WriteOutcome && !m_unansweredWrites.empty()) {
            const QVariantList outcome = delivery.value.toList();
            journalWriteOutcome(outcome.value(2).toString(), outcome.value(0).toByteArray(),
                                static_cast<Variable::WriteStatus>(delivery.state), outcome.value(1).toString());
        }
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
        variable->takeWriteOutcome(static_cast<Variable::WriteStatus>(delivery.state),
                                   delivery.value.toList().value(0).toByteArray());
        break;
    }
}

} // namespace vezed
