#include "platform/dialogs/PicturePreview.h"

#include "platform/graphics/ConversionReader.h"
#include "platform/sysutils/Exceptions.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int previewSide = 160;
}

PicturePreview::PicturePreview(QWidget *parent)
    : QWidget(parent)
    , m_picture(new QLabel(this))
    , m_size(new QLabel(this))
{
    setObjectName(QStringLiteral("PicturePreview"));
    m_picture->setFixedSize(previewSide, previewSide);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_size->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture);
    layout->addWidget(m_size);
    layout->addStretch();
}

void PicturePreview::clear()
{
    m_picture->clear();
    m_size->clear();
    m_hasPicture = false;
}

void PicturePreview::showFile(const QString &path)
{
    clear();
    if (path.isEmpty())
        return;
    // Opened by the name's bytes, which Qt's reader cannot pass on for a name that is not UTF-8.
    std::unique_ptr<QFile> file;
    try {
        file = ConversionReader::openRegularFile(path);
    } catch (const Exception &) {
        return; // a folder, a missing file or a FIFO: nothing to preview
    }
    QImageReader reader(file.get());
    const QSize size = reader.size();
    // Only the preview's size is decoded, so a large picture does not hold up the dialog.
    if (size.isValid())
        reader.setScaledSize(
            size.scaled(QSize(previewSide, previewSide), Qt::KeepAspectRatio).expandedTo({1, 1}));
    const QImage image = reader.read();
    if (image.isNull())
        return;
    m_picture->setPixmap(QPixmap::fromImage(image.scaled(previewSide, previewSide, Qt::KeepAspectRatio)));
    const QSize full = size.isValid() ? size : image.size();
    m_size->setText(QStringLiteral("(%1x%2)").arg(full.width()).arg(full.height()));
    m_hasPicture = true;
}

QString PicturePreview::sizeText() const
{
    return m_size->text();
}
