#include "platform/dialogs/LiteralNameDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

bool LiteralNameDialog::askReplace(QWidget *parent, const QString &title, const QString &path)
{
    const QString question
        = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
              .arg(QFileInfo(path).fileName());
    return QMessageBox::warning(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QString LiteralNameDialog::typedPath() const
{
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text() : QString();
    if (typed.isEmpty())
        return {};
    QString path = typed.startsWith(QLatin1Char('/')) ? typed : directory().absoluteFilePath(typed);
    // Only a name without any dot takes the default extension, as in Qt's own reading.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!defaultSuffix().isEmpty() && !name.contains(QLatin1Char('.')) && !QFileInfo(path).isDir())
        path += QLatin1Char('.') + defaultSuffix();
    return path;
}

void LiteralNameDialog::accept()
{
    const QString path = typedPath();
    // An empty box, as in Qt's own reading, confirms nothing.
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isDir()) {
        // A folder typed or chosen is opened, as Qt's dialog does.
        setDirectory(info.absoluteFilePath());
        if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->clear();
        return;
    }
    if (info.exists() && !testOption(DontConfirmOverwrite) && !askReplace(this, windowTitle(), path))
        return;
    m_confirmedPath = path;
    // Past QFileDialog's own acceptance, which would read the name again its own way.
    QDialog::accept(); // NOLINT(bugprone-parent-virtual-call)
}
