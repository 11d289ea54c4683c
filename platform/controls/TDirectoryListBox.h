#pragma once

// The platform's owner-drawn folder list: the path from the drive's root down to
// the folder it holds, then that folder's subfolders, each line with a folder
// glyph and indented by its depth. Every folder change also moves the process's
// current folder and the linked file list.
//
// Paths on this machine: the drive part of a folder is the root of its mount
// (Drives::driveOf), "/" or "/media/usb". The first item shows that root; the
// folder's components below the root follow, one item each, the last with the
// current-folder glyph; at the root itself the root item is the current one.
// Item i of the path stands for the root joined with the first i components.
// Path items are indented 4 × i + 2 pixels and subfolders 4 × depth + 6, where
// the depth is the number of components below the root, but at least 1: the
// root and its direct subfolders share the same subfolder indent, as on a system
// whose root carries its own separator ("C:\" and "C:\A" both hold one).

#include "platform/controls/ReadStateBand.h"
#include "platform/sysutils/BackgroundReads.h"
#include "platform/sysutils/FolderRead.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class Drives;
class TDriveComboBox;
class TFileListBox;
class QTimer;

class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    enum class Glyph { None, Open, Closed, Current, Marked };

    explicit TDirectoryListBox(Drives &drives, QWidget *parent = nullptr);

    // The shown folder: absolute, no trailing slash except at "/".
    QString directory() const { return m_folder; }
    // Moves the list, the process's current folder and the linked file list to `path`.
    // Raises EInOutError when the folder cannot be entered; the list then stays as it was.
    void setDirectory(const QString &path);
    // Called by the linked drive selector once it holds the drive `root`.
    void driveChanged(const QString &root);

    void setFileList(TFileListBox *fileList) { m_fileList = fileList; }
    TFileListBox *fileList() const { return m_fileList; }
    void setDriveCombo(TDriveComboBox *driveCombo) { m_driveCombo = driveCombo; }
    TDriveComboBox *driveCombo() const { return m_driveCombo; }

    // The folder that item `i` stands for; empty when there is no such item.
    virtual QString itemToPath(int i) const;
    // Opens the item that carries the focus mark, as a double click or the Enter key does.
    void openCurrentItem();

    // The items are built when first looked at, shown or told so here, not at creation: a list
    // created on one folder and moved to another before anyone saw it never reads the first.
    void buildPending() const;
    // The same for a caller that reports the failure of a folder that cannot be read.
    void readPendingFolder();

    // The items as built (for the program's checks and the tests).
    int count() const
    {
        buildPending();
        return QListWidget::count();
    }
    QString itemText(int i) const;
    // The text as drawn: lower case on a volume that does not keep the case of names.
    QString shownText(int i) const;
    Glyph itemGlyph(int i) const;
    int itemIndent(int i) const;
    bool preservesCase() const { return m_preservesCase; }
    bool caseSensitive() const { return m_caseSensitive; }

    // Folders are read beside the window. One that answers at once is listed before the call
    // that asked returns, failures included; a slow one shows its path at once and its
    // subfolders once read. A folder asked for whose volume does not answer at once is not
    // entered yet: the list stays where it is, says that it waits (and after about 2 s that
    // the folder does not answer), and goes there by itself once the volume answers.
    using ReadState = FolderReadState;
    ReadState readState() const { return m_readState; }
    // What the list says of its read: empty when idle.
    QString readStateText() const;

Q_SIGNALS:
    // The list moved to another folder. Emitted unguarded by setDirectory and driveChanged, so
    // that a listener's failure reaches the program's caller: connect it directly and without
    // the guard. A folder the user opens emits it inside the list's own guard.
    void folderChanged();
    // The user clicked an item or moved the selection with the keys. Comes from Qt: connect it
    // guarded.
    void folderClicked();
    // A double click, before the folder under it opens; emitted inside the list's own guard, so
    // that a listener's failure keeps that folder from opening.
    void folderDoubleClicked();
    // The list started or ended waiting for a volume, or that volume stopped or went on answering.
    void readStateChanged();

protected:
    // For derived lists that build their own items once their own state is set.
    struct DeferBuild { };
    TDirectoryListBox(Drives &drives, QWidget *parent, DeferBuild);

    // Reads the folder's subfolders and builds the items (see ReadState).
    void buildList();
    // Which entries of the folder are listed, and how: run on a worker, so it captures what it
    // needs and touches nothing of the list. Marks: 0 a plain subfolder, 1 a marked one, -1 left out.
    virtual FolderRead::Filter subfolderFilter() const;
    void deferBuild() { m_buildPending = true; }
    bool isBuildPending() const { return m_buildPending; }
    // Shows the drive and the folder's path without subfolders, for a folder that cannot be read.
    void showPathOnly();
    virtual void drawItem(QPainter &painter, int index, const QRect &rect, bool selected);
    virtual void readBitmaps();

    // Steps shared by the builds: clear, read the volume's case (unless `keepCase`), add the path items.
    void startBuild(bool keepCase = false);
    void addItem(const QString &text, Glyph glyph);
    // Selects the current folder's item once the window exists.
    void finishBuild();
    // Sorted by the locale's order without regard to case.
    static void sortNames(QStringList &names);
    // The folder's depth below its drive root, at least 1 (see the header comment).
    int depth() const;
    QString driveRoot() const;
    QStringList componentsBelowRoot() const;
    void setGlyph(Glyph glyph, const QPixmap &picture);

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class ItemDelegate;

    Drives &m_drives;

    void notify();
    void rebuildOrReturnTo(const QString &previous);
    void returnTo(const QString &previous);
    bool namesCurrentFolder(const QString &path) const;
    void changeDriveFor(const QString &root);
    void updateItemHeight();
    void takeRead(const FolderRead &read);
    void readFinished(quint64 generation);
    bool answersAtOnce(const QString &folder);
    void probeAnswered(quint64 generation);
    void watchSilence();
    void setReadState(ReadState state);
    void volumesMoved();

    QString m_folder;
    int m_currentItem = -1;
    bool m_preservesCase = false;
    bool m_caseSensitive = false;
    bool m_insideSetFolder = false;
    bool m_windowCreated = false;
    bool m_folderUnread = false; // the folder's subfolders could not be read at creation
    mutable bool m_buildPending = false;
    int m_itemHeight = 16;
    std::array<QPixmap, 5> m_glyphs;
    TFileListBox *m_fileList = nullptr;
    TDriveComboBox *m_driveCombo = nullptr;

    // The subfolders' read still running beside the window, null when none.
    std::shared_ptr<FolderRead> m_read;
    // A folder asked for whose volume has not answered yet, and the look that waits for it.
    QString m_awaited;
    QString m_answered; // the folder whose volume has just answered, entered without asking again
    std::shared_ptr<ReadOutcome> m_probe;
    QElapsedTimer m_probeAge;
    quint64 m_generation = 0;
    quint64 m_probeGeneration = 0;
    // The mounts that held the awaited folder and the slow read's folder when they began.
    QString m_awaitedMount;
    QString m_readMount;
    ReadState m_readState = ReadState::Idle;
    QTimer *m_silence;
    ReadReply m_reply {this};
};
