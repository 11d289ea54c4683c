#pragma once

// The picture control: shows one picture, stretched to fill the control or at its
// natural size (centred or at the top-left corner), transparent or opaque, and can
// take the picture's size. Mouse events reach the program through signals, which
// come from Qt: connect them guarded, so that no error crosses Qt.

#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/TPicture.h"

#include <QWidget>

class QMouseEvent;
class QPainter;

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    TPicture &picture() { return m_picture; }
    const TPicture &picture() const { return m_picture; }

    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool center() const { return m_center; }
    void setCenter(bool on);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on);
    // On: the control takes the picture's size, except while a layout places it (it then
    // fills its frame, and the frame's size wins).
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    // Where the picture is drawn within the control.
    QRect destRect() const;
    // Draws the picture as the control shows it: at destRect(), transparent or opaque as set,
    // smoothed when stretched. What is written of the shown picture is drawn here too, so the
    // file holds what the user saw.
    void drawPicture(QPainter &painter) const;
    // The same drawing taken away from the control, for work that draws it elsewhere (a worker
    // thread, in bands). Taken in a moment: a JPEG picture not yet decoded for the control's size
    // is decoded by the drawing's first draw, where that runs.
    PictureDrawing drawing() const;

    QSize sizeHint() const override;

    // The print mark: 1 marks the picture to preview and print.
    int Tag = 0;

Q_SIGNALS:
    void doubleClicked();
    void mousePressed(QMouseEvent *event);
    void mouseMoved(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void pictureChanged();
    void applyAutoSize();
    bool placedByLayout() const;

    TPicture m_picture;
    bool m_stretch = false;
    bool m_center = false;
    bool m_transparent = false;
    bool m_autoSize = false;
};
