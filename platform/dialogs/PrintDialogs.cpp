#include "platform/dialogs/PrintDialogs.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileAttributes.h"

#include <QChildEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <memory>

namespace PrintDialogs {

namespace {

// The setup dialog prints nothing: its button says that it confirms a choice.
void nameConfirmButton(QPrintDialog &dialog)
{
    for (QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
}

// Qt's dialog starts its paper choice afresh from the queue's own default paper whenever it builds its
// properties window (at the Properties button, at its print button, again after each change of
// printer), so the paper it returns is the queue's default unless the user picked one there. The
// watch shows the paper chosen in the page setup in that window when it opens, and tells the two
// cases apart: a paper picked in a properties window that the user confirmed counts as long as that
// window lives, since a change of printer drops the window and Qt's choice with it.
class PaperChoiceWatch : public QObject {
public:
    PaperChoiceWatch(QPrintDialog &dialog, const QPageSize &proposed)
        : m_proposed(proposed)
    {
        dialog.installEventFilter(this);
    }

    // Whether the paper the dialog returns is one the user picked in it.
    bool paperPicked() const { return !m_pickedIn.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The properties window is a child window of the dialog, polished when it first shows.
        if (event->type() == QEvent::ChildPolished)
            if (auto *properties = qobject_cast<QDialog *>(static_cast<QChildEvent *>(event)->child()))
                watch(*properties);
        return QObject::eventFilter(watched, event);
    }

private:
    int indexOfProposed(const QComboBox &paper) const
    {
        for (int i = 0; i < paper.count(); ++i) {
            const QVariant data = paper.itemData(i);
            if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(m_proposed))
                return i;
        }
        return paper.findText(m_proposed.name());
    }

    void watch(QDialog &properties)
    {
        if (properties.property(watchedProperty).toBool())
            return;
        properties.setProperty(watchedProperty, true);
        auto *paper = properties.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        if (!paper)
            return;
        if (const int proposed = indexOfProposed(*paper); proposed >= 0)
            paper->setCurrentIndex(proposed);
        // From here on only the user moves the list.
        auto picked = std::make_shared<bool>(false);
        connect(paper, &QComboBox::currentIndexChanged, this, [picked] { *picked = true; });
        connect(&properties, &QDialog::finished, this,
            [this, picked, window = QPointer<QDialog>(&properties)](int result) {
                // Cancelled, the window puts back what it showed before, a pick confirmed earlier included.
                if (result == QDialog::Accepted && *picked)
                    m_pickedIn = window;
                *picked = false;
            });
    }

    static constexpr const char *watchedProperty = "brindlewickPaperWatched";
    QPageSize m_proposed;
    QPointer<QDialog> m_pickedIn;
};

// The file Qt's dialog proposes for its PDF entry is its own (print.pdf in the home folder, or the home
// folder itself), which it then asks to replace: the PDF printer's next file is proposed instead,
// a free name, so that choosing that entry as proposed neither asks nor replaces a file.
void proposeFile(QPrintDialog &dialog, const QString &file)
{
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
        name->setText(file);
}

} // namespace

std::optional<PrinterSelection> choosePrinter(
    Printers &printers, QWidget *owner, const PrinterSelection &selection, bool setupOnly)
{
    if (selection.index < 0)
        throw EPrinter(QStringLiteral("Aucune imprimante n'est installée"));
    // The PDF printer's file is proposed where its next job would write: a free name, so that
    // confirming as proposed neither asks nor replaces a file.
    const auto printer = printers.makePrinter(selection);
    const QString proposedFile = printers.nextPdfFile();
    QPrintDialog dialog(printer.get(), owner);
    // Built on a printer that names no queue, as the PDF printer's, Qt's dialog makes the default
    // queue (else the first) current in it and would open there: the PDF printer is set again, so
    // that the dialog opens on its own entry.
    if (printers.isPdfPrinter(selection.index))
        printers.configurePrinter(*printer, selection);
    proposeFile(dialog, proposedFile);
    const PaperChoiceWatch paperWatch(dialog, selection.settings.pageSize);
    dialog.setObjectName(setupOnly ? QStringLiteral("PrinterSetupDialog") : QStringLiteral("PrintDialog"));
    if (setupOnly) {
        dialog.setWindowTitle(QStringLiteral("Configuration de l'impression"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        nameConfirmButton(dialog);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Printer, orientation and copies are what the user confirmed, under the dialog's properties too;
    // the paper is the one chosen last, in the page setup or in this dialog.
    PrinterSelection chosen = printers.selectionOf(*printer);
    if (!paperWatch.paperPicked())
        chosen.settings.pageSize = selection.settings.pageSize;
    if (chosen.index < 0)
        throw EPrinter(
            QStringLiteral("L'imprimante « %1 » n'est pas disponible").arg(printer->printerName()));
    // The PDF printer's file is chosen in the dialog and stays the PDF printer's. The print dialog
    // asked before it let an existing file be chosen, so the print it starts may replace it; the
    // setup dialog starts none, and a later print still takes a free name beside it.
    const QString file = printer->outputFileName();
    if (printers.isPdfPrinter(chosen.index) && !file.isEmpty() && file != proposedFile)
        printers.setPdfOutputFile(file, !setupOnly && pathExists(file));
    return chosen;
}

} // namespace PrintDialogs

TPrintDialog::TPrintDialog(Printers &printers, QWidget *owner)
    : QObject(owner)
    , m_printers(printers)
    , m_owner(owner)
{ }

bool TPrintDialog::Execute()
{
    const auto chosen = PrintDialogs::choosePrinter(m_printers, m_owner, m_printers.current(), false);
    if (!chosen)
        return false;
    m_printers.setCurrent(*chosen);
    return true;
}

TPrinterSetupDialog::TPrinterSetupDialog(Printers &printers, QWidget *owner)
    : QObject(owner)
    , m_printers(printers)
    , m_owner(owner)
{ }

bool TPrinterSetupDialog::Execute()
{
    const auto chosen = PrintDialogs::choosePrinter(m_printers, m_owner, m_printers.current(), true);
    if (!chosen)
        return false;
    m_printers.setCurrent(*chosen);
    return true;
}
