// The preview handlers of the main window, and the drop from the file manager (pane 2 only).

#include "app/TForm2.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/FileDrop.h"

void TForm2::filtre_repChange()
{
    m_pane1->showSelection(enlargedView().pathLabel());
}

void TForm2::filtre_rep2Change()
{
    m_pane2->showSelection(enlargedView().pathLabel());
}

void TForm2::OptionStretchClick()
{
    m_pane1->applyStretchBox();
}

void TForm2::OptionStretch2Click()
{
    m_pane2->applyStretchBox();
}

void TForm2::dropFilesOnPane2(const QString &firstFileName)
{
    m_pane2->openDroppedFile(firstFileName);
}

bool TForm2::filesDropped(const QMimeData *data)
{
    const QStringList files = FileDrop::localFiles(data);
    if (files.isEmpty())
        return false;
    openDroppedFiles(files);
    return true;
}

void TForm2::openDroppedFiles(const QStringList &files)
{
    // Only the first file counts; names of further files are not read.
    if (!files.isEmpty())
        guarded([&] { dropFilesOnPane2(files.first()); });
}
