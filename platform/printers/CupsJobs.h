#pragma once

// What the print service asks of the CUPS server itself: whether a queue takes jobs at
// all, and the hand-over of a finished job file with the server's answer. Qt's own CUPS
// engine drops that answer, so a refused job would look printed.

#include <QString>

namespace CupsJobs {

// Why `queue` cannot print now (it refuses jobs, it is stopped, the server does not know it),
// in words for the user; empty when it can.
QString refusal(const QString &queue);

// Sends the PDF `file` to `queue` as the job `title` on paper `mediaKey` (a page-size key such
// as "A4"), `copies` times; returns the job's number. EPrinter with the server's reason when the
// job is refused.
int submitPdf(
    const QString &queue, const QString &file, const QString &title, const QString &mediaKey, int copies = 1);

} // namespace CupsJobs
