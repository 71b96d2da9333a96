/*
 * Finds QML items by objectName under the page that the main view's "pageLoader" currently holds.
 * It reads their properties and drives them with mouse and key events that QTest sends to the main
 * view. Every lookup starts again from the current page, so an item found earlier is never kept.
 * Each query answers with null, empty, false or -1 when the view, page or item is missing.
 */
#include "WindowOperator.h"

#include "vezed/app/System.h"

#include <QQuickItem>
#include <QTest>

namespace vezeddemo {

// Searches depth-first and returns the first match; a child is searched fully before its next
// sibling, and `from` itself is never compared.
QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    if (from == nullptr) {
        return nullptr;
    }
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Returns the item's own non-empty "text", else the first non-empty text found depth-first among
// its descendants.
QString textIn(QQuickItem *item)
{
    if (item == nullptr) {
        return QString();
    }
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty()) {
        return text.toString();
    }
    for (QQuickItem *child : item->childItems()) {
        if (const QString inner = textIn(child); !inner.isEmpty()) {
            return inner;
        }
    }
    return QString();
}

QQuickItem *WindowOperator::page() const
{
    const auto view = m_system.getMainView();
    QQuickItem *loader = view && view->rootObject() ? findItem(view->rootObject(), "pageLoader") : nullptr;
    // The page is the object in the loader's "item" property, which is null until a page has
    // loaded.
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

QString WindowOperator::source() const
{
    return m_system.getUndoManager()->getSource().toString();
}

bool WindowOperator::showsPage(const QString &file) const
{
    // The leading "/" keeps "AppSettingsWizardPage.qml" from matching a source ending in
    // "XAppSettingsWizardPage.qml". The page must also have loaded.
    return source().endsWith("/" + file) && page() != nullptr;
}

QQuickItem *WindowOperator::item(const QString &name) const
{
    return findItem(page(), name);
}

QString WindowOperator::text(const QString &name) const
{
    QQuickItem *found = item(name);
    return found ? found->property("text").toString() : QString();
}

bool WindowOperator::enabled(const QString &name) const
{
    QQuickItem *found = item(name);
    return found && found->isEnabled();
}

int WindowOperator::count(const QString &list) const
{
    QQuickItem *found = item(list);
    // -1 for a missing list, so a test such as count > 1 fails until the list exists.
    return found ? found->property("count").toInt() : -1;
}

bool WindowOperator::click(QQuickItem *target)
{
    const auto view = m_system.getMainView();
    if (target == nullptr || !view) {
        return false;
    }
    // Clicks at the target's centre, mapped into scene coordinates, which the view's click point
    // uses.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

// Scrolls only the nearest Flickable ancestor, and by the least amount. Example: top -40 lowers
// contentY by 40, while top 500 with height 60 in a 520-high flickable raises it by 40.
bool WindowOperator::scrollIntoView(QQuickItem *target)
{
    for (QQuickItem *ancestor = target ? target->parentItem() : nullptr; ancestor != nullptr;
         ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable")) {
            continue;
        }
        const qreal top = target->mapToItem(ancestor, QPointF(0, 0)).y();
        const qreal overBottom = top + target->height() - ancestor->height();
        const qreal shift = top < 0 ? top : overBottom > 0 ? overBottom : 0;
        ancestor->setProperty("contentY", ancestor->property("contentY").toReal() + shift);
        return true;
    }
    return false;
}

bool WindowOperator::click(const QString &name)
{
    return click(item(name));
}

bool WindowOperator::type(const QString &field, const QString &text)
{
    QQuickItem *box = item(field);
    if (box == nullptr) {
        return false;
    }
    // A labeled text box holds its label first and the edit box second; a plain field is
    // typed into directly.
    QQuickItem *edit =
        box->property("cursorPosition").isValid() || box->childItems().size() <= 1 ? box : box->childItems().at(1);
    if (!click(edit)) {
        return false;
    }
    // Whatever the box held is selected first, so the typing replaces it.
    QTest::keyClick(m_system.getMainView().get(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : text) {
        QTest::keyClick(m_system.getMainView().get(), character.toLatin1());
    }
    // Succeeds only when the edit box ends up holding exactly the text typed.
    return edit->property("text").toString() == text;
}

void WindowOperator::pressEnter()
{
    QTest::keyClick(m_system.getMainView().get(), Qt::Key_Return);
}

QImage WindowOperator::grab() const
{
    const auto view = m_system.getMainView();
    // A missing view gives a null image, which the caller treats as a failed shot.
    return view ? view->grabWindow() : QImage();
}

} // namespace vezeddemo
