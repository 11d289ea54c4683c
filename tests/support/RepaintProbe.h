#pragma once

// Watches the main window from outside the program, as a user sees it: the repaint_probe process
// resizes the window by one pixel, again and again, and the X server tells it (XDamage) when the
// window has painted again. The suite marks when the work it measures starts and ends, and reads
// how long each resize made meanwhile waited for its paint. Needs REPAINT_PROBE, the probe's path.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <qwindowdefs.h>

// The monotonic clock that the probe's times are on (steady_clock is CLOCK_MONOTONIC in both).
inline double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The times the probe measured. A resize counts for the command when the window had its new size
// while the command ran: a suite's own set-up may hold the window's thread (writing its files
// there), and a resize made then, answered once that setup lets go, tells nothing of the command.
// For the same reason the probe's lines pile up in the pipe meanwhile: a settled window is one that
// answered resizes made after it was asked, not lines read late.
class RepaintProbe {
public:
    explicit RepaintProbe(WId window)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        m_process.start(QStringLiteral(REPAINT_PROBE), {QString::number(window)});
    }
    ~RepaintProbe()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Once the window has answered a few resizes made from now on.
    bool settled()
    {
        const double from = nowMs();
        return QTest::qWaitFor([this, from] { return answeredSince(from) >= 3; }, 10000);
    }
    void setDuringCommand(bool during) { (during ? m_commandStart : m_commandEnd) = nowMs(); }
    // In milliseconds; a paint that never came counts as a second. A resize that the window
    // manager did not carry out tells nothing of the program.
    QList<double> duringCommand() const
    {
        QList<double> times;
        for (const Sample &sample : m_samples)
            if (sample.resizedAt >= m_commandStart && sample.resizedAt <= m_commandEnd)
                times << sample.ms;
        return times;
    }

private:
    struct Sample {
        double ms;
        double resizedAt;
    };

    void read()
    {
        while (m_process.canReadLine()) {
            const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
            if (fields.size() == 2)
                m_samples.append({fields[0] == "none" ? 1000.0 : fields[0].toDouble(), fields[1].toDouble()});
        }
    }

    int answeredSince(double from) const
    {
        return int(std::count_if(m_samples.begin(), m_samples.end(),
            [from](const Sample &sample) { return sample.resizedAt >= from && sample.ms < 1000; }));
    }

    QProcess m_process;
    QList<Sample> m_samples;
    double m_commandStart = 0;
    double m_commandEnd = 0;
};

inline QString describe(const QList<double> &times)
{
    QStringList shown;
    for (double time : times)
        shown << QString::number(time, 'f', 0);
    return shown.join(QLatin1Char(' '));
}
