#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;

// The progress window of long work: laying a report out, saving, printing
// and exporting it, or waiting for the other program. It shows once the
// work has taken half a second, with what is done so far and, for work that
// can stop, a "取消" button; while it lives the windows keep painting.
// Input other than the button waits until the work ends.
class ReportProgress {
public:
    // label turns the number done into the window's text; total 0 means
    // the end is not known beforehand.
    ReportProgress(const QString &title, std::function<QString(int done)> label, int total, bool cancellable);
    // Work over pages that can stop: "<doing>，已完成 3 / 200 页……".
    ReportProgress(const QString &title, const QString &doing, int pages);
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    // From any thread: how much is done.
    void setDone(int done) { m_done.store(done); }
    int done() const { return m_done.load(); }
    // For work on the user-interface thread, after each piece: lets the
    // windows paint and the button be pressed; false once it was.
    bool step(int done);
    bool cancelled() const { return m_cancelled; }
    // For a wait on the user-interface thread during which none of this
    // program's timers may run (closing the connection): the window shows
    // and repaints from the waiting loop itself; all input waits.
    void waitStep(int done);
    // step() for the page loops of ReportFiles and PreparedReport.
    std::function<bool(int)> stepper()
    {
        return [this](int done) { return step(done); };
    }

    // The window's object name, for finding it.
    static const char *const ObjectName;

private:
    void refresh();
    void show();

    QString m_title;
    std::function<QString(int)> m_label;
    int m_total;
    bool m_cancellable;
    bool m_cancelled = false;
    std::atomic<int> m_done{0};
    QElapsedTimer m_since;
    QTimer m_refresh;
    std::unique_ptr<QDialog> m_window;
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
};
