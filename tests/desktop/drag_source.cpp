// A file manager's drag, reduced to what the suite needs: a small window that, when
// the mouse is pressed on it, drags the file: URL given on the command line and offers
// Move only, or the actions given as a second argument (Qt::DropActions' value). It prints "ready X Y" (the
// window's centre on the screen) once shown, "started" when the drag begins, and "result N" with what the
// drop target answered (QDrag::exec's Qt::DropAction), then ends.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DragSource : public QWidget {
public:
    DragSource(const QUrl &url, Qt::DropActions actions)
        : m_url(url)
        , m_actions(actions)
    {
        setWindowTitle(QStringLiteral("drag source"));
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls({m_url});
        drag->setMimeData(data);
        say("started");
        const Qt::DropAction result = drag->exec(m_actions);
        say("result " + QByteArray::number(int(result)));
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (m_announced)
            return;
        m_announced = true;
        const QPoint centre = mapToGlobal(rect().center());
        say("ready " + QByteArray::number(centre.x()) + ' ' + QByteArray::number(centre.y()));
    }

private:
    QUrl m_url;
    Qt::DropActions m_actions;
    bool m_announced = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const Qt::DropActions actions
        = argc > 2 ? Qt::DropActions(QByteArray(argv[2]).toInt()) : Qt::DropActions(Qt::MoveAction);
    DragSource source(QUrl(QString::fromLocal8Bit(argv[1])), actions);
    source.setGeometry(40, 100, 160, 160);
    source.show();
    return app.exec();
}
