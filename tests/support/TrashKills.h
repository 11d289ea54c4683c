#pragma once

// A long delete to the Trash, or its undo, killed with kill -9 at random moments: a folder of
// photos and a home of its own for the child process, the child (a TestMain::Child of the suite's
// own binary) started and killed once it says it has begun, and what it left read back. The child
// finds its folder and home in the environment:
//
//     TrashKills::Photos photos(2000);
//     TrashKills::killWhenBegun(photos, "delete-all", "deleting\n", random, 1000);
//     ...
//     int deleteAll() { const QString folder = TrashKills::childFolder(); ... }

#include "platform/sysutils/FileNames.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"
#include "tests/support/TrashEntries.h"
#include "tests/support/TrashFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <ctime>
#include <utime.h>

namespace TrashKills {

constexpr char FolderVariable[] = "BRINDLEWICK_KILL_FOLDER";
constexpr char HomeVariable[] = "BRINDLEWICK_KILL_HOME";

// `count` photos IMG_0000.JPG, IMG_0001.JPG... in a folder of their own, each holding its own
// name, and the home whose Trash the child uses, both named in the child's environment.
struct Photos {
    TestDir dir;
    QByteArray folder = FileNames::encode(dir.makeDir(QStringLiteral("photos")));
    QByteArray home = FileNames::encode(dir.makeDir(QStringLiteral("home")));
    QByteArray trash = home + "/data/Trash";
    QList<QByteArray> names;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    explicit Photos(int count)
    {
        for (int i = 0; i < count; ++i) {
            names << "IMG_" + QByteArray::number(i).rightJustified(4, '0') + ".JPG";
            dir.makeFile(QStringLiteral("photos/") + QString::fromLatin1(names.last()), names.last());
        }
        environment.insert(QLatin1String(FolderVariable), QString::fromLocal8Bit(folder));
        environment.insert(QLatin1String(HomeVariable), QString::fromLocal8Bit(home));
        environment.insert(QStringLiteral("TMPDIR"), dir.makeDir(QStringLiteral("scratch")));
    }
};

// Starts the suite's child `child` over `photos` and, once it has said `begun`, kills it after a
// random moment of up to `maxDelayMs`.
inline void killWhenBegun(const Photos &photos, const char *child, const QByteArray &begun,
    QRandomGenerator &random, int maxDelayMs)
{
    QProcess process;
    process.setProcessEnvironment(photos.environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), TestMain::childArguments(child));
    QVERIFY(process.waitForStarted());
    QByteArray said;
    while (!said.contains(begun)) {
        QVERIFY2(process.waitForReadyRead(60000), said.constData());
        said += process.readAll();
    }
    QTest::qSleep(int(random.bounded(maxDelayMs))); // the random moment, not a wait for anything
    process.kill();
    QVERIFY(process.waitForFinished());
}

// Runs the suite's child `child` over `photos` to its end, which must be a good one.
inline void runToEnd(const Photos &photos, const char *child)
{
    QProcess process;
    process.setProcessEnvironment(photos.environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), TestMain::childArguments(child));
    QVERIFY(process.waitForStarted());
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
}

// The photos whose entries the Trash holds, each entry checked to name a photo of the folder and
// to hold that photo's bytes; `where` prefixes the messages.
inline void trashedPhotos(const Photos &photos, const QString &where, QSet<QByteArray> &trashed)
{
    for (const TrashEntries::Entry &entry : TrashEntries::entries(photos.trash)) {
        QVERIFY2(entry.path.startsWith(photos.folder + '/'),
            qPrintable(where + QString::fromLocal8Bit(entry.path)));
        trashed << entry.path.mid(photos.folder.size() + 1);
        QCOMPARE(TrashEntries::readAll(photos.trash + "/files/" + entry.name),
            entry.path.mid(photos.folder.size() + 1));
    }
}

// Whether `odd`, an entry of TrashEntries::unpaired(), is an info whose photo is at its place in
// the folder: what a kill between an info and its file's move leaves.
inline bool infoOfAPhotoInPlace(const Photos &photos, const QByteArray &odd)
{
    return odd.startsWith("info/")
        && TrashFiles::existsNamed(photos.folder + '/' + odd.mid(5).left(odd.indexOf(".trashinfo") - 5));
}

// The infos of the Trash age two minutes at once: what a kill left is then older than any
// trashing in progress by the time of the next delete, which clears it first, as it would a
// minute later.
inline void ageInfos(const QByteArray &trash)
{
    for (const QByteArray &info : TrashEntries::namesIn(trash + "/info")) {
        const utimbuf times {::time(nullptr) - 120, ::time(nullptr) - 120};
        QCOMPARE(::utime((trash + "/info/" + info).constData(), &times), 0);
    }
}

// In the child: the folder of the photos, with HOME and XDG_DATA_HOME set to the home it is
// given; empty when either is missing. Called before anything asks GIO, which keeps the first
// home it sees.
inline QString childFolder()
{
    const QByteArray home = qgetenv(HomeVariable);
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (home.isEmpty() || folder.isEmpty())
        return {};
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/data");
    return folder;
}

} // namespace TrashKills
