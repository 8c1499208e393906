#include "platform/ReportPreparation.h"

#include "platform/PreparedReport.h"
#include "platform/ReportTemplate.h"

#include "platform/ReportProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <malloc.h>

namespace {

QString progressText(int pages) { return QStringLiteral("正在生成报表，已生成 %1 页……").arg(pages); }

// The thread that lays reports out lives as long as the program: the fonts a
// layout holds belong to the thread that made it and would go with it.
class LayoutThread {
public:
    static QObject *context()
    {
        static LayoutThread instance;
        return instance.m_context;
    }

private:
    LayoutThread()
    {
        m_thread.setObjectName(QStringLiteral("ReportLayout"));
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
        qAddPostRoutine(&LayoutThread::stop);
    }
    static void stop()
    {
        QThread *thread = instanceThread();
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }
    static QThread *instanceThread()
    {
        QObject *c = context();
        return c ? c->thread() : nullptr;
    }

    QThread m_thread;
    QObject *m_context = nullptr;
};

// Layout and PDF output build large buffers page after page. By default the
// C library gives such memory back to the system at every free and asks for
// it again at the next page, which took more time than the painting itself.
void keepWorkingMemory()
{
    static const bool set = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(set);
}

} // namespace

std::unique_ptr<PreparedReport> prepareOffTheUserInterface(const ReportTemplate &reportTemplate,
                                                           const ReportData &data)
{
    return prepareOffTheUserInterface(reportTemplate, data, reportTemplate.paper());
}

std::unique_ptr<PreparedReport> prepareOffTheUserInterface(const ReportTemplate &reportTemplate,
                                                           const ReportData &data, const ReportPaper &paper)
{
    keepWorkingMemory();
    std::unique_ptr<PreparedReport> prepared;
    std::exception_ptr failure;
    // Laid out pages are counted from the layout thread.
    ReportProgress progress(QStringLiteral("生成报表"), progressText, 0, false);
    QThread *userInterface = QThread::currentThread();

    QEventLoop loop;
    QMetaObject::invokeMethod(LayoutThread::context(), [&] {
        try {
            prepared = std::make_unique<PreparedReport>(reportTemplate, data, paper,
                                                        [&progress](int count) { progress.setDone(count); });
            prepared->moveToThread(userInterface);
        } catch (...) {
            failure = std::current_exception();
            prepared.reset();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Input waits: a second click must not start a second print meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (failure)
        std::rethrow_exception(failure);
    return prepared;
}
