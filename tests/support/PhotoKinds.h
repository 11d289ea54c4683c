#pragma once

// Pictures of the kinds phones and browsers save today, made in the test by Debian's own
// encoders (heif-enc for HEIC and AVIF, cjxl for JPEG XL) and Qt's writers (PNG, WebP, TIFF),
// from one source picture, so that each decode can be compared with it.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>

namespace PhotoKinds {

// Runs an encoder; whether it ended well. Its output is kept for the failure message.
inline bool runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done = process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// `source` (a PNG or JPEG file) encoded as HEIC, or AVIF with `avif`, into `target`; whether it worked.
inline bool heifEncode(const QString &source, const QString &target, bool avif = false, int quality = 90)
{
    QStringList arguments
        = {QStringLiteral("-q"), QString::number(quality), QStringLiteral("-o"), target, source};
    if (avif)
        arguments.prepend(QStringLiteral("-A"));
    return runTool(QStringLiteral("heif-enc"), arguments);
}

// `source` (PNG or JPEG) as JPEG XL at `target`, visually lossless.
inline bool jxlEncode(const QString &source, const QString &target)
{
    return runTool(QStringLiteral("cjxl"), {source, target, QStringLiteral("-d"), QStringLiteral("0.5")});
}

// `heic` (as heif-enc writes it) told by the container's rotation property ("irot") to turn
// `quarterTurns` quarter turns anticlockwise to stand upright, as a phone's sideways photo is.
// The encoder writes no rotation: the primary picture's pixel-depth property ("pixi", of no use
// for showing it) is made the rotation in place, its spare bytes zero. Empty when it has none.
inline QByteArray turnedHeic(QByteArray heic, int quarterTurns)
{
    const qsizetype at = heic.indexOf("pixi");
    if (at < 4)
        return {};
    const qsizetype boxSize = (qsizetype(quint8(heic[at - 4])) << 24)
        | (qsizetype(quint8(heic[at - 3])) << 16) | (qsizetype(quint8(heic[at - 2])) << 8)
        | qsizetype(quint8(heic[at - 1]));
    if (boxSize < 9 || at - 4 + boxSize > heic.size())
        return {};
    heic.replace(at, 4, "irot");
    heic.replace(at + 4, boxSize - 8, QByteArray(boxSize - 8, '\0'));
    heic[at + 4] = char(quarterTurns);
    return heic;
}

// Four quarters of plain colours, with a transparent square in the middle where `alpha`.
inline QImage source(QSize size, bool alpha)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            QRgb colour = !bottom ? (right ? qRgb(30, 190, 30) : qRgb(220, 30, 30))
                                  : (right ? qRgb(230, 220, 30) : qRgb(30, 30, 220));
            if (alpha && x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4)
                colour = qRgba(0, 0, 0, 0);
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

// The folder of seven: a.heic, b.avif, c.webp, d.png (with alpha), e.tif, f.jxl and g.jpg (a WebP
// under a JPEG name) in `folder`, all of `size`, made from source(size, false) (d.png from source(size,
// true)). Returns their paths, or an empty list when an encoder failed.
inline QStringList makeSeven(const QString &folder, QSize size = QSize(64, 48))
{
    const QImage opaque = source(size, false);
    const QString png = folder + QStringLiteral("/source.png");
    if (!opaque.save(png, "PNG"))
        return {};
    const QStringList paths = {folder + QStringLiteral("/a.heic"), folder + QStringLiteral("/b.avif"),
        folder + QStringLiteral("/c.webp"), folder + QStringLiteral("/d.png"),
        folder + QStringLiteral("/e.tif"), folder + QStringLiteral("/f.jxl"),
        folder + QStringLiteral("/g.jpg")};
    const bool made = heifEncode(png, paths[0]) && heifEncode(png, paths[1], true)
        && opaque.save(paths[2], "WEBP", 95) && source(size, true).save(paths[3], "PNG")
        && opaque.save(paths[4], "TIFF") && jxlEncode(png, paths[5]) && opaque.save(paths[6], "WEBP", 95);
    QFile::remove(png);
    return made ? paths : QStringList();
}

} // namespace PhotoKinds
