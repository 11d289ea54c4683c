#include "platform/controls/TDirectoryListBox.h"

#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/folders/closedfolder.xpm.h"
#include "platform/controls/folders/currentfolder.xpm.h"
#include "platform/controls/folders/openfolder.xpm.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"
#include "platform/sysutils/FindFiles.h"
#include "platform/sysutils/VolumeInfo.h"

#include <QBitmap>
#include <QCollator>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int GlyphRole = Qt::UserRole + 1;

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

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
}

void TDirectoryListBox::setDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString target
        = cleanAbsolutePath(QDir::isAbsolutePath(path) ? path : joinPath(m_drives.current().get(), path));
    if (namesCurrentFolder(target) && !m_folderUnread)
        return;
    const QString previous = m_folder;
    const QString targetDrive = m_drives.driveOf(target);
    if (targetDrive != driveRoot())
        changeDriveFor(targetDrive);
    try {
        m_drives.current().set(m_folder);
    } catch (const Exception &) {
        // The old folder may be gone; only the new one has to be entered.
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
void TDirectoryListBox::buildList()
{
    QStringList names;
    FolderScan scan(m_folder);
    while (scan.next())
        if (scan.kindAttributes() & faDirectory)
            names << FileNames::decode(scan.name());
    sortNames(names);
    startBuild();
    for (const QString &name : std::as_const(names))
        addItem(name, Glyph::Closed);
    finishBuild();
}

void TDirectoryListBox::startBuild()
{
    m_buildPending = false;
    setUpdatesEnabled(false);
    clear();
    const QString root = driveRoot();
    const VolumeCase volume = volumeCase(root);
    m_preservesCase = volume.preservesCase || volume.caseSensitive;
    m_caseSensitive = volume.caseSensitive;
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
