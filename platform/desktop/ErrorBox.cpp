#include "platform/desktop/ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace ErrorBox {

QString boxText(const QString &message)
{
    // A message ending in "!" or ")" stays as it is, since their codes lie below that of the full
    // stop.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void show(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QFileInfo(QCoreApplication::applicationFilePath()).baseName(),
        boxText(message), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void report(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        // A silent abort ends the step and shows nothing.
    } catch (const Exception &e) {
        show(e.message());
    } catch (const std::bad_alloc &) {
        show(QStringLiteral("Mémoire insuffisante"));
    } catch (const std::exception &e) {
        show(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // Whatever a library throws still reaches the user, never past a Qt frame.
        show(QStringLiteral("Erreur inattendue : l'opération n'a pas pu aboutir"));
    }
}

} // namespace ErrorBox
