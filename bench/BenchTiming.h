#pragma once
// Timings shared by the benchmark programs.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// Benchmarks need no screen unless the caller asks for one; call before the
// application object is made.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A figure is worth printing only if the work it names was done. Each
// unmet expectation is said on the error output at once; the program then
// ends with exitStatus() non-zero.
inline int &unmetExpectations()
{
    static int unmet = 0;
    return unmet;
}

inline bool expect(bool done, const QString &what)
{
    if (!done) {
        QTextStream(stderr) << "NOT MEASURED: " << what << Qt::endl;
        ++unmetExpectations();
    }
    return done;
}

inline int exitStatus() { return unmetExpectations() == 0 ? 0 : 1; }

// A new file for each run, so that no run meets what an earlier one wrote
// (and a question whether to replace it).
class FreshFiles {
public:
    // pattern holds %1 for the run's number, e.g. "/tmp/x/对账单%1.xls".
    explicit FreshFiles(QString pattern) : m_pattern(std::move(pattern)) {}
    QString next()
    {
        m_files << m_pattern.arg(m_files.size() + 1);
        QFile::remove(m_files.last());
        return m_files.last();
    }
    // The size of each file, "1234, 1234 bytes"; a run that wrote none is not measured.
    QString sizes() const
    {
        QStringList sizes;
        for (const QString &file : m_files) {
            const qint64 size = QFileInfo(file).size();
            expect(size > 0, QStringLiteral("no file written: ") + file);
            sizes << QString::number(size);
        }
        return sizes.join(QStringLiteral(", ")) + QStringLiteral(" bytes");
    }

private:
    QString m_pattern;
    QStringList m_files;
};

inline double secondsOf(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

// Starts the process's peak resident memory afresh from what it holds now.
inline void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A memory figure of the process in MiB: "VmHWM" the peak since the start or
// the last reset, "VmRSS" what it holds now.
inline double memoryMiB(const QByteArray &figure)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(figure + ':'))
            return line.mid(figure.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

inline double peakMemoryMiB() { return memoryMiB("VmHWM"); }

// The measured durations of one step, in seconds unless the caller keeps
// another unit (summary() says seconds).
class Timings {
public:
    Timings() = default;
    explicit Timings(std::vector<double> values) : m_seconds(std::move(values)) {}
    void add(double seconds) { m_seconds.push_back(seconds); }
    int count() const { return int(m_seconds.size()); }
    double median() const
    {
        const std::vector<double> s = sorted();
        const std::size_t mid = s.size() / 2;
        return s.empty() ? 0 : s.size() % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
    }
    double best() const { return m_seconds.empty() ? 0 : *std::min_element(m_seconds.begin(), m_seconds.end()); }
    double worst() const { return m_seconds.empty() ? 0 : *std::max_element(m_seconds.begin(), m_seconds.end()); }
    // "median 0.123 s (best 0.100 s, worst 0.150 s over 5 runs)"
    QString summary() const
    {
        return QStringLiteral("median %1 s (best %2 s, worst %3 s over %4 runs)")
            .arg(median(), 0, 'f', 3)
            .arg(best(), 0, 'f', 3)
            .arg(worst(), 0, 'f', 3)
            .arg(count());
    }

private:
    std::vector<double> sorted() const
    {
        std::vector<double> s = m_seconds;
        std::sort(s.begin(), s.end());
        return s;
    }
    std::vector<double> m_seconds;
};

// Runs action runs times, each after the untimed prepare, and times the action alone.
inline Timings timeRuns(int runs, const std::function<void()> &action, const std::function<void()> &prepare = {})
{
    Timings timings;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        action();
        timings.add(secondsOf(timer));
    }
    return timings;
}

} // namespace bench
