#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

namespace vezedbench {

// The registration benchmark's baseline element: what a Variable is to the engine (a C++
// element with a name and a value that is told when its declaration begins and ends), without
// the store. A page of these costs the engine's own work per element, so the ratio of a page
// of Variables to it is what registering with the store adds.
class PlainVariable : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString name READ name WRITE setName)

public:
    explicit PlainVariable(QObject *parent = nullptr) : QObject(parent) {}

    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    // The first non-empty name stays, as a Variable's does.
    void setName(const QString &name);
    void setValue(const QVariant &value);

    void classBegin() override {}
    void componentComplete() override {}

signals:
    void valueChanged(QVariant value);

private:
    QString m_name;
    QVariant m_value;
};

} // namespace vezedbench
