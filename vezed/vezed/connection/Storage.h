#pragma once

#include "vezed/connection/Variable.h"
#include "vezed/support/ThreadHandOver.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vezed {

// The application's single register of Variable elements. It tells the connection which
// variables exist and which the operator changed, and hands the values the connection
// receives to every element of that name.
class Storage : public QObject {
    Q_OBJECT

public:
    explicit Storage(QObject *parent = nullptr);
    ~Storage() override;

    // Registration and operator changes come from the elements, on their thread. A registered
    // element must be removed before it is destroyed (Variable does so with the application's
    // Storage).
    void addVariable(Variable *variable);
    void removeVariable(Variable *variable);
    // Hands the element's value to the connection, unless writeRefusal() has a reason: then
    // nothing leaves.
    void changeVariable(Variable *variable);
    // Why the operator at the panel may not write the element now (its writeRole is above
    // their role); empty when they may. Decided here, on the elements' thread, before a value
    // is handed to the connection.
    QString writeRefusal(const Variable &variable) const;
    // An element of this name was given a value by its declaration, which writes it at every
    // load. The names of one load are reported together in one Warning, so an author who
    // meant a display default sees it.
    void noteDeclaredValue(const QString &name);

public slots:
    // Safe to call from any thread. Every element named `name` receives the value later, on
    // this object's thread (the elements' thread), in the order received, and ends
    // synchronised; an element registered after the value arrived, or removed before it is
    // applied, does not take it.
    void onReceivedVariable(const QString &name, const QVariant &value);
    // Stale or unknown, from the connection; delivered like values, in order with them.
    void onVariableQuality(const QString &name, vezed::Variable::Quality quality);
    // What became of the write that went out as `sentText`; delivered like values.
    // `notSentReason`: see Connection::writeOutcome.
    void onWriteOutcome(const QString &name, const QByteArray &sentText, vezed::Variable::WriteStatus status,
                        const QString &notSentReason = QString());

signals:
    void createdVariable(QString name);
    void deletedVariable(QString name);
    void changedVariable(QString name, QVariant value);

protected:
    void customEvent(QEvent *event) override;

private:
    struct Registration {
        Variable *variable;
        std::uint64_t serial; // order of registration
    };
    // The elements of one name. A name keeps its place once it was seen, also while no
    // element uses it, so a value on its way can never reach an element of another name;
    // the places are as many as the names the pages ever declared.
    struct Named {
        // Nearly always one element per name: kept inline, applying a value chases no
        // further pointer.
        QVarLengthArray<Registration, 1> elements;
    };
    // What a delivery brings the elements of its name.
    enum class Kind : std::uint8_t { Value, Quality, WriteOutcome };
    struct Delivery {
        std::uint32_t named;
        Kind kind;
        // The quality or the write status, for those kinds.
        std::uint8_t state;
        // The last registration when the value arrived: later elements do not take it (one
        // a page declares with a value of its own would show the older server value).
        std::uint64_t registeredUpTo;
        // The value, or the text the write went out as.
        QVariant value;
    };
    // A server answer names thousands of variables and the connection hands over the very
    // strings the elements registered with, so equal data pointers settle most comparisons
    // without reading the text.
    struct NameHash {
        // Not noexcept: libstdc++ then keeps every entry's hash, and a lookup compares text
        // only where the hashes agree.
        std::size_t operator()(const QString &name) const;
    };
    struct NameEqual {
        bool operator()(const QString &left, const QString &right) const noexcept;
    };

    void record(const QString &name, Kind kind, std::uint8_t state, const QVariant &value);
    void applyDeliveries(std::vector<Delivery> &deliveries);
    static void deliver(Variable *variable, const Delivery &delivery, qint64 receivedAtMs);
    void reportDeclaredValues();
    // The record of each operator's write waits here for what became of it.
    void journalWriteOutcome(const QString &name, const QByteArray &sentText, Variable::WriteStatus status,
                             const QString &notSentReason);

    struct UnansweredWrite {
        QByteArray text;
        QString before;
        QString operatorName;
    };
    // More writes of one name than this without an answer: the oldest counts as superseded.
    static constexpr std::size_t MAX_UNANSWERED_WRITES = 64;

    // Guards the index between the elements' thread, which adds names, and the thread that
    // delivers values. Never held while an element reacts to a value.
    std::mutex m_mutex;
    std::unordered_map<QString, std::uint32_t, NameHash, NameEqual> m_indexByName;
    // The elements' thread alone reads and changes the places; the delivering thread only
    // learns a name's position from the index.
    std::vector<Named> m_named;
    std::uint64_t m_lastRegistration = 0;
    // The elements' thread alone uses these.
    QStringList m_declaredValues;
    // Only while operators exist: their writes the connection has not answered yet, by name,
    // oldest first.
    std::unordered_map<QString, std::deque<UnansweredWrite>> m_unansweredWrites;
    // Last: goes first, before the places its deliveries name.
    ThreadHandOver<Delivery> m_deliveries;
};

} // namespace vezed
