#pragma once

// Two folders of the test standing in for two drives, "A" and "B", with the
// process's current folder on drive A's root and nothing remembered per drive.

#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "tests/support/TestDir.h"

struct TwoDrives {
    TestDir dir;
    QString a = dir.makeDir(QStringLiteral("A"));
    QString b = dir.makeDir(QStringLiteral("B"));

    TwoDrives()
    {
        Drives::instance().replaceForTesting({DriveInfo {a, QStringLiteral("alpha"), DriveKind::Fixed},
            DriveInfo {b, QString(), DriveKind::Removable}});
        CurrentFolder::instance().resetForTesting();
        CurrentFolder::instance().set(a);
    }
    ~TwoDrives() { Drives::instance().replaceForTesting({}); }

    QString onA(const QString &relative) const { return a + QLatin1Char('/') + relative; }
    QString onB(const QString &relative) const { return b + QLatin1Char('/') + relative; }
};
