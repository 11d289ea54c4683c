#include "platform/graphics/TPicture.h"

#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/PictureKinds.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/THeifImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TJxlImage.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TRasterImage.h"
#include "platform/sysutils/BackgroundReads.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/PictureFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

namespace {

template<class G> TPicture::GraphicFactory factory()
{
    return [] { return std::unique_ptr<TGraphic>(std::make_unique<G>()); };
}

std::vector<TPicture::FileFormat> &formatTable()
{
    // The built-in kinds, then the GIF reader as it registers itself at start-up.
    static std::vector<TPicture::FileFormat> table = {
        {QStringLiteral("bmp"), QStringLiteral("Bitmaps"), factory<TBitmap>()},
        {QStringLiteral("ico"), QStringLiteral("Icônes"), factory<TIcon>()},
        {QStringLiteral("wmf"), QStringLiteral("Métafichiers"), factory<TMetafile>()},
        {QStringLiteral("emf"), QStringLiteral("Métafichiers améliorés"), factory<TMetafile>()},
        {QStringLiteral("jpg"), QStringLiteral("Fichier image JPEG"), factory<TJPEGImage>()},
        {QStringLiteral("jpeg"), QStringLiteral("Fichier image JPEG"), factory<TJPEGImage>()},
        {QStringLiteral("GIF"), QStringLiteral("GIF Image"), factory<TGIFImage>()},
    };
    return table;
}

template<PictureKinds::Kind K> TPicture::GraphicFactory rasterFactory()
{
    return [] { return std::unique_ptr<TGraphic>(std::make_unique<TRasterImage>(K)); };
}

// The kinds that phones, cameras and browsers save today, each read whole by its own library.
// They are not part of the registration table above, which keeps the kinds of old.
const std::vector<TPicture::FileFormat> &libraryTable()
{
    static const std::vector<TPicture::FileFormat> table = {
        {QStringLiteral("png"), QStringLiteral("Image PNG"), rasterFactory<PictureKinds::Kind::Png>()},
        {QStringLiteral("webp"), QStringLiteral("Image WebP"), rasterFactory<PictureKinds::Kind::WebP>()},
        {QStringLiteral("tif"), QStringLiteral("Image TIFF"), rasterFactory<PictureKinds::Kind::Tiff>()},
        {QStringLiteral("tiff"), QStringLiteral("Image TIFF"), rasterFactory<PictureKinds::Kind::Tiff>()},
        {QStringLiteral("heic"), QStringLiteral("Image HEIF"), factory<THeifImage>()},
        {QStringLiteral("heif"), QStringLiteral("Image HEIF"), factory<THeifImage>()},
        {QStringLiteral("avif"), QStringLiteral("Image AVIF"), factory<THeifImage>()},
        {QStringLiteral("jxl"), QStringLiteral("Image JPEG XL"), factory<TJxlImage>()},
    };
    return table;
}

const TPicture::FileFormat *findFormat(const QString &extension)
{
    const QString upper = FileNames::upperAscii(extension);
    const auto &table = formatTable();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (FileNames::upperAscii(it->extension) == upper)
            return &*it;
    }
    for (const TPicture::FileFormat &format : libraryTable()) {
        if (FileNames::upperAscii(format.extension) == upper)
            return &format;
    }
    return nullptr;
}

// The extension the loader reads a kind told by its bytes under.
QString extensionOfKind(PictureKinds::Kind kind)
{
    switch (kind) {
    case PictureKinds::Kind::Bitmap: return QStringLiteral("bmp");
    case PictureKinds::Kind::Jpeg: return QStringLiteral("jpg");
    case PictureKinds::Kind::Gif: return QStringLiteral("gif");
    case PictureKinds::Kind::Png: return QStringLiteral("png");
    case PictureKinds::Kind::WebP: return QStringLiteral("webp");
    case PictureKinds::Kind::Tiff: return QStringLiteral("tif");
    case PictureKinds::Kind::Heif: return QStringLiteral("heic");
    case PictureKinds::Kind::JpegXl: return QStringLiteral("jxl");
    case PictureKinds::Kind::Unknown: break;
    }
    return {};
}

// The format whose decoder reads `path`: the one its extension names, unless that names a kind
// told by its bytes and the file's first bytes are another such kind (a WebP saved under a
// ".jpg" name). Bytes that name no kind leave the extension's decoder to give its own error.
const TPicture::FileFormat *formatForContent(
    const QString &path, const PictureFile &file, const TPicture::FileFormat *byExtension)
{
    const PictureKinds::Kind named = PictureKinds::ofExtension(TPicture::extensionOf(path));
    if (named == PictureKinds::Kind::Unknown)
        return byExtension;
    const PictureKinds::Kind held = PictureKinds::sniff(file.read(0, PictureKinds::HeadBytes));
    if (held == PictureKinds::Kind::Unknown || held == named)
        return byExtension;
    const TPicture::FileFormat *format = findFormat(extensionOfKind(held));
    return format ? format : byExtension;
}

// Reads the file through once, so that its bytes wait in the system's cache for the decoders
// that read them later, on whichever thread. A file beyond the memory budget is never read
// whole by a decoder: only its start is read, for the header.
void readThrough(const PictureFile &file)
{
    constexpr qint64 Chunk = qint64(1) << 20;
    const qint64 end = std::min(file.size(), PictureBudget::bytes());
    QByteArray buffer(int(std::min(Chunk, std::max<qint64>(end, 1))), Qt::Uninitialized);
    for (qint64 at = 0; at < end;) {
        const qint64 read = file.readAt(at, buffer.data(), std::min<qint64>(buffer.size(), end - at));
        if (read <= 0)
            return;
        at += read;
    }
}

} // namespace

TPicture::~TPicture() = default;

const std::vector<TPicture::FileFormat> &TPicture::fileFormats()
{
    return formatTable();
}

void TPicture::registerFileFormat(const QString &extension, const QString &description, GraphicFactory create)
{
    // Growing the vector can move its entries, so a pointer from findFormat must not be kept
    // across this call.
    formatTable().push_back({extension, description, std::move(create)});
}

QString TPicture::extensionOf(const QString &path)
{
    return FileNames::extensionOf(path).mid(1);
}

TPicture::OpenedFile TPicture::openFile(const QString &path)
{
    const QString extension = extensionOf(path);
    const FileFormat *format = findFormat(extension);
    if (!format || extension.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Extension de fichier graphique inconnue (.%1)").arg(extension));
    OpenedFile opened;
    opened.file = PictureFile::open(path);
    opened.format = *formatForContent(path, *opened.file, format);
    return opened;
}

void TPicture::load(const OpenedFile &opened, TGraphic::Pixels pixels)
{
    std::unique_ptr<TGraphic> graphic = opened.format.create();
    graphic->loadFromOpenFile(opened.file, pixels);
    setGraphic(std::move(graphic));
}

void TPicture::loadFromFile(const QString &path, TGraphic::Pixels pixels)
{
    load(openFile(path), pixels);
}

void TPicture::loadInBackground(
    BackgroundReads &reads, const QString &path, TGraphic::Pixels pixels, Loaded done)
{
    const quint64 ticket = ++m_loadTicket;
    m_loadingTicket = ticket;
    QPointer<TPicture> self(this);
    reads.post([self, ticket, path, pixels, done = std::move(done)] {
        auto opened = std::make_shared<OpenedFile>();
        std::exception_ptr error;
        try {
            *opened = openFile(path);
            readThrough(*opened->file);
        } catch (...) {
            // Nothing may leave the reading thread: the error is the load's, on the picture's thread.
            error = std::current_exception();
        }
        // Handed over through the application, which outlives the picture: the picture itself is
        // only looked at on its own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, ticket, opened, error, pixels, done] {
                if (!self || self->m_loadTicket != ticket)
                    return;
                std::exception_ptr refused = error;
                self->m_loadingTicket = ~quint64(0);
                if (!refused) {
                    try {
                        self->load(*opened, pixels);
                    } catch (...) {
                        refused = std::current_exception();
                    }
                }
                done(refused);
            },
            Qt::QueuedConnection);
    });
}

void TPicture::saveToFile(const QString &path) const
{
    if (!m_graphic || !m_graphic->canSave())
        throw EInvalidGraphic(QStringLiteral("Opération non supportée"));
    m_graphic->saveToFile(path);
}

void TPicture::clear()
{
    ++m_loadTicket;
    if (!m_graphic)
        return;
    m_graphic.reset();
    Q_EMIT changed();
}

void TPicture::setGraphic(std::unique_ptr<TGraphic> graphic)
{
    ++m_loadTicket;
    m_graphic = std::move(graphic);
    if (m_graphic)
        connect(m_graphic.get(), &TGraphic::changed, this, &TPicture::changed);
    Q_EMIT changed();
}
