#pragma once

// The drive selector: the mounted volumes a user picks from, each with a glyph
// of its kind. It holds one drive (a mount root) and drives a folder list.

#include "platform/sysutils/Drives.h"

#include <QComboBox>
#include <QPointer>
#include <QString>

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(Drives &drives, QWidget *parent = nullptr);

    // The drives listed, with the current folder of each.
    Drives &drives() const { return m_drives; }

    // The held drive's root.
    QString drive() const { return m_drive; }
    // Holds `root` and tells the linked folder list, then emits driveChanged; nothing when
    // `root` is already held and selected. An error of the folder list reaches the caller
    // and driveChanged is not emitted; the selector still holds `root`.
    void setDrive(const QString &root);

    void setDirList(TDirectoryListBox *dirList) { m_dirList = dirList; }
    TDirectoryListBox *dirList() const { return m_dirList; }

    int count() const { return QComboBox::count(); }
    int itemIndex() const { return currentIndex(); }
    // The root of the drive listed at `index`, empty when there is none.
    QString itemRoot(int index) const;

Q_SIGNALS:
    // Emitted by setDrive unguarded, so that a listener's failure reaches the program's caller:
    // connect it directly and without the guard. The user's pick and the first show guard it here.
    void driveChanged();
    // The focus came from another control of the window: not when the window is activated
    // again or the selector's own list closes. Comes from Qt: connect it guarded.
    void entered();
    // The drives were listed again (a volume came or went): item indexes may now name other drives.
    void drivesListed();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Drives &m_drives;
    void listDrives();
    void selectHeldDrive();
    void userPicked(int index);
    bool entersFromAnotherControl(const QFocusEvent *event) const;

    QString m_drive;
    TDirectoryListBox *m_dirList = nullptr;
    bool m_windowCreated = false;
    // The application's focus widget as it was before the latest focus change.
    QPointer<QWidget> m_focusBefore;
};
