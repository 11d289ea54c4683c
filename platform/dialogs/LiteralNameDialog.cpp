#include "platform/dialogs/LiteralNameDialog.h"

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FileNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

bool LiteralNameDialog::askReplace(QWidget *parent, const QString &title, const QString &path)
{
    const QString question
        = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
              .arg(QFileInfo(path).fileName());
    return QMessageBox::warning(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

namespace {

bool isFolder(const QString &path)
{
    const int attributes = FileGetAttr(path);
    return attributes >= 0 && (attributes & faDirectory);
}

} // namespace

void LiteralNameDialog::proposeFile(const QString &path)
{
    selectFile(path);
    // The dialog stays in a folder of its own then, which a bare name would be read against.
    if (!FileNames::hasStandIns(path.left(path.lastIndexOf(QLatin1Char('/')))))
        return;
    if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
}

bool LiteralNameDialog::hasName() const
{
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return edit && !edit->text().isEmpty();
}

void LiteralNameDialog::showEvent(QShowEvent *event)
{
    QFileDialog::showEvent(event);
    // Found once shown: the button is made anew when the dialog is set to save.
    auto *buttons = findChild<QDialogButtonBox *>();
    QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (save && save != m_saveButton) {
        m_saveButton = save;
        save->installEventFilter(this);
        if (hasName())
            save->setEnabled(true);
    }
}

bool LiteralNameDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_saveButton && event->type() == QEvent::EnabledChange && !m_saveButton->isEnabled()
        && hasName())
        m_saveButton->setEnabled(true);
    return QFileDialog::eventFilter(watched, event);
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
    if (!defaultSuffix().isEmpty() && !name.contains(QLatin1Char('.')) && !isFolder(path))
        path += QLatin1Char('.') + defaultSuffix();
    return path;
}

void LiteralNameDialog::accept()
{
    const QString path = typedPath();
    // An empty box, as in Qt's own reading, confirms nothing.
    if (path.isEmpty())
        return;
    if (isFolder(path)) {
        // A folder typed or chosen is opened, as Qt's dialog does.
        setDirectory(path);
        if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->clear();
        return;
    }
    if (pathExists(path) && !testOption(DontConfirmOverwrite) && !askReplace(this, windowTitle(), path))
        return;
    m_confirmedPath = path;
    // Past QFileDialog's own acceptance, which would read the name again its own way.
    QDialog::accept(); // NOLINT(bugprone-parent-virtual-call)
}
