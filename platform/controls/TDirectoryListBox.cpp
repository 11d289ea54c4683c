#include "platform/controls/TDirectoryListBox.h"

#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/folders/closedfolder.xpm.h"
#include "platform/controls/folders/currentfolder.xpm.h"
#include "platform/controls/folders/openfolder.xpm.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FindFiles.h"
#include "platform/sysutils/VolumeInfo.h"

#include <QBitmap>
#include <QCollator>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cerrno>

namespace {

constexpr int GlyphRole = Qt::UserRole + 1;

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// How often a wait for a volume is looked at, and how long a volume may give nothing before
// the list says it does not answer.
constexpr int WatchMs = 100;
constexpr int SilenceMs = 2000;

constexpr int PlainMark = 0;
constexpr int TaggedMark = 1;

bool isSubfolderGlyph(TDirectoryListBox::Glyph glyph)
{
    return glyph == TDirectoryListBox::Glyph::Closed || glyph == TDirectoryListBox::Glyph::Marked;
}

} // namespace

// Hands the painting of every row to the list's drawItem, at the list's fixed height.
class TDirectoryListBox::ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(TDirectoryListBox *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        m_list->drawItem(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), m_list->m_itemHeight);
    }

private:
    TDirectoryListBox *m_list;
};

TDirectoryListBox::TDirectoryListBox(Drives &drives, QWidget *parent)
    : TDirectoryListBox(drives, parent, DeferBuild {})
{
    deferBuild();
}

// A folder that cannot be read shows its path only: the accessors that build on demand have
// no caller to take the error, and the next move to that folder reads it again and reports it.
void TDirectoryListBox::buildPending() const
{
    if (!m_buildPending)
        return;
    try {
        const_cast<TDirectoryListBox *>(this)->buildList();
    } catch (const Exception &) {
        const_cast<TDirectoryListBox *>(this)->showPathOnly();
    }
}

void TDirectoryListBox::readPendingFolder()
{
    if (!m_buildPending)
        return;
    try {
        buildList();
    } catch (const Exception &) {
        showPathOnly();
        throw;
    }
}

void TDirectoryListBox::showPathOnly()
{
    startBuild();
    finishBuild();
    m_folderUnread = true;
}

TDirectoryListBox::TDirectoryListBox(Drives &drives, QWidget *parent, DeferBuild)
    : QListWidget(parent)
    , m_drives(drives)
{
    setItemDelegate(new ItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    resize(145, height());
    TDirectoryListBox::readBitmaps();
    updateItemHeight();
    m_folder = m_drives.current().get();
    m_silence = new QTimer(this);
    m_silence->setInterval(WatchMs);
    connect(m_silence, &QTimer::timeout, this, &TDirectoryListBox::watchSilence);
    connect(&m_drives, &Drives::mountsChanged, this, &TDirectoryListBox::volumesMoved);
}

void TDirectoryListBox::setDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString target
        = cleanAbsolutePath(QDir::isAbsolutePath(path) ? path : joinPath(m_drives.current().get(), path));
    if (namesCurrentFolder(target) && !m_folderUnread)
        return;
    if (!answersAtOnce(target))
        return; // the list goes there once the volume answers
    const QString previous = m_folder;
    const QString targetDrive = m_drives.driveOf(target);
    if (targetDrive != driveRoot())
        changeDriveFor(targetDrive);
    // The old folder may be gone, or on a volume that stopped answering: only the new one has
    // to be entered.
    if (pathExistsWithin(m_drives.reads(), m_folder).value_or(false)) {
        try {
            m_drives.current().set(m_folder);
        } catch (const Exception &) { }
    }
    try {
        m_drives.current().set(target);
    } catch (const Exception &) {
        returnTo(previous);
        throw;
    }
    m_folder = m_drives.current().get();
    rebuildOrReturnTo(previous);
    notify();
}

void TDirectoryListBox::driveChanged(const QString &root)
{
    if (root == driveRoot())
        return;
    const QString previous = m_folder;
    if (!root.isEmpty()) {
        // A drive that does not answer at once is one that is not ready.
        if (!pathExistsWithin(m_drives.reads(), m_drives.current().folderOfDrive(root)))
            throw EInOutError(tr("%1 ne répond pas").arg(root), EIO);
        m_drives.current().setDrive(root);
        m_folder = m_drives.current().get();
    }
    if (m_insideSetFolder)
        return;
    rebuildOrReturnTo(previous);
    notify();
}

// A folder that can be entered but not read fails in the scan; the list then stays
// on the folder it showed, and so does the process.
void TDirectoryListBox::rebuildOrReturnTo(const QString &previous)
{
    try {
        buildList();
    } catch (const Exception &) {
        returnTo(previous);
        throw;
    }
    m_folderUnread = false;
}

// After a drive change on the way to a folder that then failed, the list still shows
// its old items: its folder goes back with them.
void TDirectoryListBox::returnTo(const QString &previous)
{
    m_folder = previous;
    try {
        m_drives.current().set(previous);
    } catch (const Exception &) {
        // Gone meanwhile: the process stays where the failed step left it.
    }
}

bool TDirectoryListBox::namesCurrentFolder(const QString &path) const
{
    return path.compare(m_folder, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// The drive selector runs the drive change itself, then its own change event; the
// list builds once, for the folder asked, and not for the drive's folder on the way.
void TDirectoryListBox::changeDriveFor(const QString &root)
{
    m_insideSetFolder = true;
    try {
        if (m_driveCombo)
            m_driveCombo->setDrive(root);
        else
            driveChanged(root);
    } catch (...) {
        m_insideSetFolder = false;
        throw;
    }
    m_insideSetFolder = false;
}

void TDirectoryListBox::notify()
{
    if (m_fileList)
        m_fileList->setDirectory(m_folder);
    Q_EMIT folderChanged();
}

QString TDirectoryListBox::itemToPath(int i) const
{
    if (i < 0 || i >= count())
        return {};
    if (i == 0)
        return driveRoot();
    const Glyph glyph = itemGlyph(i);
    if (isSubfolderGlyph(glyph))
        return joinPath(m_folder, itemText(i));
    if (glyph == Glyph::Current)
        return m_folder;
    return joinPath(driveRoot(), componentsBelowRoot().mid(0, i).join(QLatin1Char('/')));
}

void TDirectoryListBox::openCurrentItem()
{
    setDirectory(itemToPath(currentRow()));
}

QString TDirectoryListBox::itemText(int i) const
{
    buildPending();
    const QListWidgetItem *entry = item(i);
    return entry ? entry->text() : QString();
}

QString TDirectoryListBox::shownText(int i) const
{
    return m_preservesCase ? itemText(i) : itemText(i).toLower();
}

TDirectoryListBox::Glyph TDirectoryListBox::itemGlyph(int i) const
{
    buildPending();
    const QListWidgetItem *entry = item(i);
    return entry ? Glyph(entry->data(GlyphRole).toInt()) : Glyph::None;
}

int TDirectoryListBox::itemIndent(int i) const
{
    return isSubfolderGlyph(itemGlyph(i)) ? 4 * depth() + 6 : 4 * i + 2;
}

// Every subfolder, listed plain: the pane's list decides by attributes instead.
FolderRead::Filter TDirectoryListBox::subfolderFilter() const
{
    return [](const FolderScan &scan) { return (scan.kindAttributes() & faDirectory) ? PlainMark : -1; };
}

void TDirectoryListBox::buildList()
{
    m_buildPending = false;
    if (m_read)
        m_read->cancel();
    auto read = std::make_shared<FolderRead>(m_folder, subfolderFilter(), ++m_generation);
    m_drives.reads().post([read, reply = m_reply.sender(), this] {
        read->run();
        reply.send([this, generation = read->generation()] { readFinished(generation); });
    });
    if (m_drives.reads().waitForQuickAnswer(read->outcome())) {
        m_read.reset();
        if (read->error())
            std::rethrow_exception(read->error());
        takeRead(*read);
        watchSilence();
        return;
    }
    // The path now, from the folder's name alone; the subfolders once the volume gives them.
    m_read = read;
    m_readMount = m_drives.mountPointOf(m_folder);
    startBuild(true);
    finishBuild();
    m_silence->start();
    setReadState(ReadState::Reading);
}

void TDirectoryListBox::takeRead(const FolderRead &read)
{
    QStringList names;
    QSet<QString> tagged;
    read.forEachArrived(0, [&](QByteArrayView bytes, int mark) {
        const QString name = FileNames::decode(bytes);
        names << name;
        if (mark == TaggedMark)
            tagged.insert(name);
    });
    sortNames(names);
    startBuild();
    for (const QString &name : std::as_const(names))
        addItem(name, tagged.contains(name) ? Glyph::Marked : Glyph::Closed);
    finishBuild();
}

// A slow folder's subfolders: a failure now has no caller but the error box, and the list
// keeps the folder's path, as for a folder that cannot be read.
void TDirectoryListBox::readFinished(quint64 generation)
{
    if (!m_read || m_read->generation() != generation)
        return;
    const std::shared_ptr<FolderRead> read = std::exchange(m_read, nullptr);
    watchSilence();
    guarded([&] {
        if (read->error()) {
            showPathOnly();
            std::rethrow_exception(read->error());
        }
        takeRead(*read);
        m_folderUnread = false;
    });
}

bool TDirectoryListBox::answersAtOnce(const QString &folder)
{
    // The volume has just answered for this folder: a slow one would not answer again in time.
    if (!m_answered.isEmpty() && folder == m_answered)
        return true;
    if (m_probe && m_awaited == folder && !m_probe->finished())
        return false; // asked already: one question waits per volume, not one per click
    auto probe = std::make_shared<ReadOutcome>();
    const quint64 generation = ++m_probeGeneration;
    m_drives.reads().post([probe, folder, reply = m_reply.sender(), this, generation] {
        pathExists(folder);
        probe->finish();
        reply.send([this, generation] { probeAnswered(generation); });
    });
    if (m_drives.reads().waitForQuickAnswer(*probe)) {
        m_awaited.clear();
        m_probe.reset();
        watchSilence();
        return true;
    }
    m_awaited = folder;
    m_awaitedMount = m_drives.mountPointOf(folder);
    m_probe = probe;
    m_probeAge.start();
    m_silence->start();
    setReadState(ReadState::Reading);
    return false;
}

void TDirectoryListBox::probeAnswered(quint64 generation)
{
    if (generation != m_probeGeneration || m_awaited.isEmpty())
        return;
    const QString folder = std::exchange(m_awaited, QString());
    m_probe.reset();
    watchSilence();
    m_answered = folder;
    guarded([&] { setDirectory(folder); });
    m_answered.clear();
}

// A volume unmounted while the list waits for it: the path now leads elsewhere, which is asked
// again; the question that waits is left to end alone.
void TDirectoryListBox::volumesMoved()
{
    if (!m_awaited.isEmpty() && m_drives.mountPointOf(m_awaited) != m_awaitedMount) {
        const QString folder = std::exchange(m_awaited, QString());
        m_probe.reset();
        ++m_probeGeneration;
        watchSilence();
        guarded([&] { setDirectory(folder); });
    }
    if (m_read && m_drives.mountPointOf(m_folder) != m_readMount) {
        m_read->cancel();
        m_read.reset();
        guarded([this] {
            try {
                buildList();
            } catch (const Exception &) {
                showPathOnly();
                throw;
            }
        });
        watchSilence();
    }
}

void TDirectoryListBox::watchSilence()
{
    const bool waiting = !m_awaited.isEmpty();
    if (!m_read && !waiting) {
        m_silence->stop();
        setReadState(ReadState::Idle);
        return;
    }
    const bool silent
        = (m_read && m_read->silentFor(SilenceMs)) || (waiting && m_probeAge.elapsed() >= SilenceMs);
    setReadState(silent ? ReadState::NotAnswering : ReadState::Reading);
}

void TDirectoryListBox::setReadState(ReadState state)
{
    if (state == m_readState)
        return;
    m_readState = state;
    viewport()->update();
    Q_EMIT readStateChanged();
}

QString TDirectoryListBox::readStateText() const
{
    return ReadStateBand::text(m_readState, m_awaited.isEmpty() ? m_folder : m_awaited);
}

void TDirectoryListBox::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    ReadStateBand::paint(*this, readStateText());
}

void TDirectoryListBox::startBuild(bool keepCase)
{
    m_buildPending = false;
    setUpdatesEnabled(false);
    clear();
    const QString root = driveRoot();
    // A volume still being read keeps the case it had: asking it now would wait for it.
    if (!keepCase) {
        const VolumeCase volume = volumeCase(root);
        m_preservesCase = volume.preservesCase || volume.caseSensitive;
        m_caseSensitive = volume.caseSensitive;
    }
    const QStringList components = componentsBelowRoot();
    addItem(root, components.isEmpty() ? Glyph::Current : Glyph::Open);
    for (int i = 0; i < components.size(); ++i)
        addItem(components[i], i + 1 == components.size() ? Glyph::Current : Glyph::Open);
    m_currentItem = count() - 1;
}

void TDirectoryListBox::addItem(const QString &text, Glyph glyph)
{
    auto *entry = new QListWidgetItem(text, this);
    entry->setData(GlyphRole, int(glyph));
}

void TDirectoryListBox::finishBuild()
{
    setUpdatesEnabled(true);
    if (m_windowCreated)
        setCurrentRow(m_currentItem);
}

void TDirectoryListBox::sortNames(QStringList &names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
        [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}

int TDirectoryListBox::depth() const
{
    return std::max<int>(1, componentsBelowRoot().size());
}

QString TDirectoryListBox::driveRoot() const
{
    const QString root = m_drives.driveOf(m_folder);
    return root.isEmpty() ? QStringLiteral("/") : root;
}

QStringList TDirectoryListBox::componentsBelowRoot() const
{
    return m_folder.mid(driveRoot().size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

void TDirectoryListBox::drawItem(QPainter &painter, int index, const QRect &rect, bool selected)
{
    painter.fillRect(rect, palette().brush(selected ? QPalette::Highlight : QPalette::Base));
    int glyphWidth = 16;
    const int indent = itemIndent(index);
    const Glyph glyph = itemGlyph(index);
    if (glyph != Glyph::None) {
        const QPixmap &picture = m_glyphs[size_t(glyph)];
        glyphWidth = picture.width();
        // Pixel art: on a scaled screen each of its pixels a block of device pixels, not a blur.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The bottom edge is the first row below the item, rectangles being bottom-exclusive.
        painter.drawPixmap(
            rect.left() + indent, (rect.top() + rect.top() + rect.height() - picture.height()) / 2, picture);
    }
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect(rect.left() + glyphWidth + indent + 4, rect.top(), rect.width(), rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText(index));
}

void TDirectoryListBox::readBitmaps()
{
    setGlyph(Glyph::Open, QPixmap(openfolder_xpm));
    setGlyph(Glyph::Closed, QPixmap(closedfolder_xpm));
    setGlyph(Glyph::Current, QPixmap(currentfolder_xpm));
}

// The bottom-left pixel names the colour that is left out when the glyph is drawn.
void TDirectoryListBox::setGlyph(Glyph glyph, const QPixmap &picture)
{
    QPixmap masked = picture;
    const QColor transparent = picture.toImage().pixelColor(0, picture.height() - 1);
    masked.setMask(picture.createMaskFromColor(transparent, Qt::MaskInColor));
    m_glyphs[size_t(glyph)] = masked;
}

void TDirectoryListBox::updateItemHeight()
{
    m_itemHeight = std::max(fontMetrics().height(), m_glyphs[size_t(Glyph::Open)].height() + 1);
    doItemsLayout();
}

// When the window first appears the items are built again and the item whose index is
// the folder's depth is selected: the current folder below a root, the first subfolder at it.
void TDirectoryListBox::showEvent(QShowEvent *event)
{
    QListWidget::showEvent(event);
    if (m_windowCreated)
        return;
    m_windowCreated = true;
    // Items built since the last folder change are current: the folder is read once per start.
    guarded([this] {
        if (m_buildPending) {
            try {
                buildList();
                m_folderUnread = false;
            } catch (const Exception &) {
                // A folder already known to be unreadable was reported by whoever tried it.
                const bool known = m_folderUnread;
                showPathOnly();
                if (!known)
                    throw;
            }
        }
        setCurrentRow(depth());
    });
}

void TDirectoryListBox::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateItemHeight();
}

void TDirectoryListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    if (itemAt(event->position().toPoint()))
        Q_EMIT folderClicked();
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    guarded([this] {
        Q_EMIT folderDoubleClicked();
        openCurrentItem();
    });
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        guarded([this] { openCurrentItem(); });
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
        Q_EMIT folderClicked();
}
