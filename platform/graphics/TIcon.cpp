#include "platform/graphics/TIcon.h"

#include "platform/graphics/IndexedColours.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/sysutils/Exceptions.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <cstdlib>

namespace {

const QString invalidIcon = QStringLiteral("Image icône incorrecte");

constexpr int DirectoryHeaderSize = 6;
constexpr int DirectoryEntrySize = 16;

bool isPng(const QByteArray &bytes, quint32 offset)
{
    return offset + 8 <= quint32(bytes.size()) && bytes.mid(qsizetype(offset), 8) == "\x89PNG\r\n\x1a\n";
}

// A PNG entry says nothing of its depth in the directory; it is a full-colour image.
int entryBitCount(const uchar *entry, bool png)
{
    const int bitCount = qFromLittleEndian<quint16>(entry + 6);
    if (png)
        return 32;
    if (bitCount != 0)
        return bitCount;
    const int colourCount = entry[2];
    return colourCount == 0 ? 8 : colourCount <= 2 ? 1 : colourCount <= 16 ? 4 : 8;
}

std::vector<TIcon::Entry> readDirectory(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (bytes.size() < DirectoryHeaderSize || qFromLittleEndian<quint16>(data) != 0
        || qFromLittleEndian<quint16>(data + 2) != 1)
        throw EInvalidGraphic(invalidIcon);
    const int count = qFromLittleEndian<quint16>(data + 4);
    if (count == 0 || bytes.size() < DirectoryHeaderSize + count * DirectoryEntrySize)
        throw EInvalidGraphic(invalidIcon);
    std::vector<TIcon::Entry> entries;
    for (int i = 0; i < count; ++i) {
        const uchar *entry = data + DirectoryHeaderSize + i * DirectoryEntrySize;
        TIcon::Entry e;
        e.width = entry[0] == 0 ? 256 : entry[0];
        e.height = entry[1] == 0 ? 256 : entry[1];
        e.size = qFromLittleEndian<quint32>(entry + 8);
        e.offset = qFromLittleEndian<quint32>(entry + 12);
        e.png = isPng(bytes, e.offset);
        e.bitCount = entryBitCount(entry, e.png);
        entries.push_back(e);
    }
    return entries;
}

// Qt's icon reader knows the bitmap entries; a PNG entry is a PNG file of its own.
QImage readEntry(const QByteArray &bytes, const TIcon::Entry &entry, int index)
{
    // Writers get the size of a PNG entry wrong; the PNG data says where it ends.
    QBuffer buffer;
    buffer.setData(entry.png ? bytes.mid(qsizetype(entry.offset)) : bytes);
    QImageReader reader(&buffer, entry.png ? "png" : "ico");
    PictureBudget::applyTo(reader);
    if (!entry.png && !reader.jumpToImage(index))
        return {};
    const QSize size = reader.size();
    if (size.isValid() && !PictureBudget::fits(size, 4))
        throw EInvalidGraphic(PictureBudget::tooLargeText(size));
    // A PNG entry's header is all the reader needs to set its picture aside.
    if (entry.png && size.isValid()
        && !PictureBudget::fitsPacked(size, 4, buffer.size(), PictureBudget::DeflatePixelsPerByte))
        throw EInvalidGraphic(PictureBudget::beyondFileText(size, buffer.size()));
    return IndexedColours::withFullTable(reader.read());
}

} // namespace

int TIcon::chooseEntry(const std::vector<Entry> &entries)
{
    // The display has true colour: the most colours win; among equals the size nearest
    // the standard size, a larger one before a smaller since it scales down cleanly.
    const auto sizeDistance = [](const Entry &e) {
        const int d = e.width - StandardSize;
        return d >= 0 ? 2 * d : -2 * d + 1;
    };
    int best = -1;
    for (int i = 0; i < int(entries.size()); ++i) {
        if (best < 0 || entries[i].bitCount > entries[best].bitCount
            || (entries[i].bitCount == entries[best].bitCount
                && sizeDistance(entries[i]) < sizeDistance(entries[best])))
            best = i;
    }
    return best;
}

void TIcon::loadFromBytes(const QByteArray &bytes)
{
    const std::vector<Entry> entries = readDirectory(bytes);
    const int chosen = chooseEntry(entries);

    QImage source = readEntry(bytes, entries[size_t(chosen)], chosen);
    if (source.isNull())
        throw EInvalidGraphic(invalidIcon);
    source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_image = source.size() == QSize(StandardSize, StandardSize)
        ? source
        : source.scaled(StandardSize, StandardSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_source = std::move(source);
    Q_EMIT changed();
}

void TIcon::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    Q_UNUSED(transparent); // the icon's own mask decides
    if (!m_image.isNull())
        painter.drawImage(QRectF(target.topLeft(), QSizeF(StandardSize, StandardSize)), m_image);
}
