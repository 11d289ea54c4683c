#pragma once

// The file list of a pane: the files of one folder whose names match a mask,
// sorted without regard to case, several selectable, one carrying the focus
// mark. Its events are Qt signals. Those the program causes are emitted
// unguarded, so that a failure reaches the caller; those the user causes are
// emitted inside the list's own guard where a listener's failure must stop what
// the list does next, and otherwise come straight from Qt: connect them guarded.

#include "platform/controls/ReadStateBand.h"
#include "platform/sysutils/BackgroundReads.h"

#include <QListView>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class Drives;
class FileNameList;
class FolderRead;
struct ListRead;
class QDrag;
class QTimer;
class TDirectoryListBox;
class TFileListModel;

class TFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TFileListBox(Drives &drives, QWidget *parent = nullptr);
    ~TFileListBox() override;

    // Every kind the picture loader reads by its extension, metafiles aside.
    static QString defaultMask()
    {
        return QStringLiteral(
            "*.BMP;*.JPG;*.ICO;*.JPEG;*.GIF;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF;*.TIF;*.TIFF;*.JXL");
    }

    QString directory() const { return m_directory; }
    // Moves to `folder` (absolute, or relative to the list's folder) and re-reads when it differs.
    // Raises EInOutError when the folder cannot be entered or read; the list then keeps its folder.
    void setDirectory(const QString &folder);
    QString mask() const { return m_mask; }
    void setMask(const QString &mask);
    // Reads the folder again with the mask; ends with listChanged.
    void update();

    // The list reads its folder when it is first looked at, shown or told so here, not at creation:
    // a list created on one folder and moved to another before anyone saw it never reads the first.
    // Told so or shown, it starts the read beside the window and goes on; looked at, it waits a
    // moment for a quick folder to answer.
    void readPending() const;

    // A folder is read beside the window. One that answers at once is listed before the call
    // that asked returns, as if read in place, failures included; a slow one moves the list to
    // it at once, shows its names as they arrive, and ends with listChanged (a failure then goes
    // to the error box). A volume that gives nothing for about 2 s is said not to answer, until
    // it does again.
    using ReadState = FolderReadState;
    ReadState readState() const { return m_readState; }
    // What the list says of its read: empty when idle.
    QString readStateText() const;

    int count() const;
    QString item(int i) const;
    // The full path of item `i`, as fileName() gives it for the focused item.
    QString pathOf(int i) const;
    bool selected(int i) const;
    // The selected rows in list order, each once: read from the selection's ranges in one pass,
    // where asking selected() of every row costs a look through every range per row.
    QList<int> selectedRows() const;
    void setSelected(int i, bool on);
    int itemIndex() const;
    void setItemIndex(int i);
    void selectAll() override;

    // The folder joined to the focus-marked item when that item is selected; empty otherwise.
    QString fileName() const;
    // Applies a path: its folder goes to the linked folder list (or to this list), a
    // pattern after the last slash becomes the mask, a plain name is focused and selected.
    void setFileName(const QString &path);
    void setDirList(TDirectoryListBox *dirList);
    TDirectoryListBox *dirList() const;

    // Starts a drag of this list, at once or once the pointer has moved `threshold`
    // pixels with the button held (from a mousePressed listener).
    void beginDrag(bool immediate, int threshold = 5);
    // The same for a press that another control took (a picture): `globalOrigin` is where it was.
    void beginDragFrom(const QPoint &globalOrigin, int threshold = 5);
    // A pointer move seen while a deferred drag waits, by this list or by the control that took the
    // press: starts the drag once the pointer has travelled far enough with the left button held.
    void followPendingDrag(const QPoint &globalPos, Qt::MouseButtons buttons);
    bool dragPending() const { return m_dragPending; }

    // The cursor this list shows as a drag source, as a cursor number: -12 one file,
    // -16 several. The drag-over step of a target sets it; the drag shows it (dragStarting).
    int DragCursor = -12;

Q_SIGNALS:
    // The listing or the focus mark changed. Emitted unguarded by setDirectory, setMask, update
    // and setFileName, so that a listener's failure reaches the program's caller: connect it
    // directly and without the guard. A user's click or key emits it inside the list's guard.
    void listChanged();
    // The list started, or ended, waiting for a slow volume, or that volume stopped or went on
    // answering (readState()).
    void readStateChanged();
    // A user's click or key moved the selection or the focus mark, before listChanged; emitted
    // inside the list's guard, so that a listener's failure stops that listChanged: connect it directly.
    void listClicked();
    // Runs first on every key press, inside the list's guard; a listener that takes the key as a
    // shortcut sets `taken`, and the list then does nothing more with it. Connect it directly.
    void shortCutPressed(QKeyEvent *event, bool &taken);
    // A key press that types a character (Enter, Escape and Ctrl+letter included), before the list's
    // own handling and inside its guard: a listener's failure keeps the list from handling the key.
    void keyTyped(QKeyEvent *event);
    // A key that comes up after its press reached this list (not another control, not a menu);
    // once per press, when the key really comes up, not for a held key's repeats. Comes from Qt:
    // connect it guarded.
    void keyUp(QKeyEvent *event);
    // Any button's press, after the list's own selection and inside its guard; a listener may
    // call beginDrag, whose origin is then this press.
    void mousePressed(QMouseEvent *event);
    // The user asked for the context menu at `globalPos`. Comes from Qt: connect it guarded.
    void contextPopup(const QPoint &globalPos);
    // Drag hooks: the source is the widget that the drag carries (a file list). dragStarting is
    // emitted as the drag begins, by beginDrag unguarded: connect it directly. dragOver and
    // dragDropped come from Qt: connect them guarded; a dragOver listener that takes the drag
    // sets `accept`.
    void dragStarting(QDrag *drag);
    void dragOver(QObject *source, const QPoint &pos, bool &accept);
    void dragDropped(QObject *source, const QPoint &pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Drives &m_drives;
    struct ViewState {
        int focus;
        quint64 selectionEpoch;
    };
    ViewState viewState() const { return {itemIndex(), m_selectionEpoch}; }
    void reread(const QString &folder);
    std::shared_ptr<ListRead> startRead(const QString &folder) const;
    // A read that answered: the list takes its folder and names, as a re-read always did.
    void takeRead(ListRead &read);
    void showSlowRead(const std::shared_ptr<ListRead> &read, bool endsWithChange) const;
    void readFinished(quint64 generation);
    void showArrived();
    void setReadState(ReadState state) const;
    void settleFirstRead() const;
    void volumesMoved();
    void handlePress(QMouseEvent *event);
    void userMoved(const ViewState &before);
    void reportClick();
    void startItemDrag();
    void acceptDrag(QDragMoveEvent *event);

    TFileListModel *m_model;
    QString m_directory;
    mutable bool m_readPending = false;
    // The read still running beside the window for this list, null when none.
    mutable std::shared_ptr<ListRead> m_read;
    mutable bool m_readEndsWithChange = false;
    mutable QString m_readMask;
    mutable quint64 m_readGeneration = 0;
    mutable qsizetype m_shownArrived = 0;
    mutable ReadState m_readState = ReadState::Idle;
    // The mount that held the slow read's folder when it began.
    mutable QString m_readMountPoint;
    QTimer *m_arrivals;
    ReadReply m_reply {this};
    QString m_mask = defaultMask();
    QPointer<TDirectoryListBox> m_dirList;
    int m_lastFocus = -1;
    quint64 m_selectionEpoch = 0;
    // The keys whose press this list took and whose release has not come yet.
    QSet<int> m_pressedKeys;
    bool m_dragPending = false;
    bool m_insidePress = false;
    int m_dragThreshold = 5;
    QPoint m_dragOrigin; // global
};
