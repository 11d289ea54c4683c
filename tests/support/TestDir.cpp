/*
 * Creates real files, folders and pictures under one temporary folder and returns their absolute
 * paths. The helpers that take text work through Qt, while the two that take bytes call open and
 * mkdir themselves, so a name that is not UTF-8 reaches the disk unchanged. A creation that fails
 * throws std::runtime_error, which stops the test's setup there.
 */
#include "tests/support/TestDir.h"

#include "platform/sysutils/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QUtf8StringView>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes an entry reached through a name that is not UTF-8, after its contents (FTW_DEPTH).
int removeIfNotUtf8(const char *path, const struct stat *, int type, struct FTW *)
{
    // The whole path is tested, so a plainly named file below a folder such as "caf\xE9" goes too,
    // and rmdir then finds that folder empty.
    if (!QUtf8StringView(path).isValidUtf8())
        (void)(type == FTW_DP ? ::rmdir(path) : ::unlink(path));
    // Any other value would end the walk early.
    return 0;
}

} // namespace

TestDir::TestDir()
    : QTemporaryDir(QDir::tempPath() + QStringLiteral("/brindlewick-test-XXXXXX"))
{
    if (!isValid())
        throw std::runtime_error("cannot create the test folder");
}

// Runs before the base class removes the rest. FTW_PHYS keeps the walk from following symbolic
// links out of the folder.
TestDir::~TestDir()
{
    ::nftw(FileNames::encode(path()).constData(), removeIfNotUtf8, 16, FTW_DEPTH | FTW_PHYS);
}

QString TestDir::path(const QString &relative) const
{
    // Qualified because this class hides the base's path(); a plain path() would call itself
    // without end.
    const QString root = QTemporaryDir::path();
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

QString TestDir::makeDir(const QString &relative) const
{
    const QString full = path(relative);
    if (!QDir().mkpath(full))
        throw std::runtime_error("cannot create folder " + full.toStdString());
    return full;
}

QString TestDir::makeFile(const QString &relative, const QByteArray &contents) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        throw std::runtime_error("cannot write file " + full.toStdString());
    return full;
}

QString TestDir::makeFileNamed(const QByteArray &relative, const QByteArray &contents) const
{
    const QByteArray full = FileNames::encode(path()) + '/' + relative;
    // The parent folder must already exist, unlike in makeFile.
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written
        = fd >= 0 && ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write file " + full.toStdString());
    return FileNames::decode(full);
}

QString TestDir::makeDirNamed(const QByteArray &relative) const
{
    const QByteArray full = FileNames::encode(path()) + '/' + relative;
    // Fails on an existing folder or a missing parent, where makeDir accepts both.
    if (::mkdir(full.constData(), 0755) != 0)
        throw std::runtime_error("cannot create folder " + full.toStdString());
    return FileNames::decode(full);
}

QString TestDir::makeImage(const QString &relative, const QImage &image) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QImageWriter writer(full, QFileInfo(full).suffix().toLower().toLatin1());
    if (!writer.write(image))
        throw std::runtime_error(
            "cannot write picture " + full.toStdString() + ": " + writer.errorString().toStdString());
    return full;
}

QImage TestDir::pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Red grows with x and green with y: a width of 5 gives reds 0, 63, 127, 191, 255. qMax avoids
    // dividing by zero at a size of 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 96));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return image;
}
