#include "platform/desktop/FileDrop.h"

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

namespace FileDrop {

static bool isThisMachine(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.scheme() == QLatin1String("file") && isThisMachine(url.host()) && !url.path().isEmpty())
            files << url.path();
    }
    return files;
}

} // namespace FileDrop
