// A second program for the drag-out test: a window that takes any drop and writes
// what it got (the actions the source allows, the proposed one, the addresses) to
// its standard output, then quits. It prints its window's place once shown.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

QString actionNames(Qt::DropActions possible)
{
    QStringList names;
    if (possible & Qt::CopyAction)
        names << QStringLiteral("copy");
    if (possible & Qt::MoveAction)
        names << QStringLiteral("move");
    if (possible & Qt::LinkAction)
        names << QStringLiteral("link");
    return names.join(QLatin1Char(','));
}

class Probe : public QWidget {
public:
    Probe()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("drop probe"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        event->acceptProposedAction();
        std::printf("possible %s\nproposed %s\n", qPrintable(actionNames(event->possibleActions())),
            qPrintable(actionNames(event->proposedAction())));
        for (const QUrl &url : event->mimeData()->urls())
            std::printf("url %s\n", url.toEncoded().constData());
        std::printf("end\n");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Probe probe;
    probe.setGeometry(900, 100, 300, 300);
    probe.show();
    QTimer::singleShot(500, &probe, [&probe] {
        const QRect area(probe.mapToGlobal(QPoint(0, 0)), probe.size());
        std::printf("ready %d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
        std::fflush(stdout);
    });
    return app.exec();
}
