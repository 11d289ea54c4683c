#pragma once

// Answers the save-picture dialog as a user does: types a name into its name box and presses
// Save, later, so that a question the dialog raises finds the answerer free. (Return could go
// to the name completion's list.)

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace SaveDialogAnswer {

inline void typeAndSave(QWidget *modal, const QString &name)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
    dialog->activateWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->clear();
    QTest::keyClicks(edit, name);
    QMetaObject::invokeMethod(
        dialog, [buttons] { buttons->button(QDialogButtonBox::Save)->click(); }, Qt::QueuedConnection);
}

// Presses Save on the name the dialog proposes, untouched: what a user does who confirms a
// name that cannot be typed again (one holding a line break).
inline void saveAsProposed(QWidget *modal)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
    QMetaObject::invokeMethod(
        dialog, [buttons] { buttons->button(QDialogButtonBox::Save)->click(); }, Qt::QueuedConnection);
}

} // namespace SaveDialogAnswer
