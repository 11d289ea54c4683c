#include "platform/controls/TFileListBox.h"

#include "platform/controls/FileMask.h"
#include "platform/controls/FileNameList.h"
#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TFileListModel.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/HeldKeys.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FindFiles.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <vector>

namespace {

bool hasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The mime type of a drag between the program's own file lists: it carries nothing,
// the target reads the source list's selection at the moment of the drop.
const QString fileListDragType = QStringLiteral("application/x-brindlewick-file-list");

} // namespace

TFileListBox::TFileListBox(Drives &drives, QWidget *parent)
    : QListView(parent)
    , m_drives(drives)
    , m_model(new TFileListModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ++m_selectionEpoch; });

    m_directory = m_drives.current().get();
    m_readPending = true;
}

// A folder that cannot be read at creation shows an empty list: there is no
// caller yet to take the error, and the next folder change reports its own.
void TFileListBox::readPending() const
{
    if (!m_readPending)
        return;
    m_readPending = false;
    try {
        m_model->setNames(readNames(m_directory));
    } catch (const Exception &) { }
}

TFileListBox::~TFileListBox() = default;

void TFileListBox::setDirectory(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QString absolute
        = cleanAbsolutePath(folder.startsWith(QLatin1Char('/')) ? folder : joinPath(m_directory, folder));
    if (absolute != m_directory)
        reread(absolute);
}

void TFileListBox::setMask(const QString &mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    reread(m_directory);
}

void TFileListBox::update()
{
    reread(m_directory);
}

// Enters the folder first, as every re-read moves the process's current folder.
// The list changes only once the folder has been read, so a failure leaves it,
// and the current folder, as they were.
void TFileListBox::reread(const QString &folder)
{
    CurrentFolder &current = m_drives.current();
    const QString previous = current.get();
    current.set(folder);
    const QString entered = current.get();
    FileNameList names;
    try {
        names = readNames(entered);
    } catch (...) {
        try {
            current.set(previous);
        } catch (const Exception &) {
            // The previous folder has gone too: the scan's error is the one to report.
        }
        throw;
    }
    m_directory = entered;
    m_readPending = false;
    m_model->setNames(std::move(names));
    selectionModel()->clear();
    m_lastFocus = -1;
    Q_EMIT listChanged();
}

FileNameList TFileListBox::readNames(const QString &folder) const
{
    const FileMask mask(m_mask);
    FileNameList names;
    FolderScan scan(folder);
    while (scan.next()) {
        // The type from the directory entry, then the mask on the name: a stat or an attribute
        // read is left for the few entries that need one.
        if (scan.kindAttributes() & (faDirectory | faSysFile | faVolumeID))
            continue;
        if (!mask.matches(scan.name()))
            continue;
        // Volumes that keep DOS bits can mark a regular file as system: it is not listed.
        if (scan.volumeKeepsDosBits() && (scan.fullAttributes() & (faDirectory | faSysFile | faVolumeID)))
            continue;
        names.append(scan.name());
    }
    names.sortCaseBlind();
    names.squeeze();
    return names;
}

int TFileListBox::count() const
{
    readPending();
    return m_model->rowCount();
}

QString TFileListBox::item(int i) const
{
    return i >= 0 && i < count() ? m_model->name(i) : QString();
}

QString TFileListBox::pathOf(int i) const
{
    return joinPath(m_directory, item(i));
}

bool TFileListBox::selected(int i) const
{
    return i >= 0 && i < count() && selectionModel()->isSelected(m_model->index(i));
}

QList<int> TFileListBox::selectedRows() const
{
    std::vector<bool> marked(size_t(count()), false);
    // Items selected one by one make a range each, and ranges may overlap.
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row >= 0 && row < int(marked.size()))
                marked[size_t(row)] = true;
    QList<int> rows;
    for (size_t row = 0; row < marked.size(); ++row)
        if (marked[row])
            rows << int(row);
    return rows;
}

void TFileListBox::setSelected(int i, bool on)
{
    if (i >= 0 && i < count())
        selectionModel()->select(
            m_model->index(i), on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int TFileListBox::itemIndex() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFileListBox::setItemIndex(int i)
{
    if (i < 0)
        selectionModel()->clearCurrentIndex();
    else if (i < count())
        selectionModel()->setCurrentIndex(m_model->index(i), QItemSelectionModel::NoUpdate);
}

void TFileListBox::selectAll()
{
    if (count() > 0)
        selectionModel()->select(
            QItemSelection(m_model->index(0), m_model->index(count() - 1)), QItemSelectionModel::Select);
}

QString TFileListBox::fileName() const
{
    const int focus = itemIndex();
    if (focus < 0 || !selected(focus))
        return {};
    return joinPath(m_directory, item(focus));
}

void TFileListBox::setFileName(const QString &path)
{
    if (path.isEmpty() || path == fileName())
        return;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (slash >= 0) {
        const QString folderPart = slash == 0 ? QStringLiteral("/") : path.left(slash);
        const QString folder = cleanAbsolutePath(
            folderPart.startsWith(QLatin1Char('/')) ? folderPart : joinPath(m_directory, folderPart));
        if (m_dirList)
            m_dirList->setDirectory(folder);
        else
            setDirectory(folder);
    }
    if (hasWildcard(name)) {
        setMask(name);
    } else if (!name.isEmpty()) {
        readPending();
        const int row = m_model->find(name);
        if (row < 0)
            return;
        selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
        m_lastFocus = row;
        Q_EMIT listChanged();
    }
}

void TFileListBox::setDirList(TDirectoryListBox *dirList)
{
    m_dirList = dirList;
}

TDirectoryListBox *TFileListBox::dirList() const
{
    return m_dirList;
}

// A user action that moved the selection or the focus mark: the click event,
// then the change event when the focus mark has moved since it was last reported.
void TFileListBox::reportClick()
{
    Q_EMIT listClicked();
    const int focus = itemIndex();
    if (focus != m_lastFocus) {
        m_lastFocus = focus;
        Q_EMIT listChanged();
    }
}

void TFileListBox::userMoved(const ViewState &before)
{
    const ViewState after = viewState();
    if (after.focus != before.focus || after.selectionEpoch != before.selectionEpoch)
        reportClick();
}

// The list selects on the press, as a file list always did here, and only for the left
// button: a right press opens the menu on the selection as it stands.
void TFileListBox::handlePress(QMouseEvent *event)
{
    guarded([&] {
        m_dragPending = false;
        m_dragOrigin = event->globalPosition().toPoint();
        if (event->button() == Qt::LeftButton) {
            const ViewState before = viewState();
            QListView::mousePressEvent(event);
            if (indexAt(event->position().toPoint()).isValid())
                reportClick();
            else
                userMoved(before);
        }
        m_insidePress = true;
        try {
            Q_EMIT mousePressed(event);
        } catch (...) {
            m_insidePress = false;
            throw;
        }
        m_insidePress = false;
    });
}

void TFileListBox::mousePressEvent(QMouseEvent *event)
{
    handlePress(event);
}

// The second press of a double click selects like the first one.
void TFileListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    handlePress(event);
}

void TFileListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragPending) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // While a deferred drag waits, moves do not extend the selection.
    followPendingDrag(event->globalPosition().toPoint(), event->buttons());
}

void TFileListBox::followPendingDrag(const QPoint &globalPos, Qt::MouseButtons buttons)
{
    if (!m_dragPending)
        return;
    const QPoint moved = globalPos - m_dragOrigin;
    if ((buttons & Qt::LeftButton) == 0)
        m_dragPending = false;
    else if (qAbs(moved.x()) >= m_dragThreshold || qAbs(moved.y()) >= m_dragThreshold)
        guarded([this] { startItemDrag(); });
}

void TFileListBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragPending = false;
    if (event->button() == Qt::LeftButton)
        QListView::mouseReleaseEvent(event);
}

void TFileListBox::keyPressEvent(QKeyEvent *event)
{
    // The press came here, whatever takes it: its release may act.
    m_pressedKeys.insert(event->key());
    guarded([&] {
        bool taken = false;
        Q_EMIT shortCutPressed(event, taken);
        if (taken)
            return;
        // Only keys that type a character, control characters included, count as typed.
        if (!event->text().isEmpty())
            Q_EMIT keyTyped(event);
        const ViewState before = viewState();
        QListView::keyPressEvent(event);
        userMoved(before);
    });
    // Keys stay with the list: none reaches the window around it, whose handlers would run twice.
    event->accept();
}

void TFileListBox::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    // A held key's repeats are no release. Nor is a key whose press went elsewhere: the Return
    // that confirmed a dialog or ran a menu item, the Escape that closed a menu, comes up here.
    if (HeldKeys::stillHeld(*event) || !m_pressedKeys.remove(event->key()))
        return;
    Q_EMIT keyUp(event);
}

void TFileListBox::focusOutEvent(QFocusEvent *event)
{
    // Their releases will reach whatever takes the keyboard now.
    m_pressedKeys.clear();
    QListView::focusOutEvent(event);
}

void TFileListBox::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextPopup(event->globalPos());
    event->accept();
}

void TFileListBox::beginDrag(bool immediate, int threshold)
{
    if (immediate) {
        startItemDrag();
        return;
    }
    m_dragPending = true;
    m_dragThreshold = threshold;
    // From a press handler the press itself is the origin; otherwise the pointer's place now.
    if (!m_insidePress)
        m_dragOrigin = QCursor::pos();
}

void TFileListBox::beginDragFrom(const QPoint &globalOrigin, int threshold)
{
    m_dragPending = true;
    m_dragThreshold = threshold;
    m_dragOrigin = globalOrigin;
}

void TFileListBox::startItemDrag()
{
    m_dragPending = false;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(fileListDragType, QByteArray());
    drag->setMimeData(data);
    Q_EMIT dragStarting(drag);
    drag->exec(Qt::CopyAction);
}

void TFileListBox::acceptDrag(QDragMoveEvent *event)
{
    bool accept = false;
    Q_EMIT dragOver(event->source(), event->position().toPoint(), accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFileListBox::dragEnterEvent(QDragEnterEvent *event)
{
    acceptDrag(event);
}

void TFileListBox::dragMoveEvent(QDragMoveEvent *event)
{
    acceptDrag(event);
}

void TFileListBox::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    Q_EMIT dragDropped(event->source(), event->position().toPoint());
}

void TFileListBox::showEvent(QShowEvent *event)
{
    readPending();
    QListView::showEvent(event);
}
