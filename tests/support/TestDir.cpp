#include "tests/support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <stdexcept>

TestDir::TestDir()
    : QTemporaryDir(QDir::tempPath() + QStringLiteral("/brindlewick-test-XXXXXX"))
{
    if (!isValid())
        throw std::runtime_error("cannot create the test folder");
}

QString TestDir::path(const QString &relative) const
{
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
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 96));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return image;
}
