// Copy, Move and a drop between the panes onto a name that a different photo already has,
// through the real main window: the question shows both photos, and each of its answers does
// what it says; the same bytes ask nothing.

#include "app/TForm2.h"
#include "fileops/FileTransfers.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/dialogs/ReplaceQuestion.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/jobs/JobProgress.h"
#include "platform/sysutils/FileNames.h"
#include "tests/support/FileLists.h"
#include "tests/support/JobWait.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateMountRun.h"
#include "tests/support/TaggedPhoto.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMain.h"
#include "tests/support/TrashEntries.h"
#include "tests/support/TwoDrives.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

namespace {

using namespace FileLists;
using namespace TestFiles;

const QString photo = QStringLiteral("IMG_0001.JPG");

// The suite's own home Trash, in the test's data folder (never the user's).
QByteArray homeTrash()
{
    return qgetenv("XDG_DATA_HOME") + "/Trash";
}

// What the Trash keeps of `path`, or "<not in the Trash>".
QByteArray trashed(const QString &path)
{
    const QByteArray trash = homeTrash();
    for (const TrashEntries::Entry &entry : TrashEntries::entries(trash))
        if (entry.path == FileNames::encode(path))
            return TrashEntries::readAll(trash + "/files/" + entry.name);
    return "<not in the Trash>";
}

// A photo of one colour, as a camera's JPEG.
QByteArray jpegOf(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return JpegCodec::encode(image);
}

// Card A's photo, already sorted into pane 2's folder, and card B's photo of the same name in
// pane 1's folder: red 64 x 48 coming, blue 40 x 30 there.
struct Cards {
    TwoDrives drives;
    std::unique_ptr<TForm2> form;
    QByteArray coming = jpegOf(Qt::red, {64, 48});
    QByteArray there = jpegOf(Qt::blue, {40, 30});
    QString source = drives.onA(photo);
    QString target = drives.onB(photo);
    QDateTime comingDate = QDateTime(QDate(2025, 6, 2), QTime(11, 30, 15));
    QDateTime thereDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0));

    explicit Cards(const QStringList &alsoOnB = {})
    {
        drives.dir.makeFile(QStringLiteral("A/") + photo, coming);
        drives.dir.makeFile(QStringLiteral("B/") + photo, there);
        for (const QString &name : alsoOnB)
            drives.dir.makeFile(QStringLiteral("B/") + name, "taken: " + name.toUtf8());
        setDate(source, comingDate);
        setDate(target, thereDate);
        form = std::make_unique<TForm2>(drives.table);
        form->repert_list->setDirectory(drives.a);
        form->repert_list2->setDirectory(drives.b);
        select(*form->filtre_rep, {photo}, photo);
    }
    static void setDate(const QString &path, const QDateTime &date)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
    }
};

QString labelText(QWidget *question, const QString &name)
{
    auto *label = question->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no label %1>").arg(name);
}

// The colour in the middle of a side's picture.
QColor pictureMiddle(QWidget *question, const QString &name)
{
    auto *label = question->findChild<QLabel *>(name);
    if (!label || label->pixmap().isNull())
        return {};
    const QImage image = label->pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool near(QColor seen, QColor wanted)
{
    return seen.isValid() && qAbs(seen.red() - wanted.red()) < 40 && qAbs(seen.green() - wanted.green()) < 40
        && qAbs(seen.blue() - wanted.blue()) < 40;
}

// Answers each replace question with `button` (ticking the box first when `forAll`), noting what
// each question showed.
struct Answers {
    QStringList shown;
    std::unique_ptr<ModalAnswerer> answerer;

    Answers(const QString &button, int times = 1, bool forAll = false)
    {
        answerer = std::make_unique<ModalAnswerer>(
            [this, button, forAll](QWidget *question) {
                QString seen = question->objectName();
                for (const char *side : {"existing", "incoming"})
                    for (const char *part : {"Bytes", "Pixels", "Date"})
                        seen += QLatin1Char('|')
                            + labelText(question, QLatin1String(side) + QLatin1String(part));
                shown << seen;
                if (forAll)
                    question->findChild<QCheckBox *>(QStringLiteral("forAllBox"))->setChecked(true);
                for (QAbstractButton *b : question->findChildren<QAbstractButton *>())
                    if (b->text() == button) {
                        b->click();
                        return;
                    }
                question->close();
            },
            times);
    }
};

// What the question shows of the two photos of Cards.
QString expectedQuestion(const Cards &cards)
{
    const auto side = [](const QByteArray &bytes, QSize pixels, const QDateTime &date) {
        return QStringLiteral("|%1 bytes|%2 x %3 pixels|%4")
            .arg(bytes.size())
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    return QStringLiteral("ReplaceQuestion") + side(cards.there, {40, 30}, cards.thereDate)
        + side(cards.coming, {64, 48}, cards.comingDate);
}

} // namespace

class TestReplaceQuestion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QProcess rm;
        rm.start(QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromLocal8Bit(homeTrash())});
        QVERIFY(rm.waitForFinished() && rm.exitCode() == 0);
    }

    // Both photos side by side, as the preview draws them, with what tells them apart.
    void theQuestionShowsBothPhotos()
    {
        Cards cards;
        QColor existingMiddle, incomingMiddle;
        QString text, note;
        ModalAnswerer answerer([&](QWidget *question) {
            existingMiddle = pictureMiddle(question, QStringLiteral("existingPicture"));
            incomingMiddle = pictureMiddle(question, QStringLiteral("incomingPicture"));
            text = labelText(question, QStringLiteral("questionText"));
            note = labelText(question, QStringLiteral("replaceNote"));
            question->close();
        });
        QTest::keyClick(cards.form->filtre_rep, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(*cards.form));
        QCOMPARE(answerer.answered(), 1);
        QVERIFY2(near(existingMiddle, Qt::blue), qPrintable(existingMiddle.name()));
        QVERIFY2(near(incomingMiddle, Qt::red), qPrintable(incomingMiddle.name()));
        QCOMPARE(
            text, QStringLiteral("A different file named %1 is already in %2.").arg(photo, cards.drives.b));
        // Closed without an answer: nothing changed.
        QCOMPARE(contents(cards.target), cards.there);
        QCOMPARE(filesIn(cards.drives.b), QStringList {photo});
    }

    // Each side as a pane's preview draws it: a photo the camera took turned stands upright,
    // with its upright size; a large one fits the square, and what is no picture still shows its
    // bytes and date.
    void eachSideIsDrawnAsThePreviewDrawsIt_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("as taken") << 1 << QSize(64, 48);
        QTest::newRow("a quarter turn") << 6 << QSize(64, 48);
        QTest::newRow("half a turn, larger than the square") << 3 << QSize(1600, 1200);
    }

    void eachSideIsDrawnAsThePreviewDrawsIt()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, stored);
        TestDir dir;
        const QByteArray bytes = TaggedPhoto::photo(stored, orientation);
        const QString path = dir.makeFile(photo, bytes);
        const ReplaceQuestion::Side side = ReplaceQuestion::describe(path);
        const bool turned = orientation >= 5;
        const QSize upright = turned ? stored.transposed() : stored;
        QCOMPARE(side.pixels, upright);
        QCOMPARE(side.bytes, qint64(bytes.size()));
        QCOMPARE(side.modified, QFileInfo(path).lastModified());
        // A larger picture is scaled down to fit the square, a smaller one shown at its size, centred.
        const int square = ReplaceQuestion::PictureSide;
        QCOMPARE(side.picture.size(), QSize(square, square));
        const QSize shown = upright.width() > square || upright.height() > square
            ? upright.scaled(square, square, Qt::KeepAspectRatio)
            : upright;
        const QRect place(QPoint((square - shown.width()) / 2, (square - shown.height()) / 2), shown);
        const TaggedPhoto::Corners corners = TaggedPhoto::uprightCorners(orientation);
        const auto at = [&](double x, double y) {
            return side.picture.pixelColor(
                place.left() + int(x * place.width()), place.top() + int(y * place.height()));
        };
        QVERIFY2(near(at(0.25, 0.25), corners.topLeft), qPrintable(at(0.25, 0.25).name()));
        QVERIFY2(near(at(0.75, 0.25), corners.topRight), qPrintable(at(0.75, 0.25).name()));
        QVERIFY2(near(at(0.25, 0.75), corners.bottomLeft), qPrintable(at(0.25, 0.75).name()));
        QVERIFY2(near(at(0.75, 0.75), corners.bottomRight), qPrintable(at(0.75, 0.75).name()));
        // Nothing is drawn outside the picture's place in the square.
        if (place.top() > 0)
            QCOMPARE(side.picture.pixelColor(square / 2, 0).alpha(), 0);
    }

    void aFileThatIsNoPictureShowsItsBytesAndDate()
    {
        TestDir dir;
        const QString path = dir.makeFile(photo, "not a JPEG at all");
        const ReplaceQuestion::Side side = ReplaceQuestion::describe(path);
        QCOMPARE(side.bytes, qint64(17));
        QCOMPARE(side.modified, QFileInfo(path).lastModified());
        QVERIFY(!side.pixels.isValid());
        QVERIFY(side.picture.isNull());
    }

    void copyAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("alsoOnB");
        QTest::addColumn<QString>("keptAs");
        QTest::addColumn<QByteArray>("atTarget"); // "coming" or "there"
        QTest::newRow("Keep both") << QStringLiteral("Keep both") << QStringList()
                                   << QStringLiteral("IMG_0001-2.JPG") << QByteArray("there");
        QTest::newRow("Keep both, -2 taken") << QStringLiteral("Keep both") << QStringList {"IMG_0001-2.JPG"}
                                             << QStringLiteral("IMG_0001-3.JPG") << QByteArray("there");
        QTest::newRow("Skip") << QStringLiteral("Skip") << QStringList() << QString() << QByteArray("there");
        QTest::newRow("Replace") << QStringLiteral("Replace") << QStringList() << QString()
                                 << QByteArray("coming");
    }

    // Ctrl+C of card B's photo onto card A's of the same name asks first, with both photos.
    void copyAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, alsoOnB);
        QFETCH(QString, keptAs);
        QFETCH(QByteArray, atTarget);
        Cards cards(alsoOnB);
        Answers answers(button);
        QTest::keyClick(cards.form->filtre_rep, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(*cards.form));
        QCOMPARE(answers.shown, QStringList {expectedQuestion(cards)});

        QCOMPARE(contents(cards.target), atTarget == "coming" ? cards.coming : cards.there);
        // The photo replaced is in the Trash under its own path; nothing else went there.
        QCOMPARE(
            trashed(cards.target), atTarget == "coming" ? cards.there : QByteArray("<not in the Trash>"));
        QCOMPARE(TrashEntries::entries(homeTrash()).size(), atTarget == "coming" ? 1 : 0);
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
        QCOMPARE(contents(cards.source), cards.coming); // a copy never touches its source
        QStringList onB = QStringList {photo} + alsoOnB;
        if (!keptAs.isEmpty()) {
            QCOMPARE(contents(cards.drives.onB(keptAs)), cards.coming);
            onB << keptAs;
            // The old photo is untouched, its date too.
            QCOMPARE(QFileInfo(cards.target).lastModified(), cards.thereDate);
        }
        for (const QString &name : std::as_const(alsoOnB))
            QCOMPARE(contents(cards.drives.onB(name)), "taken: " + name.toUtf8());
        onB.sort();
        QCOMPARE(filesIn(cards.drives.b), onB);
        // The command ended as usual: pane 2 shows what is there.
        QCOMPARE(items(*cards.form->filtre_rep2), onB);
    }

    void moveAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("onA");
        QTest::addColumn<QStringList>("onB");
        QTest::addColumn<QByteArray>("atTarget");
        QTest::newRow("Keep both: the source goes beside")
            << QStringLiteral("Keep both") << QStringList() << QStringList {"IMG_0001-2.JPG", photo}
            << QByteArray("there");
        QTest::newRow("Skip: both stay")
            << QStringLiteral("Skip") << QStringList {photo} << QStringList {photo} << QByteArray("there");
        // Copied over, and the source kept, as a move onto an existing name always did.
        QTest::newRow("Replace: copied over, the source stays")
            << QStringLiteral("Replace") << QStringList {photo} << QStringList {photo}
            << QByteArray("coming");
    }

    void moveAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, onA);
        QFETCH(QStringList, onB);
        QFETCH(QByteArray, atTarget);
        Cards cards;
        Answers answers(button);
        QTest::keyClick(cards.form->filtre_rep, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(JobWait::ended(*cards.form));
        QCOMPARE(answers.shown, QStringList {expectedQuestion(cards)});
        QCOMPARE(filesIn(cards.drives.a), onA);
        QCOMPARE(filesIn(cards.drives.b), onB);
        QCOMPARE(contents(cards.target), atTarget == "coming" ? cards.coming : cards.there);
        // The photo replaced is in the Trash under its own path; nothing else went there.
        QCOMPARE(
            trashed(cards.target), atTarget == "coming" ? cards.there : QByteArray("<not in the Trash>"));
        QCOMPARE(TrashEntries::entries(homeTrash()).size(), atTarget == "coming" ? 1 : 0);
        QVERIFY(TrashEntries::unpaired(homeTrash()).isEmpty());
        if (onA.contains(photo))
            QCOMPARE(contents(cards.source), cards.coming);
        if (onB.contains(QStringLiteral("IMG_0001-2.JPG")))
            QCOMPARE(contents(cards.drives.onB(QStringLiteral("IMG_0001-2.JPG"))), cards.coming);
        QCOMPARE(items(*cards.form->filtre_rep), onA);
        QCOMPARE(items(*cards.form->filtre_rep2), onB);
    }

    // On a RAM disk GIO keeps no Trash: the question says that Replace deletes the file there for
    // good, and it does so only after that answer.
    void aVolumeWithoutTrashSaysReplaceIsForGood()
    {
        if (!PrivateMountRun::runsHere())
            return;
        TestDir dir;
        const QString ram = dir.makeDir(QStringLiteral("ram"));
        PrivateMountRun::RamDisk disk(ram);
        QVERIFY(disk.isMounted());
        TwoDrives drives;
        const QByteArray coming = jpegOf(Qt::red, {20, 10}), there = jpegOf(Qt::blue, {10, 20});
        drives.dir.makeFile(QStringLiteral("A/") + photo, coming);
        const QString target = dir.makeFile(QStringLiteral("ram/") + photo, there);
        TForm2 form(drives.table);
        form.repert_list->setDirectory(drives.a);
        form.repert_list2->setDirectory(ram);
        select(*form.filtre_rep, {photo}, photo);
        QString note;
        ModalAnswerer answerer([&](QWidget *question) {
            note = labelText(question, QStringLiteral("replaceNote"));
            for (QAbstractButton *b : question->findChildren<QAbstractButton *>())
                if (b->text() == QLatin1String("Replace"))
                    b->click();
        });
        QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(note,
            QStringLiteral("This volume has no Trash: Replace deletes the file already there for good."));
        QCOMPARE(contents(target), coming);
        QCOMPARE(filesIn(ram), QStringList {photo});
        QVERIFY(TrashEntries::namesIn(homeTrash() + "/files").isEmpty());
    }

    void theSameBytesAskNothing_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy: nothing written") << false;
        QTest::newRow("move: the source goes") << true;
    }

    void theSameBytesAskNothing()
    {
        QFETCH(bool, move);
        Cards cards;
        cards.drives.dir.makeFile(QStringLiteral("B/") + photo, cards.coming);
        Cards::setDate(cards.target, cards.thereDate);
        struct stat before { };
        QCOMPARE(::stat(QFile::encodeName(cards.target).constData(), &before), 0);
        Answers answers(QStringLiteral("Replace"));
        QTest::keyClick(cards.form->filtre_rep, move ? Qt::Key_V : Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(*cards.form));
        QCOMPARE(answers.shown, QStringList());
        // The photo there is the very file it was: same inode, same date.
        struct stat after { };
        QCOMPARE(::stat(QFile::encodeName(cards.target).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QFileInfo(cards.target).lastModified(), cards.thereDate);
        QCOMPARE(contents(cards.target), cards.coming);
        QCOMPARE(filesIn(cards.drives.a), move ? QStringList() : QStringList {photo});
        QCOMPARE(filesIn(cards.drives.b), QStringList {photo});
    }

    void forAllAnswersTheRestOfTheCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("onB");
        QTest::newRow("Keep both") << QStringLiteral(
            "Keep both") << QStringList {"a-2.jpg", "a.jpg", "b-2.jpg", "b.jpg", "c.jpg", "d-2.jpg", "d.jpg"};
        QTest::newRow("Skip") << QStringLiteral("Skip") << QStringList {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    }

    // One answer with the box ticked serves every later different file of the command, and only
    // those: a file of the same bytes and a free name are handled as usual. The next command asks again.
    void forAllAnswersTheRestOfTheCommand()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, onB);
        TwoDrives drives;
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            drives.dir.makeFile(QStringLiteral("A/") + QLatin1String(name), QByteArray("new ") + name);
        for (const char *name : {"a.jpg", "b.jpg", "d.jpg"})
            drives.dir.makeFile(QStringLiteral("B/") + QLatin1String(name), QByteArray("old ") + name);
        TForm2 form(drives.table);
        form.repert_list->setDirectory(drives.a);
        form.repert_list2->setDirectory(drives.b);
        form.filtre_rep->selectAll();
        {
            Answers answers(button, 3, true);
            QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
            QVERIFY(JobWait::ended(form));
            QCOMPARE(answers.shown.size(), 1);
        }
        QCOMPARE(filesIn(drives.b), onB);
        for (const char *name : {"a.jpg", "b.jpg", "d.jpg"})
            QCOMPARE(contents(drives.onB(QLatin1String(name))), QByteArray("old ") + name);
        for (const char *kept : {"a-2.jpg", "b-2.jpg", "d-2.jpg"})
            if (onB.contains(QLatin1String(kept)))
                QCOMPARE(
                    contents(drives.onB(QLatin1String(kept))), "new " + QByteArray(kept).replace("-2", ""));

        // The answer was for that command alone.
        form.filtre_rep->selectAll();
        Answers again(QStringLiteral("Skip"), 4);
        QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(again.shown.size(), 3);
    }

    // A drop of pane 1's photo on pane 2's list asks as the Copy command does.
    void aDropBetweenThePanesAsks()
    {
        Cards cards;
        Answers answers(QStringLiteral("Keep both"));
        cards.form->filtre_rep2DragDrop(cards.form->filtre_rep);
        QVERIFY(JobWait::ended(*cards.form));
        QCOMPARE(answers.shown, QStringList {expectedQuestion(cards)});
        QCOMPARE(filesIn(cards.drives.b), (QStringList {"IMG_0001-2.JPG", photo}));
        QCOMPARE(contents(cards.target), cards.there);
        QCOMPARE(contents(cards.drives.onB(QStringLiteral("IMG_0001-2.JPG"))), cards.coming);
    }

    // A card's Latin-1 name: compared, described and kept beside by its bytes.
    void aNameThatIsNotUtf8IsKeptBesideByItsBytes()
    {
        TwoDrives drives;
        const QString source = drives.dir.makeFileNamed("A/caf\xe9.jpg", jpegOf(Qt::red, {20, 10}));
        const QString there = drives.dir.makeFileNamed("B/caf\xe9.jpg", jpegOf(Qt::blue, {10, 20}));
        TForm2 form(drives.table);
        form.repert_list->setDirectory(drives.a);
        form.repert_list2->setDirectory(drives.b);
        form.filtre_rep->selectAll();
        Answers answers(QStringLiteral("Keep both"));
        QTest::keyClick(form.filtre_rep, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(JobWait::ended(form));
        QCOMPARE(answers.shown.size(), 1);
        QVERIFY2(answers.shown.first().contains(QStringLiteral("|10 x 20 pixels|")),
            qPrintable(answers.shown.first()));
        QCOMPARE(nameBytesIn(drives.b), (QByteArrayList {"caf\xe9-2.jpg", "caf\xe9.jpg"}));
        QCOMPARE(contents(there), jpegOf(Qt::blue, {10, 20}));
        QCOMPARE(contents(source), jpegOf(Qt::red, {20, 10}));
    }

    void freeNameBeside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("free");
        QTest::newRow("first") << photo << QStringList() << QStringLiteral("IMG_0001-2.JPG");
        QTest::newRow("after the taken ones")
            << photo << QStringList {"IMG_0001-2.JPG", "IMG_0001-3.JPG"} << QStringLiteral("IMG_0001-4.JPG");
        QTest::newRow("no extension") << QStringLiteral("scan") << QStringList() << QStringLiteral("scan-2");
        QTest::newRow("hidden") << QStringLiteral(".cover") << QStringList() << QStringLiteral(".cover-2");
        QTest::newRow("two dots") << QStringLiteral("a.b.jpg") << QStringList()
                                  << QStringLiteral("a.b-2.jpg");
    }

    void freeNameBeside()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, free);
        TestDir dir;
        for (const QString &file : std::as_const(taken))
            dir.makeFile(file);
        QCOMPARE(FileTransfers::freeNameBeside(dir.path() + QLatin1Char('/') + name),
            dir.path() + QLatin1Char('/') + free);
    }

    // The comparison stops at the first byte that differs, and the sizes tell before any byte.
    void meetingOfTwoFiles_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("meeting");
        const QByteArray big(3 * 256 * 1024 + 17, 'x');
        QByteArray lastDiffers = big;
        lastDiffers[lastDiffers.size() - 1] = 'y';
        QTest::newRow("same") << big << big << int(FileTransfers::Meeting::SameBytes);
        QTest::newRow("last byte") << big << lastDiffers << int(FileTransfers::Meeting::Different);
        QTest::newRow("longer") << big << big + "x" << int(FileTransfers::Meeting::Different);
        QTest::newRow("both empty") << QByteArray() << QByteArray() << int(FileTransfers::Meeting::SameBytes);
    }

    void meetingOfTwoFiles()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, meeting);
        TestDir dir;
        const QString a = dir.makeFile(QStringLiteral("a"), first),
                      b = dir.makeFile(QStringLiteral("b"), second);
        NoProgress progress;
        QCOMPARE(int(FileTransfers::meeting(a, b, progress)), meeting);
        QCOMPARE(int(FileTransfers::meeting(a, a, progress)), int(FileTransfers::Meeting::SameFile));
        QCOMPARE(int(FileTransfers::meeting(a, dir.path() + QStringLiteral("/none"), progress)),
            int(FileTransfers::Meeting::Free));
    }
};

BRINDLEWICK_TEST_MAIN(TestReplaceQuestion)
#include "tst_replacequestion.moc"
