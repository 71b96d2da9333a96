#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <utility>

namespace vezed::gui {

// The stack of pages behind the root page's loader: push shows a page and remembers the one
// left with an undo function; pop returns to it and runs that function. Popping the last
// item ends the program, since it stands for the state before the first page.
class UndoManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(vezed::gui::UndoManager)
    Q_PROPERTY(QUrl undoSource READ getUndoSource WRITE setUndoSource NOTIFY undoSourceChanged)
    Q_PROPERTY(QUrl source READ getSource WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool canPop READ getCanPop NOTIFY canPopChanged)

public:
    struct UndoItem {
        QUrl url;
        std::function<void(const QUrl &)> action;
    };

    explicit UndoManager(QObject *parent = nullptr);

    // Whether the page `to` may follow the page `from` (empty: nothing shown yet). A push, a
    // pop or a source it refuses changes nothing. Without a guard every page may follow.
    using PageGuard = std::function<bool(const QUrl &from, const QUrl &to)>;
    void setPageGuard(PageGuard guard) { m_pageGuard = std::move(guard); }

    Q_INVOKABLE void push(const QUrl &url, const QJSValue &undoFun, const QJSValue &undoFunCtx);
    Q_INVOKABLE void pop();
    Q_INVOKABLE void clearStack();

    QUrl getUndoSource() const { return m_undoSource; }
    QUrl getSource() const { return m_source; }
    bool getCanPop() const { return !m_stack.isEmpty(); }
    int depth() const { return static_cast<int>(m_stack.size()); }

    void setSource(const QUrl &source);
    void setUndoSource(const QUrl &source);

    // `UndoManager` in a page: the application's undo manager (null outside the program).
    static UndoManager *qmlAttachedProperties(QObject *object);

    // Asked before the main window closes; closing is always allowed.
    bool shouldExitApplication() const { return true; }

signals:
    void undoSourceChanged(QUrl source);
    void sourceChanged(QUrl source);
    void canPopChanged(bool canPop);
    // Emitted before sourceChanged with the page being left first and the page being entered
    // second: the parameter names read the other way round. Pages of user projects handle the
    // signal by those names (`onBeforeUrlChanged: ... newSrc ...`), so the names stay as they
    // were first published and the values keep their order; a handler that wants the page
    // being entered reads `oldSrc`. C++ receivers take the values by position.
    void beforeUrlChanged(QUrl newSrc, QUrl oldSrc);

private:
    void quitApplication();
    bool mayShow(const QUrl &url) const { return !m_pageGuard || url == m_source || m_pageGuard(m_source, url); }

    QUrl m_undoSource;
    QUrl m_source;
    QList<UndoItem> m_stack;
    PageGuard m_pageGuard;
};

} // namespace vezed::gui
