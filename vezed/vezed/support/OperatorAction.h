#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace vezed {

// What an operator at the panel may be refused. Every C++ entry of such an action asks before
// it takes effect; the pages only grey their controls. The operators' session decides.
enum class OperatorAction {
    // A value written to the server; the element names the role it needs.
    Write,
    // Entering the settings wizard from a project's page.
    OpenSettings,
    // Saving the settings or a profile, or removing a profile.
    SaveSettings,
    // Saving a document that trusts a publisher key it did not trust before.
    TrustKey,
    // Fetching and installing a project version.
    InstallProject,
    // Sending the connection after its server to a new address.
    FollowMovedServer,
};

// What saving a document is: trusting a key when it brings a publisher key the saved file does
// not hold, otherwise saving settings.
OperatorAction documentSaveAction(const QString &publisherKey, const QString &savedPublisherKey);

// The names the log uses: "write", "open the settings", ...
const char *operatorActionName(OperatorAction action);

// Why whoever is at the panel may not take `action` now, worded for the operator; empty when
// they may, and always empty in a host without an operators' session. A write passes the role
// its element needs (0 Viewer, 1 Operator, 2 Engineer); other actions need the role the
// session gives them.
QString operatorActionRefusal(OperatorAction action, int neededRole = -1);

// One write of an operator as the journal keeps it: who, which variable, the text written, the
// value the page showed before, and what became of it ("sent", "refused" by the server,
// "dropped" at the write limit, "superseded" by a newer write before it left, "not-sent"),
// with the reason when there is one.
struct OperatorWriteRecord {
    QString operatorName;
    QString variable;
    QString value;
    QString before;
    QString outcome;
    QString reason;
};

// Who is at the panel, for the journal of the writes made now; nothing in a host or a working
// directory without operators, where writes are not journaled.
std::optional<QString> operatorWritingNow();
// Journals `record`; nothing where there are no operators.
void journalOperatorWrite(const OperatorWriteRecord &record);

// Journals what an operator did, `kind` with (name, value) fields, by whoever is at the panel,
// then runs `then` on the GUI thread: once the record is on the disk or could not be written,
// or at once where there are no operators, where nothing is journaled. An action that can wait
// for its record takes effect in `then`.
void journalOperatorAction(const QString &kind, const QList<QPair<QString, QString>> &fields,
                           std::function<void()> then = {});

} // namespace vezed
