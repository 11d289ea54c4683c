#include "print/PrintCommands.h"

#include "app/TForm2.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TScrollBox.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/printers/FormPrinting.h"
#include "print/Preview.h"
#include "tools/EnlargedView.h"

#include <QLabel>
#include <QLayout>

namespace PrintCommands {

TPreviewForm &previewForm(TForm2 &form)
{
    if (!form.PreviewForm)
        form.PreviewForm = new TPreviewForm(form);
    return *form.PreviewForm;
}

void previewPicture(TForm2 &form, Pane &pane, PreviewOrder order)
{
    if (pane.fileList.fileName().isEmpty())
        return;
    form.Image1->Tag = &pane.image == form.Image1 ? 1 : 0;
    form.Image2->Tag = &pane.image == form.Image2 ? 1 : 0;
    TPreviewForm &preview = previewForm(form);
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

bool inEnlargedView(TForm2 &form, TImage &image)
{
    // The enlarged view holds the pane's own picture control while it shows it.
    return EnlargedView::inView(form, image);
}

namespace {

void setViewColour(QWidget &view, const QColor &colour)
{
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, colour);
    view.setPalette(palette);
}

} // namespace

void printForm(TForm2 &form)
{
    // Before the enlarged view was ever opened there is nothing to resize or recolour: the window
    // is printed as it is.
    QPointer<TScrollBox> view = form.ViewBox;
    QPointer<QLabel> pathLabel = form.PathLabel;
    if (pathLabel)
        pathLabel->hide();
    const QSize outer = form.frameGeometry().size();
    const QSize frame = outer - form.size();
    // A maximised (or full-screen) window takes the picture's size as a normal window, and gets its
    // state back afterwards, with its normal size under it.
    const Qt::WindowStates state = form.windowState();
    const QRect normal = form.normalGeometry();
    constexpr Qt::WindowStates filling = Qt::WindowMaximized | Qt::WindowFullScreen;
    // The window takes the picture's size even below the least its panes would take.
    QLayout *layout = form.layout();
    const QLayout::SizeConstraint constraint
        = layout ? layout->sizeConstraint() : QLayout::SetDefaultConstraint;
    const QSize minimum = form.minimumSize();
    const bool resized = inEnlargedView(form, *form.Image1) || inEnlargedView(form, *form.Image2);
    if (resized && (state & filling))
        form.setWindowState(state & ~filling);
    if (layout && resized) {
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        form.setMinimumSize(0, 0);
    }
    for (TImage *image : {form.Image1, form.Image2}) {
        if (inEnlargedView(form, *image)) {
            form.resize(form.width(), image->height());
            form.resize(image->width(), form.height());
        }
    }
    if (view)
        setViewColour(*view, Qt::white);
    // The window gets its size, colour and caption back also when the print fails.
    struct Restore {
        TForm2 &form;
        QPointer<TScrollBox> &view;
        QPointer<QLabel> &pathLabel;
        QSize client;
        Qt::WindowStates state;
        QRect normal;
        QLayout *layout;
        QLayout::SizeConstraint constraint;
        QSize minimum;
        ~Restore()
        {
            if (view)
                setViewColour(*view, QColor(192, 192, 192));
            if (form.windowState() != state) {
                form.setGeometry(normal);
                form.setWindowState(state);
            } else {
                form.resize(client);
            }
            if (layout) {
                layout->setSizeConstraint(constraint);
                form.setMinimumSize(minimum);
            }
            if (pathLabel)
                pathLabel->show();
        }
    } restore {form, view, pathLabel, outer - frame, state, normal, layout, constraint, minimum};
    FormPrinting::printClientArea(form, form.printers());
}

} // namespace PrintCommands

void TForm2::Printimage1Click()
{
    auto pane = pane1();
    PrintCommands::previewPicture(*this, pane, PrintCommands::PreviewOrder::ResetTrackBar);
}

void TForm2::Printpicture2Click()
{
    auto pane = pane2();
    PrintCommands::previewPicture(*this, pane, PrintCommands::PreviewOrder::KeepTrackBar);
}

void TForm2::print21Click()
{
    PrintCommands::printForm(*this);
}

void TForm2::Printersetup1Click()
{
    PrinterSetupDialog1->Execute();
}
