#include "tools/Conversion.h"

#include "panes/Pane.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/TSavePictureDialog.h"
#include "platform/graphics/ConversionReader.h"
#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TIcon.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/SafeFileWriter.h"
#include "platform/sysutils/Trash.h"

#include <QPainter>
#include <functional>

namespace Conversion {

namespace {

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
    if (written != dialog.FileName && pathExists(written) && !dialog.confirmReplace(written))
        return {};
    return written;
}

// The name is asked on the window's thread, where the dialog lives; the file stays open on the
// worker meanwhile.
QString askName(TSavePictureDialog &dialog, const QString &filter, const QString &proposed,
    const QString &writtenExtension, JobProgress &progress)
{
    return progress.ask([&] {
        dialog.Filter = filter;
        const QString name = chooseName(dialog, proposed, writtenExtension);
        dialog.Filter.clear();
        return name;
    });
}

// Writes the new file `name` whole before anything happens to a file of that name: "Annuler", a
// failure or a kill during the write leaves the old one as it was. Only then does the old file go
// to the Trash, where Undo finds it, and the new one take its name; should the naming fail, the
// old one comes back at once. A kill between the two leaves the old one in the Trash with its
// info. A file with several names is written in place, as it always was: trashing one name would
// keep nothing of the old bytes.
void writeConverted(
    const QString &name, const std::function<void(QIODevice &)> &write, UndoHistory::Record *record)
{
    SafeFileWriter out(name);
    out.open();
    write(out.device());
    Trash::Entry replaced;
    if (out.replacesExisting() && !out.overwritesInPlace() && Trash::available(name))
        replaced = Trash::moveToTrash(name);
    try {
        out.commit();
    } catch (...) {
        if (!replaced.isEmpty()) {
            try {
                Trash::restore(replaced, name);
            } catch (...) {
                // The old file stays whole in the Trash, where Undo still finds it; the box says
                // why the new one was not written.
                if (record)
                    record->replaced(name, replaced);
            }
        }
        throw;
    }
    if (record) {
        record->replaced(name, replaced);
        record->created(name);
    }
}

void bitmapToJpeg(
    const QString &path, TSavePictureDialog &dialog, JobProgress &progress, UndoHistory::Record *record)
{
    // Opened and checked before the dialog, so a damaged file is reported without asking for a
    // name; the rows stream from the file into the encoder once the name is known.
    const ConversionReader::BitmapSource picture(path);
    const QString name = askName(
        dialog, jpegFilter, replaceExtension(path, QStringLiteral(".JPG")), QStringLiteral(".JPG"), progress);
    if (!name.isEmpty())
        writeConverted(
            name, [&](QIODevice &device) { picture.writeJpeg(device, JpegCodec::DefaultQuality, progress); },
            record);
}

void jpegToBitmap(
    const QString &path, TSavePictureDialog &dialog, JobProgress &progress, UndoHistory::Record *record)
{
    const ConversionReader::JpegSource picture(path);
    // Proposed in upper case, written in lower case.
    const QString name = askName(dialog, bitmapFilter, replaceExtension(path, QStringLiteral(".BMP")),
        QStringLiteral(".bmp"), progress);
    if (!name.isEmpty())
        writeConverted(
            name, [&](QIODevice &device) { picture.writeBmp(device, progress); }, record);
}

// Rows handed to the encoder at a time: a band laid over white takes this many rows' memory.
constexpr int BandRows = 256;

// A HEIC, AVIF, JPEG XL, PNG, WebP or TIFF photo as a JPEG: the upright picture, its alpha laid
// over white, its EXIF block (told upright at its size) and colour profile carried over.
void pictureToJpeg(
    const QString &path, TSavePictureDialog &dialog, JobProgress &progress, UndoHistory::Record *record)
{
    // Decoded before the dialog, so a damaged file is reported without asking for a name.
    const DecodedPicture picture = DecodedPictures::readFile(path);
    const QString name = askName(
        dialog, jpegFilter, replaceExtension(path, QStringLiteral(".JPG")), QStringLiteral(".JPG"), progress);
    if (name.isEmpty())
        return;
    const QImage &image = picture.image;
    const bool alpha = image.hasAlphaChannel();
    const QImage rgb = alpha ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    // With alpha, each band is laid over white on its own, so no second whole picture is made.
    QImage band = alpha ? QImage(image.width(), BandRows, QImage::Format_RGB32) : QImage();
    writeConverted(
        name,
        [&](QIODevice &device) {
            JpegCodec::encodeBands(
                image.size(), QImage::Format_RGB32, BandRows,
                [&](int top, int count, const uchar **rows) {
                    progress.stopIfCancelled();
                    if (alpha) {
                        band.fill(Qt::white);
                        QPainter painter(&band);
                        painter.drawImage(QPoint(0, 0), image, QRect(0, top, image.width(), count));
                    }
                    for (int i = 0; i < count; ++i)
                        rows[i] = alpha ? band.constScanLine(i) : rgb.constScanLine(top + i);
                    progress.bytesDone(top + count, image.height());
                },
                device, JpegCodec::DefaultQuality, picture.carried);
        },
        record);
}

} // namespace

QString replaceExtension(const QString &path, const QString &extension)
{
    return path.left(path.size() - FileNames::extensionOf(path).size()) + extension;
}

void convert(const QString &path, TSavePictureDialog &dialog, UndoHistory *history)
{
    NoProgress inPlace;
    const auto record = history ? history->begin(UndoHistory::Command::Convert) : nullptr;
    convert(path, dialog, inPlace, record.get());
}

void convert(
    const QString &path, TSavePictureDialog &dialog, JobProgress &progress, UndoHistory::Record *record)
{
    const QString extension = FileNames::upperExtension(path);
    const bool bitmapOrJpeg = extension == QLatin1String(".BMP") || extension == QLatin1String(".JPG")
        || extension == QLatin1String(".JPEG");
    // The content decides over the name: a WebP saved as ".jpg" becomes a JPEG, as a WebP does.
    const bool readWhole
        = bitmapOrJpeg ? ConversionReader::holdsDecodedKind(path) : PictureKinds::convertsToJpeg(extension);
    if (readWhole)
        pictureToJpeg(path, dialog, progress, record);
    else if (extension == QLatin1String(".BMP"))
        bitmapToJpeg(path, dialog, progress, record);
    else if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG"))
        jpegToBitmap(path, dialog, progress, record);
}

void convertico(const QString &path, TSavePictureDialog &dialog, UndoHistory *history)
{
    if (FileNames::upperExtension(path) != QLatin1String(".ICO"))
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
    dialog.Filter.clear();
    if (name.isEmpty())
        return;
    const auto record = history ? history->begin(UndoHistory::Command::Convert) : nullptr;
    writeConverted(
        name, [&](QIODevice &device) { TBitmap::writeBmp(bitmap, device); }, record.get());
}

// Each file's header check, its dialog and its writing in turn, as a job: the writing runs on the
// worker, the dialog on the window's thread. "Annuler" ends the job after the file in progress,
// whose writer leaves nothing; like a failure, it reads no list again.
void convertSelection(
    TSavePictureDialog &dialog, Pane &pane, Pane &other, JobRunner &jobs, UndoHistory *history)
{
    const QStringList names = pane.selectedNames();
    const auto record = history ? history->begin(UndoHistory::Command::Convert) : nullptr;
    const QString folder = pane.path();
    TSavePictureDialog *const asking = &dialog;
    jobs.start(
        JobKind::Convert, int(names.size()),
        [=](JobProgress &progress) {
            for (int i = 0; i < names.size(); ++i) {
                progress.beginFile(i, names.at(i));
                convert(folder + names.at(i), *asking, progress, record.get());
            }
        },
        [own = &pane, other = &other] {
            other->reread();
            own->reread();
        });
}

} // namespace Conversion
