#pragma once

// Timing helpers of the benchmarks: one run in milliseconds, the median of several, and a
// repaint of a whole window as its next paint would make it.

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace Timing {

inline double msOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(msOf(work));
    return median(std::move(times));
}

// Paints the whole window now, as a repaint of every pixel of it would.
inline void paint(QWidget &window)
{
    static QImage target;
    if (target.size() != window.size())
        target = QImage(window.size(), QImage::Format_RGB32);
    window.render(&target);
}

} // namespace Timing
