#include "tools/Conversion.h"

#include "fileops/SelectionCommands.h"
#include "platform/controls/TFileListBox.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/graphics/ConversionReader.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TIcon.h"
#include "platform/sysutils/SafeFileWriter.h"

#include <QFileInfo>
#include <QPainter>
#include <functional>

namespace Conversion {

namespace {

constexpr int JpegQuality = 90;

const QString jpegFilter = QStringLiteral("Fichiers image (*.jpg)|*.JPG");
const QString bitmapFilter = QStringLiteral("Fichiers image (*.bmp)|*.BMP");

// Asks for the name to write under, proposing `proposed`. Returns the name to write, or an
// empty text when the user cancelled, or declined to replace an existing file that the dialog
// never asked about (the extension put on afterwards can name a file other than the confirmed one).
QString chooseName(TSavePictureDialog &dialog, const QString &proposed, const QString &writtenExtension)
{
    dialog.FileName = proposed;
    if (!dialog.Execute())
        return {};
    const QString written = replaceExtension(dialog.FileName, writtenExtension);
    if (written != dialog.FileName && QFileInfo::exists(written) && !dialog.confirmReplace(written))
        return {};
    return written;
}

void bitmapToJpeg(const QString &path, TSavePictureDialog &dialog)
{
    // Opened and checked before the dialog, so a damaged file is reported without asking for a
    // name; the rows stream from the file into the encoder once the name is known.
    const ConversionReader::BitmapSource picture(path);
    dialog.Filter = jpegFilter;
    const QString name
        = chooseName(dialog, replaceExtension(path, QStringLiteral(".JPG")), QStringLiteral(".JPG"));
    if (!name.isEmpty())
        writeFileSafely(name, [&](QIODevice &device) { picture.writeJpeg(device, JpegQuality); });
    dialog.Filter.clear();
}

void jpegToBitmap(const QString &path, TSavePictureDialog &dialog)
{
    const ConversionReader::JpegSource picture(path);
    dialog.Filter = bitmapFilter;
    // Proposed in upper case, written in lower case.
    const QString name
        = chooseName(dialog, replaceExtension(path, QStringLiteral(".BMP")), QStringLiteral(".bmp"));
    if (!name.isEmpty())
        writeFileSafely(name, [&](QIODevice &device) { picture.writeBmp(device); });
    dialog.Filter.clear();
}

} // namespace

QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? path.mid(dot) : QString();
}

QString upperExtension(const QString &path)
{
    QString extension = extensionOf(path);
    for (QChar &c : extension)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return extension;
}

QString replaceExtension(const QString &path, const QString &extension)
{
    return path.left(path.size() - extensionOf(path).size()) + extension;
}

void convert(const QString &path, TSavePictureDialog &dialog)
{
    const QString extension = upperExtension(path);
    if (extension == QLatin1String(".BMP"))
        bitmapToJpeg(path, dialog);
    else if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG"))
        jpegToBitmap(path, dialog);
}

void convertico(const QString &path, TSavePictureDialog &dialog)
{
    if (upperExtension(path) != QLatin1String(".ICO"))
        return;
    const std::unique_ptr<TIcon> icon = ConversionReader::readIcon(path);
    QImage bitmap(TIcon::StandardSize, TIcon::StandardSize, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        icon->draw(painter, QRectF(0, 0, TIcon::StandardSize, TIcon::StandardSize), true);
    }
    dialog.Filter = bitmapFilter;
    const QString name
        = chooseName(dialog, replaceExtension(path, QStringLiteral(".BMP")), QStringLiteral(".BMP"));
    if (!name.isEmpty())
        writeFileSafely(name, [&](QIODevice &device) { TBitmap::writeBmp(bitmap, device); });
    dialog.Filter.clear();
}

void convertSelection(TSavePictureDialog &dialog, Pane &pane, Pane &other)
{
    for (const QString &name : SelectionCommands::selectedNames(pane.fileList))
        convert(pane.panePath + name, dialog);
    other.fileList.update();
    pane.fileList.update();
}

} // namespace Conversion
