#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QString>
#include <QVariant>

#include <mutex>
#include <vector>

namespace vezed {

class Variable;

// The application's single register of Variable elements. It tells the connection which
// variables exist and which the operator changed, and hands the values the connection
// receives to every element of that name.
class Storage : public QObject {
    Q_OBJECT

public:
    explicit Storage(QObject *parent = nullptr);
    ~Storage() override;

    // Registration and operator changes come from the elements, on their thread.
    void addVariable(Variable *variable);
    void removeVariable(Variable *variable);
    void changeVariable(Variable *variable);

public slots:
    // Safe to call from any thread. Every element named `name` receives the value later, on
    // this object's thread (the elements' thread), in the order received, and ends
    // synchronised; an element destroyed before its value is applied is skipped.
    void onReceivedVariable(const QString &name, const QVariant &value);

signals:
    void createdVariable(QString name);
    void deletedVariable(QString name);
    void changedVariable(QString name, QVariant value);

protected:
    void customEvent(QEvent *event) override;

private:
    // An element as registered. The guarded pointer is made once, here on the elements'
    // thread; a delivery copies it (one atomic increment) rather than making a new one for
    // every received value, and the elements' thread sees through it whether the element
    // still exists when the value is applied.
    struct Registration {
        Variable *variable;
        QPointer<Variable> guarded;
    };
    struct Delivery {
        QPointer<Variable> variable;
        QVariant value;
    };

    void applyReceivedValues(const std::vector<Delivery> &deliveries);

    // Guards the list between the elements' thread and the thread that delivers values, and
    // the values waiting to be applied. Never held while an element reacts to a value.
    std::mutex m_mutex;
    // By name, each in the order of registration: a server answer names thousands of
    // variables, so finding a name's elements must not mean walking all of them.
    QHash<QString, QList<Registration>> m_variablesByName;
    std::vector<Delivery> m_deliveries;
    bool m_deliveriesScheduled = false;

};

} // namespace vezed
