// The start-up benchmark's baseline: the least a Qt Quick program with the application's Qt
// imports does before its first frame. One view, one page from the resources, shown at the
// size of the application's default window.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQuickView view;
    QObject::connect(view.engine(), &QQmlEngine::quit, &application, &QCoreApplication::quit);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/startupbench/MinimalWindow.qml")));
    view.resize(800, 600);
    view.show();
    return QGuiApplication::exec();
}
