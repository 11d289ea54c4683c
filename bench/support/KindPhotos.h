#pragma once

// A 12-megapixel photo (4000 x 3000) of each kind the libraries decode whole, made by the
// benchmarks with Debian's encoders (heif-enc, cjxl) and Qt's own writers: a HEIC carrying a
// 1024-pixel thumbnail (one that covers the pane's frame of a 1024 x 768 window), an AVIF, a WebP, a PNG, a
// TIFF and a JPEG XL, all of the same picture.

#include "bench/support/SyntheticPhoto.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>

namespace KindPhotos {

inline bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The names of the photos made in `folder` (photo.heic, photo.avif, ...); those an encoder
// could not make are left out.
inline QStringList make(const QString &folder, int seed = 5)
{
    const QDir dir(folder);
    const QImage photo = SyntheticPhoto::make(seed, QSize(4000, 3000));
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    QStringList made;
    if (photo.save(png, "PNG"))
        made << QStringLiteral("photo.png");
    if (photo.save(dir.filePath(QStringLiteral("photo.webp")), "WEBP", 90))
        made << QStringLiteral("photo.webp");
    if (photo.save(dir.filePath(QStringLiteral("photo.tif")), "TIFF"))
        made << QStringLiteral("photo.tif");
    if (run(QStringLiteral("heif-enc"),
            {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-t"), QStringLiteral("1024"),
                QStringLiteral("-o"), dir.filePath(QStringLiteral("photo.heic")), png}))
        made << QStringLiteral("photo.heic");
    // The AV1 encoder at its fastest setting: the file decodes as any other AVIF does.
    if (run(QStringLiteral("heif-enc"),
            {QStringLiteral("-A"), QStringLiteral("-q"), QStringLiteral("80"), QStringLiteral("-p"),
                QStringLiteral("speed=9"), QStringLiteral("-o"), dir.filePath(QStringLiteral("photo.avif")),
                png}))
        made << QStringLiteral("photo.avif");
    if (run(QStringLiteral("cjxl"),
            {png, dir.filePath(QStringLiteral("photo.jxl")), QStringLiteral("-d"), QStringLiteral("1"),
                QStringLiteral("-e"), QStringLiteral("3")}))
        made << QStringLiteral("photo.jxl");
    return made;
}

} // namespace KindPhotos
