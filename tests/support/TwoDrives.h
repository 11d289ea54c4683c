#pragma once

// Two folders of the test standing in for two drives, "A" and "B", with the
// current folder on drive A's root and nothing remembered per drive. A window or
// control made over `table` sees these two drives alone.

#include "platform/sysutils/Drives.h"
#include "tests/support/TestDir.h"

struct TwoDrives {
    TestDir dir;
    QString a = dir.makeDir(QStringLiteral("A"));
    QString b = dir.makeDir(QStringLiteral("B"));
    Drives table {{DriveInfo {a, QStringLiteral("alpha"), DriveKind::Fixed},
        DriveInfo {b, QString(), DriveKind::Removable}}};

    TwoDrives() { table.current().set(a); }

    QString onA(const QString &relative) const { return a + QLatin1Char('/') + relative; }
    QString onB(const QString &relative) const { return b + QLatin1Char('/') + relative; }
};
