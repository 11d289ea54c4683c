#include "platform/desktop/FileDrop.h"

#include "platform/sysutils/FileUrls.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace FileDrop {

static bool isThisMachine(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// A file manager names a dropped folder with or without a closing "/"; without it the
// name is the folder's own, whose containing folder is the one a drop opens.
static QString withoutClosingSeparators(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString path = FileUrls::toPath(url);
        if (!path.isEmpty() && isThisMachine(url.host()))
            files << withoutClosingSeparators(path);
    }
    return files;
}

namespace {

// Sees the drag events of the window system's window before any control does: the controls
// under the pointer (a file list that takes the program's own drags) never get a say.
class WindowDropTarget : public QObject {
public:
    WindowDropTarget(QWidget *window, std::function<void(const QStringList &)> onDrop)
        : QObject(window)
        , m_onDrop(std::move(onDrop))
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DragLeave) {
            m_files.clear();
            return false;
        }
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove
            && event->type() != QEvent::Drop)
            return false;
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source())
            return false; // the program's own drag, between its controls
        QStringList files = localFiles(drop->mimeData());
        // A source may stop answering for its data once the button is released (a Qt program
        // under X11 does); a drag's data never changes, so what it offered on the way counts.
        if (files.isEmpty() && event->type() == QEvent::Drop)
            files = m_files;
        m_files = files;
        if (files.isEmpty() || !canAnswerCopy(*drop)) {
            drop->ignore();
            return true;
        }
        takeAsCopy(drop);
        if (event->type() == QEvent::Drop) {
            m_files.clear();
            QTimer::singleShot(0, this, [this, files] { m_onDrop(files); });
        }
        return true;
    }

private:
    // The actions the source listed live only in the event.
    struct Offer : QDropEvent {
        static void addCopy(QDropEvent *drop) { drop->*(&Offer::m_actions) |= Qt::CopyAction; }
    };

    // A Wayland compositor holds the answer to the actions the source listed, and any other
    // answer is a protocol error that ends the program; a source that lists no Copy is refused
    // there, since a move would delete the original.
    static bool canAnswerCopy(const QDropEvent &drop)
    {
        return drop.possibleActions().testFlag(Qt::CopyAction)
            || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }

    static void takeAsCopy(QDropEvent *drop)
    {
        Offer::addCopy(drop);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    }

    std::function<void(const QStringList &)> m_onDrop;
    QStringList m_files; // of the drag passing over the window
};

// The window system's window exists once the widget is first shown; creating it earlier
// would make the window's first move place its client area instead of its frame.
class DropTargetInstaller : public QObject {
public:
    DropTargetInstaller(QWidget *window, std::function<void(const QStringList &)> onDrop)
        : QObject(window)
        , m_window(window)
        , m_onDrop(std::move(onDrop))
    {
        window->installEventFilter(this);
        install();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            install();
        return false;
    }

private:
    void install()
    {
        QWindow *handle = m_window->windowHandle();
        if (!handle || handle == m_installedOn)
            return;
        m_installedOn = handle;
        handle->installEventFilter(new WindowDropTarget(m_window, m_onDrop));
    }

    QWidget *m_window;
    std::function<void(const QStringList &)> m_onDrop;
    QPointer<QWindow> m_installedOn;
};

} // namespace

void acceptDrops(QWidget *window, std::function<void(const QStringList &files)> onDrop)
{
    window->setAcceptDrops(true);
    new DropTargetInstaller(window, std::move(onDrop));
}

} // namespace FileDrop
