#include "vezed/connection/Variable.h"

#include "vezed/connection/Storage.h"
#include "vezed/connection/VarInfo.h"
#include "vezed/support/ApplicationContext.h"
#include "vezed/support/NotifyingSetter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>

#include <utility>

namespace vezed {

namespace {

// Null outside the program (another host, or a test without the application object).
Storage *applicationStorage()
{
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr ? context->getStorage().data() : nullptr;
}

// A page declares thousands of elements; their lines are only formatted when someone reads
// them, not only to be dropped by the filter.
bool debugLinesWanted()
{
    return QLoggingCategory::defaultCategory()->isDebugEnabled();
}

} // namespace

Variable::Variable(QObject *parent) : QObject(parent)
{
    if (debugLinesWanted()) {
        qDebug() << this;
    }
}

Variable::~Variable()
{
    if (debugLinesWanted()) {
        qDebug() << this;
    }
    if (Storage *storage = applicationStorage()) {
        storage->removeVariable(this);
    }
}

void Variable::setName(const QString &name)
{
    if (debugLinesWanted()) {
        qDebug() << this << ": " << name;
    }
    if (!m_name.isEmpty() || name.isEmpty()) {
        return;
    }
    // Stored before registering: the Storage reads the name from the worker thread once the
    // element is listed, and the name never changes afterwards.
    m_name = name;
    Storage *storage = applicationStorage();
    if (storage == nullptr) {
        return;
    }
    storage->addVariable(this);
    // The QML engine may apply a declaration's `value` before its `name` (Qt 6.4 applies
    // them in reverse order of the source). A value the page wrote while the element had no
    // name is sent now, so the initial value of a declaration does not depend on that order.
    if (m_state == STATE_DIRTY && m_value.isValid()) {
        sendOperatorValue();
    }
}

void Variable::setValue(const QVariant &value, bool fromUser)
{
    if (!fromUser) {
        takeServerValue(value, QDateTime::currentMSecsSinceEpoch());
        return;
    }
    if (m_building) {
        m_declaredValue = true;
    }
    if (value != m_value) {
        m_shownBeforeWrite = std::exchange(m_value, value);
        emit valueChanged(m_value);
        // An invalid value has no text the server could take; one written before the name is
        // known waits for the name (see setName).
        if (m_value.isValid() && !m_name.isEmpty()) {
            sendOperatorValue();
        }
    }
    setState(STATE_DIRTY);
}

void Variable::takeServerValue(const QVariant &value, qint64 receivedAtMs)
{
    m_lastReceivedMs = receivedAtMs;
    if (value != m_value) {
        m_value = value;
        emit valueChanged(m_value);
    }
    setState(STATE_SYNCHRONIZED);
    setQuality(QUALITY_GOOD);
}

void Variable::sendOperatorValue()
{
    Storage *storage = applicationStorage();
    if (storage == nullptr) {
        return;
    }
    // Pending before the Storage queues it: an outcome for it may come back at once. The
    // outcome is matched with the text written, not with the value shown: a server value
    // converted before the write reached the connection may still arrive and replace it on the
    // page until the next read, and the write must not look pending for good because of it.
    m_writtenText = pendingValueText(m_value);
    const QString refusal = storage->writeRefusal(*this);
    if (!refusal.isEmpty()) {
        // Nothing leaves: the page keeps the value written until the next read brings the
        // server's back.
        const bool statusChanges = m_writeStatus != WRITE_NOT_SENT;
        m_writeProblem = refusal;
        setWriteStatus(WRITE_NOT_SENT);
        if (!statusChanges) {
            emit writeStatusChanged(m_writeStatus);
        }
        return;
    }
    m_writeProblem.clear();
    setWriteStatus(WRITE_PENDING);
    storage->changeVariable(this);
}

QDateTime Variable::getLastReceived() const
{
    return m_lastReceivedMs == 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(m_lastReceivedMs);
}

void Variable::takeWriteOutcome(WriteStatus status, const QByteArray &sentText)
{
    if (m_writeStatus != WRITE_PENDING || m_writtenText != sentText) {
        return;
    }
    setWriteStatus(status);
}

void Variable::classBegin()
{
    m_building = true;
}

void Variable::componentComplete()
{
    m_building = false;
    if (!m_declaredValue || m_name.isEmpty()) {
        return;
    }
    if (Storage *storage = applicationStorage()) {
        storage->noteDeclaredValue(m_name);
    }
}

VEZED_NOTIFYING_SETTER(Variable, setWriteRole, m_writeRole, writeRoleChanged, WriteRole)
VEZED_NOTIFYING_SETTER(Variable, setQuality, m_quality, qualityChanged, Quality)
VEZED_NOTIFYING_SETTER(Variable, setWriteStatus, m_writeStatus, writeStatusChanged, WriteStatus)
VEZED_NOTIFYING_SETTER(Variable, setState, m_state, stateChanged, State)

} // namespace vezed
