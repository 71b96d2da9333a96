#pragma once

#include <QQuickItem>
#include <QString>

namespace vezedtest {

// The first item below `from` (depth first) with the object name; null when there is none.
inline QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    if (from == nullptr) {
        return nullptr;
    }
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace vezedtest
