// What only a real X server shows: the main window's placement under a window
// manager across restarts, a drop from another program's drag (XDND), a real click on a
// name that is not UTF-8, and a print from the preview driven by real keys.
// The suite starts its own Xvfb and openbox; xdotool moves the real pointer.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/FileNames.h"
#include "print/Preview.h"
#include "print/PrintCommands.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PdfPages.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/TestMain.h"
#include "tests/support/TwoDrives.h"

#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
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

// Moves the real pointer to the middle of `widget` and clicks there.
QString clickOn(const QWidget &widget, const QPoint &at)
{
    const QPoint global = widget.mapToGlobal(at);
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
        QStringLiteral("click"), QStringLiteral("1")});
}

// What a window was like when it was last hidden, and how often it was shown.
class ShownState : public QObject {
public:
    explicit ShownState(QWidget &window) { window.installEventFilter(this); }
    int showings = 0;
    bool maximised = false;
    QRect frame;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            ++showings;
        } else if (event->type() == QEvent::Hide) {
            maximised = window->windowState().testFlag(Qt::WindowMaximized);
            frame = window->frameGeometry();
        }
        return false;
    }
};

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
        QTest::qWait(50); // moves at a hand's pace, each one let in before the next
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
            TForm2 form(drives.table);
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
        // Wherever it lands, the lists and the bin included, the window opens the file in pane 2.
        QTest::newRow("pane 2's file list") << QStringLiteral("filtre_rep2") << true;
        QTest::newRow("pane 1's file list") << QStringLiteral("filtre_rep") << true;
        QTest::newRow("the delete bin") << QStringLiteral("Image3") << true;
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
        TForm2 form(drives.table);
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
        QTRY_COMPARE_WITH_TIMEOUT(form.Image2->picture().width(), 30, 30000);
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
        TForm2 form(drives.table);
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

    // A card's Latin-1 name, not UTF-8: the file list shows it, and a real click on it shows its
    // picture in the preview.
    void clickOnANameNotUtf8ShowsItsPicture()
    {
        TwoDrives drives;
        drives.dir.makeDir(QStringLiteral("A/Card"));
        const QString photo
            = drives.dir.makeFileNamed("A/Card/caf\xe9.jpg", JpegCodec::encode(TestDir::pattern(40, 30)));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(drives.onA(QStringLiteral("Card")));
        form.move(83, 90);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), 30000);
        TFileListBox &list = *form.filtre_rep;
        QTRY_COMPARE_WITH_TIMEOUT(list.count(), 1, 30000);
        QCOMPARE(list.item(0), FileNames::decode("caf\xe9.jpg"));
        const QRect item = list.visualRect(list.model()->index(0, 0));
        QVERIFY(!clickOn(*list.viewport(), item.center()).startsWith(QLatin1String("failed")));
        QTRY_COMPARE_WITH_TIMEOUT(list.fileName(), photo, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(form.Image1->picture().width(), 40, 30000);
        QCOMPARE(form.Image1->picture().height(), 30);
    }

    // A whole print with real keys: a click selects the picture in pane 1, Ctrl+I opens the
    // preview maximised by the window manager, "3" sets the scale, the print button and Return
    // in the print dialog print to the PDF printer, and Escape closes the preview.
    void printPreviewWithRealKeys()
    {
        TwoDrives drives;
        QImage black(200, 100, QImage::Format_RGB32);
        black.fill(Qt::black);
        drives.dir.makeImage(QStringLiteral("A/Pics/photo.bmp"), black);
        const QString pdf = drives.dir.path(QStringLiteral("printed.pdf"));
        Printers printers(QStringList {}, true);
        printers.setCurrent({0, {QPageSize(QPageSize::A4), QPageLayout::Portrait}});
        printers.setPdfOutputFile(pdf);

        TForm2 form(printers, drives.table);
        form.repert_list->setDirectory(drives.onA(QStringLiteral("Pics")));
        form.move(83, 90);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), 30000);
        TFileListBox &list = *form.filtre_rep;
        QTRY_COMPARE_WITH_TIMEOUT(list.count(), 1, 30000);
        const QRect item = list.visualRect(list.model()->index(0, 0));
        QVERIFY(!item.isEmpty());
        QVERIFY(!clickOn(*list.viewport(), item.center()).startsWith(QLatin1String("failed")));
        QTRY_VERIFY_WITH_TIMEOUT(!list.fileName().isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(list.hasFocus(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(form.Image1->picture().width(), 200, 30000);

        // The preview exists before its first showing; where its print button lies is known then.
        TPreviewForm &window = form.previewForm();
        const QPoint printButton = window.PrintButton->mapTo(&window, window.PrintButton->rect().center());
        ShownState shown(window);

        // The keys come from another program, as a user's would, while this one runs the preview's
        // and the print dialog's showings. Should a step fail, Escape closes what is open.
        QProcess user;
        user.setProcessChannelMode(QProcess::MergedChannels);
        user.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
                QStringLiteral(R"sh(
                fail() { echo "$1"; xdotool key Escape; sleep 1; xdotool key Escape; exit 1; }
                active() { xdotool getactivewindow 2>/dev/null; }
                waitfor() { n=0; until eval "$1"; do n=$((n+1)); [ $n -lt 300 ] || fail "$2"; sleep 0.1; done; }
                xdotool key --clearmodifiers ctrl+i
                waitfor 'w=$(xdotool search --onlyvisible --name "Print Preview$" 2>/dev/null | head -n1); [ -n "$w" ]' "no preview"
                waitfor '[ "$(active)" = "$w" ]' "the preview does not get the keyboard"
                sleep 0.5
                xdotool key --clearmodifiers 3
                sleep 0.5
                xdotool mousemove --window "$w" %1 %2 click 1
                waitfor 'a=$(active); [ -n "$a" ] && [ "$a" != "$w" ]' "no print dialog"
                sleep 0.5
                xdotool key --clearmodifiers Return
                waitfor '[ -s "%3" ]' "nothing printed"
                waitfor '[ "$(active)" = "$w" ]' "the preview does not come back"
                xdotool key --clearmodifiers Escape
                waitfor '! xdotool search --onlyvisible --name "Print Preview$" >/dev/null 2>&1' "the preview stays"
            )sh")
                    .arg(printButton.x())
                    .arg(printButton.y())
                    .arg(pdf)});
        QVERIFY(user.waitForStarted(30000));
        QTRY_COMPARE_WITH_TIMEOUT(user.state(), QProcess::NotRunning, 120000);
        QVERIFY2(user.exitStatus() == QProcess::NormalExit && user.exitCode() == 0,
            qPrintable(QString::fromLocal8Bit(user.readAll())));
        QVERIFY(!window.isVisible());
        QCOMPARE(shown.showings, 1);
        QVERIFY(shown.maximised);
        QCOMPARE(window.Scale, 3.0);
        QCOMPARE(window.Label1->text(), QStringLiteral("3.00"));
        QCOMPARE(window.TrackBar1->value(), 3);
        const QRect previewGeometry = shown.frame;

        // Maximised by the window manager, over the whole free screen.
        QCOMPARE(previewGeometry, form.screen()->availableGeometry());
        // Three times the picture's pixels, 10 printer pixels from the corner of the page.
        QCOMPARE(PdfPages::pageCount(pdf), 1);
        QCOMPARE(PdfPages::imageSizes(pdf), QList<QSize> {QSize(600, 300)});
        const QImage page = PdfPages::render(pdf, 1200, QRect(0, 0, 1000, 600));
        QVERIFY(!page.isNull());
        const QRect ink = PdfPages::inkBox(page);
        QVERIFY2(qAbs(ink.left() - 10) <= 1 && qAbs(ink.top() - 10) <= 1 && qAbs(ink.width() - 600) <= 1
                && qAbs(ink.height() - 300) <= 1,
            qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                           .arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())));
        // The main window takes input again.
        QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), 30000);
    }
};

BRINDLEWICK_REAL_DISPLAY_TEST_MAIN(TestRealDisplay)
#include "tst_realdisplay.moc"
