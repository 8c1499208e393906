/*
 * Shows the progress of long work in a window that appears only after half a second. The
 * constructor starts a clock and a 100 ms timer whose ticks run refresh, which creates the window
 * once the delay has passed and then copies the shared done count into the label and the bar. Work
 * on the user-interface thread calls step, which runs pending events and reports whether "取消" was
 * pressed. waitStep calls refresh itself instead of relying on the timer. Without a QApplication
 * no window is ever made.
 */
#include "platform/ReportProgress.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Work that ends sooner than this never shows a window.
constexpr int ShowAfterMs = 500;
// The text and bar change at most this often, however often setDone is called.
constexpr int RefreshMs = 100;
} // namespace

const char *const ReportProgress::ObjectName = "ReportProgress";

ReportProgress::ReportProgress(const QString &title, std::function<QString(int)> label, int total, bool cancellable)
    : m_title(title), m_label(std::move(label)), m_total(total), m_cancellable(cancellable)
{
    // The delay counts from construction, not from the first step.
    m_since.start();
    m_refresh.setInterval(RefreshMs);
    // The timer only fires while events are processed, which is why waitStep calls refresh
    // directly.
    QObject::connect(&m_refresh, &QTimer::timeout, [this] { refresh(); });
    m_refresh.start();
}

ReportProgress::ReportProgress(const QString &title, const QString &doing, int pages)
    : ReportProgress(
          title, [doing, pages](int done) { return QStringLiteral("%1，已完成 %2 / %3 页……").arg(doing).arg(done).arg(pages); },
          pages, true)
{
}

ReportProgress::~ReportProgress() = default;

void ReportProgress::show()
{
    // Without widgets (a program with no windows) there is nothing to show.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The parent is whichever window is active at that moment; m_window owns the dialog.
    m_window = std::make_unique<QDialog>(QApplication::activeWindow());
    m_window->setObjectName(QLatin1String(ObjectName));
    m_window->setWindowTitle(m_title);
    m_window->setWindowModality(Qt::ApplicationModal);
    // Closing it would leave the work running unseen.
    m_window->setWindowFlags(m_window->windowFlags() & ~Qt::WindowCloseButtonHint);
    auto *column = new QVBoxLayout(m_window.get());
    m_text = new QLabel(m_window.get());
    column->addWidget(m_text);
    m_bar = new QProgressBar(m_window.get());
    // A total of 0 gives a 0 to 0 range, which QProgressBar draws as a busy indicator.
    m_bar->setRange(0, m_total);
    m_bar->setMinimumWidth(320);
    column->addWidget(m_bar);
    if (m_cancellable) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        auto *cancel = new QPushButton(QStringLiteral("取消"), m_window.get());
        cancel->setObjectName(QStringLiteral("cancel"));
        // Pressing the button only sets the flag; the work sees it at its next step and stops
        // itself.
        QObject::connect(cancel, &QPushButton::clicked, [this] { m_cancelled = true; });
        row->addWidget(cancel);
        column->addLayout(row);
    }
    // Esc stops the work as the button does; it never just hides the window.
    QObject::connect(m_window.get(), &QDialog::rejected, [this] {
        if (m_cancellable)
            m_cancelled = true;
        if (m_window)
            m_window->show();
    });
    m_window->show();
}

void ReportProgress::refresh()
{
    if (!m_window && m_since.elapsed() >= ShowAfterMs)
        show();
    if (!m_window)
        return;
    // m_done is atomic because another thread may set it; it is read once so the text and the bar
    // agree.
    const int done = m_done.load();
    m_text->setText(m_label(done));
    if (m_total > 0)
        m_bar->setValue(std::min(done, m_total));
}

void ReportProgress::waitStep(int done)
{
    setDone(done);
    refresh();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

bool ReportProgress::step(int done)
{
    setDone(done);
    // Until the window shows, clicks wait for the end of the work; once it
    // shows it keeps them from every other window.
    QCoreApplication::processEvents(m_window ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !m_cancelled;
}
