#pragma once

#include <QString>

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

} // namespace vezed
