#pragma once

// A window's client area cut into tiles for printing: each tile is rendered alone (a short step
// on the window's thread, its memory bounded whatever the window's size), then drawn on the page
// at its place, enlarged as the whole window is (by the printer's resolution over the window's
// pixels per inch). A job renders tile i, lets the event loop run, renders the next; the drawing
// on the page can run on a worker thread, since a tile is a QImage.

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

// One tile: its pixels, and where it goes on the page in the printer's device pixels.
struct FormTile {
    QImage image;
    QRect onPaper;
};

class FormTiles {
public:
    // The side of a tile in the window's pixels: 4 MB a tile where a pixel is one of the screen's.
    static constexpr int DefaultSide = 1024;

    // Lays out `window` as it is sized now and cuts its client area in tiles of at most `side`
    // pixels a side, for a printer of `resolution` dots per inch. Window's thread only; the
    // window must outlive this object and keep its size while tiles are rendered.
    FormTiles(QWidget &window, int resolution, int side = DefaultSide);

    int count() const { return m_columns * m_rows; }
    // The size of the whole print in the printer's device pixels.
    QSize printedSize() const;

    // Renders tile `index` (0 .. count() - 1, row by row) of the window. Window's thread only.
    FormTile render(int index) const;

    // Draws `tile` on the page. Any thread.
    static void draw(QPainter &canvas, const FormTile &tile);

private:
    // The printer's device pixel where the window's pixel column `x` (row `y`) begins: rounded as
    // the whole window's size is, so that tiles meet without a gap or an overlap.
    int paperX(int x) const;
    int paperY(int y) const;

    QWidget &m_window;
    int m_resolution;
    int m_side;
    int m_columns;
    int m_rows;
};
