#pragma once

// The main window with pane 1 on a folder of the test's own disk and pane 2 on a FAT card: a
// fusefat image (tests/support/FatVolume.h), so only inside a private mount namespace
// (tests/support/PrivateMountRun.h). The card ignores the case of names as a camera's does.
//
//     CardPanes panes;
//     if (!panes.open(QStringLiteral("use_ino"), {{"Photo.jpg", "first"}, {"photo.jpg", "second"}}))
//         return;

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/sysutils/Drives.h"
#include "tests/support/FatVolume.h"
#include "tests/support/TestDir.h"

#include <QTest>
#include <memory>
#include <utility>

struct CardPanes {
    TestDir dir;
    QString disk = dir.makeDir(QStringLiteral("disk"));
    std::unique_ptr<FatVolume> card;
    std::unique_ptr<Drives> table;
    std::unique_ptr<TForm2> form;

    using Files = QList<std::pair<QString, QByteArray>>;

    // Puts `onDisk` in pane 1's folder, mounts an empty card with fusefat's `mountOptions`
    // ("use_ino", or empty for its defaults) and opens the window on both; false, with the
    // calling test failed, when the card cannot be mounted.
    bool open(const QString &mountOptions, const Files &onDisk)
    {
        [&] {
            for (const auto &[name, bytes] : onDisk)
                dir.makeFile(QStringLiteral("disk/") + name, bytes);
            card = std::make_unique<FatVolume>(dir.path(QStringLiteral("image")), 8192);
            QVERIFY2(card->isCreated(), "mkfs.vfat could not make the card image");
            QString error;
            QVERIFY2(card->mount(&error, mountOptions), qPrintable(error));
            table = std::make_unique<Drives>(QList<DriveInfo> {DriveInfo {disk, QString(), DriveKind::Fixed},
                DriveInfo {card->root(), QString(), DriveKind::Removable}});
            table->current().set(disk);
            form = std::make_unique<TForm2>(*table);
            form->repert_list->setDirectory(disk);
            form->repert_list2->setDirectory(card->root());
        }();
        return !QTest::currentTestFailed();
    }

    ~CardPanes()
    {
        form.reset();
        card.reset(); // unmounted before its folder goes
    }

    QString onDisk(const QString &name) const { return disk + QLatin1Char('/') + name; }
    QString onCard(const QString &name) const { return card->root() + QLatin1Char('/') + name; }
};
