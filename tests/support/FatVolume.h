#pragma once

// A FAT volume for tests, as a camera card has: an image made with mkfs.vfat in a test's
// folder, filled with mtools (which also sets DOS attributes), and mounted through FUSE
// with fusefat, which needs no kernel FAT support. Mount it only in a private mount
// namespace (tests/support/PrivateMountRun.h). Unmounted when the object goes.
//
// fusefat ignores case in lookups as a card does. With use_ino every spelling of a name
// reaches one inode, as on the kernel's vfat; with its default options each spelling gets an
// inode number of its own. It passes no ioctl through, so the DOS attributes are not readable
// on it, and it refuses O_TMPFILE, hard links and fallocate.

#include <QByteArray>
#include <QString>

class FatVolume {
public:
    // Makes an empty FAT image of `kilobytes` in `folder` (not mounted yet).
    FatVolume(const QString &folder, int kilobytes = 8192);
    ~FatVolume();
    FatVolume(const FatVolume &) = delete;
    FatVolume &operator=(const FatVolume &) = delete;

    // True when the image was made (mkfs.vfat and mtools are there).
    bool isCreated() const { return m_created; }

    // Puts a file at the root of the image before mounting, with DOS attributes in
    // mattrib's words ("+h", "+r +s", or empty).
    bool addFile(const QString &name, const QByteArray &contents, const QString &attributes = {});

    // Mounts the image read-write, with fusefat's `options` besides ("use_ino", or empty for its
    // defaults); false with the reason in `error` when fusefat cannot.
    bool mount(QString *error = nullptr, const QString &options = QStringLiteral("use_ino"));

    // The folder where the volume is mounted.
    QString root() const { return m_mountPoint; }

    // Where the FUSE device can be opened: fusefat needs it.
    static bool fuseAvailable();

private:
    void unmount();

    QString m_folder;
    QString m_image;
    QString m_mountPoint;
    bool m_created = false;
    bool m_mounted = false;
};
