/*
 * Turns the settings page's calls into roster changes: each change passes refusal(), is applied to
 * a copy of the session's roster under OperatorRoster's rules, and goes to start() with the rule's
 * answer and the fields to journal. start() gives back the translated rule text when the rule
 * refused. Otherwise it marks the editor busy and hands the copy to OperatorSession::saveRoster,
 * whose answer clears busy and emits finished. The live roster changes only in the session, whose
 * changed signal this object passes on as its own.
 */
#include "vezed/operators/OperatorRosterEditor.h"

#include "vezed/operators/OperatorSession.h"
#include "vezed/operators/PinHash.h"
#include "vezed/support/ApplicationContext.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <optional>

namespace vezed {

namespace {

std::optional<OperatorRole> roleOf(int number)
{
    // The numbers are OperatorRole's values 0 to 2; e.g. 3 or -1 gives no role, and the page hears
    // "There is no such role."
    if (number < static_cast<int>(OperatorRole::Viewer) || number > static_cast<int>(OperatorRole::Engineer)) {
        return std::nullopt;
    }
    return static_cast<OperatorRole>(number);
}

std::string roleWord(OperatorRole role)
{
    return std::string(operatorRoleName(role));
}

// The rules' texts are English, in Qt-free code; listed here so that the translation sources
// carry them under the contexts the page translates them in.
[[maybe_unused]] constexpr const char *RULE_TEXTS[] = {
    QT_TRANSLATE_NOOP("OperatorRoster",
                      "An operator's name is 1 to 64 characters, without control characters or blanks at either end."),
    QT_TRANSLATE_NOOP("OperatorRoster", "There is an operator of that name already."),
    QT_TRANSLATE_NOOP("OperatorRoster", "The first operator is an Engineer, so that someone can manage the operators."),
    QT_TRANSLATE_NOOP("OperatorRoster", "There is no operator of that name."),
    QT_TRANSLATE_NOOP("OperatorRoster", "The last Engineer cannot be removed while other operators remain."),
    QT_TRANSLATE_NOOP("OperatorRoster", "The last Engineer keeps the role."),
    QT_TRANSLATE_NOOP("PinHash", "A PIN is 4 to 12 digits."),
};

// The page shows the rules' texts translated.
QString translated(const std::string &problem)
{
    // The source text has to match a RULE_TEXTS entry under this context for a translation to be
    // found; a text without one comes back as given.
    return QCoreApplication::translate("OperatorRoster", problem.c_str());
}

} // namespace

OperatorRosterEditor::OperatorRosterEditor(QObject *parent) : QObject(parent)
{
    // Without an application context the session stays null: the list is empty and every change is
    // refused.
    if (ApplicationContext *context = ApplicationContext::current()) {
        m_session = context->getOperatorSession();
    }
    if (m_session) {
        connect(m_session, &OperatorSession::changed, this, &OperatorRosterEditor::changed);
    }
}

QVariantList OperatorRosterEditor::operators() const
{
    QVariantList rows;
    if (!m_session) {
        return rows;
    }
    for (const OperatorEntry &entry : m_session->roster().operators()) {
        rows.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(entry.name)},
                                {QStringLiteral("role"), static_cast<int>(entry.role)}});
    }
    return rows;
}

bool OperatorRosterEditor::mayEdit() const
{
    // The same conditions as refusal() apart from the busy check; at a panel without operators the
    // session's role is Engineer, so editing is allowed.
    return m_session && m_session->problem().isEmpty() && m_session->mayAct(OperatorAction::SaveSettings);
}

QString OperatorRosterEditor::pinProblem(const QString &pin, const QString &again) const
{
    if (const std::string problem = vezed::pinProblem(pin.toStdString()); !problem.empty()) {
        return QCoreApplication::translate("PinHash", problem.c_str());
    }
    // The PIN's own rule is checked first, so a badly formed PIN is reported even when the two
    // entries also differ.
    return pin == again ? QString() : tr("The two PINs differ.");
}

QString OperatorRosterEditor::refusal()
{
    if (!m_session) {
        return tr("This panel has no operators' session.");
    }
    // Only one change from this editor at a time; the session refuses a second save on its own as
    // well.
    if (m_busy) {
        return tr("Another change of the operators is being saved; try again.");
    }
    if (!m_session->problem().isEmpty()) {
        return m_session->problem();
    }
    return m_session->refusal(OperatorAction::SaveSettings);
}

QString OperatorRosterEditor::add(const QString &name, int role, const QString &pin, const QString &again)
{
    if (QString why = refusal(); !why.isEmpty()) {
        return why;
    }
    const std::optional<OperatorRole> chosen = roleOf(role);
    if (!chosen) {
        return tr("There is no such role.");
    }
    if (QString why = pinProblem(pin, again); !why.isEmpty()) {
        return why;
    }
    OperatorRoster roster = m_session->roster();
    // The hash is made on the session's worker; the rules do not look at it.
    const std::string problem = roster.add({name.toStdString(), *chosen, std::string()});
    return start(roster, problem, name, pin, QStringLiteral("operator-added"),
                 {{"name", name.toStdString()}, {"role", roleWord(*chosen)}});
}

QString OperatorRosterEditor::remove(const QString &name)
{
    if (QString why = refusal(); !why.isEmpty()) {
        return why;
    }
    OperatorRoster roster = m_session->roster();
    // The role is read before removal for the journal; an unknown name leaves it empty, but
    // remove() then refuses and nothing is journaled.
    const OperatorEntry *entry = roster.find(name.toStdString());
    const std::string role = entry != nullptr ? roleWord(entry->role) : std::string();
    const std::string problem = roster.remove(name.toStdString());
    return start(roster, problem, QString(), QString(), QStringLiteral("operator-removed"),
                 {{"name", name.toStdString()}, {"role", role}});
}

QString OperatorRosterEditor::setRole(const QString &name, int role)
{
    if (QString why = refusal(); !why.isEmpty()) {
        return why;
    }
    const std::optional<OperatorRole> chosen = roleOf(role);
    if (!chosen) {
        return tr("There is no such role.");
    }
    OperatorRoster roster = m_session->roster();
    const OperatorEntry *entry = roster.find(name.toStdString());
    // Choosing the current role answers empty at once: nothing is saved or journaled, and
    // `finished` is not emitted.
    if (entry != nullptr && entry->role == *chosen) {
        return {};
    }
    const std::string before = entry != nullptr ? roleWord(entry->role) : std::string();
    const std::string problem = roster.setRole(name.toStdString(), *chosen);
    return start(roster, problem, QString(), QString(), QStringLiteral("operator-role-changed"),
                 {{"name", name.toStdString()}, {"from", before}, {"to", roleWord(*chosen)}});
}

QString OperatorRosterEditor::resetPin(const QString &name, const QString &pin, const QString &again)
{
    if (QString why = refusal(); !why.isEmpty()) {
        return why;
    }
    if (QString why = pinProblem(pin, again); !why.isEmpty()) {
        return why;
    }
    OperatorRoster roster = m_session->roster();
    // The roster's rules are not involved; the name is checked here because on the worker a
    // missing name would only come back as a failed save.
    const std::string problem =
        roster.find(name.toStdString()) == nullptr ? std::string("There is no operator of that name.") : std::string();
    return start(roster, problem, name, pin, QStringLiteral("operator-pin-reset"), {{"name", name.toStdString()}});
}

QString OperatorRosterEditor::start(const OperatorRoster &roster, const std::string &problem, const QString &pinOf,
                                    const QString &pin, const QString &kind,
                                    std::vector<vxrecords::JournalField> fields)
{
    if (!problem.empty()) {
        return translated(problem);
    }
    // Busy is set before saveRoster because that call may answer at once (no document read yet, or
    // another save under way), and that answer clears busy again.
    m_busy = true;
    emit busyChanged();
    m_session->saveRoster(roster, pinOf, pin, kind, std::move(fields),
                          [self = QPointer<OperatorRosterEditor>(this)](const QString &saveProblem) {
                              if (self) {
                                  self->m_busy = false;
                                  emit self->busyChanged();
                                  emit self->finished(saveProblem);
                              }
                          });
    // Empty means the save started, not that it succeeded; the outcome comes with `finished`.
    return {};
}

} // namespace vezed
