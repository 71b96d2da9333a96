#pragma once

#include "vezed/support/OperatorAction.h"

#include <QSharedPointer>
#include <QString>

class QQmlEngine;

namespace vezed {

class Config;
class OperatorSession;
class SettingsNavigator;
class Storage;
class VeZED;

namespace profiles {
class ProfileConfig;
}

namespace gui {
class UndoManager;
}

// What pages and QML elements reach of the running program: the objects that stand behind
// the attached properties and the Storage. The application object implements it.
// Elements are created by the QML engine, not by us, so they cannot be handed these in a
// constructor; they ask current() instead. A host other than the program (a plugin host, a
// test without the application object) has no context, and the elements then work alone.
class ApplicationContext {
public:
    ApplicationContext() = default;
    ApplicationContext(const ApplicationContext &) = delete;
    ApplicationContext &operator=(const ApplicationContext &) = delete;

    // Each getter gives null unless the host provides that object; the application object
    // provides them all, under the same names as its own getters.
    virtual QSharedPointer<Config> getConfig() const { return {}; }
    virtual QSharedPointer<SettingsNavigator> getSettingsNavigator() const { return {}; }
    virtual QSharedPointer<Storage> getStorage() const { return {}; }
    // The profile whose project is loaded; null while none is.
    virtual QSharedPointer<profiles::ProfileConfig> getCurrentProfileConfig() const { return {}; }
    virtual gui::UndoManager *getUndoManager() { return nullptr; }
    virtual VeZED *getVeZED() { return nullptr; }
    // The engine the pages run in, which also reads the settings documents (DocumentEngine).
    virtual QQmlEngine *getQmlEngine() { return nullptr; }
    // Why the operator at the panel may not take `action` now (see operatorActionRefusal);
    // a host without operators allows everything.
    virtual QString operatorActionRefusal(OperatorAction, int /*neededRole*/) { return {}; }
    // Who is at the panel and the operators' roster; none in a host without operators.
    virtual OperatorSession *getOperatorSession() { return nullptr; }
    // See operatorWritingNow() and journalOperatorWrite(); a host without operators journals
    // no write.
    virtual std::optional<QString> operatorWritingNow() { return std::nullopt; }
    virtual void journalOperatorWrite(const OperatorWriteRecord &) {}
    // See journalOperatorAction(); a host without operators only goes on.
    virtual void journalOperatorAction(const QString & /*kind*/, const QList<QPair<QString, QString>> & /*fields*/,
                                       std::function<void()> then)
    {
        if (then) {
            then();
        }
    }

    // The context of the running application object; null when it does not provide one.
    static ApplicationContext *current();

protected:
    virtual ~ApplicationContext();
};

} // namespace vezed
