#pragma once

// The huge folder of the listing benchmarks, and the bare listing they are measured against.

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace HugeFolder {

// Creates `folder` with `count` empty files once, a tenth of each kind of name; a folder that
// already holds that many files is reused. With `accented`, every tenth name starts with those
// bytes (an accented word, in UTF-8 or in Latin-1).
inline QString make(const QString &folder, int count, const char *accented = nullptr)
{
    static const char *const extensions[]
        = {".jpg", ".JPG", ".bmp", ".gif", ".ico", ".jpeg", ".png", ".txt", ".doc", ".Tif"};
    const std::string base = QFile::encodeName(folder).toStdString();
    if (DIR *dir = ::opendir(base.c_str())) {
        int found = 0;
        while (const dirent *entry = ::readdir(dir))
            found += entry->d_type == DT_REG ? 1 : 0;
        ::closedir(dir);
        if (found == count)
            return folder;
    }
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        // Mixed case and a shuffled order, so that the sort has work to do.
        const unsigned key = unsigned(i) * 2654435761u;
        char name[64];
        const char *prefix = (key & 1) ? "IMG" : "img";
        if (accented && i % 10 == 3)
            prefix = accented;
        std::snprintf(name, sizeof name, "/%s_%08x%s", prefix, key, extensions[i % 10]);
        const int fd = ::open((base + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return folder;
}

// The baseline: readdir, a case-blind match of the picture masks, and a case-blind sort.
inline std::vector<std::string> bareListing(const std::string &folder)
{
    static const char *const patterns[] = {"*.BMP", "*.JPG", "*.ICO", "*.JPEG", "*.GIF"};
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR)
            continue;
        for (const char *pattern : patterns) {
            if (::fnmatch(pattern, entry->d_name, FNM_CASEFOLD) == 0) {
                names.emplace_back(entry->d_name);
                break;
            }
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(),
        [](const std::string &a, const std::string &b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

} // namespace HugeFolder
