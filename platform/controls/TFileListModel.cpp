#include "platform/controls/TFileListModel.h"

#include "platform/graphics/PixelArt.h"

#include <QAnyStringView>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QUtf8StringView>
#include <algorithm>
#include <numeric>
#include <vector>

TFileListModel::TFileListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_glyph(documentGlyph())
{ }

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant TFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return m_names.text(index.row());
    case Qt::DecorationRole: return m_glyph;
    // The width is left to the view, which stretches list rows to its own width.
    case Qt::SizeHintRole: return QSize(1, ItemHeight);
    default: return {};
    }
}

void TFileListModel::setNames(FileNameList names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

int TFileListModel::find(const QString &name) const
{
    for (int row = 0; row < m_names.size(); ++row) {
        const QUtf8StringView bytes(m_names.at(row).data(), m_names.at(row).size());
        // A name that is not UTF-8 compares as the text its stand-ins make (FileNames.h).
        const bool equal = bytes.isValidUtf8()
            ? QAnyStringView::compare(bytes, name, Qt::CaseInsensitive) == 0
            : m_names.text(row).compare(name, Qt::CaseInsensitive) == 0;
        if (equal)
            return row;
    }
    return -1;
}

QIcon TFileListModel::documentGlyph()
{
    // A page with a folded corner and a few lines of text, drawn here so that
    // the list needs neither a theme nor a resource file.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QPolygon page({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)});
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.drawPolyline(QPolygon({QPoint(10, 1), QPoint(10, 4), QPoint(13, 4)}));
    painter.setPen(Qt::darkGray);
    for (int y = 6; y <= 12; y += 2)
        painter.drawLine(5, y, 11, y);
    painter.end();
    return PixelArt::icon(pixmap);
}

void sortFileNames(QStringList &names)
{
    // One case-folded key per name, computed once: comparing keys is then a
    // plain UTF-16 comparison, which keeps a large folder's sort fast.
    std::vector<QString> keys;
    keys.reserve(names.size());
    for (const QString &name : std::as_const(names))
        keys.push_back(name.toCaseFolded());
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int byKey = QString::compare(keys[a], keys[b], Qt::CaseSensitive);
        if (byKey != 0)
            return byKey < 0;
        return names.at(a) < names.at(b);
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (int index : order)
        sorted.append(names.at(index));
    names = std::move(sorted);
}
