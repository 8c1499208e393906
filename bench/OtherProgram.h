#pragma once
// The other program on the same file, as the benchmarks play it.
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace bench {

// A second connection that inserts an announcement every 100 ms, as the
// other program's F2 would, waiting for the write lock up to 30 s, and
// keeps its longest wait: in all, and while the work named by during() runs.
class OtherProgram {
public:
    explicit OtherProgram(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 30000);
        m_thread = std::thread([this] { run(); });
    }
    ~OtherProgram() { stop(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        sqlite3_close(m_db);
    }
    int inserts() const { return m_inserts; }
    int refused() const { return m_refused; }
    double longestWait() const { return m_longest; }
    // Names the work that runs from now on; an insert counts for the work
    // named when it started.
    void during(const QString &work)
    {
        const std::lock_guard lock(m_mutex);
        m_work = work;
    }
    double longestWait(const QString &work) const
    {
        const std::lock_guard lock(m_mutex);
        return m_longestIn.value(work);
    }
    // The inserts that started while work ran.
    int insertsDuring(const QString &work) const
    {
        const std::lock_guard lock(m_mutex);
        return m_insertsIn.value(work);
    }

private:
    void run()
    {
        while (!m_stop) {
            QString work;
            {
                const std::lock_guard lock(m_mutex);
                work = m_work;
            }
            const auto started = std::chrono::steady_clock::now();
            const int rc = sqlite3_exec(m_db, "insert into x_yyb(nr,bz,drq) values('请张三取药','N','2026-01-01')",
                                        nullptr, nullptr, nullptr);
            const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (rc == SQLITE_OK)
                ++m_inserts;
            else
                ++m_refused;
            m_longest = std::max(m_longest.load(), waited);
            {
                const std::lock_guard lock(m_mutex);
                m_longestIn[work] = std::max(m_longestIn.value(work), waited);
                ++m_insertsIn[work];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    sqlite3 *m_db = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_inserts{0};
    std::atomic<int> m_refused{0};
    std::atomic<double> m_longest{0};
    mutable std::mutex m_mutex;
    QString m_work;
    QHash<QString, double> m_longestIn;
    QHash<QString, int> m_insertsIn;
};

} // namespace bench
