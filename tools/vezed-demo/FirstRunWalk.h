#pragma once

#include "WindowOperator.h"

#include <QString>

namespace vezeddemo {

// The operator's first run, walked by script through the real window: the language, a new
// profile from the server found by discovery, the credentials, the project chosen and
// downloaded, then each page of the reference project and the two wizard pages a project
// opens. Every page is saved as "<nn>-<page>.png" in the screenshot directory.
class FirstRunWalk {
public:
    struct Credentials {
        QString userName;
        QString password;
    };

    FirstRunWalk(vezed::System &system, QString screenshots, Credentials credentials);

    // Runs inside the event loop; false, with the step named on stderr, where the window did
    // not get where an operator would have got.
    bool run();

private:
    bool step(bool reached, const char *what);
    bool waitForPage(const QString &file);
    bool waitForProjectPage(const QString &name);
    void screenshot(const QString &name);
    // Picks a list row, waits until "OK" takes it, saves the page and confirms.
    bool chooseAndConfirm(const QString &row, const char *what, const QString &shot);
    // Chooses the project on the summary page, trusts its publisher's key, then confirms.
    bool trustAndConfirm(const QString &row);
    bool walkWizard();
    bool walkProject();
    bool visitProjectPage(const QString &button, const QString &page, const QString &shot, int settleMs);
    bool visitWizardFromProject(const QString &button, const QString &file, const QString &shot);

    WindowOperator m_operator;
    QString m_screenshots;
    Credentials m_credentials;
    int m_shots = 0;
};

} // namespace vezeddemo
