// What only a real X server shows: the main window's placement under a window
// manager across restarts, and a drop from another program's drag (XDND).
// The suite starts its own Xvfb and openbox; xdotool moves the real pointer.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QProcess>
#include <QSettings>
#include <QUrl>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {

// Runs xdotool with `arguments` and waits for it; its standard output, trimmed.
QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QRect storedNormalRectangle()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAVOLN"),
        QStringLiteral("BRINDLEWICK"));
    const auto value = [&](const char *name) {
        return store.value(QStringLiteral("WINDOW/") + QLatin1String(name)).toString().toInt();
    };
    return QRect(QPoint(value("PlaceNormPosL"), value("PlaceNormPosT")),
        QPoint(value("PlaceNormPosR") - 1, value("PlaceNormPosB") - 1));
}

// Counts the drag events that reach any widget of the application.
class DragEvents : public QObject {
public:
    DragEvents() { qApp->installEventFilter(this); }
    ~DragEvents() override { qApp->removeEventFilter(this); }
    int moves = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
            ++moves;
        return false;
    }
};

// The drag helper, a separate program, and the lines it prints.
class DragSourceProgram {
public:
    explicit DragSourceProgram(const QString &fileName)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(DRAG_SOURCE), {QUrl::fromLocalFile(fileName).toString()});
    }
    ~DragSourceProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Whether the program has printed a line starting with `prefix`; reads what has arrived.
    bool said(const QString &prefix)
    {
        while (m_process.canReadLine())
            m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        for (const QString &line : std::as_const(m_lines))
            if (line.startsWith(prefix))
                return true;
        return false;
    }
    QString line(const QString &prefix) const
    {
        for (const QString &line : m_lines)
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
        return {};
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

// Drags the file that the separate drag-source program offers onto `control` of the window
// with the real pointer, as a file manager's user would: press in the source's window, move
// over the control until the window has seen the drag, release, and wait for the source's
// result. A failure fails the calling test (check QTest::currentTestFailed()).
void dragFromSourceOnto(DragSourceProgram &source, TForm2 &form, const QWidget &control)
{
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("ready")), 30000);
    const QString sourceWindow = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
        QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^drag source$")});
    QVERIFY2(!sourceWindow.startsWith(QLatin1String("failed")), qPrintable(sourceWindow));
    const QString formWindow = QString::number(form.winId());

    DragEvents events;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), sourceWindow, QStringLiteral("80"),
        QStringLiteral("80"), QStringLiteral("mousedown"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("started")), 30000);
    const QPoint target = control.mapTo(&form, control.rect().center());
    for (int step = 0; step < 40 && events.moves < 3; ++step) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), formWindow,
            QString::number(target.x() + step % 5), QString::number(target.y() + step % 7)});
        QTest::qWait(50);
    }
    QVERIFY(events.moves >= 3);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(source.said(QStringLiteral("result")), 30000);
}

} // namespace

class TestRealDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placementIsKeptAcrossRestarts()
    {
        TwoDrives drives;
        QRect first;
        for (int run = 0; run < 5; ++run) {
            TForm2 form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
            // The window manager frames the window: a title bar above the client area.
            QTRY_VERIFY_WITH_TIMEOUT(form.geometry().top() > form.frameGeometry().top(), 30000);
            if (run > 0)
                QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry(), first, 30000);
            QVERIFY(form.close());
            const QRect stored = storedNormalRectangle();
            if (run == 0)
                first = stored;
            QCOMPARE(stored, first);
            QCOMPARE(stored.topLeft(), QPoint(83, 90));
        }
    }

    void fileManagerDropIsTakenAsACopy_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("taken");
        // The file lists and the bin take the program's own drags only; elsewhere the window opens it.
        QTest::newRow("pane 2's file list") << QStringLiteral("filtre_rep2") << false;
        QTest::newRow("pane 1's file list") << QStringLiteral("filtre_rep") << false;
        QTest::newRow("the delete bin") << QStringLiteral("Image3") << false;
        QTest::newRow("pane 1's picture") << QStringLiteral("Image1") << true;
        QTest::newRow("pane 2's folder list") << QStringLiteral("repert_list2") << true;
    }

    void fileManagerDropIsTakenAsACopy()
    {
        QFETCH(QString, control);
        QFETCH(bool, taken);
        TwoDrives drives;
        const QString photo
            = drives.dir.makeImage(QStringLiteral("A/Pics/photo.bmp"), TestDir::pattern(30, 20));
        TForm2 form;
        form.repert_list2->setDirectory(drives.b);
        form.move(600, 120);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));

        DragSourceProgram source(photo);
        const QWidget *over = form.findChild<QWidget *>(control);
        QVERIFY(over);
        dragFromSourceOnto(source, form, *over);
        if (QTest::currentTestFailed())
            return;

        // The file manager is told the file was copied, so it never deletes the original;
        // where the drop is refused it is told nothing was done.
        QVERIFY(QFile::exists(photo));
        if (!taken) {
            QCOMPARE(source.line(QStringLiteral("result")).toInt(), int(Qt::IgnoreAction));
            QCOMPARE(form.repert_list2->directory(), drives.b);
            return;
        }
        QCOMPARE(source.line(QStringLiteral("result")).toInt(), int(Qt::CopyAction));
        QTRY_COMPARE_WITH_TIMEOUT(form.repert_list2->directory(), drives.onA(QStringLiteral("Pics")), 30000);
        QCOMPARE(form.Image2->picture().width(), 30);
    }

    // A FIFO named like a picture, dropped from a file manager: the window answers with the
    // error box at once, instead of waiting for a writer that never comes.
    void droppedFifoDoesNotFreezeTheWindow()
    {
        TwoDrives drives;
        drives.dir.makeDir(QStringLiteral("A/Pics"));
        const QString fifo = drives.onA(QStringLiteral("Pics/x.jpg"));
        FifoWatch watch(fifo, std::chrono::seconds(20));
        QVERIFY(watch.created());
        TForm2 form;
        form.repert_list2->setDirectory(drives.b);
        form.move(600, 120);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
        std::unique_ptr<ModalAnswerer> box(ModalAnswerer::pressButton(QStringLiteral("OK")));

        DragSourceProgram source(fifo);
        dragFromSourceOnto(source, form, *form.Image1);
        if (QTest::currentTestFailed())
            return;

        QTRY_COMPARE_WITH_TIMEOUT(box->answered(), 1, 15000);
        QVERIFY2(!watch.stop(), "the window waited on the FIFO");
        QCOMPARE(box->seenTexts().first(), QStringLiteral("Ne peut ouvrir le fichier %1.").arg(fifo));
        QCOMPARE(form.repert_list2->directory(), drives.onA(QStringLiteral("Pics")));
        QVERIFY(form.Image2->picture().empty());
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestRealDisplay)
#include "tst_realdisplay.moc"
