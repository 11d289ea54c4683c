#pragma once

// The items of a file list: bare file names in display order, each with the
// document glyph. One row per name and nothing per row but the name, so a
// folder of a hundred thousand files stays quick to fill and to scroll.

#include <QAbstractListModel>
#include <QIcon>
#include <QStringList>

class TFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QStringList &names() const { return m_names; }
    // Replaces every item at once (a reset, which also empties the view's selection).
    void setNames(QStringList names);
    // The row of `name` compared without regard to case, -1 when absent.
    int find(const QString &name) const;

    static constexpr int ItemHeight = 16;

private:
    static QIcon documentGlyph();

    QStringList m_names;
    QIcon m_glyph;
};

// Sorts names without regard to case, ties broken by the exact text so that the order is always the same.
void sortFileNames(QStringList &names);
