#pragma once

// The pointer's cursor as the X server shows it, read through the XFixes extension: what a
// user sees, whoever set it (a running drag sets its own).

#include <QImage>
#include <QPoint>
#include <optional>

struct ShownCursor {
    QImage picture;
    QPoint hotSpot;

    // The cursor shown now; an empty picture when the server cannot tell.
    static ShownCursor now();
};

// Where `picture` stands inside `shown`, matched by its opaque pixels; none when it is not there.
std::optional<QPoint> placeOf(const QImage &picture, const QImage &shown);
