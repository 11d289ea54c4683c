#include "print/PrintCommands.h"

#include "panes/Pane.h"
#include "platform/controls/TScrollBox.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/printers/FormPrinting.h"
#include "platform/printers/Printers.h"
#include "print/Preview.h"
#include "tools/EnlargedView.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <memory>

namespace PrintCommands {

void previewPicture(TPreviewForm &preview, Pane &pane, Pane &other, PreviewOrder order)
{
    if (pane.currentFile().isEmpty())
        return;
    pane.markForPrint(true);
    other.markForPrint(false);
    if (order == PreviewOrder::ResetTrackBar)
        preview.setTrackBarPosition(1);
    else
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.Scale = 1;
    preview.PreparePreview();
    if (order == PreviewOrder::ResetTrackBar)
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

namespace {

void setViewColour(QWidget &view, const QColor &colour)
{
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, colour);
    view.setPalette(palette);
}

} // namespace

namespace {

// What Print Form changes in the window for the print, given back once the job has ended, also
// when it failed or was cancelled, or when it could not start.
struct WindowRestore {
    QWidget &window;
    QPointer<TScrollBox> view;
    QPointer<QLabel> pathLabel;
    QSize client;
    Qt::WindowStates state;
    QRect normal;
    QLayout *layout;
    QLayout::SizeConstraint constraint;
    QSize minimum;
    bool painted;
    ~WindowRestore()
    {
        if (view)
            setViewColour(*view, QColor(192, 192, 192));
        if (window.windowState() != state) {
            window.setGeometry(normal);
            window.setWindowState(state);
        } else {
            window.resize(client);
        }
        if (layout) {
            layout->setSizeConstraint(constraint);
            window.setMinimumSize(minimum);
        }
        if (pathLabel)
            pathLabel->show();
        window.setUpdatesEnabled(painted);
    }
};

} // namespace

void printForm(QWidget &window, const EnlargedView &enlarged, const Pane &first, const Pane &second,
    Printers &printers, JobRunner &jobs)
{
    printers.forWindow(&jobs);
    // Before the enlarged view was ever opened there is nothing to resize or recolour: the window
    // is printed as it is.
    QPointer<TScrollBox> view = enlarged.box();
    QPointer<QLabel> pathLabel = enlarged.pathLabel();
    if (pathLabel)
        pathLabel->hide();
    const QSize outer = window.frameGeometry().size();
    const QSize frame = outer - window.size();
    // A maximised (or full-screen) window takes the picture's size as a normal window, and gets its
    // state back afterwards, with its normal size under it.
    const Qt::WindowStates state = window.windowState();
    const QRect normal = window.normalGeometry();
    constexpr Qt::WindowStates filling = Qt::WindowMaximized | Qt::WindowFullScreen;
    // The window takes the picture's size even below the least its panes would take.
    QLayout *layout = window.layout();
    const QLayout::SizeConstraint constraint
        = layout ? layout->sizeConstraint() : QLayout::SetDefaultConstraint;
    const QSize minimum = window.minimumSize();
    const bool resized = enlarged.inView(first) || enlarged.inView(second);
    // At the picture's size the window can be far larger than any screen, and its image on the
    // screen would take the window's whole size in memory (3.6 GB for 30000 x 30000 pixels) and
    // paint the whole picture. The print is made from tiles rendered on their own (FormTiles), so
    // the window is not painted until it has its size back.
    const bool painted = window.updatesEnabled();
    window.setUpdatesEnabled(false);
    if (resized && (state & filling))
        window.setWindowState(state & ~filling);
    if (layout && resized) {
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        window.setMinimumSize(0, 0);
    }
    for (const Pane *pane : {&first, &second}) {
        if (enlarged.inView(*pane)) {
            const QSize picture = pane->pictureSize();
            window.resize(window.width(), picture.height());
            window.resize(picture.width(), window.height());
        }
    }
    if (view)
        setViewColour(*view, Qt::white);
    // Made in place: the end of a copy would give the window back at once.
    const std::shared_ptr<WindowRestore> restore(new WindowRestore {
        window, view, pathLabel, outer - frame, state, normal, layout, constraint, minimum, painted});
    // The window keeps the picture's size while its tiles are rendered, a tile per turn of the
    // window's event loop, and gets it back once the job has ended.
    QWidget *printed = &window;
    // The job has the printer service to itself until its work ends.
    jobs.start(JobKind::Print, 1, [printed, printer = printers.lease()](JobProgress &progress) {
        progress.beginFile(0, QString());
        FormPrinting::printClientArea(*printed, *printer, progress);
    });
    jobs.whenIdle([restore] {});
}

} // namespace PrintCommands
