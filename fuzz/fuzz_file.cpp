// Fuzz target: the picture loader reading a file, as a selection does: the kind from the name's
// extension (here the one the input's first bytes call for), the bytes read from the file as each
// decoder asks for them, then drawn small and large, and a GIF of several frames played from it.

#include "fuzz/FuzzGraphic.h"
#include "platform/graphics/TPicture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The extension a file of these first bytes would carry; JPEG for anything else, since its
// reader takes the most from a file.
QString extensionFor(const QByteArray &bytes)
{
    struct Kind {
        QByteArray start;
        const char *extension;
    };
    static const Kind kinds[] = {
        {QByteArray("GIF8"), "gif"},
        {QByteArray("BM"), "bmp"},
        {QByteArray("\0\0\1\0", 4), "ico"},
        {QByteArray("\xd7\xcd\xc6\x9a", 4), "wmf"},
        {QByteArray("\1\0\x09\0", 4), "wmf"},
        {QByteArray("\2\0\x09\0", 4), "wmf"},
        {QByteArray("\1\0\0\0", 4), "emf"},
    };
    for (const Kind &kind : kinds) {
        if (bytes.startsWith(kind.start))
            return QLatin1String(kind.extension);
    }
    return QStringLiteral("jpg");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGraphic::ensureApplication(true);
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = folder.filePath(QStringLiteral("input.") + extensionFor(bytes));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write the input to %s", qPrintable(path));
    }
    TPicture picture;
    try {
        picture.loadFromFile(path);
    } catch (const Exception &) {
        QFile::remove(path);
        return 0;
    }
    FuzzGraphic::drawSmallAndLarge(*picture.graphic());
    FuzzGraphic::playFrames(*picture.graphic());
    picture.clear();
    QFile::remove(path);
    return 0;
}
