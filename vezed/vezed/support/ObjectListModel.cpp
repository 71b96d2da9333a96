/*
 * Implements the property-backed list model. The constructor turns the role table into two maps,
 * one from role number to the record type's QMetaProperty and one from role number to role name.
 * data() reads a record's value through the first map, and roleNames() hands out the second.
 * Subclasses supply the records through recordCount() and recordAt().
 */
#include "vezed/support/ObjectListModel.h"

#include <QDebug>

namespace vezed {

ObjectListModel::ObjectListModel(const QMetaObject &recordType, const std::vector<Role> &roles, QObject *parent)
    : QAbstractListModel(parent)
{
    for (const Role &role : roles) {
        // A role with a null property reads the property of its own name; a repeated role number
        // keeps its last entry, since insert replaces.
        const char *name = role.property != nullptr ? role.property : role.name;
        const int property = recordType.indexOfProperty(name);
        Q_ASSERT_X(property >= 0, recordType.className(), name);
        m_properties.insert(role.number, recordType.property(property));
        m_roleNames.insert(role.number, QByteArray(role.name));
    }
}

int ObjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(recordCount());
}

QVariant ObjectListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    const auto property = m_properties.constFind(role);
    // The row is checked before recordAt is asked, so an invalid index (row -1) or an unknown role
    // gives an empty QVariant and a debug line.
    const QObject *record = row >= 0 && row < recordCount() ? recordAt(row) : nullptr;
    if (record == nullptr || property == m_properties.cend()) {
        const QByteArray className = metaObject()->className();
        qDebug().nospace().noquote() << className.mid(className.lastIndexOf(':') + 1) << "::data() - role " << role
                                     << " or index " << row << " out of range";
        return {};
    }
    return property->read(record);
}

QHash<int, QByteArray> ObjectListModel::roleNames() const
{
    return m_roleNames;
}

} // namespace vezed
