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
#include <functional>
#include <memory>
#include <vector>

class TPicture : public QObject {
    Q_OBJECT

public:
    using GraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

    struct FileFormat {
        QString extension; // without its dot
        QString description;
        GraphicFactory create;
    };

    TPicture() = default;
    ~TPicture() override;

    // Reads `path` with the decoder of its extension (compared without regard to case), or of
    // the kind its first bytes name (see above).
    // Refuses an unknown extension with EInvalidGraphic "Extension de fichier graphique
    // inconnue (.%s)", a damaged file with its decoder's error. A refused file leaves the
    // picture as it was.
    void loadFromFile(const QString &path);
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
};
