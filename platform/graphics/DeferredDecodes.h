#pragma once

// Parts of JPEG pictures that a paint on the window's thread would decode there, noted instead,
// decoded on another thread and handed to their pictures before the paint runs again: a print
// rendered from the window in tiles (Print Form) keeps the decoding off the window's thread, and
// the second paint draws exactly what a decode in place would have drawn.
//
//     DeferredDecodes parts;
//     { DeferredDecodes::Noting noting(parts, pictures); render(); } // window's thread: parts left blank
//     parts.decode();                                                // any thread
//     parts.handOver(); render();                                    // window's thread: drawn from them

#include "platform/graphics/TJPEGImage.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class PictureFile;

class DeferredDecodes final : public TJPEGImage::PartNotes {
public:
    // While one is open, the `pictures` named note the parts they lack when painted in `parts`
    // and leave them unpainted, instead of decoding them. Window's thread.
    class Noting {
    public:
        Noting(DeferredDecodes &parts, const std::vector<const TJPEGImage *> &pictures);
        ~Noting();
        Noting(const Noting &) = delete;
        Noting &operator=(const Noting &) = delete;

    private:
        std::vector<QPointer<const TJPEGImage>> m_pictures;
    };

    // What `picture` (reading `file`, or `bytes` when it has no file) lacks: `region` of itself
    // at scale n/8, or the whole picture at that scale for a null region.
    void note(const TJPEGImage &picture, const std::shared_ptr<const PictureFile> &file,
        const QByteArray &bytes, int scaleNum, QRect region) override;
    bool isEmpty() const { return m_parts.empty(); }

    // Decodes every part noted. Any thread. A part that does not decode keeps the decoder's error.
    void decode();
    // Gives each decoded part to its picture when the picture still shows the same content, and
    // the error of a part that did not decode as the error of the picture's draw, so that the
    // paint does not decode it again on the window's thread. Window's thread.
    void handOver() const;

private:
    struct Part {
        QPointer<const TJPEGImage> picture;
        std::shared_ptr<const PictureFile> file;
        QByteArray bytes;
        int scaleNum = 8;
        QRect region;
        QImage decoded;
        QString error;
    };
    std::vector<Part> m_parts;
};
