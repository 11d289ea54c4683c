#pragma once

// The save-picture dialog: a save dialog with a preview of the picture
// under the cursor beside the file list. It asks before an existing file is
// returned and has no read-only box. Its properties keep what the last user set.

#include <QObject>
#include <QPointer>
#include <QString>

class LiteralNameDialog;
class PicturePreview;
class QWidget;

class TSavePictureDialog : public QObject {
    Q_OBJECT

public:
    explicit TSavePictureDialog(QWidget *parent = nullptr);
    ~TSavePictureDialog() override;

    QString InitialDir;
    // With or without its leading dot ("JPG" or ".JPG"); added to a name typed without an extension.
    QString DefaultExt;
    // In: the proposed name; out: the full path that was confirmed.
    QString FileName;
    // The filter text: "description|patterns|description|patterns...".
    QString Filter;
    // The selected filter, counted from 1; set to the user's choice on confirmation.
    int FilterIndex = 1;
    QString Title;

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();

    // The dialog's own question before an existing file is replaced, asked about `path`
    // when a command writes another name than the one confirmed. True for Yes.
    bool confirmReplace(const QString &path) const;

    // The dialog's object name while it is shown, for whoever has to find it.
    static constexpr const char *dialogName = "SavePictureDialog";

private:
    // The dialog shown, built on first use and kept for the next ones while the title stays.
    LiteralNameDialog &builtDialog(bool hasFilters);

    QWidget *m_parentWidget;
    QPointer<LiteralNameDialog> m_dialog;
    QString m_builtTitle;
    PicturePreview *m_preview = nullptr;
};
