#pragma once

// The common part of the pictures that their library decodes whole when they are read (HEIF,
// AVIF, JPEG XL, and PNG, WebP and TIFF through Qt's readers): upright pixels held at their
// natural size, alpha included. Drawn transparent, the alpha lets what lies beneath show, as a
// transparent GIF's colour does; drawn opaque, white shows through it.
//
// A picture read with its pixels made later only checks its header (the size it claims against
// the memory budget) and waits for its pixels: they come from a pixel source
// (the read-ahead, decoding on its own thread), possibly reduced to the size shown. Whatever
// asks for more than it holds (toImage(), a draw larger than a reduced copy, a picture with no
// source) decodes the whole picture there and then.

#include "platform/graphics/DecodedPicture.h"
#include "platform/graphics/TGraphic.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class TDecodedImage : public TGraphic {
    Q_OBJECT

public:
    // What a pixel source says when asked: the pixels, not yet, or never (the picture then
    // decodes itself, which reports what is wrong with its file).
    struct Offer {
        enum class State { Ready, Later, Never } state = State::Never;
        DecodedPicture picture;
        // Never: what the decoder said of the file, when the source tried it; empty when it
        // did not (the picture then decodes itself).
        QString failure;
    };
    using PixelSource = std::function<Offer()>;

    int width() const override { return m_natural.width(); }
    int height() const override { return m_natural.height(); }
    bool empty() const override { return m_natural.isEmpty(); }
    void draw(QPainter &painter, const QRectF &target, bool transparent) const override;
    QImage toImage() const override;
    void loadFromBytes(const QByteArray &bytes) override;
    // The header of `bytes` alone, the pixels made later (as a selection's are).
    void loadHeaderFromBytes(const QByteArray &bytes);

    bool hasAlpha() const;
    // What a JPEG written from this picture keeps of it.
    const JpegCodec::Markers &carriedMarkers() const;

    // Whether the pixels have not come yet, and whether those held are fewer than the natural size.
    bool pending() const { return m_pending; }
    bool reduced() const { return !m_pending && m_picture.image.size() != m_natural; }
    // The size of the pixels held (0 x 0 while pending).
    QSize heldSize() const { return m_picture.image.size(); }

    // Where a pending or reduced picture takes its pixels from; asked on this thread until it
    // answers. A reduced picture takes only pixels larger than those it holds.
    void setPixelSource(PixelSource source);
    // The whole picture for a job to make on its own thread (printing, saving at the size shown):
    // the pixels and markers held when they are the whole picture, else a decode of the picture's
    // bytes, which throws the decoder's error (or the one already reported). Taken on this
    // picture's thread, called on any, after the picture is gone too.
    using WholeSource = std::function<DecodedPicture()>;
    WholeSource wholeSource() const;

    // The file a deferred picture was read from; null otherwise.
    const std::shared_ptr<const PictureFile> &file() const { return m_file; }

Q_SIGNALS:
    // The pixels of a deferred picture could not be decoded: the decoder's message.
    void decodeFailed(const QString &message);

protected:
    void loadFromPictureFile(const std::shared_ptr<const PictureFile> &file) override;
    void loadHeaderFromPictureFile(const std::shared_ptr<const PictureFile> &file) override;
    void loadHeader(const QByteArray &bytes, const std::shared_ptr<const PictureFile> &file);
    // The upright size the header of `bytes` claims; the kind's error when it is no picture of
    // this kind, the budget's text when it claims more than the budget allows.
    virtual QSize claimedSize(const QByteArray &bytes) const = 0;
    virtual DecodedPicture decodeWhole(const QByteArray &bytes) const = 0;
    // Takes `picture`, decoded from `bytes`; a kind that plays frames sets them up here.
    virtual void adopt(const QByteArray &bytes, DecodedPicture picture);

    void setPicture(DecodedPicture picture);
    // A new frame of a picture that moves.
    void setFrame(const QImage &frame);

private:
    void askSource();
    // Decodes the whole picture in place when it holds less; false (and decodeFailed) when it
    // does not decode.
    bool ensureWhole() const;
    void fail(const QString &message) const;

    mutable DecodedPicture m_picture;
    QSize m_natural;
    QByteArray m_bytes; // kept while the pixels held are fewer than the picture's
    mutable QString m_failure; // what its decoder said, once the pixels would not come
    mutable bool m_pending = false;
    PixelSource m_source;
    std::shared_ptr<const PictureFile> m_file;
    QTimer m_poll;
};
