#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QSharedPointer>

#include <utility>
#include <vector>

namespace vezed {

// A list model whose rows are QObject records and whose roles are the records' own
// properties: pages read `model.name` and get the record's `name`. The roles are declared
// once as a table; data() and roleNames() follow it.
class ObjectListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // One role: its number, the name pages use, and the record's property behind it when
    // that is not called the same.
    struct Role {
        int number;
        const char *name;
        const char *property = nullptr;
    };

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    // Every role's property must exist on `recordType`; a missing one is a programming error.
    ObjectListModel(const QMetaObject &recordType, const std::vector<Role> &roles, QObject *parent);

    virtual qsizetype recordCount() const = 0;
    // Null where a row has no record; its roles are then empty.
    virtual const QObject *recordAt(qsizetype row) const = 0;

private:
    QHash<int, QMetaProperty> m_properties;
    QHash<int, QByteArray> m_roleNames;
};

// The list-model base over shared records of type T, with the row updates the models need,
// each announced to views as it happens.
template <typename T>
class RecordListModel : public ObjectListModel {
public:
    using Records = QList<QSharedPointer<T>>;

    const Records &records() const { return m_records; }

protected:
    RecordListModel(const std::vector<Role> &roles, QObject *parent)
        : ObjectListModel(T::staticMetaObject, roles, parent)
    {
    }

    qsizetype recordCount() const override { return m_records.size(); }
    const QObject *recordAt(qsizetype row) const override { return m_records.at(row).data(); }

    // Removes every row, then inserts those of `next`.
    void replaceAll(Records next)
    {
        if (!m_records.isEmpty()) {
            beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_records.size()) - 1);
            m_records.clear();
            endRemoveRows();
        }
        if (next.isEmpty()) {
            return;
        }
        beginInsertRows(QModelIndex(), 0, static_cast<int>(next.size()) - 1);
        m_records = std::move(next);
        endInsertRows();
    }

    void insertRecords(qsizetype at, const Records &inserted)
    {
        if (inserted.isEmpty()) {
            return;
        }
        beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + inserted.size()) - 1);
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            m_records.insert(at + i, inserted.at(i));
        }
        endInsertRows();
    }

    void removeRecord(qsizetype row)
    {
        beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
        m_records.removeAt(row);
        endRemoveRows();
    }

    void replaceRecord(qsizetype row, QSharedPointer<T> record)
    {
        m_records[row] = std::move(record);
        const QModelIndex changed = index(static_cast<int>(row));
        emit dataChanged(changed, changed);
    }

private:
    Records m_records;
};

} // namespace vezed
