#pragma once

// The items of a file list: bare file names in display order, each with the
// document glyph. One row per name and nothing per row but the name's bytes, so a
// folder of a million files stays quick to fill and to scroll, and small.

#include "platform/controls/FileNameList.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QStringList>

class TFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString name(int row) const { return m_names.text(row); }
    // Replaces every item at once (a reset, which also empties the view's selection).
    void setNames(FileNameList names);
    // The row of `name` compared without regard to case, -1 when absent.
    int find(const QString &name) const;

    static constexpr int ItemHeight = 16;

private:
    static QIcon documentGlyph();

    FileNameList m_names;
    QIcon m_glyph;
};

// Sorts names without regard to case, ties broken by the exact text so that the order is always the same.
void sortFileNames(QStringList &names);
