/*
 * Free functions that hand operator checks and journal writes to the current ApplicationContext.
 * Where there is no context, each falls back to letting things through: no refusal, no operator,
 * nothing journaled, and the continuation run at once.
 */
#include "vezed/support/OperatorAction.h"

#include "vezed/support/ApplicationContext.h"

namespace vezed {

const char *operatorActionName(OperatorAction action)
{
    switch (action) {
    case OperatorAction::Write:
        return "write";
    case OperatorAction::OpenSettings:
        return "open the settings";
    case OperatorAction::SaveSettings:
        return "save the settings";
    case OperatorAction::TrustKey:
        return "trust a publisher key";
    case OperatorAction::InstallProject:
        return "install a project";
    case OperatorAction::FollowMovedServer:
        return "follow a moved server";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "act";
}

OperatorAction documentSaveAction(const QString &publisherKey, const QString &savedPublisherKey)
{
    // An empty key never counts as trusting; e.g. key "K" with saved "" gives TrustKey, while ""
    // with saved "K" gives SaveSettings, and "K" with saved "K" gives SaveSettings.
    return !publisherKey.isEmpty() && publisherKey != savedPublisherKey ? OperatorAction::TrustKey
                                                                        : OperatorAction::SaveSettings;
}

QString operatorActionRefusal(OperatorAction action, int neededRole)
{
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr ? context->operatorActionRefusal(action, neededRole) : QString();
}

std::optional<QString> operatorWritingNow()
{
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr ? context->operatorWritingNow() : std::nullopt;
}

void journalOperatorWrite(const OperatorWriteRecord &record)
{
    if (ApplicationContext *context = ApplicationContext::current()) {
        context->journalOperatorWrite(record);
    }
}

void journalOperatorAction(const QString &kind, const QList<QPair<QString, QString>> &fields,
                           std::function<void()> then)
{
    ApplicationContext *context = ApplicationContext::current();
    if (context != nullptr) {
        context->journalOperatorAction(kind, fields, std::move(then));
    } else if (then) {
        then();
    }
}

} // namespace vezed
