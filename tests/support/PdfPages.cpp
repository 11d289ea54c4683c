/*
 * Inspects PDF files by running pdftoppm, pdfinfo and pdfimages and parsing what they produce.
 * Each call starts its own process and blocks until it ends or its time limit passes; a failure
 * comes back as a null image, -1 or an empty list. The box functions work on a rendered image and
 * differ only in the grey level below which a pixel counts.
 */
#include "tests/support/PdfPages.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PdfPages {

QImage render(const QString &pdf, int dpi, const QRect &crop, int page)
{
    QTemporaryDir out;
    QStringList arguments {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
        QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
        QStringLiteral("-singlefile")};
    if (!crop.isEmpty())
        arguments << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y")
                  << QString::number(crop.y()) << QStringLiteral("-W") << QString::number(crop.width())
                  << QStringLiteral("-H") << QString::number(crop.height());
    // With -singlefile pdftoppm adds no page number to the prefix, so the result is page.png
    // whichever page was asked for.
    const QString prefix = out.filePath(QStringLiteral("page"));
    arguments << pdf << prefix;
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

int pageCount(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    // Multiline mode lets ^ match at the Pages: line, which is not the first one pdfinfo prints.
    const auto match
        = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QList<QSize> imageSizes(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QList<QSize> sizes;
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return sizes;
    // page num type width height ...; two heading lines first.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // A row starting "1 0 image 640 480" gives 640x480. Masks have another type and are passed
        // over, as is the empty last line.
        if (fields.size() > 4 && fields.at(2) == QLatin1String("image"))
            sizes << QSize(fields.at(3).toInt(), fields.at(4).toInt());
    }
    return sizes;
}

namespace {

QRect boxBelow(const QImage &image, int threshold)
{
    // Starts inside out, so the first dark pixel sets all four edges; right stays -1 when there is
    // none. Edges are inclusive: a single pixel gives a 1x1 box.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < threshold) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QRect inkBox(const QImage &image)
{
    return boxBelow(image, 128);
}

QRect markedBox(const QImage &image)
{
    // Greys from 250 to 255 still count as white.
    return boxBelow(image, 250);
}

} // namespace PdfPages
