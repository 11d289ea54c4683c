#pragma once

// A temporary folder for one test, with helpers that create real files and folders in it.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

class TestDir : public QTemporaryDir {
public:
    TestDir();
    // Also removes the entries whose names are not UTF-8, which QTemporaryDir cannot name.
    ~TestDir();
    TestDir(const TestDir &) = delete;
    TestDir &operator=(const TestDir &) = delete;

    // Absolute path of `relative` inside this folder (no trailing slash).
    QString path(const QString &relative = {}) const;

    // Creates the folder `relative` and its parents; returns its absolute path.
    QString makeDir(const QString &relative) const;

    // Creates (or replaces) the file `relative` with `contents`; returns its absolute path.
    QString makeFile(const QString &relative, const QByteArray &contents = {}) const;

    // The same for a name given as the system's bytes, which need not be UTF-8 ("caf\xE9.jpg");
    // returns the path as the program's text (FileNames.h).
    QString makeFileNamed(const QByteArray &relative, const QByteArray &contents = {}) const;
    QString makeDirNamed(const QByteArray &relative) const;

    // Writes `image` to `relative` in the format given by the extension (BMP, ICO, PNG, ...) through Qt.
    QString makeImage(const QString &relative, const QImage &image) const;

    // A test picture of the given size: a gradient with a few shapes.
    static QImage pattern(int width, int height);
};
