// How long the window stands still during each long command: a timer at 5 ms on the window's
// thread notes its largest lateness (the time between two of its timeouts less the interval) from
// the moment the command is triggered through the real main window, as a user triggers it, with its
// dialogs answered, until its job has ended and its boxes are answered. A command still done on
// the window's thread shows as a stall as long as itself. The baseline: the same timer's largest
// lateness over the same window left idle for as long, in the same process.
// Each case runs in a process of its own (this program started again with the case's name), so
// that its peak memory is its own: the growth of the high-water mark of resident pages (VmHWM)
// over what the process held once its window was on screen.
// Usage: bench_stall [case]; "Select:" runs the selection of each kind decoded whole, "Huge:" the
// huge JPEGs (a tiny file claiming 65500 x 65500 pixels, Enter on 20000 x 20000 ones), "Stopped
// volume:" the cases of a volume that stopped answering; without a case it runs them all and
// prints a table. Exits 0: the
// figures are what it is for, and the table says which exceed the goal.

#include "app/TForm2.h"
#include "bench/support/KindPhotos.h"
#include "bench/support/PhotoWindow.h"
#include "bench/support/SyntheticPhoto.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/JobRunner.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureReadAhead.h"
#include "platform/graphics/PictureWriter.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/printers/Printers.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "print/Preview.h"
#include "tests/support/FileLists.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/SlowFolder.h"
#include "tools/EnlargedView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr double GoalMs = 50;
constexpr int TickMs = 5;
constexpr qint64 LargeFileBytes = 2048LL * 1024 * 1024;
// A file named as a photo that holds nothing but zeros: no picture, however large.
constexpr qint64 ZerosFileBytes = 4LL * 1024 * 1024 * 1024;
constexpr int SmallFileCount = 1000;
// Long enough for any of the commands; a job still running then is reported, not waited for.
constexpr int JobTimeoutMs = 20 * 60 * 1000;
constexpr qint64 LongestBaselineMs = 10000;

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

// The largest lateness of a 5 ms timer on this thread while it runs.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(TickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = qMax(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6 - TickMs);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_timer.start();
    }
    // Counts the time until now as well, for a stall still going on when the measure ends.
    double longestMs() { return qMax(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6 - TickMs); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

// A JPEG of 16 x 16 pixels whose frame header claims `claimed`.
QByteArray jpegClaiming(QSize claimed)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray data = JpegCodec::encode(image);
    const qsizetype frame = data.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian(quint16(claimed.height()), data.data() + frame + 5);
    qToBigEndian(quint16(claimed.width()), data.data() + frame + 7);
    return data;
}

// A baseline JPEG of `size` at a low quality, written a band of rows at a time (a picture of
// 20000 x 20000 pixels is never held whole): soft gradients, as a scan or a panorama gives.
bool writeLargeJpeg(const QString &path, QSize size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImage band(size.width(), 64, QImage::Format_RGB888);
    try {
        JpegCodec::encodeBands(
            size, QImage::Format_RGB888, band.height(),
            [&](int top, int count, const uchar **rows) {
                for (int i = 0; i < count; ++i) {
                    uchar *line = band.scanLine(i);
                    const int y = top + i;
                    for (int x = 0; x < size.width(); ++x) {
                        line[3 * x] = uchar(x * 255 / size.width());
                        line[3 * x + 1] = uchar(y * 255 / size.height());
                        line[3 * x + 2] = uchar((x ^ y) >> 6);
                    }
                    rows[i] = line;
                }
            },
            file, 30);
    } catch (const Exception &) {
        return false;
    }
    return file.error() == QFileDevice::NoError;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Real bytes, not a sparse file, so that copying them is real work.
bool writeLargeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(8 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 7919) >> 3);
    for (qint64 written = 0; written < size; written += chunk.size())
        if (file.write(chunk) != chunk.size())
            return false;
    return true;
}

// The inputs every case reads, made once by the parent, each in a folder of its own that stands
// for the drive of pane 1. `kindsOnly`: only the photos of the kinds decoded whole, for a run of
// their selection alone (the large files take a while to write).
void makeInputs(const QString &folder, bool kindsOnly, bool hugeOnly)
{
    QDir root(folder);
    for (const char *sub : {"bitmap", "large", "small", "delete", "undelete", "photo", "print", "claim",
             "zeros", "home", "kinds", "huge", "view"})
        root.mkpath(QLatin1String(sub));
    if (!kindsOnly) {
        writeFile(root.filePath(QStringLiteral("huge/claim.jpg")), jpegClaiming(QSize(65500, 65500)));
        // Five files of their own, so that the view's read-ahead decodes each.
        const QString first = root.filePath(QStringLiteral("view/huge0.jpg"));
        writeLargeJpeg(first, QSize(20000, 20000));
        for (int i = 1; i < 5; ++i)
            QFile::copy(first, root.filePath(QStringLiteral("view/huge%1.jpg").arg(i)));
    }
    if (hugeOnly)
        return;
    KindPhotos::make(root.filePath(QStringLiteral("kinds")));
    if (kindsOnly)
        return;
    PictureWriter::save(SyntheticPhoto::make(1), root.filePath(QStringLiteral("bitmap/photo.bmp")));
    writeLargeFile(root.filePath(QStringLiteral("large/large.bmp")), LargeFileBytes);
    const QByteArray small(4096, 'x');
    // The delete and its undo each have files of their own: every case starts from the inputs
    // as they were made.
    for (const char *sub : {"small", "delete", "undelete"})
        for (int i = 0; i < SmallFileCount; ++i)
            writeFile(
                root.filePath(
                    QStringLiteral("%1/f%2.bmp").arg(QLatin1String(sub)).arg(i, 4, 10, QLatin1Char('0'))),
                small);
    writeFile(
        root.filePath(QStringLiteral("photo/photo.jpg")), JpegCodec::encode(SyntheticPhoto::make(2), 90));
    writeFile(root.filePath(QStringLiteral("print/photo.jpg")),
        JpegCodec::encode(SyntheticPhoto::make(3, QSize(8000, 6000)), 90));
    writeFile(root.filePath(QStringLiteral("claim/claim.jpg")), jpegClaiming(QSize(30000, 30000)));
    QFile zeros(root.filePath(QStringLiteral("zeros/x.jpg")));
    if (zeros.open(QIODevice::WriteOnly))
        zeros.resize(ZerosFileBytes); // sparse: the zeros are read, not stored
}

// Answers whatever the command opens as a user who goes on: a file dialog with `typedName`, the
// preview with its print button, the print dialog with OK, a question with its first accepting
// button. Notes the texts of the boxes.
class GoingOn {
public:
    explicit GoingOn(const QString &typedName)
        : m_answer([this, typedName](QWidget *modal) { answer(modal, typedName); }, 20)
    { }
    const QStringList &boxes() const { return m_boxes; }

private:
    void answer(QWidget *modal, const QString &typedName)
    {
        if (auto *preview = qobject_cast<TPreviewForm *>(modal)) {
            QTimer::singleShot(0, preview, [preview] {
                preview->PrintButton->click();
                preview->close();
            });
        } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            dialog->accept();
        } else if (qobject_cast<QFileDialog *>(modal)) {
            SaveDialogAnswer::typeAndSave(modal, typedName);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_boxes << box->text();
            for (QAbstractButton *button : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(button);
                if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) {
                    button->click();
                    return;
                }
            }
            box->close();
        } else {
            modal->close();
        }
    }

    QStringList m_boxes;
    ModalAnswerer m_answer;
};

struct Measured {
    double stallMs = 0;
    double baselineMs = 0;
    long growthKb = 0;
    double seconds = 0;
    QString outcome = QStringLiteral("ok");
};

// The main window over pane 1's folder `source` and pane 2's folder `target`, printing to a PDF.
class Bench {
public:
    Bench(const QString &runFolder, const QString &source, const QString &target)
        : m_printers(QStringList {}, true)
        , m_source(source)
        , m_target(target)
    {
        drives = PhotoWindow::prepare(runFolder, source);
        drives->setList({DriveInfo {source, QString(), DriveKind::Fixed},
            DriveInfo {target, QString(), DriveKind::Fixed}});
        m_printers.setPdfOutputFile(runFolder + QStringLiteral("/printed.pdf"));
        form = std::make_unique<TForm2>(m_printers, *drives);
        PhotoWindow::show(*form, source);
        form->repert_list2->setDirectory(target);
        form->filtre_rep->update();
        form->filtre_rep2->update();
    }

    // Pane 1's `names` selected, `current` its current entry.
    void select(const QStringList &names, const QString &current)
    {
        FileLists::select(*form->filtre_rep, names, current);
    }

    // Pane 1's picture `name` selected and shown, marked for printing.
    void selectPicture(const QString &current)
    {
        select({current}, current);
        try {
            form->Image1->picture().loadFromFile(QDir(m_source).filePath(current));
        } catch (const Exception &) {
            // No picture: the pane showed its error, and the command is still the user's to choose.
        }
        form->Image1->Tag = 1;
        form->Image2->Tag = 0;
        // Painted before the command, as a user sees the picture before choosing one: that first
        // paint is the pane's preview at work, not the command.
        QTest::qWait(100);
    }

    void openInView(QSize shown = {})
    {
        form->Image1DblClick(form->Image1);
        if (shown.isValid())
            form->Image1->setGeometry(QRect(form->Image1->pos(), shown));
        QTest::qWait(100);
    }

    // Triggers the command, answered by `answers`, and measures it until its job has ended.
    Measured measure(const GoingOn &answers, const std::function<void()> &trigger)
    {
        Measured result;
        const long start = statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        {
            StallMeter meter;
            try {
                trigger();
            } catch (const Exception &error) {
                result.outcome = QStringLiteral("ERROR ") + error.message();
            }
            if (!QTest::qWaitFor([this] { return !form->jobs().busy(); }, JobTimeoutMs))
                result.outcome = QStringLiteral("the job did not end");
            QTest::qWait(50); // a box shown at the job's end is answered on the answerer's next turn
            result.stallMs = meter.longestMs();
        }
        result.seconds = double(clock.elapsed()) / 1000.0;
        result.growthKb = statusKb("VmHWM:") - start;
        if (!answers.boxes().isEmpty() && result.outcome == QLatin1String("ok"))
            result.outcome = QStringLiteral("box: ") + answers.boxes().join(QStringLiteral(" | "));
        StallMeter idle;
        QTest::qWait(int(qMin(clock.elapsed(), LongestBaselineMs)));
        result.baselineMs = idle.longestMs();
        return result;
    }

    const QString &source() const { return m_source; }

    // Before the window, which uses them until it goes.
    std::unique_ptr<Drives> drives;
    std::unique_ptr<TForm2> form;

private:
    Printers m_printers;
    QString m_source;
    QString m_target;
};

struct Case {
    const char *name;
    const char *source; // pane 1's folder, under the run's folder
    bool targetElsewhere; // pane 2 on another file system, so that a move copies the bytes
    std::function<Measured(Bench &)> run;
    // The desktop whose wallpaper tool the case runs: GNOME's gsettings on a key file, or XFCE's
    // xfconf-query on a private session bus (three calls a monitor: list, set, read back).
    const char *desktop = "GNOME";
};

Measured wallpaper(Bench &bench, const QString &name = QStringLiteral("photo.bmp"))
{
    bench.selectPicture(name);
    GoingOn answers({});
    return bench.measure(answers, [&] { bench.form->Makewallpaper1Click(); });
}

Measured keyOnSelection(Bench &bench, const QStringList &names, Qt::Key key)
{
    bench.select(names, names.first());
    GoingOn answers({});
    return bench.measure(answers, [&] { QTest::keyClick(bench.form->filtre_rep, key, Qt::ControlModifier); });
}

QStringList smallFiles()
{
    QStringList names;
    for (int i = 0; i < SmallFileCount; ++i)
        names << QStringLiteral("f%1.bmp").arg(i, 4, 10, QLatin1Char('0'));
    return names;
}

// Empty when all the small files left pane 1's folder for the run's own Trash; what went
// otherwise when not.
qsizetype filesInTheRunsTrash()
{
    return QDir(QDir::homePath() + QStringLiteral("/.local/share/Trash/files")).entryList(QDir::Files).size();
}

// Empty when the 1,000 small files went from the source into the run's Trash, which held
// `trashedBefore` files already (an earlier case's delete may have put its files there).
QString deleteLeft(const Bench &bench, qsizetype trashedBefore)
{
    const auto left = QDir(bench.source()).entryList(QDir::Files).size();
    const auto inTrash = filesInTheRunsTrash() - trashedBefore;
    if (left == 0 && inTrash == SmallFileCount)
        return {};
    return QStringLiteral("%1 files left, %2 more in the run's Trash").arg(left).arg(inTrash);
}

// The window's Delete on the 1,000 small files, with no warning asked for each: to the Trash of
// the home file system, which is the run's own (its HOME and XDG_DATA_HOME).
Measured deleteSmallFiles(Bench &bench)
{
    bench.form->Warning->setChecked(false);
    bench.select(smallFiles(), smallFiles().first());
    GoingOn answers({});
    const qsizetype trashedBefore = filesInTheRunsTrash();
    Measured result = bench.measure(answers, [&] { bench.form->effecer1Click(); });
    const QString left = deleteLeft(bench, trashedBefore);
    if (!left.isEmpty() && result.outcome == QLatin1String("ok"))
        result.outcome = left;
    return result;
}

// The same delete, not measured, then Ctrl+Z in the list bringing the files back from the Trash.
Measured undoDelete(Bench &bench)
{
    bench.form->Warning->setChecked(false);
    bench.select(smallFiles(), smallFiles().first());
    GoingOn answers({});
    const qsizetype trashedBefore = filesInTheRunsTrash();
    bench.form->effecer1Click();
    const bool ended = QTest::qWaitFor([&] { return !bench.form->jobs().busy(); }, JobTimeoutMs);
    const QString left = ended ? deleteLeft(bench, trashedBefore) : QStringLiteral("the delete did not end");
    if (!left.isEmpty()) {
        Measured result;
        result.outcome = QStringLiteral("before the undo: ") + left;
        return result;
    }
    Measured result = bench.measure(
        answers, [&] { QTest::keyClick(bench.form->filtre_rep, Qt::Key_Z, Qt::ControlModifier); });
    const int back = int(QDir(bench.source()).entryList(QDir::Files).size());
    if (back != SmallFileCount && result.outcome == QLatin1String("ok"))
        result.outcome = QStringLiteral("%1 of %2 files back").arg(back).arg(SmallFileCount);
    return result;
}

Measured saveWithThisSize(Bench &bench, const QString &name, int zoom)
{
    bench.selectPicture(name);
    const TPicture &picture = bench.form->Image1->picture();
    bench.openInView(zoom > 1 ? QSize(picture.width() * zoom, picture.height() * zoom) : QSize());
    GoingOn answers(QStringLiteral("saved.jpg"));
    return bench.measure(answers, [&] { bench.form->Savewiththissize1Click(); });
}

Measured printPicture(Bench &bench)
{
    bench.selectPicture(QStringLiteral("photo.jpg"));
    GoingOn answers({});
    return bench.measure(answers, [&] { bench.form->Printimage1Click(); });
}

Measured printForm(Bench &bench)
{
    bench.selectPicture(QStringLiteral("claim.jpg"));
    bench.openInView();
    GoingOn answers({});
    return bench.measure(answers, [&] { bench.form->print21Click(); });
}

// Selecting a 12-megapixel photo of a kind decoded whole, as a click does, until the pane has
// its pixels.
Measured selectKind(Bench &bench, const QString &name)
{
    TFileListBox &list = *bench.form->filtre_rep;
    int item = -1;
    for (int i = 0; i < list.count(); ++i) {
        list.setSelected(i, false);
        if (list.item(i) == name)
            item = i;
    }
    Measured result;
    if (item < 0) {
        result.outcome = QStringLiteral("no ") + name + QStringLiteral(" (its encoder is missing)");
        return result;
    }
    const auto arrived = [&] {
        const auto *decoded = qobject_cast<const TDecodedImage *>(bench.form->Image1->picture().graphic());
        return decoded && !decoded->pending();
    };
    const long start = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    {
        StallMeter meter;
        list.setItemIndex(item);
        list.setSelected(item, true);
        Q_EMIT list.listChanged();
        if (!QTest::qWaitFor(arrived, 60000))
            result.outcome = QStringLiteral("the picture did not come");
        QTest::qWait(50); // its first paint
        result.stallMs = meter.longestMs();
    }
    result.seconds = double(clock.elapsed()) / 1000.0;
    result.growthKb = statusKb("VmHWM:") - start;
    StallMeter idle;
    QTest::qWait(int(qMin(clock.elapsed(), LongestBaselineMs)));
    result.baselineMs = idle.longestMs();
    return result;
}

// What the window does from `trigger` until `settled` holds and the paints it queued are done:
// its longest stall, and the growth of its peak memory.
Measured watch(const std::function<void()> &trigger, const std::function<bool()> &settled)
{
    Measured result;
    const long start = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    {
        StallMeter meter;
        trigger();
        if (!QTest::qWaitFor(settled, 60000))
            result.outcome = QStringLiteral("did not settle");
        QTest::qWait(300); // the paints and the read-ahead that follow
        result.stallMs = meter.longestMs();
    }
    result.seconds = double(clock.elapsed()) / 1000.0;
    result.growthKb = statusKb("VmHWM:") - start;
    StallMeter idle;
    QTest::qWait(int(qMin(clock.elapsed(), LongestBaselineMs)));
    result.baselineMs = idle.longestMs();
    return result;
}

// A click on a tiny JPEG whose header claims 65500 x 65500 pixels, until its error box.
Measured selectClaim(Bench &bench)
{
    TFileListBox &list = *bench.form->filtre_rep;
    GoingOn answers({});
    Measured result = watch(
        [&] {
            QTest::mouseClick(
                list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
        },
        [&] { return !answers.boxes().isEmpty(); });
    result.outcome = answers.boxes().isEmpty()
        ? QStringLiteral("no box")
        : QStringLiteral("box: ") + answers.boxes().join(QStringLiteral(" | "));
    return result;
}

// Enter on a 20000 x 20000 JPEG (its preview painted first), until its read-ahead is idle: the
// view, and the view's read-ahead of the four files after it.
Measured enlargeHuge(Bench &bench)
{
    TFileListBox &list = *bench.form->filtre_rep;
    list.setItemIndex(0);
    list.setSelected(0, true);
    Q_EMIT list.listChanged();
    bench.form->ReadAhead1->waitUntilIdle();
    QTest::qWait(300);
    GoingOn answers({});
    Measured result = watch([&] { QTest::keyClick(bench.form->filtre_rep, Qt::Key_Return); },
        [&] { return !bench.form->ReadAhead1->busy(); });
    if (!answers.boxes().isEmpty())
        result.outcome = QStringLiteral("box: ") + answers.boxes().join(QStringLiteral(" | "));
    const auto *jpeg = dynamic_cast<const TJPEGImage *>(bench.form->Image1->picture().graphic());
    const QRect decoded = jpeg ? jpeg->decodedRegion() : QRect();
    if (bench.form->Image1->parentWidget() != bench.form->enlargedView().box() || decoded.isEmpty())
        result.outcome = QStringLiteral("the view does not show the picture");
    else
        result.outcome += QStringLiteral(" (shows %1 x %2 pixels at %3/8)")
                              .arg(decoded.width())
                              .arg(decoded.height())
                              .arg(jpeg->decodedScale());
    return result;
}

Measured convert(Bench &bench, const QString &name, const QString &typed)
{
    bench.selectPicture(name);
    GoingOn answers(typed);
    return bench.measure(answers, [&] { bench.form->ConvertBmpJPG1Click(); });
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"Make Walpaper: 6000 x 4000 BMP", "bitmap", false, [](Bench &b) { return wallpaper(b); }},
        {"Make Walpaper: 4 GB x.jpg of zeros", "zeros", false,
            [](Bench &b) { return wallpaper(b, QStringLiteral("x.jpg")); }},
        {"Make Walpaper: 6000 x 4000 BMP through XFCE's tool", "bitmap", false,
            [](Bench &b) { return wallpaper(b); }, "XFCE"},
        {"Move: one 2 GB file to another file system", "large", true,
            [](Bench &b) { return keyOnSelection(b, {QStringLiteral("large.bmp")}, Qt::Key_V); }},
        {"Copy: 1,000 small files", "small", false,
            [](Bench &b) { return keyOnSelection(b, smallFiles(), Qt::Key_C); }},
        {"Delete of 1,000 files to the Trash", "delete", false, deleteSmallFiles},
        {"Undo of that delete", "undelete", false, undoDelete},
        {"Save with this size: 24 MP photo at 3x", "photo", false,
            [](Bench &b) { return saveWithThisSize(b, QStringLiteral("photo.jpg"), 3); }},
        {"Print: 8000 x 6000 photo to PDF", "print", false, printPicture},
        {"Print Form: JPEG claiming 30000 x 30000", "claim", false, printForm},
        {"Save with this size: JPEG claiming 30000 x 30000", "claim", false,
            [](Bench &b) { return saveWithThisSize(b, QStringLiteral("claim.jpg"), 1); }},
        {"Convert JPG to BMP: JPEG claiming 30000 x 30000", "claim", false,
            [](Bench &b) { return convert(b, QStringLiteral("claim.jpg"), QStringLiteral("claimed.bmp")); }},
        {"Convert BMP to JPG: 6000 x 4000 BMP", "bitmap", false,
            [](Bench &b) {
                return convert(b, QStringLiteral("photo.bmp"), QStringLiteral("converted.jpg"));
            }},
        {"Huge: click on a JPEG of 692 bytes claiming 65500 x 65500", "huge", false, selectClaim},
        {"Huge: Enter on a 20000 x 20000 JPEG, four more after it", "view", false, enlargeHuge},
        {"Select: 12 MP HEIC", "kinds", false,
            [](Bench &b) { return selectKind(b, QStringLiteral("photo.heic")); }},
        {"Select: 12 MP AVIF", "kinds", false,
            [](Bench &b) { return selectKind(b, QStringLiteral("photo.avif")); }},
        {"Select: 12 MP WebP", "kinds", false,
            [](Bench &b) { return selectKind(b, QStringLiteral("photo.webp")); }},
        {"Select: 12 MP PNG", "kinds", false,
            [](Bench &b) { return selectKind(b, QStringLiteral("photo.png")); }},
        {"Select: 12 MP TIFF", "kinds", false,
            [](Bench &b) { return selectKind(b, QStringLiteral("photo.tif")); }},
        {"Select: 12 MP JPEG XL", "kinds", false,
            [](Bench &b) { return selectKind(b, QStringLiteral("photo.jxl")); }},
    };
    return all;
}

// A volume that stopped answering (the delaying passthrough, stopped with SIGSTOP), in a private
// mount namespace of the case's own: each case measures from its trigger until the pane has had
// the time to say that the volume does not answer.
constexpr int NotAnsweringMs = 2500;

struct StoppedCase {
    const char *name;
    std::function<Measured(const QString &folder)> run;
};

// Pane 1 on `local`, the share mounted at `shareRoot` beside it, stopped.
struct StoppedShare {
    explicit StoppedShare(const QString &folder, const QString &shareRoot = {})
        : local(folder + QStringLiteral("/local"))
        , source(folder + QStringLiteral("/source"))
    {
        QDir().mkpath(local);
        QDir().mkpath(source + QStringLiteral("/sub"));
        for (int i = 0; i < 50; ++i)
            writeFile(source + QStringLiteral("/p%1.jpg").arg(i), "picture");
        share = std::make_unique<SlowFolder>(
            source, shareRoot.isEmpty() ? folder + QStringLiteral("/share") : shareRoot, 1);
    }
    QString local;
    QString source;
    std::unique_ptr<SlowFolder> share;
};

Measured measureFor(int ms, const std::function<void()> &trigger)
{
    Measured result;
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, [&] {
        try {
            trigger();
        } catch (const Exception &error) {
            result.outcome = QStringLiteral("ERROR ") + error.message();
        }
    });
    QTest::qWait(ms); // the window's event loop runs meanwhile: what is measured is how late it is
    result.stallMs = meter.longestMs();
    result.seconds = double(clock.elapsed()) / 1000.0;
    StallMeter idle;
    QTest::qWait(ms); // the same time idle, as the baseline
    result.baselineMs = idle.longestMs();
    return result;
}

QString stateOf(const TForm2 &form)
{
    const QString folders = form.repert_list->readStateText();
    const QString files = form.filtre_rep->readStateText();
    return QStringLiteral("pane 1 says: ") + (folders.isEmpty() ? files : folders);
}

// The user opens the share's folder in pane 1's folder list (a double click on it).
Measured openStoppedFolder(const QString &folder)
{
    StoppedShare stopped(folder);
    Drives drives({DriveInfo {folder, QString(), DriveKind::Fixed}});
    drives.current().set(stopped.local);
    TForm2 form(drives);
    form.show();
    QTest::qWait(200);
    stopped.share->stop();
    Measured m = measureFor(NotAnsweringMs, [&] { form.repert_list->setDirectory(stopped.share->root()); });
    m.outcome += QStringLiteral("; ") + stateOf(form);
    return m;
}

// A start whose stored folder for pane 1 is on the share.
Measured startOnStoppedFolder(const QString &folder)
{
    StoppedShare stopped(folder);
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAVOLN"),
            QStringLiteral("BRINDLEWICK"));
        store.setValue(QStringLiteral("CHEMIN/lecteur1"), folder);
        store.setValue(QStringLiteral("CHEMIN/repertoire1"), stopped.share->root());
        store.setValue(QStringLiteral("CHEMIN/lecteur2"), folder);
        store.setValue(QStringLiteral("CHEMIN/repertoire2"), stopped.local);
    }
    stopped.share->stop();
    Drives drives({DriveInfo {folder, QString(), DriveKind::Fixed}});
    drives.current().set(stopped.local);
    std::unique_ptr<TForm2> form;
    Measured m = measureFor(NotAnsweringMs, [&] {
        form = std::make_unique<TForm2>(drives);
        form->show();
    });
    m.outcome += QStringLiteral("; ") + stateOf(*form);
    return m;
}

// A card mounted and then taken away elsewhere, while the stopped share is among the drives.
Measured mountElsewhere(const QString &folder)
{
    // The namespace's own RAM disk over /mnt, so that nothing is made in the machine's.
    ::mount("tmpfs", "/mnt", "tmpfs", MS_NOSUID | MS_NODEV, "size=1m");
    QDir().mkpath(QStringLiteral("/mnt/share"));
    QDir().mkpath(QStringLiteral("/mnt/card"));
    StoppedShare stopped(folder, QStringLiteral("/mnt/share"));
    Drives drives;
    drives.current().set(stopped.local);
    TForm2 form(drives);
    form.show();
    QTest::qWait(200);
    stopped.share->stop();
    Measured m = measureFor(NotAnsweringMs, [] {
        ::mount("tmpfs", "/mnt/card", "tmpfs", MS_NOSUID | MS_NODEV, "size=1m");
        QTimer::singleShot(1000, [] { ::umount2("/mnt/card", MNT_DETACH); });
    });
    QStringList roots;
    for (const DriveInfo &drive : drives.list())
        roots << drive.root;
    m.outcome += QStringLiteral("; drives: ") + roots.join(QLatin1Char(' '));
    return m;
}

const std::vector<StoppedCase> &stoppedCases()
{
    static const std::vector<StoppedCase> all = {
        {"Stopped volume: open its folder in pane 1", openStoppedFolder},
        {"Stopped volume: start with pane 1 on it", startOnStoppedFolder},
        {"Stopped volume: a mount and an unmount elsewhere", mountElsewhere},
    };
    return all;
}

int runStoppedCase(const QString &name, const QString &folder)
{
    for (const StoppedCase &c : stoppedCases()) {
        if (name != QLatin1String(c.name))
            continue;
        QTemporaryDir run(folder + QStringLiteral("/stopped-XXXXXX"));
        const Measured m = c.run(run.path());
        std::printf("%.1f %.1f %ld %.1f %s\n", m.stallMs, m.baselineMs, m.growthKb, m.seconds,
            qPrintable(m.outcome.simplified().left(300)));
        return 0;
    }
    return 2;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

// The files in `folder` that were not among `before`, with their sizes: what the command wrote.
QString written(const QString &folder, const QStringList &before)
{
    QStringList shown;
    for (const QString &name : filesIn(folder))
        if (!before.contains(name))
            shown << QStringLiteral("%1 (%2 MB)")
                         .arg(name)
                         .arg(double(QFileInfo(QDir(folder).filePath(name)).size()) / 1048576.0, 0, 'f', 1);
    return shown.join(QLatin1Char(' '));
}

// In the child: runs the case and prints "<stall ms> <baseline ms> <growth kB> <s> <outcome>".
int runCase(const QString &name, const QString &folder)
{
    if (name.startsWith(QLatin1String("Stopped volume:")))
        return runStoppedCase(name, folder);
    for (const Case &c : cases()) {
        if (name != QLatin1String(c.name))
            continue;
        std::optional<PrivateBus> bus;
        if (qstrcmp(c.desktop, "GNOME") != 0) {
            bus.emplace();
            qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        }
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/bench_stall-XXXXXX"));
        QTemporaryDir beside(folder + QStringLiteral("/target-XXXXXX"));
        const QString target = c.targetElsewhere && elsewhere.isValid() ? elsewhere.path() : beside.path();
        Bench bench(
            folder + QStringLiteral("/home"), folder + QLatin1Char('/') + QLatin1String(c.source), target);
        const QString home = folder + QStringLiteral("/home");
        const QStringList sourceBefore = filesIn(bench.source()), homeBefore = filesIn(home);
        Measured m = c.run(bench);
        m.outcome += QStringLiteral("; written: ") + written(bench.source(), sourceBefore) + QLatin1Char(' ')
            + written(home, homeBefore)
            + QStringLiteral("; pane 2 holds %1 files").arg(filesIn(target).size());
        std::printf("%.1f %.1f %ld %.1f %s\n", m.stallMs, m.baselineMs, m.growthKb, m.seconds,
            qPrintable(m.outcome.simplified().left(300)));
        return 0;
    }
    return 2;
}

// The child's environment: a GNOME desktop whose settings are a key file in the run's folder, so
// that the wallpaper's tool really runs and never touches the user's desktop.
QProcessEnvironment childEnvironment(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = folder + QStringLiteral("/home");
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    return environment;
}

struct Row {
    QList<QByteArray> fields;
    bool ok() const { return fields.size() >= 5; }
};

// A stopped volume's case runs in a private mount namespace (as root, or as root of a user
// namespace of its own), where it mounts its share.
Row launch(const QString &name, const QString &folder)
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment(folder));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList arguments {QStringLiteral("--case"), name, folder};
    if (name.startsWith(QLatin1String("Stopped volume:"))) {
        QStringList unshare;
        if (::geteuid() != 0)
            unshare << QStringLiteral("--map-root-user");
        unshare << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
                << QCoreApplication::applicationFilePath() << arguments;
        child.start(QStringLiteral("unshare"), unshare);
    } else {
        child.start(QCoreApplication::applicationFilePath(), arguments);
    }
    child.waitForFinished(JobTimeoutMs + 120000);
    return {child.readAllStandardOutput().trimmed().split(' ')};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--case"))
        return runCase(arguments[2], arguments[3]);

    QTemporaryDir dir;
    const QString only = arguments.value(1);
    // "Select:" alone runs the selection of every kind decoded whole, "Huge:" the huge JPEGs.
    if (!only.startsWith(QLatin1String("Stopped volume:")))
        makeInputs(
            dir.path(), only.startsWith(QLatin1String("Select:")), only.startsWith(QLatin1String("Huge:")));
    double worstBaseline = 0;
    std::printf(
        "command\tlongest stall (ms)\tgoal (ms)\tbaseline, idle (ms)\tpeak memory growth (MB)\ts\tresult\n");
    for (const Case &c : cases()) {
        if (!only.isEmpty() && only != QLatin1String(c.name)
            && !((only == QLatin1String("Select:") || only == QLatin1String("Huge:"))
                && QLatin1String(c.name).startsWith(only)))
            continue;
        const Row row = launch(QLatin1String(c.name), dir.path());
        if (!row.ok()) {
            std::printf("%s\t-\t%.0f\t-\t-\t-\tchild failed\n", c.name, GoalMs);
            continue;
        }
        const double stall = row.fields[0].toDouble(), baseline = row.fields[1].toDouble();
        worstBaseline = qMax(worstBaseline, baseline);
        std::printf("%s\t%.1f\t%.0f%s\t%.1f\t%.1f\t%s\t%s\n", c.name, stall, GoalMs,
            stall > GoalMs ? " (exceeded)" : "", baseline, row.fields[2].toDouble() / 1024.0,
            row.fields[3].constData(), row.fields.mid(4).join(' ').constData());
        std::fflush(stdout);
    }
    for (const StoppedCase &c : stoppedCases()) {
        if (!only.isEmpty() && only != QLatin1String(c.name) && only != QLatin1String("Stopped volume:"))
            continue;
        const Row row = launch(QLatin1String(c.name), dir.path());
        if (!row.ok()) {
            std::printf("%s\t-\t%.0f\t-\t-\t-\tchild failed\n", c.name, GoalMs);
            continue;
        }
        const double stall = row.fields[0].toDouble(), baseline = row.fields[1].toDouble();
        worstBaseline = qMax(worstBaseline, baseline);
        std::printf("%s\t%.1f\t%.0f%s\t%.1f\t-\t%s\t%s\n", c.name, stall, GoalMs,
            stall > GoalMs ? " (exceeded)" : "", baseline, row.fields[3].constData(),
            row.fields.mid(4).join(' ').constData());
        std::fflush(stdout);
    }
    std::printf("baseline: longest lateness of the same timer, window idle\t%.1f ms\n", worstBaseline);
    return 0;
}
