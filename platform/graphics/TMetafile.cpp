/*
 * Turns metafile bytes into SVG on load and replays that SVG through one kept renderer at each
 * draw. Until a load succeeds there is no renderer, and drawing paints nothing.
 */
#include "platform/graphics/TMetafile.h"

#include "platform/graphics/MetafileConversion.h"
#include "platform/sysutils/Exceptions.h"

#include <QPainter>
#include <QSvgRenderer>

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::loadFromBytes(const QByteArray &bytes)
{
    const bool enhanced = MetafileConversion::isEnhancedMetafile(bytes);
    MetafileConversion::Result result
        = enhanced ? MetafileConversion::fromEmf(bytes) : MetafileConversion::fromWmf(bytes);
    auto renderer = std::make_unique<QSvgRenderer>(result.svg);
    if (!renderer->isValid())
        throw EInvalidGraphic(QStringLiteral("Métafichier incorrect"));
    // Members change only from here on, so a conversion or SVG that fails with an exception leaves
    // the previous picture whole.
    m_size = result.naturalSize;
    m_enhanced = enhanced;
    m_svg = std::move(result.svg);
    m_renderer = std::move(renderer);
    Q_EMIT changed();
}

void TMetafile::draw(QPainter &painter, const QRectF &target, bool transparent) const
{
    Q_UNUSED(transparent); // what the metafile does not paint stays as it was
    if (m_renderer)
        m_renderer->render(&painter, target);
}
