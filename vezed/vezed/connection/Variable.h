#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vezed {

// A server variable as a user page declares it: `Variable { name: "Pump.out"; value: 0 }`.
// The element registers with the application's Storage under its first non-empty name;
// values written by the page travel to the server, values from the server come back through
// the Storage.
//
// Besides its value the element tells the page how far to trust it (`quality`, with the time
// of its last server value) and what became of the operator's last write (`writeStatus`).
// Both notify only when they change, never on every cycle: a page of thousands of elements
// would otherwise re-evaluate its bindings once a second for nothing.
class Variable : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ getValue WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(State state READ getState NOTIFY stateChanged)
    Q_PROPERTY(Quality quality READ getQuality NOTIFY qualityChanged)
    // Notified with the quality on purpose: while the value is good it is renewed every cycle,
    // and a page wants its age only once the value went stale.
    Q_PROPERTY(QDateTime lastReceived READ getLastReceived NOTIFY qualityChanged)
    Q_PROPERTY(WriteStatus writeStatus READ getWriteStatus NOTIFY writeStatusChanged)
    // Why the last write was not sent when the panel itself refused it (the operator's role is
    // below writeRole); empty otherwise. Notified with the status.
    Q_PROPERTY(QString writeProblem READ getWriteProblem NOTIFY writeStatusChanged)
    // The least role of the operator at the panel that may write the element. Without
    // operators anyone may.
    Q_PROPERTY(WriteRole writeRole READ getWriteRole WRITE setWriteRole NOTIFY writeRoleChanged)

public:
    enum State { STATE_EMPTY = 0, STATE_DIRTY = 1, STATE_SYNCHRONIZED = 2 };
    Q_ENUM(State)

    enum Quality {
        QUALITY_NOT_RECEIVED = 0, // no value from the server yet
        QUALITY_GOOD = 1,
        QUALITY_STALE = 2,   // the exchange that should have renewed it failed or did not come in time
        QUALITY_UNKNOWN = 3, // the server has no such variable
    };
    Q_ENUM(Quality)

    enum WriteStatus {
        WRITE_NONE = 0,
        WRITE_PENDING = 1,  // waiting for the next "set"
        WRITE_SENT = 2,     // the server took it
        WRITE_NOT_SENT = 3, // dropped at the write limit, refused by the server, or by the panel
    };
    Q_ENUM(WriteStatus)

    // The operators' roles, by their numbers.
    enum WriteRole { WRITEROLE_VIEWER = 0, WRITEROLE_OPERATOR = 1, WRITEROLE_ENGINEER = 2 };
    Q_ENUM(WriteRole)

    explicit Variable(QObject *parent = nullptr);
    ~Variable() override;

    QString getName() const { return m_name; }
    QString name() const { return m_name; }
    QVariant getValue() const { return m_value; }
    // What the page showed before the operator's last write; invalid before any.
    QVariant getShownBeforeWrite() const { return m_shownBeforeWrite; }
    QVariant value() const { return m_value; }
    State getState() const { return m_state; }
    Quality getQuality() const { return m_quality; }
    QDateTime getLastReceived() const;
    WriteStatus getWriteStatus() const { return m_writeStatus; }
    QString getWriteProblem() const { return m_writeProblem; }
    WriteRole getWriteRole() const { return m_writeRole; }
    void setWriteRole(WriteRole role);

    // Only the first non-empty name counts: the Storage and the connection know the element
    // by it for its whole life. A value the page wrote before the name is sent once the name
    // is known.
    void setName(const QString &name);

    // `fromUser` is true for a write from the page (the property write), false for a value
    // from the server. A page write makes the element dirty even when the value is the same,
    // so the operator sees it is waiting for the server.
    void setValue(const QVariant &value, bool fromUser = true);
    // A value from the server that arrived at `receivedAtMs` (milliseconds since the epoch):
    // the Storage stamps a whole batch with one time.
    void takeServerValue(const QVariant &value, qint64 receivedAtMs);

    void setState(State state);
    // What the connection learnt about the name without a value: stale or unknown.
    void setQuality(Quality quality);
    // The outcome of the write that went out as `sentText`; an element whose operator wrote
    // again since still waits for its newer write and keeps showing it pending.
    void takeWriteOutcome(WriteStatus status, const QByteArray &sentText);

    // A value assigned while the engine builds the element is the declaration's own
    // (`value: 0`): it is written to the plant at every load, which the Storage reports.
    void classBegin() override;
    void componentComplete() override;

signals:
    void valueChanged(QVariant value);
    void stateChanged(vezed::Variable::State value);
    void qualityChanged(vezed::Variable::Quality quality);
    void writeStatusChanged(vezed::Variable::WriteStatus status);
    void writeRoleChanged(vezed::Variable::WriteRole role);

private:
    void setWriteStatus(WriteStatus status);
    // Hands the operator's value to the Storage, which queues it for the server.
    void sendOperatorValue();

    QString m_name;
    QVariant m_value;
    QVariant m_shownBeforeWrite;
    State m_state = STATE_EMPTY;
    Quality m_quality = QUALITY_NOT_RECEIVED;
    WriteStatus m_writeStatus = WRITE_NONE;
    WriteRole m_writeRole = WRITEROLE_OPERATOR;
    QString m_writeProblem;
    // Milliseconds since the epoch; 0 before the first server value.
    qint64 m_lastReceivedMs = 0;
    // The text of the operator's last write, as the connection sends it.
    QByteArray m_writtenText;
    bool m_building = false;
    bool m_declaredValue = false;
};

} // namespace vezed
