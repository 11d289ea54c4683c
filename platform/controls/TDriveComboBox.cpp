#include "platform/controls/TDriveComboBox.h"

#include "platform/controls/TDirectoryListBox.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/PixelArt.h"
#include "platform/sysutils/CurrentFolder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// A small picture of each kind of drive, drawn rather than stored: they are plain shapes.
QPixmap driveGlyph(DriveKind kind)
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(Qt::black);
    switch (kind) {
    case DriveKind::Removable: // a memory card with its cut corner
        painter.setBrush(QColor(0x40, 0x40, 0xC0));
        painter.drawPolygon(
            QPolygon({QPoint(4, 1), QPoint(12, 1), QPoint(12, 14), QPoint(2, 14), QPoint(2, 3)}));
        painter.fillRect(5, 2, 6, 3, Qt::yellow);
        break;
    case DriveKind::Fixed: // a disk box with its light
        painter.setBrush(Qt::lightGray);
        painter.drawRect(1, 5, 13, 6);
        painter.fillRect(11, 8, 2, 2, Qt::green);
        break;
    case DriveKind::Network: // a disk box on a cable
        painter.setBrush(Qt::lightGray);
        painter.drawRect(1, 2, 13, 6);
        painter.fillRect(11, 5, 2, 2, Qt::green);
        painter.drawLine(7, 9, 7, 12);
        painter.drawLine(2, 13, 13, 13);
        break;
    case DriveKind::CDRom: // a disc
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::lightGray);
        painter.drawEllipse(1, 1, 13, 13);
        painter.setBrush(Qt::white);
        painter.drawEllipse(6, 6, 3, 3);
        break;
    case DriveKind::RamDisk: // a memory chip with its pins
        painter.setBrush(Qt::darkGreen);
        painter.drawRect(2, 4, 11, 7);
        for (int x = 3; x <= 12; x += 3) {
            painter.drawLine(x, 2, x, 3);
            painter.drawLine(x, 12, x, 13);
        }
        break;
    }
    return glyph;
}

} // namespace

TDriveComboBox::TDriveComboBox(Drives &drives, QWidget *parent)
    : QComboBox(parent)
    , m_drives(drives)
{
    setIconSize(QSize(16, 16));
    m_drive = m_drives.driveOf(m_drives.current().get());
    listDrives();
    connect(&m_drives, &Drives::changed, this, guardedSlot(this, &TDriveComboBox::listDrives));
    connect(this, &QComboBox::activated, this, guardedSlot(this, &TDriveComboBox::userPicked));
    // Qt tells the focus change after the focus-in event: until then this still holds the widget
    // that had the focus before.
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { m_focusBefore = now; });
}

QString TDriveComboBox::itemRoot(int index) const
{
    return itemData(index).toString();
}

void TDriveComboBox::setDrive(const QString &root)
{
    if (itemIndex() >= 0 && root == m_drive)
        return;
    m_drive = root;
    selectHeldDrive();
    if (m_dirList)
        m_dirList->driveChanged(root);
    Q_EMIT driveChanged();
}

void TDriveComboBox::listDrives()
{
    QSignalBlocker blocker(this);
    clear();
    for (const DriveInfo &drive : m_drives.list())
        addItem(PixelArt::icon(driveGlyph(drive.kind)), drive.displayText(), drive.root);
    selectHeldDrive();
    // The blocker silences only the combo box's own index signals, not the listing's news.
    blocker.unblock();
    Q_EMIT drivesListed();
}

// A drive that has gone away leaves nothing selected: the selector keeps holding it.
void TDriveComboBox::selectHeldDrive()
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(m_drive));
}

void TDriveComboBox::userPicked(int index)
{
    // The combo box shows the pick already; holding the drive is what makes it a change.
    setDrive(itemRoot(index));
}

void TDriveComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (entersFromAnotherControl(event))
        Q_EMIT entered();
}

// A window activated again hands the focus back to the selector, and so does the selector's own
// drop-down list when it closes: neither is the user going to the selector.
bool TDriveComboBox::entersFromAnotherControl(const QFocusEvent *event) const
{
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return false;
    return m_focusBefore && m_focusBefore != this && m_focusBefore->window() == window();
}

// The change event also runs once when the window first appears, after the drives are listed.
void TDriveComboBox::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    if (m_windowCreated)
        return;
    m_windowCreated = true;
    guarded([this] { Q_EMIT driveChanged(); });
}
