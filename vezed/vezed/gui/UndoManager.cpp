/*
 * Keeps the page history: push records the page left with a closure, and pop takes the last record
 * and runs it. That closure sets source and undoSource and calls the page's undo function. The
 * optional page guard is asked by setSource, push and pop. canPopChanged fires when the stack
 * turns non-empty or is cleared. Emptying the stack quits the program.
 */
#include "vezed/gui/UndoManager.h"

#include "vezed/support/ApplicationContext.h"

#include <QCoreApplication>
#include <QDebug>

namespace vezed::gui {

UndoManager::UndoManager(QObject *parent) : QObject(parent) {}

void UndoManager::setSource(const QUrl &source)
{
    // A page the guard refuses is dropped without a signal.
    if (source == m_source || !mayShow(source)) {
        return;
    }
    qDebug() << m_source << " -> " << source;
    const QUrl old = m_source;
    m_source = source;
    emit beforeUrlChanged(old, source);
    emit sourceChanged(source);
}

void UndoManager::setUndoSource(const QUrl &source)
{
    if (source == m_undoSource) {
        return;
    }
    qDebug() << m_undoSource << " -> " << source;
    m_undoSource = source;
    emit undoSourceChanged(source);
}

void UndoManager::push(const QUrl &url, const QJSValue &undoFun, const QJSValue &undoFunCtx)
{
    qDebug() << " URL: " << url;
    if (!mayShow(url)) {
        return;
    }
    const bool wasEmpty = m_stack.isEmpty();
    UndoItem item{m_source, [this, undoFun, undoFunCtx](const QUrl &itemUrl) {
                      // Runs after pop has taken this item, so the stack's last entry is the page
                      // below. With [A, B] stacked and C shown, pop takes B: source becomes B and
                      // undoSource A.
                      const QUrl newUndoSource = m_stack.isEmpty() ? QUrl() : m_stack.last().url;
                      setSource(itemUrl);
                      setUndoSource(newUndoSource);
                      if (undoFun.isCallable()) {
                          QJSValue function = undoFun;
                          function.call({undoFunCtx});
                      }
                  }};
    // Copied before the item is moved into the stack.
    const QUrl itemUrl = item.url;
    m_stack.append(std::move(item));
    setSource(url);
    setUndoSource(itemUrl);
    if (wasEmpty) {
        emit canPopChanged(true);
    }
}

void UndoManager::pop()
{
    qDebug() << "back; pages to return to:" << m_stack.size();
    // Back from the first page, with nothing to return to, ends the program.
    if (m_stack.isEmpty()) {
        emit canPopChanged(false);
        quitApplication();
        return;
    }
    // A refused page leaves the stack as it was, so the user stays where they are.
    if (!mayShow(m_stack.last().url)) {
        return;
    }
    const UndoItem item = m_stack.takeLast();
    item.action(item.url);
    // Returning to the page the first push left also ends the program.
    if (m_stack.isEmpty()) {
        quitApplication();
    }
}

void UndoManager::clearStack()
{
    qDebug() << "void vezed::gui::UndoManager::clearStack()";
    if (m_stack.isEmpty()) {
        return;
    }
    m_stack.clear();
    emit canPopChanged(false);
    setUndoSource(QUrl());
}

UndoManager *UndoManager::qmlAttachedProperties(QObject *)
{
    // Every page gets the same application-wide manager, whatever object asks.
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr ? context->getUndoManager() : nullptr;
}

void UndoManager::quitApplication()
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::exit(0);
    }
}

} // namespace vezed::gui
