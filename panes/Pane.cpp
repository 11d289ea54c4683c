// The making of a pane from its design table, what the commands ask of it, and its picture's
// moves between its frame and the enlarged view.

#include "panes/Pane.h"

#include "panes/HideDirectoryListBox.h"
#include "panes/PaneLayout.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TPopupMenu.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/desktop/ErrorBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QSplitter>
#include <QToolButton>

using PaneLayout::named;
using PaneLayout::paintSilver;

namespace {

void styleDriveSelector(TDriveComboBox *selector)
{
    paintSilver(selector);
    QFont font = PaneLayout::designFont(12);
    font.setBold(true);
    selector->setFont(font);
    QPalette palette = selector->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    palette.setColor(QPalette::ButtonText, Qt::blue);
    selector->setPalette(palette);
}

QToolButton *speedButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = named(new QToolButton(parent), name);
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TRadioGroup *extensionChoice(QWidget *parent, const char *name)
{
    auto *group = named(new TRadioGroup(parent), name);
    group->setColumns(5);
    group->setItems({QStringLiteral("*.*"), QStringLiteral("JPG"), QStringLiteral("BMP"),
        QStringLiteral("GIF"), QStringLiteral("ICO")});
    group->setItemIndex(0);
    QFont font(QStringLiteral("Terminal"));
    font.setPixelSize(8);
    group->setFont(font);
    group->setFixedHeight(33);
    // The five captions want a little more than the design's 210 pixels in the faces found here;
    // they fit cut at their edges, and a wider group would hold the whole column wider than its
    // design width and narrow the picture frames beside it.
    group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return group;
}

} // namespace

Pane::Pane(Drives &drives, DecodePool &decodes, const PaneDesign &design, QWidget &frames, PaneWidgets &made)
    : m_readAhead(std::make_shared<PictureReadAhead>(decodes))
{
    makeColumn(drives, design, made);
    makePicture(frames, design);
    made.drive = m_drive;
    made.root = m_root;
    made.parentFolder = m_parentFolder;
    made.stretch = m_stretch;
    made.extensions = m_extensions;
    made.folders = m_folders;
    made.files = m_files;
    made.folderMemory = m_folderMemory;
    made.frame = m_frame;
    made.picture = m_picture;

    // The chain: the drive selector drives the folder list, which drives the file list.
    m_drive->setDirList(m_folders);
    m_folders->setDriveCombo(m_drive);
    m_folders->setFileList(m_files);
    m_files->setDirList(m_folders);
}

Pane::~Pane()
{
    // The workers read files only, but nothing is decoded once the window is going.
    m_readAhead->stop();
}

// The column: its header (drive selector, root and parent buttons, Stretch box, extension choice
// docked at the bottom), then the folder list over the file list; the splitter drags the height
// of the folder list and the file list takes what remains.
void Pane::makeColumn(Drives &drives, const PaneDesign &design, PaneWidgets &made)
{
    auto *column = named(new QWidget, design.panelName);
    made.column = column;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    QFrame *header = PaneLayout::panel(column, design.headerName, QFrame::Panel);
    made.header = header;
    header->setFixedHeight(design.headerHeight);
    const int left = design.headerLeft;
    m_drive = named(new TDriveComboBox(drives, header), design.headerControls[0]);
    m_drive->setGeometry(left, 7, 146, 19);
    styleDriveSelector(m_drive);
    m_root = speedButton(header, design.headerControls[1], QRect(left + 148, 4, 25, 25));
    m_parentFolder = speedButton(header, design.headerControls[2], QRect(left + 173, 4, 25, 25));
    m_stretch = named(new QCheckBox(QStringLiteral("Stretch"), header), design.headerControls[3]);
    m_stretch->setGeometry(left + 1, design.stretchTop, 65, 17);
    m_extensions = extensionChoice(header, design.headerControls[4]);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(1, 1, 1, 1);
    headerLayout->addStretch();
    headerLayout->addWidget(m_extensions);
    layout->addWidget(header);

    auto *splitter = named(new QSplitter(Qt::Vertical, column), design.splitterName);
    made.splitter = splitter;
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    m_folders = named(new TExtDirectoryListBox(drives, splitter), design.folderListName);
    m_files = named(new TFileListBox(drives, splitter), design.fileListName);
    splitter->addWidget(m_folders);
    splitter->addWidget(m_files);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({design.folderListHeight, design.fileListHeight});
    layout->addWidget(splitter);
    paintSilver(m_folders);
    paintSilver(m_files);

    // Never visible.
    m_folderMemory = named(new QComboBox(column), design.folderMemoryName);
    m_folderMemory->hide();
}

// The frame, filled by its picture, centred and stretched when larger.
void Pane::makePicture(QWidget &frames, const PaneDesign &design)
{
    m_frame = PaneLayout::panel(&frames, design.frameName, QFrame::Box);
    m_picture = named(new TImage(m_frame), design.pictureName);
    auto *fill = new QVBoxLayout(m_frame);
    fill->setContentsMargins(1, 1, 1, 1);
    fill->addWidget(m_picture);
    m_picture->setStretch(true);
    m_picture->setCenter(true);
    m_picture->setAutoSize(true);
}

void Pane::setButtonIcons(const QIcon &root, const QIcon &parentFolder)
{
    m_root->setIcon(root);
    m_parentFolder->setIcon(parentFolder);
}

QString Pane::folder() const
{
    return m_folders->directory();
}

QString Pane::filesFolder() const
{
    return m_files->directory();
}

QString Pane::drive() const
{
    return m_drive->drive();
}

QStringList Pane::selectedNames() const
{
    QStringList names;
    for (int row : m_files->selectedRows())
        names << m_files->item(row);
    return names;
}

bool Pane::anySelected() const
{
    for (int i = 0; i < m_files->count(); ++i)
        if (m_files->selected(i))
            return true;
    return false;
}

QString Pane::currentFile() const
{
    return m_files->fileName();
}

void Pane::reread()
{
    m_files->update();
}

void Pane::stopReadAhead()
{
    m_readAhead->stop();
}

bool Pane::isPicture(const QObject *object) const
{
    return object && object == m_picture;
}

bool Pane::pictureIn(const QWidget &parent) const
{
    return m_picture->parentWidget() == &parent;
}

namespace {

// Putting the picture from its frame into the view keeps its offset from the frame's inside,
// border left out: in the view it stands that far from the visible corner, one pixel.
QPoint offsetInFrame(const QFrame &frame)
{
    return frame.contentsRect().topLeft();
}

} // namespace

void Pane::liftPictureInto(QWidget &box)
{
    // The same offsets as inside the frame, now from the view's visible corner.
    const QPoint offset = m_picture->pos() - offsetInFrame(*m_frame);
    const bool visible = !m_picture->isHidden();
    m_picture->setParent(&box);
    m_picture->move(offset);
    m_picture->setVisible(visible);
    m_picture->raise();
}

void Pane::putPictureIntoFrame(bool fill)
{
    if (m_picture->parentWidget() != m_frame) {
        const bool visible = !m_picture->isHidden();
        const QPoint position = m_picture->pos() + offsetInFrame(*m_frame);
        m_picture->setParent(m_frame);
        m_picture->move(position);
        m_picture->setVisible(visible);
    }
    if (fill && m_frame->layout()->indexOf(m_picture) < 0) {
        m_frame->layout()->addWidget(m_picture);
        // Sized by the frame at once: a paint before the layout's turn would draw, and decode,
        // the picture at its size in the view.
        m_frame->layout()->activate();
    }
}

bool Pane::pictureVisible() const
{
    return !m_picture->isHidden();
}

QSize Pane::pictureSize() const
{
    return m_picture->size();
}

QRect Pane::pictureGeometry() const
{
    return m_picture->geometry();
}

QSize Pane::naturalPictureSize() const
{
    return {m_picture->picture().width(), m_picture->picture().height()};
}

void Pane::showPictureAt(QSize size)
{
    m_picture->setStretch(true);
    m_picture->setAutoSize(false);
    m_picture->resize(size);
}

void Pane::showPictureAtOwnSize()
{
    m_picture->setStretch(false);
    m_picture->setAutoSize(true);
}

void Pane::setPictureAutoSize(bool on)
{
    m_picture->setAutoSize(on);
}

const TPicture &Pane::picture() const
{
    return m_picture->picture();
}

PictureDrawing Pane::pictureDrawing() const
{
    return m_picture->drawing();
}

void Pane::markForPrint(bool marked)
{
    m_picture->Tag = marked ? 1 : 0;
}

bool Pane::markedForPrint() const
{
    return m_picture->Tag == 1;
}

bool Pane::isFileList(const QObject *object) const
{
    return object && object == m_files;
}

void Pane::beginDragFromPicture(QPoint globalPos)
{
    m_files->beginDragFrom(globalPos);
}

void Pane::followPendingDrag(QPoint globalPos, Qt::MouseButtons buttons)
{
    m_files->followPendingDrag(globalPos, buttons);
}

int Pane::dragCursor() const
{
    return m_files->DragCursor;
}

void Pane::setDragCursor(int number)
{
    m_files->DragCursor = number;
}

void Pane::attachMenu(TPopupMenu &menu)
{
    TPopupMenu *shown = &menu;
    // The list asks for shortcuts inside its own guard: a failure there leaves the key unhandled.
    QObject::connect(
        m_files, &TFileListBox::shortCutPressed, shown,
        [shown](QKeyEvent *event, bool &taken) { taken = shown->isShortCut(event); }, Qt::DirectConnection);
    QObject::connect(m_files, &TFileListBox::contextPopup, shown,
        [shown](const QPoint &globalPos) { guarded([&] { shown->popup(globalPos); }); });
    TImage *image = m_picture;
    image->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(image, &QWidget::customContextMenuRequested, image,
        [image, shown](const QPoint &pos) { shown->popup(image->mapToGlobal(pos)); });
}

void Pane::watchListKeys(QObject &filter)
{
    m_files->installEventFilter(&filter);
}
