#pragma once

// Qt's own save dialog, taking the name in its name box as it stands. Qt reads a name
// holding a double quote as a list of quoted names ("q"x.bmp" becomes "x.bmp") and
// expands a leading tilde; a file name on this system may hold any character but the
// slash, and the name the user confirms is the name returned, whatever it holds.

#include <QFileDialog>
#include <QPointer>

class QPushButton;

class LiteralNameDialog : public QFileDialog {
    Q_OBJECT

public:
    using QFileDialog::QFileDialog;

    // The full path confirmed by the last acceptance; empty until then.
    const QString &confirmedPath() const { return m_confirmedPath; }
    // Before the dialog is shown again: nothing is confirmed yet.
    void forgetConfirmation() { m_confirmedPath.clear(); }
    // Proposes the file `path`: its folder opened and its name in the name box, or the whole path
    // in the box where Qt's dialog cannot open the folder (a name that is not UTF-8, FileNames.h).
    void proposeFile(const QString &path);

    // The question before an existing file is replaced, worded and translated as Qt's dialog
    // words it; true for Yes.
    static bool askReplace(QWidget *parent, const QString &title, const QString &path);

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    // Qt disables Save where its own reading of the name finds no file (for q" it reads an
    // empty name); any name in the box can be saved under.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hasName() const;

    // The name box's text joined to the folder shown (unless it is a path from the root), with
    // the default extension when the name has no dot.
    QString typedPath() const;

    QString m_confirmedPath;
    QPointer<QPushButton> m_saveButton;
};
