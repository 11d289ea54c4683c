/*
 * Picks a graphic class from a file's extension, lets that graphic read the file, then takes
 * ownership of it. Loading goes from extensionOf through findFormat to the entry's factory, and
 * setGraphic comes last, so an exception before it leaves the held graphic in place. The table is
 * a function-local static, built at first use and shared by every TPicture.
 */
#include "platform/graphics/TPicture.h"

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGIFImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TMetafile.h"
#include "platform/sysutils/Exceptions.h"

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

const TPicture::FileFormat *findFormat(const QString &extension)
{
    const auto &table = formatTable();
    // Backwards, so an entry registered later for "jpg" is met before the built-in one.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->extension.compare(extension, Qt::CaseInsensitive) == 0)
            return &*it;
    }
    return nullptr;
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
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "a.b/c" has its last dot at 1 and its slash at 3,
    // which gives an empty extension. With neither present both are -1, and the result is empty
    // too.
    return dot > slash ? path.mid(dot + 1) : QString();
}

void TPicture::loadFromFile(const QString &path)
{
    const QString extension = extensionOf(path);
    const FileFormat *format = findFormat(extension);
    if (!format || extension.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Extension de fichier graphique inconnue (.%1)").arg(extension));
    std::unique_ptr<TGraphic> graphic = format->create();
    graphic->loadFromFile(path);
    setGraphic(std::move(graphic));
}

void TPicture::saveToFile(const QString &path) const
{
    if (!m_graphic || !m_graphic->canSave())
        throw EInvalidGraphic(QStringLiteral("Opération non supportée"));
    m_graphic->saveToFile(path);
}

void TPicture::clear()
{
    if (!m_graphic)
        return;
    m_graphic.reset();
    Q_EMIT changed();
}

void TPicture::setGraphic(std::unique_ptr<TGraphic> graphic)
{
    m_graphic = std::move(graphic);
    // A graphic that loadFromFile has just read is connected only now, so its own signals during
    // the read go unheard and the emit below announces the change once.
    if (m_graphic)
        connect(m_graphic.get(), &TGraphic::changed, this, &TPicture::changed);
    Q_EMIT changed();
}
