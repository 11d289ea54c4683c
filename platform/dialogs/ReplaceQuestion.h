#pragma once

// The question asked before a copy or a move puts a file where a different one already has its
// name: both pictures side by side, each with its size in bytes, its size in pixels and its
// modification date, and the answers "Replace", "Keep both" and "Skip", with a box that gives
// the same answer for the rest of the command. Cameras number their photos alike on every card,
// so two different photos meeting under one name is common; the user must see which is which.

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QSize>

class QCheckBox;
class QLabel;

class ReplaceQuestion : public QDialog {
    Q_OBJECT

public:
    enum class Answer { Replace, KeepBoth, Skip };
    struct Choice {
        Answer answer = Answer::Skip;
        bool forAll = false;
    };

    // What the question shows of one file.
    struct Side {
        QString path;
        qint64 bytes = -1; // -1: its size could not be read
        QDateTime modified;
        QSize pixels; // invalid for a file that is no picture the loader reads
        QImage picture; // drawn at the question's size, as a pane's preview draws it
    };

    // The side of `path`: its picture decoded at the question's size only. Any thread (a job's
    // worker describes both files before it asks); never raises: what cannot be read is left out.
    static Side describe(const QString &path);

    // Asks on the window's thread. Closing the question skips the file. `toTrash` says whether
    // the file replaced would go to the Trash or, on a volume without one, be gone for good.
    static Choice ask(const Side &existing, const Side &incoming, bool toTrash, QWidget *parent = nullptr);

    ReplaceQuestion(const Side &existing, const Side &incoming, bool toTrash, QWidget *parent = nullptr);
    Choice choice() const;

    // The largest side of a picture in the question, in pixels.
    static constexpr int PictureSide = 160;

private:
    QWidget *sideBox(const Side &side, const QString &caption, const QString &prefix);
    void answer(Answer answer);

    QCheckBox *m_forAll;
    Answer m_answer = Answer::Skip;
};
