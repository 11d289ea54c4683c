#pragma once

// The preview panel of the save-picture dialog: the picture a file holds,
// scaled to fit, with its size below, or nothing for a file that is no picture.

#include <QWidget>

class QLabel;

class PicturePreview : public QWidget {
    Q_OBJECT

public:
    explicit PicturePreview(QWidget *parent = nullptr);

    void showFile(const QString &path);
    bool hasPicture() const { return m_hasPicture; }
    QString sizeText() const;

private:
    void clear();

    QLabel *m_picture;
    QLabel *m_size;
    bool m_hasPicture = false;
};
