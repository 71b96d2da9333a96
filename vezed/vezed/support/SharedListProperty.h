#pragma once

#include <QList>
#include <QQmlListProperty>
#include <QSharedPointer>

namespace vezed {

// A read-only QML list over a list of shared records that the owner keeps.
template <typename T>
QQmlListProperty<T> makeSharedListProperty(QObject *owner, QList<QSharedPointer<T>> *list)
{
    return QQmlListProperty<T>(
        owner, list,
        [](QQmlListProperty<T> *property) -> qsizetype {
            return static_cast<QList<QSharedPointer<T>> *>(property->data)->size();
        },
        [](QQmlListProperty<T> *property, qsizetype index) -> T * {
            const auto *items = static_cast<QList<QSharedPointer<T>> *>(property->data);
            return index >= 0 && index < items->size() ? items->at(index).data() : nullptr;
        });
}

} // namespace vezed
