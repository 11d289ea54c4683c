#pragma once

// The names of a file list, kept as one block of the names' bytes (UTF-8 for nearly every
// name, see FileNames.h) with an end offset per name: a million names cost their bytes and
// one offset each, not an object apiece, and a name becomes a QString only when it is shown
// or asked for.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class FileNameList {
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QByteArrayView(m_text.constData() + start, m_ends[size_t(i)] - start);
    }
    QString text(qsizetype i) const;

    void append(QByteArrayView name);
    // Sorts without regard to case, ties broken by the exact text, so the order is always the
    // same: the order of sortFileNames.
    void sortCaseBlind();
    // Gives back memory reserved while the list grew.
    void squeeze();

private:
    QByteArray m_text;
    std::vector<qsizetype> m_ends;
};
