#include "fileops/DragDrop.h"

#include "fileops/SelectionCommands.h"
#include "panes/Pane.h"
#include "platform/sysutils/FileUrls.h"
#include "resources/ProgramPictures.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>

namespace DragDrop {

namespace {

// A drag takes its cursor as a bare picture and puts the hot spot in its middle. The picture
// is therefore padded so that its middle is the cursor's hot spot, the arrow's tip: the drop
// lands where the tip points. On a scaled screen the arrow has more pixels than its size in
// the program's units; the padded picture is then handed over counted in those pixels, since
// Qt's X11 drag takes the middle in the picture's units and places it in device pixels: both
// are the same middle only when the picture's ratio is 1.
QPixmap centredOnHotSpot(const QCursor &cursor)
{
    const QPixmap picture = cursor.pixmap();
    const QSize size = picture.deviceIndependentSize().toSize();
    const QPoint hotSpot = cursor.hotSpot();
    const QSize half(
        qMax(hotSpot.x(), size.width() - hotSpot.x()), qMax(hotSpot.y(), size.height() - hotSpot.y()));
    const qreal ratio = picture.devicePixelRatio();
    QPixmap padded((QSizeF(half * 2) * ratio).toSize());
    padded.setDevicePixelRatio(ratio);
    padded.fill(Qt::transparent);
    {
        QPainter painter(&padded);
        painter.drawPixmap(QPoint(half.width() - hotSpot.x(), half.height() - hotSpot.y()), picture);
    }
    padded.setDevicePixelRatio(1);
    return padded;
}

// Kept in Qt's picture cache: a drag changes its cursor only when the picture is another one.
QPixmap dragPicture(int number)
{
    const bool several = number == crMultiDrag;
    const QString key
        = several ? QStringLiteral("brindlewick-drag-several") : QStringLiteral("brindlewick-drag-one");
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture
            = centredOnHotSpot(several ? ProgramPictures::multiDragCursor() : ProgramPictures::dragCursor());
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

void showDragCursor(QDrag &drag, int number)
{
    drag.setDragCursor(dragPicture(number), Qt::CopyAction);
}

} // namespace

QList<QUrl> selectedUrls(const Pane &pane)
{
    QList<QUrl> urls;
    for (const QString &name : pane.selectedNames())
        urls << FileUrls::fromPath(pane.path() + name);
    return urls;
}

void prepareDrag(Pane &pane, QDrag &drag)
{
    // Another program gets the files as addresses and may only copy them: a move
    // would take them from under the pane that shows them.
    drag.mimeData()->setUrls(selectedUrls(pane));
    showDragCursor(drag, pane.dragCursor());
}

Pane *sourcePane(Pane &first, Pane &second, QObject *source)
{
    if (first.isFileList(source))
        return &first;
    if (second.isFileList(source))
        return &second;
    return nullptr;
}

bool acceptOverList(Pane &first, Pane &second, QObject *source, QDrag *running)
{
    Pane *from = sourcePane(first, second, source);
    if (!from)
        return false;
    from->setDragCursor(from->selectedNames().size() < 2 ? crDrag : crMultiDrag);
    if (running)
        showDragCursor(*running, from->dragCursor());
    return true;
}

void dropOnList(Pane &target, Pane &other, QObject *source, JobRunner &jobs, UndoHistory *history)
{
    if (target.isFileList(source) || !other.isFileList(source))
        return;
    // The folder texts as the folder lists show them, case included.
    if (target.folder() == other.folder())
        return;
    // The one place a drop copies: it runs as the Copy command does.
    SelectionCommands::copySelection(other, target, jobs, history);
}

void dropOnBin(Pane &from, Pane &other, bool confirmEach, JobRunner &jobs, UndoHistory *history)
{
    SelectionCommands::deleteSelection(
        from, other, confirmEach, jobs, [source = &from] { source->reread(); }, history);
}

} // namespace DragDrop
