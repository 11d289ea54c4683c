#pragma once

// A picture holder with the picture loader: holds at most one graphic, and reads a
// file into the graphic kind that its extension names. The table of extensions is
// filled before first use: bmp, ico, wmf, emf, jpg, jpeg and the GIF reader's "GIF".
// Beside it the loader reads png, webp, tif, tiff, heic, heif, avif and jxl through their
// own libraries. A file whose extension names BMP, JPEG, GIF or one of these, and whose
// first bytes are another of them, is read as what its bytes are.

#include "platform/graphics/TGraphic.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class BackgroundReads;

class TPicture : public QObject {
    Q_OBJECT

public:
    using GraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

    struct FileFormat {
        QString extension; // without its dot
        QString description;
        GraphicFactory create;
    };

    // A file opened for the loader, and the format it is read with. Made on any thread.
    struct OpenedFile {
        FileFormat format;
        std::shared_ptr<const PictureFile> file;
    };

    TPicture() = default;
    ~TPicture() override;

    // Reads `path` with the decoder of its extension (compared without regard to case), or of
    // the kind its first bytes name (see above).
    // Refuses an unknown extension with EInvalidGraphic "Extension de fichier graphique
    // inconnue (.%s)", a damaged file with its decoder's error. A refused file leaves the
    // picture as it was. `pixels` says when the kinds decoded whole make theirs.
    void loadFromFile(const QString &path, TGraphic::Pixels pixels = TGraphic::Pixels::Now);
    // The two halves of the same: opening and reading through, on any thread, with the same
    // errors; then the load of what was opened, on this object's thread.
    static OpenedFile openFile(const QString &path);
    void load(const OpenedFile &opened, TGraphic::Pixels pixels = TGraphic::Pixels::Now);
    // Opens `path` among the reads that may wait for a volume (`reads`), and reads the file through
    // there once, so that loading it finds its bytes in the system's cache instead of waiting for
    // its volume; a read held by a volume that stopped answering holds none of the decode pool's
    // threads, and is left behind at exit; then loads it on this object's thread, where `done` runs with the
    // error of a refused file (null when it loaded). A later load, clear() or setGraphic() drops what an
    // earlier one brings, and `done` does not run. `done` must not throw.
    using Loaded = std::function<void(std::exception_ptr error)>;
    void loadInBackground(BackgroundReads &reads, const QString &path, TGraphic::Pixels pixels, Loaded done);
    // Whether a load in the background is still to land.
    bool loading() const { return m_loadingTicket == m_loadTicket; }
    // Writes the graphic in its own format; EInvalidGraphic when its kind has no writer.
    void saveToFile(const QString &path) const;

    void clear();
    void setGraphic(std::unique_ptr<TGraphic> graphic);

    // The graphic held, or nullptr.
    TGraphic *graphic() const { return m_graphic.get(); }
    bool empty() const { return !m_graphic || m_graphic->empty(); }
    int width() const { return m_graphic ? m_graphic->width() : 0; }
    int height() const { return m_graphic ? m_graphic->height() : 0; }

    // The loader's table, and adding a kind to it (a later entry for the same extension wins).
    static const std::vector<FileFormat> &fileFormats();
    static void registerFileFormat(
        const QString &extension, const QString &description, GraphicFactory create);
    // The extension of `path` as the loader reads it: after the file name's last dot, as spelled.
    static QString extensionOf(const QString &path);

Q_SIGNALS:
    // A new graphic, none, or a new animation frame.
    void changed();

private:
    std::unique_ptr<TGraphic> m_graphic;
    quint64 m_loadTicket = 0; // counts the loads and changes, so that a late one is dropped
    quint64 m_loadingTicket = ~quint64(0); // the load in the background that is to land
};
