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
#include "platform/sysutils/FolderRead.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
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

// How often a slow read's arrivals are shown, and how long a volume may give nothing before
// the list says it does not answer.
constexpr int ArrivalsMs = 100;
constexpr int SilenceMs = 2000;

// The entries a file list keeps: regular files (links followed) whose name matches the mask.
FolderRead::Filter fileFilter(const QString &maskText)
{
    return [mask = std::make_shared<const FileMask>(maskText)](const FolderScan &scan) {
        // The type from the directory entry, then the mask on the name: a stat or an attribute
        // read is left for the few entries that need one.
        constexpr int Kept = 0;
        constexpr int Left = -1;
        if (scan.kindAttributes() & (faDirectory | faSysFile | faVolumeID))
            return Left;
        if (!mask->matches(scan.name()))
            return Left;
        // Volumes that keep DOS bits can mark a regular file as system: it is not listed.
        const bool system
            = scan.volumeKeepsDosBits() && (scan.fullAttributes() & (faDirectory | faSysFile | faVolumeID));
        return system ? Left : Kept;
    };
}

} // namespace

// A file list's read: the folder's scan, and the names sorted on the worker once it is whole.
struct ListRead {
    FolderRead scan;
    FileNameList sorted;
    ListRead(const QString &folder, FolderRead::Filter filter, quint64 generation)
        : scan(folder, std::move(filter), generation)
    { }
    // FolderRead's calls, so that the list reads as before.
    const QString &folder() const { return scan.folder(); }
    quint64 generation() const { return scan.generation(); }
    const ReadOutcome &outcome() const { return scan.outcome(); }
    std::exception_ptr error() const { return scan.error(); }
    void cancel() { scan.cancel(); }
};

namespace {

FileNameList namesOf(const FolderRead &read, bool sorted)
{
    FileNameList names;
    read.forEachArrived(0, [&names](QByteArrayView name, int) { names.append(name); });
    if (sorted)
        names.sortCaseBlind();
    names.squeeze();
    return names;
}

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
    m_arrivals = new QTimer(this);
    m_arrivals->setInterval(ArrivalsMs);
    connect(m_arrivals, &QTimer::timeout, this, &TFileListBox::showArrived);
    connect(&m_drives, &Drives::mountsChanged, this, &TFileListBox::volumesMoved);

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
    if (m_read)
        m_read->cancel();
    showSlowRead(startRead(m_directory), false);
}

TFileListBox::~TFileListBox()
{
    if (m_read)
        m_read->cancel();
}

std::shared_ptr<ListRead> TFileListBox::startRead(const QString &folder) const
{
    auto read = std::make_shared<ListRead>(folder, fileFilter(m_mask), ++m_readGeneration);
    m_drives.reads().post([read, reply = m_reply.sender(), this] {
        read->scan.run([&read] { read->sorted = namesOf(read->scan, true); });
        reply.send([this, generation = read->generation()] {
            const_cast<TFileListBox *>(this)->readFinished(generation);
        });
    });
    return read;
}

// The list moves to the folder at once and fills as the names arrive.
void TFileListBox::showSlowRead(const std::shared_ptr<ListRead> &read, bool endsWithChange) const
{
    m_read = read;
    m_readMountPoint = m_drives.mountPointOf(read->folder());
    m_readMask = m_mask;
    m_readEndsWithChange = endsWithChange;
    m_shownArrived = 0;
    m_model->setNames({});
    m_arrivals->start();
    setReadState(ReadState::Reading);
}

void TFileListBox::readFinished(quint64 generation)
{
    if (!m_read || m_read->generation() != generation)
        return; // taken in place already, or overtaken by a later read
    const std::shared_ptr<ListRead> read = std::exchange(m_read, nullptr);
    m_arrivals->stop();
    setReadState(ReadState::Idle);
    guarded([&] {
        if (!m_readEndsWithChange) {
            // The first read of the folder the list was made on: no one asked, no one is told.
            if (!read->error())
                m_model->setNames(std::move(read->sorted));
            return;
        }
        if (read->error()) {
            m_model->setNames({});
            std::rethrow_exception(read->error());
        }
        takeRead(*read);
    });
}

// A volume unmounted while the list waits for it: the folder's path now leads elsewhere (the
// folder below the mount point), which is read again, so that the pane does not wait for a
// volume that has gone. The read that waits is left to end alone.
void TFileListBox::volumesMoved()
{
    if (!m_read || m_drives.mountPointOf(m_read->folder()) == m_readMountPoint)
        return;
    const QString folder = m_read->folder();
    const bool endsWithChange = m_readEndsWithChange;
    m_read->cancel();
    m_read.reset();
    m_arrivals->stop();
    setReadState(ReadState::Idle);
    guarded([&] {
        if (endsWithChange) {
            reread(folder);
        } else {
            m_readPending = true;
            readPending();
        }
    });
}

void TFileListBox::showArrived()
{
    if (!m_read)
        return;
    const qsizetype arrived = m_read->scan.arrived();
    if (arrived != m_shownArrived) {
        m_shownArrived = arrived;
        m_model->setNames(namesOf(m_read->scan, true));
    }
    setReadState(m_read->scan.silentFor(SilenceMs) ? ReadState::NotAnswering : ReadState::Reading);
}

void TFileListBox::setReadState(ReadState state) const
{
    if (state == m_readState)
        return;
    m_readState = state;
    viewport()->update();
    Q_EMIT const_cast<TFileListBox *>(this)->readStateChanged();
}

QString TFileListBox::readStateText() const
{
    return ReadStateBand::text(m_readState, m_read ? m_read->folder() : m_directory);
}

void TFileListBox::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    ReadStateBand::paint(*this, readStateText());
}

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

// The folder is read beside the window; the list changes only once it has been read, so a
// failure of a folder that answers at once leaves the list, and the current folder, as they
// were. A folder that is still being read is asked again only by a read of another folder or
// mask: a stopped volume keeps one worker waiting, not one per F5.
void TFileListBox::reread(const QString &folder)
{
    const QString absolute = cleanAbsolutePath(folder);
    // A re-read already known to be slow is not waited for again; a first read may still be quick.
    if (m_read && m_read->folder() == absolute && m_readMask == m_mask && !m_read->outcome().finished()
        && (m_readEndsWithChange || !m_drives.reads().waitForQuickAnswer(m_read->outcome()))) {
        m_readEndsWithChange = true;
        m_readPending = false;
        return;
    }
    const std::shared_ptr<ListRead> read = startRead(absolute);
    if (!m_drives.reads().waitForQuickAnswer(read->outcome())) {
        if (m_read)
            m_read->cancel();
        m_readPending = false;
        m_directory = absolute;
        selectionModel()->clear();
        m_lastFocus = -1;
        showSlowRead(read, true);
        return;
    }
    // A failure leaves everything as it was, a first read still to come included.
    if (read->error())
        std::rethrow_exception(read->error());
    takeRead(*read);
}

// Entering the folder moves the process's current folder, as every re-read does; the
// volume has just answered, so this asks it nothing new. An earlier read still running is
// overtaken once the folder is entered, before the change event, whose listeners may read again.
void TFileListBox::takeRead(ListRead &read)
{
    CurrentFolder &current = m_drives.current();
    current.set(read.folder());
    if (m_read) {
        m_read->cancel();
        m_read.reset();
        m_arrivals->stop();
        setReadState(ReadState::Idle);
    }
    m_directory = current.get();
    m_readPending = false;
    m_model->setNames(std::move(read.sorted));
    selectionModel()->clear();
    m_lastFocus = -1;
    Q_EMIT listChanged();
}

// Looked at while its first read runs: a quick folder is there before the answer.
void TFileListBox::settleFirstRead() const
{
    readPending();
    if (m_read && !m_readEndsWithChange && m_drives.reads().waitForQuickAnswer(m_read->outcome()))
        const_cast<TFileListBox *>(this)->readFinished(m_read->generation());
}

int TFileListBox::count() const
{
    settleFirstRead();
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
        settleFirstRead();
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

// A list shown before anyone told it to read waits a moment for a quick folder, as a look
// does; one told already (the window at start-up) is shown at once, its read going on.
void TFileListBox::showEvent(QShowEvent *event)
{
    if (m_readPending)
        settleFirstRead();
    QListView::showEvent(event);
}
