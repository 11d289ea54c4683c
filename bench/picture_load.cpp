// picture_load: loads each file named on the command line through the picture loader
// and prints one tab-separated line per file: the path, then WIDTHxHEIGHT and the
// milliseconds, or ERROR and the text the error box would show. Exits 1 when any
// file was refused.

#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/TPicture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

namespace {

// Loads and draws once at the size of a pane's frame, as a selection does.
QString loadOne(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    TPicture picture;
    picture.loadFromFile(path);
    QImage frame(191, 193, QImage::Format_RGB32);
    frame.fill(Qt::white);
    {
        QPainter painter(&frame);
        if (picture.graphic())
            picture.graphic()->draw(painter, QRectF(frame.rect()), true);
    }
    return QStringLiteral("%1x%2\t%3")
        .arg(picture.width())
        .arg(picture.height())
        .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    int status = 0;
    const QStringList arguments = app.arguments().mid(1);
    for (const QString &path : arguments) {
        QString result;
        try {
            result = loadOne(path);
        } catch (const Exception &error) {
            result = QStringLiteral("ERROR\t") + ErrorBox::boxText(error.message());
            status = 1;
        } catch (const std::exception &error) {
            result = QStringLiteral("ERROR\t") + ErrorBox::boxText(QString::fromLocal8Bit(error.what()));
            status = 1;
        }
        out << path << '\t' << result << '\n';
        out.flush();
    }
    return status;
}
