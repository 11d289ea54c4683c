#pragma once

// What a Trash folder holds, read back as a desktop's file manager reads it: each file of
// files/ with the original path and date of its info/ entry, the path decoded from its
// percent escapes to the name's own bytes. Also the entries that break the layout's pairing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace TrashEntries {

struct Entry {
    QByteArray name; // in files/ and, with ".trashinfo", in info/
    QByteArray path; // the Path= line, decoded: absolute, or relative to the volume's top
    QByteArray rawPath; // as written
    QByteArray deletionDate;
};

// The names in `folder`, as bytes.
inline QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(::opendir(folder.constData()), &::closedir);
    if (!directory)
        return names;
    while (const dirent *entry = ::readdir(directory.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline QByteArray readAll(const QByteArray &file)
{
    QByteArray contents;
    if (FILE *stream = std::fopen(file.constData(), "rb")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
            contents.append(buffer, qsizetype(got));
        std::fclose(stream);
    }
    return contents;
}

// The entries of the Trash `trash` (bytes of its folder) whose file and info are both there.
inline QList<Entry> entries(const QByteArray &trash)
{
    QList<Entry> found;
    for (const QByteArray &name : namesIn(trash + "/files")) {
        Entry entry {name, {}, {}, {}};
        const QByteArray info = readAll(trash + "/info/" + name + ".trashinfo");
        for (const QByteArray &line : info.split('\n')) {
            if (line.startsWith("Path="))
                entry.rawPath = line.mid(5);
            else if (line.startsWith("DeletionDate="))
                entry.deletionDate = line.mid(13);
        }
        entry.path = QByteArray::fromPercentEncoding(entry.rawPath);
        if (info.startsWith("[Trash Info]\n") && !entry.rawPath.isEmpty())
            found << entry;
    }
    return found;
}

// Names of info/ that have no file in files/, and of files/ that have no info (or an empty one).
inline QList<QByteArray> unpaired(const QByteArray &trash)
{
    QList<QByteArray> odd;
    for (const QByteArray &info : namesIn(trash + "/info")) {
        struct stat status { };
        if (!info.endsWith(".trashinfo")
            || ::lstat((trash + "/files/" + info.chopped(10)).constData(), &status) != 0)
            odd << "info/" + info;
    }
    for (const QByteArray &file : namesIn(trash + "/files")) {
        if (!readAll(trash + "/info/" + file + ".trashinfo").startsWith("[Trash Info]\n"))
            odd << "files/" + file;
    }
    return odd;
}

} // namespace TrashEntries
