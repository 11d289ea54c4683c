#include "platform/sysutils/FileUrls.h"

#include "platform/sysutils/FileNames.h"

namespace FileUrls {

QUrl fromPath(const QString &path)
{
    // Everything but the separators and the unreserved characters is escaped, so the address
    // holds ASCII alone and QUrl keeps an escape that is not UTF-8 as it is.
    const QByteArray escaped = FileNames::encode(path).toPercentEncoding("/");
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + escaped, QUrl::StrictMode);
}

QString toPath(const QUrl &url)
{
    if (url.scheme() != QLatin1String("file"))
        return {};
    const QByteArray escaped = url.path(QUrl::FullyEncoded).toLatin1();
    return FileNames::decode(QByteArray::fromPercentEncoding(escaped));
}

} // namespace FileUrls
