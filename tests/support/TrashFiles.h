#pragma once

// Files by their raw names, as the Trash suites see them: names of any bytes (not UTF-8, a
// newline) that QString would not carry back exactly, the home Trash of the suite's own data
// folder and a volume's own Trash.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace TrashFiles {

// The home Trash: the suites point XDG_DATA_HOME at a folder of their own.
inline QByteArray homeTrash()
{
    return qgetenv("XDG_DATA_HOME") + "/Trash";
}

// The Trash that a volume mounted at `root` (the system's bytes) keeps for this user at its top.
inline QByteArray volumeTrash(const QByteArray &root)
{
    return root + "/.Trash-" + QByteArray::number(::geteuid());
}

inline bool existsNamed(const QByteArray &name)
{
    struct stat status { };
    return ::lstat(name.constData(), &status) == 0;
}

inline bool removeTree(const QByteArray &folder)
{
    QProcess rm;
    rm.start(QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromLocal8Bit(folder)});
    return rm.waitForFinished() && rm.exitCode() == 0;
}

inline void writeNamed(const QByteArray &file, const QByteArray &contents)
{
    FILE *stream = std::fopen(file.constData(), "wb");
    QVERIFY(stream);
    QCOMPARE(std::fwrite(contents.constData(), 1, size_t(contents.size()), stream), size_t(contents.size()));
    QCOMPARE(std::fclose(stream), 0);
}

} // namespace TrashFiles
