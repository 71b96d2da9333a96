#pragma once

#include <QImage>
#include <QString>

class QQuickItem;

namespace vezed {
class System;
}

namespace vezeddemo {

// The first item below `from` (depth first) with this object name, or null.
QQuickItem *findItem(QQuickItem *from, const QString &name);

// The first text shown inside an item: a list row's label, a button's caption.
QString textIn(QQuickItem *item);

// Drives the program's real window as an operator would: items are found by object name in
// the page the root page shows, and reached by mouse clicks at their centres and key presses,
// so every binding, handler and enabling rule in between takes part.
class WindowOperator {
public:
    explicit WindowOperator(vezed::System &system) : m_system(system) {}

    // The page in the root page's loader (a wizard page or the project's main file).
    QQuickItem *page() const;
    // The page history's current page.
    QString source() const;
    bool showsPage(const QString &file) const;

    QQuickItem *item(const QString &name) const;
    QString text(const QString &name) const;
    bool enabled(const QString &name) const;
    int count(const QString &list) const;

    bool click(QQuickItem *target);
    bool click(const QString &name);
    // Scrolls the nearest flickable around an item until the item shows whole; false when
    // no flickable holds it.
    bool scrollIntoView(QQuickItem *target);
    // Clicks into the edit box of a labeled text box (or into a plain text field) and types;
    // true when the box then holds exactly the text.
    bool type(const QString &field, const QString &text);
    void pressEnter();

    QImage grab() const;

private:
    vezed::System &m_system;
};

} // namespace vezeddemo
