#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// How the benchmark programs time and print a figure, one line each on standard output:
//   NAME: ours X ms, baseline Y ms, ratio Z
// and anything odd on standard error.
namespace figures {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Two decimals; more for what takes well under a tenth of a millisecond.
inline QString formatMs(double ms) { return QString::number(ms, 'f', ms >= 0.1 ? 2 : 4); }

inline void report(const QString& name, double ours, double baseline) {
    std::printf("%s: ours %s ms, baseline %s ms, ratio %.2f\n", qPrintable(name),
                qPrintable(formatMs(ours)), qPrintable(formatMs(baseline)),
                baseline > 0 ? ours / baseline : 0.0);
    std::fflush(stdout);
}

// A figure's two medians.
struct Figure {
    double ours = 0;
    double baseline = 0;
    double ratio() const { return baseline > 0 ? ours / baseline : 0; }
};

// How a figure is measured: `ours` (the program's or the engine's work) and `baseline` (raw
// SQLite doing the same) alternately, `reps` rounds of each, each answering the milliseconds of
// what it timed; with `warmUp` one round more comes first and is left out. Prints the figure's
// line and answers both medians.
inline Figure measureBoth(const QString& name, int reps, bool warmUp,
                          const std::function<double()>& ours,
                          const std::function<double()>& baseline) {
    std::vector<double> oursMs, baselineMs;
    for (int round = warmUp ? -1 : 0; round < reps; ++round) {
        const double o = ours();
        const double b = baseline();
        if (round < 0) continue;
        oursMs.push_back(o);
        baselineMs.push_back(b);
    }
    report(name, median(oursMs), median(baselineMs));
    return {median(oursMs), median(baselineMs)};
}

// The same, answering the median of ours.
inline double measure(const QString& name, int reps, bool warmUp,
                      const std::function<double()>& ours,
                      const std::function<double()>& baseline) {
    return measureBoth(name, reps, warmUp, ours, baseline).ours;
}

// The goals of a group of figures: each figure over its goal is remembered, and one line says
// whether all were met.
class Goals {
  public:
    void check(const QString& name, double ms, double goalMs) {
        if (goalMs > 0 && ms > goalMs)
            missed_ << QStringLiteral("%1 (%2 ms, goal %3 ms)").arg(name, formatMs(ms)).arg(goalMs);
    }
    // A goal on memory: the peak resident size in megabytes (negative: not read, not judged).
    void checkMb(const QString& name, double mb, double goalMb) {
        if (mb > goalMb)
            missed_ << QStringLiteral("%1 (%2 MB, goal %3 MB)")
                           .arg(name, QString::number(mb, 'f', 1))
                           .arg(goalMb);
    }
    // A goal on the ratio to the baseline.
    void checkRatio(const QString& name, const Figure& figure, double goalRatio) {
        if (figure.ratio() > goalRatio)
            missed_ << QStringLiteral("%1 (%2 × the baseline, goal %3 ×)")
                           .arg(name, QString::number(figure.ratio(), 'f', 2))
                           .arg(goalRatio);
    }
    void print(const char* heading) const {
        std::printf("%s: %s\n", heading,
                    missed_.isEmpty() ? "all met"
                                      : qPrintable(QStringLiteral("missed: ") +
                                                   missed_.join(QStringLiteral("; "))));
        std::fflush(stdout);
    }

  private:
    QStringList missed_;
};

inline void note(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

}  // namespace figures
