#pragma once

// Reads back what the PDF printer wrote, as paper would show it: pages rendered
// by pdftoppm, and where their ink lies.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace PdfPages {

// The page `page` (from 1) of `pdf` rendered at `dpi`, limited to `crop` in pixels of that
// rendering when it is not empty. A null image when pdftoppm fails.
QImage render(const QString &pdf, int dpi, const QRect &crop = {}, int page = 1);

// The number of pages of `pdf`, from pdfinfo; -1 when it cannot be read.
int pageCount(const QString &pdf);

// The pixel sizes of the pictures embedded in `pdf`, from pdfimages, in page order.
QList<QSize> imageSizes(const QString &pdf);

// The smallest rectangle holding every pixel darker than mid-grey; empty when none.
QRect inkBox(const QImage &image);
// The smallest rectangle holding every pixel that is not white; empty when none.
QRect markedBox(const QImage &image);

} // namespace PdfPages
