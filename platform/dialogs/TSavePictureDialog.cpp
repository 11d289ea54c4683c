#include "platform/dialogs/TSavePictureDialog.h"

#include "platform/dialogs/LiteralNameDialog.h"
#include "platform/dialogs/PictureFilter.h"
#include "platform/dialogs/PicturePreview.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>

namespace {

PicturePreview *addPreview(QFileDialog &dialog)
{
    auto *preview = new PicturePreview(&dialog);
    // The non-native dialog lays itself out in a grid; the preview takes a column of its own.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
    return preview;
}

// Counted from 1. With the details hidden, Qt names the chosen filter by what it shows: the
// description without the bracketed patterns.
int chosenFilterIndex(const QStringList &filters, const QString &chosen)
{
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const QString &filter = filters.at(i);
        if (filter == chosen || filter.left(filter.lastIndexOf(QLatin1String(" ("))).trimmed() == chosen)
            return int(i) + 1;
    }
    return 1;
}

} // namespace

TSavePictureDialog::TSavePictureDialog(QWidget *parent)
    : QObject(parent)
    , m_parentWidget(parent)
{ }

TSavePictureDialog::~TSavePictureDialog()
{
    // Gone already when the parent window deleted it first.
    delete m_dialog;
}

LiteralNameDialog &TSavePictureDialog::builtDialog(bool hasFilters)
{
    // Qt's dialog stores its own state (the folders visited, its layout) in the settings when it is
    // deleted, and waits there for the disk to take the file, which behind a large write takes
    // seconds: one dialog serves every use, and that wait comes once, as the program ends. A use
    // without filters gets a new dialog, since Qt's keeps the last filters it was given.
    if (m_dialog && hasFilters && m_builtTitle == Title)
        return *m_dialog;
    delete m_dialog;
    m_dialog = new LiteralNameDialog(m_parentWidget, Title);
    m_builtTitle = Title;
    m_dialog->setObjectName(QLatin1String(dialogName));
    // The preview needs Qt's own dialog; its filter list shows the description without the patterns.
    m_dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    m_dialog->setAcceptMode(QFileDialog::AcceptSave);
    m_dialog->setFileMode(QFileDialog::AnyFile);
    m_preview = addPreview(*m_dialog);
    return *m_dialog;
}

bool TSavePictureDialog::Execute()
{
    const QStringList filters = PictureFilter::toNameFilters(Filter);
    LiteralNameDialog &dialog = builtDialog(!filters.isEmpty());
    // Each use starts as a new dialog would: nothing confirmed, nothing previewed yet.
    dialog.forgetConfirmation();
    m_preview->showFile(QString());
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(qBound(1, FilterIndex, int(filters.size())) - 1));
    }
    dialog.setDefaultSuffix(DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt);
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    if (!FileName.isEmpty())
        dialog.proposeFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.confirmedPath().isEmpty())
        return false;
    FileName = dialog.confirmedPath();
    if (!filters.isEmpty())
        FilterIndex = chosenFilterIndex(filters, dialog.selectedNameFilter());
    return true;
}

bool TSavePictureDialog::confirmReplace(const QString &path) const
{
    // Titled as the dialog asks it, in the same translation.
    const QString title = Title.isEmpty() ? QCoreApplication::translate("QFileDialog", "Save As") : Title;
    return LiteralNameDialog::askReplace(m_parentWidget, title, path);
}
