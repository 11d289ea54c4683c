#pragma once

// A JPEG picture. Loading reads only the header (the size); the pixels are decoded
// when the picture is drawn, at the smallest scale 1/8 ... 8/8 that still covers the
// target, and at the first look only the part of it that the painter shows (a picture
// larger than its control, drawn at its natural size, shows a part of itself). A later
// draw of a part that was not decoded (the picture panned or zoomed) takes the whole
// picture at that scale, made elsewhere meanwhile or decoded then, so that every
// further step is drawn from it; where the whole would take more than a picture shown may
// (PictureBudget::shownBytes), parts are decoded as they show, and a part itself that large
// shows at the finest coarser scale that fits. What was decoded is kept while the object lives, so drawing
// again decodes nothing. The full size is decoded where the full size is asked for,
// within the memory budget. A file cut short shows what could be read and grey below
// it. JPEG pictures are always opaque. A photo whose EXIF block says how the camera was
// held is upright here: its size, its pixels and its parts are those of the upright
// picture (see JpegCodec).
//
// What is kept to be shown draws on the account of pictures shown (PictureBudget::ShownPixels).
// A picture holds no open file between its decodes: once it has what it shows, the file is
// let go, so the volume it lies on can be unmounted while the picture stays on screen; a later
// decode (a part not yet shown) opens it again by its name, provided it is the same file.
// Loaded to be shown (its pixels later), a file whose header claims more than the memory budget
// is refused at once, before any decoding.

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/TGraphic.h"

#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class PictureFile;

class TJPEGImage : public TGraphic {
    Q_OBJECT

public:
    static constexpr int DefaultQuality = JpegCodec::DefaultQuality;

    int width() const override { return m_size.width(); }
    int height() const override { return m_size.height(); }
    bool empty() const override { return m_data.isEmpty() && !m_file; }
    // A decoder error while drawing leaves the target untouched; see drawError().
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    void loadFromBytes(const QByteArray &bytes) override;
    void saveToFile(const QString &path) const override;
    bool canSave() const override { return true; }
    QImage toImage() const override { return fullImage(); }

    // The whole picture at full size in 24-bit colour; EJPEG when the data is damaged or the
    // picture is larger than the memory budget.
    QImage fullImage() const;
    // The picture decoded at scale n/8 or finer.
    QImage imageAtScale(int scaleNum) const;
    // The same when it is ready (kept, or made elsewhere and finished); null when it would have
    // to be decoded or waited for.
    QImage readyImage(int scaleNum) const;

    // Compresses `image` (baseline, colour, the library's defaults at `quality`).
    void assign(const QImage &image, int quality = DefaultQuality);

    // Takes pixels decoded elsewhere from the same content (the whole picture at scale n/8) as
    // if this picture had decoded them; refused (false) when their size is not that scale's.
    bool adoptDecoded(const QImage &image, int scaleNum) const;
    // Where a paint that must not decode on its thread notes the part it lacks instead: `region`
    // of the picture at scale n/8 (the whole picture for a null region), read from `file` (or
    // `bytes`, for a picture made from bytes).
    class PartNotes {
    public:
        virtual ~PartNotes() = default;
        virtual void note(const TJPEGImage &picture, const std::shared_ptr<const PictureFile> &file,
            const QByteArray &bytes, int scaleNum, QRect region)
            = 0;
    };
    // While `notes` is set, paints note the parts they lack there and leave them unpainted instead
    // of decoding them; nullptr: paints decode. Set and cleared on the picture's thread.
    void setPartNotes(PartNotes *notes) const { m_partNotes = notes; }

    // Takes `region` of the picture at scale n/8 (the whole picture for a null region), decoded
    // elsewhere from `file` (or `bytes`), as if a paint had decoded it; refused (false) when the picture no
    // longer reads that content. A paint that noted what it lacks is handed its parts this way.
    bool adoptDecodedPart(const QImage &image, int scaleNum, QRect region,
        const std::shared_ptr<const PictureFile> &file, const QByteArray &bytes) const;
    // Takes the error of a decode made elsewhere from `file` (or `bytes`) as if a draw had failed
    // with it (drawFailed() included); refused (false) when the picture no longer reads that content
    // or has failed already.
    bool adoptDrawError(const QString &message, const std::shared_ptr<const PictureFile> &file,
        const QByteArray &bytes) const;
    // Where a decode first asks for pixels already made (the whole picture at scale n/8,
    // null when there are none) before decoding them itself; let go once it gave some.
    // With `waitForRunning`, pixels being made for it at that moment are waited for.
    using PixelSource = std::function<QImage(int scaleNum, bool waitForRunning)>;
    void setPixelSource(PixelSource source) { m_pixelSource = std::move(source); }
    // Where pixels made elsewhere are asked for while none were taken; null otherwise. Any thread.
    const PixelSource &pixelSource() const { return m_pixelSource; }
    // The file this picture reads from; nullptr for one made from bytes.
    const std::shared_ptr<const PictureFile> &file() const { return m_file; }

    // The file's bytes. A picture read from a file reads them from it again (what the file
    // holds now); EFOpenError when it is no longer the file that was opened, or is shorter now.
    QByteArray data() const;
    // What a JPEG written from this photo keeps of it (its EXIF block and colour profile), read
    // from the file again; EJPEG when it no longer reads.
    JpegCodec::Markers carriedMarkers() const { return JpegCodec::readMarkers(source()); }
    bool progressive() const { return m_progressive; }
    // How many times this picture's pixels were decoded, at which scale the kept ones are,
    // and which part of the picture at that scale they hold.
    int decodeCount() const { return m_decodeCount; }
    int decodedScale() const { return m_decodedScale; }
    QRect decodedRegion() const;
    // The error text of the last failed decode while drawing; empty when none.
    const QString &drawError() const { return m_drawError; }

Q_SIGNALS:
    // A draw failed with `message` (the decoder's error, as loading gives it); once per failure,
    // since a picture that failed draws nothing more until it is loaded again. Emitted inside a
    // paint, where no dialog may open: connect it queued.
    void drawFailed(const QString &message) const;

protected:
    void loadFromPictureFile(const std::shared_ptr<const PictureFile> &file) override;
    void loadHeaderFromPictureFile(const std::shared_ptr<const PictureFile> &file) override;

private:
    // A selection refuses a claim beyond the budget; a command's load takes it part by part.
    enum class Refusal { None, BeyondBudget };
    void setData(QByteArray data, std::shared_ptr<const PictureFile> file, Refusal refusal = Refusal::None);
    // Keeps `image` as what was decoded, counted on the account of pictures shown.
    void keepDecoded(QImage image, int scaleNum, QRect part) const;
    void forgetDecoded() const;
    // Lets the file go until the next decode needs it.
    void releaseFile() const;
    // Whether the picture reads `file` (or `bytes`, for one made from bytes).
    bool readsContent(const std::shared_ptr<const PictureFile> &file, const QByteArray &bytes) const;
    // Takes the pixel source's picture at this scale; whether it had one.
    bool takeFromSource(int scaleNum, bool waitForRunning) const;
    // Whether the whole picture at scale n/8 or finer is kept.
    bool keptWhole(int scaleNum) const;
    // Whether a part of the picture at scale n/8 is best drawn from the whole picture.
    bool drawsPartFromWhole(int scaleNum, QRect region) const;
    // Where the decoder reads: the open file, or the bytes.
    JpegCodec::Source source() const;
    // The part of the picture at scale n/8 that `target` shows on the painter's device.
    QRect visibleRegion(const QPainter &painter, const QRectF &target, QSize scaled) const;
    void drawRegion(QPainter &painter, const QRectF &target, int scaleNum, QSize scaled, QRect region) const;

    std::shared_ptr<const PictureFile> m_file; // read at every decode, when loaded from a file
    QByteArray m_data;
    QSize m_size;
    bool m_progressive = false;
    mutable QImage m_decoded;
    mutable PictureBudget::ShownPixels m_shown; // m_decoded on the account
    mutable int m_decodedScale = 0;
    mutable QRect m_decodedPart; // null: the whole picture
    mutable int m_decodeCount = 0;
    mutable QString m_drawError;
    mutable PixelSource m_pixelSource;
    mutable PartNotes *m_partNotes = nullptr;
};
