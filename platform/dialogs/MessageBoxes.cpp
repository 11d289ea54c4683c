/*
 * Shows a modal warning with OK and Cancel after turning the carriage returns of its text into
 * line feeds.
 */
#include "platform/dialogs/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QString shownText(QString text)
{
    // The pairs go first: if single returns were replaced before them, "a\r\nb" would end up with
    // two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

namespace MessageBoxes {

bool warningOkCancel(const QString &text, QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Avertissement"), shownText(text),
        QMessageBox::Ok | QMessageBox::Cancel, parent ? parent : QApplication::activeWindow());
    // A file name is never markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace MessageBoxes
