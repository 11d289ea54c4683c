/*
 * A worker's run() scans the folder and appends accepted names to one shared buffer, while another
 * thread reads what has arrived under the same mutex. An atomic entry counter, raised even for
 * names left out, lets silentFor() judge progress without that lock. The error is stored before
 * the outcome is finished.
 */
#include "platform/sysutils/FolderRead.h"

#include "platform/sysutils/FindFiles.h"

FolderRead::FolderRead(QString folder, Filter filter, quint64 generation)
    : m_folder(std::move(folder))
    , m_filter(std::move(filter))
    , m_generation(generation)
{
    m_sinceSeen.start();
}

void FolderRead::run(const std::function<void()> &whenRead)
{
    try {
        FolderScan scan(m_folder);
        ++m_entriesSeen; // the folder opened: the volume answers
        while (!m_cancelled && scan.next()) {
            ++m_entriesSeen;
            if (const int mark = m_filter(scan); mark >= 0)
                keep(scan.name(), mark);
        }
        if (whenRead && !m_cancelled)
            whenRead();
    } catch (...) {
        m_error = std::current_exception();
    }
    m_outcome.finish();
}

void FolderRead::keep(QByteArrayView name, int mark)
{
    const std::lock_guard lock(m_mutex);
    m_text.append(name.data(), name.size());
    // Offsets where names end: "ab" then "cde" give the text "abcde" and ends 2 and 5, so the
    // second name spans bytes 2 to 5.
    m_ends.push_back(m_text.size());
    m_marks.push_back((signed char)mark);
}

qsizetype FolderRead::arrived() const
{
    const std::lock_guard lock(m_mutex);
    return qsizetype(m_ends.size());
}

// `take` runs with the mutex held, so it must not call arrived(), and it must copy a name it wants
// to keep, as a later append may move the buffer.
void FolderRead::forEachArrived(qsizetype from, const std::function<void(QByteArrayView, int)> &take) const
{
    const std::lock_guard lock(m_mutex);
    for (qsizetype i = from; i < qsizetype(m_ends.size()); ++i) {
        const qsizetype start = i == 0 ? 0 : m_ends[size_t(i - 1)];
        take(QByteArrayView(m_text.constData() + start, m_ends[size_t(i)] - start), m_marks[size_t(i)]);
    }
}

bool FolderRead::silentFor(int ms)
{
    const quint64 seen = m_entriesSeen;
    if (seen != m_lastSeen || m_outcome.finished()) {
        m_lastSeen = seen;
        m_sinceSeen.restart();
        return false;
    }
    return m_sinceSeen.elapsed() >= ms;
}
