#pragma once

// A picture of one kind (bitmap, icon, metafile, JPEG, GIF) as the picture
// loader and the picture control see it: a natural size, a way to draw itself
// into a rectangle, and reading and writing files of its kind.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <memory>

class PictureFile;
class QPainter;

class TGraphic : public QObject {
    Q_OBJECT

public:
    TGraphic() = default;
    ~TGraphic() override = default;

    // The picture's natural size in pixels; 0 while empty.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool empty() const = 0;

    // Draws the picture into `target`. `transparent` lets the picture's transparent colour
    // show what lies beneath, for the kinds that have one. Never throws: a picture that
    // cannot be drawn leaves the target as it was.
    virtual void draw(QPainter &painter, const QRectF &target, bool transparent) const = 0;

    // When the pixels are made: as the file is read, or later, elsewhere (a picture shown while
    // the decode pool makes them): the read then only checks what the header claims. Only the
    // kinds that their library decodes whole make theirs later; the others read as at once.
    enum class Pixels { Now, Later };

    // Reads the file; EFOpenError when it is not a regular file or cannot be read, the kind's
    // own error when its content is not a picture of this kind. A refused file leaves this
    // graphic unchanged. The file is not read whole where a kind's decoder touches what it needs.
    void loadFromFile(const QString &path, Pixels pixels = Pixels::Now);
    // The same from a file opened already (possibly on another thread).
    void loadFromOpenFile(const std::shared_ptr<const PictureFile> &file, Pixels pixels = Pixels::Now);
    // The same from bytes already in memory.
    virtual void loadFromBytes(const QByteArray &bytes) = 0;

    // Writes the picture as a file of its kind; EFCreateError when it cannot be written.
    // The file appears whole or not at all.
    virtual void saveToFile(const QString &path) const;
    virtual bool canSave() const { return false; }

    // The picture at its natural size, fully decoded.
    virtual QImage toImage() const;

    // A picture that moves (several GIF frames) plays only while it is shown.
    virtual void setShown(bool shown) { Q_UNUSED(shown); }

Q_SIGNALS:
    // The picture's content changed (an animation frame advanced).
    void changed();

protected:
    // Reads an opened file. By default its bytes are read and decoded at once (within the
    // memory budget); a kind that decodes later keeps `file` for as long as it reads from it.
    virtual void loadFromPictureFile(const std::shared_ptr<const PictureFile> &file);
    // Reads an opened file whose pixels are made later; by default as at once.
    virtual void loadHeaderFromPictureFile(const std::shared_ptr<const PictureFile> &file)
    {
        loadFromPictureFile(file);
    }
    // The file's bytes; EInvalidGraphic for a file larger than the memory budget.
    static QByteArray readWhole(const PictureFile &file);

    // Writes `bytes` to `path` whole or not at all.
    static void writeFileAtomically(const QString &path, const QByteArray &bytes);
};
