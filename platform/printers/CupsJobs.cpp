/*
 * Talks to the CUPS server at both ends of a print job: refusal looks the queue up and reads its
 * options before anything is drawn, and submitPdf hands over the finished file. The first returns
 * the problem as text, the second throws it. Where a CUPS call itself failed, the message carries
 * the server's own reason.
 */
#include "platform/printers/CupsJobs.h"

#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/FileNames.h"

#include <cups/cups.h>
#include <memory>

namespace CupsJobs {

namespace {

struct DestDeleter {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};

// Must be read right after the CUPS call that failed, since a later call can replace the error.
QString serverReason()
{
    const char *reason = cupsLastErrorString();
    return reason && *reason ? QString::fromUtf8(reason) : QStringLiteral("erreur inconnue");
}

} // namespace

QString refusal(const QString &queue)
{
    const QByteArray name = queue.toUtf8();
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        return QStringLiteral("L'imprimante « %1 » n'est pas disponible (%2)").arg(queue, serverReason());
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A queue that does not report this option counts as accepting.
    if (accepting && qstrcmp(accepting, "false") == 0)
        return QStringLiteral("L'imprimante « %1 » refuse les travaux d'impression").arg(queue);
    // A stopped queue would keep the job waiting without end, and the user would believe it printed.
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED)
        return QStringLiteral("L'imprimante « %1 » est arrêtée").arg(queue);
    return QString();
}

int submitPdf(
    const QString &queue, const QString &file, const QString &title, const QString &mediaKey, int copies)
{
    // cupsAddOption may move the array and returns its new length, so both are passed on from call
    // to call.
    cups_option_t *options = nullptr;
    int count = 0;
    const QByteArray media = mediaKey.toUtf8();
    if (!media.isEmpty())
        count = cupsAddOption("media", media.constData(), count, &options);
    count = cupsAddOption("document-format", "application/pdf", count, &options);
    if (copies > 1)
        count = cupsAddOption("copies", QByteArray::number(copies).constData(), count, &options);
    const QByteArray name = queue.toUtf8();
    const QByteArray path = FileNames::encode(file);
    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsPrintFile(name.constData(), path.constData(), jobTitle.constData(), count, options);
    // Freed before the result is checked, so that the throw below does not leak the options.
    cupsFreeOptions(count, options);
    if (job <= 0)
        throw EPrinter(
            QStringLiteral("L'imprimante « %1 » a refusé l'impression : %2").arg(queue, serverReason()));
    return job;
}

} // namespace CupsJobs
