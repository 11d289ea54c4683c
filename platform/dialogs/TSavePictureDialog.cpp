#include "platform/dialogs/TSavePictureDialog.h"

#include "platform/dialogs/LiteralNameDialog.h"
#include "platform/dialogs/PictureFilter.h"
#include "platform/dialogs/PicturePreview.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>

namespace {

void addPreview(QFileDialog &dialog)
{
    auto *preview = new PicturePreview(&dialog);
    // The non-native dialog lays itself out in a grid; the preview takes a column of its own.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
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

bool TSavePictureDialog::Execute()
{
    LiteralNameDialog dialog(m_parentWidget, Title);
    dialog.setObjectName(QLatin1String(dialogName));
    // The preview needs Qt's own dialog; its filter list shows the description without the patterns.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    addPreview(dialog);
    const QStringList filters = PictureFilter::toNameFilters(Filter);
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
