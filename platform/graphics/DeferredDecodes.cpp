/*
 * Collects the JPEG parts that a paint lacks, decodes them apart from their pictures, then gives
 * each result or error back. The steps share the list of parts without a lock, so noting, decode()
 * and handOver() must follow one another and never overlap.
 */
#include "platform/graphics/DeferredDecodes.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/PictureFile.h"

DeferredDecodes::Noting::Noting(DeferredDecodes &parts, const std::vector<const TJPEGImage *> &pictures)
{
    for (const TJPEGImage *picture : pictures) {
        picture->setPartNotes(&parts);
        m_pictures.emplace_back(picture);
    }
}

DeferredDecodes::Noting::~Noting()
{
    // A picture destroyed while noting was on has turned its QPointer null and is skipped.
    for (const QPointer<const TJPEGImage> &picture : m_pictures)
        if (picture)
            picture->setPartNotes(nullptr);
}

void DeferredDecodes::note(const TJPEGImage &picture, const std::shared_ptr<const PictureFile> &file,
    const QByteArray &bytes, int scaleNum, QRect region)
{
    m_parts.push_back({&picture, file, bytes, scaleNum, region, QImage(), QString()});
}

void DeferredDecodes::decode()
{
    // Uses only the file or bytes held by the part, never the picture itself, which belongs to the
    // window's thread.
    for (Part &part : m_parts) {
        try {
            const JpegCodec::Source source
                = part.file ? JpegCodec::Source(*part.file) : JpegCodec::Source(part.bytes);
            // The whole picture as the picture decodes it whole, a part as it decodes a part.
            part.decoded = part.region.isNull() ? JpegCodec::decode(source, part.scaleNum)
                                                : JpegCodec::decodeRegion(source, part.scaleNum, part.region);
        } catch (const Exception &error) {
            part.decoded = QImage();
            part.error = error.message();
        }
    }
}

void DeferredDecodes::handOver() const
{
    for (const Part &part : m_parts) {
        if (!part.picture)
            continue;
        // A part with neither pixels nor an error, as before decode() has run, hands over nothing.
        if (!part.decoded.isNull())
            part.picture->adoptDecodedPart(part.decoded, part.scaleNum, part.region, part.file, part.bytes);
        else if (!part.error.isEmpty())
            part.picture->adoptDrawError(part.error, part.file, part.bytes);
    }
}
