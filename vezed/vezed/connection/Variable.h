#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vezed {

// A server variable as a user page declares it: `Variable { name: "Pump.out"; value: 0 }`.
// The element registers with the application's Storage under its first non-empty name;
// values written by the page travel to the server, values from the server come back through
// the Storage.
class Variable : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ getValue WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(State state READ getState NOTIFY stateChanged)

public:
    enum State { STATE_EMPTY = 0, STATE_DIRTY = 1, STATE_SYNCHRONIZED = 2 };
    Q_ENUM(State)

    explicit Variable(QObject *parent = nullptr);
    ~Variable() override;

    QString getName() const { return m_name; }
    QString name() const { return m_name; }
    QVariant getValue() const { return m_value; }
    QVariant value() const { return m_value; }
    State getState() const { return m_state; }

    // Only the first non-empty name counts: the Storage and the connection know the element
    // by it for its whole life. A value the page wrote before the name is sent once the name
    // is known.
    void setName(const QString &name);

    // `fromUser` is true for a write from the page (the property write), false for a value
    // from the server. A page write makes the element dirty even when the value is the same,
    // so the operator sees it is waiting for the server.
    void setValue(const QVariant &value, bool fromUser = true);

    void setState(State state);

signals:
    void valueChanged(QVariant value);
    void stateChanged(vezed::Variable::State value);

private:
    QString m_name;
    QVariant m_value;
    State m_state = STATE_EMPTY;
};

} // namespace vezed
