/*
 * Reads all rows of a SqliteStatement into a ColumnTable, storing values column by column on two
 * worker threads while the calling thread keeps stepping. Rows are copied into RowBatch objects of
 * up to 2048 rows each. A ring of four batches lets the reader fill one while the workers store
 * earlier ones; each worker stores every batch in publish order, taking alternate columns. A
 * result of fewer than 2048 rows is stored on the calling thread and no threads start.
 */
#include "core/TableReader.h"

#include "core/LongWork.h"
#include "core/RowBatch.h"
#include "core/SqliteStatement.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int BatchRows = 2048;
constexpr int Workers = 2;
// Batches in flight: the statement steps on while the workers store.
constexpr int Batches = 4;
// LongWork::pulse is called every 1024 rows read, counted across batches.
constexpr int RowsBetweenPulses = 1024;

// Fills the batch with the next rows; false once the statement has no more.
bool fill(RowBatch &batch, SqliteStatement &statement, int &rowsRead)
{
    batch.clear();
    while (batch.rows() < BatchRows) {
        // false can come after rows were added: the last batch is then partly filled and must
        // still be stored.
        if (!statement.next())
            return false;
        batch.add(statement);
        if (++rowsRead % RowsBetweenPulses == 0)
            LongWork::pulse();
    }
    return true;
}

void appendAll(ColumnTable &table, const RowBatch &batch)
{
    for (int column = 0; column < table.columnCount(); ++column)
        table.append(batch, column);
    table.addRows(batch.rows());
}

// Worker threads that store the published batches, in order; a batch is
// filled again only once every worker has stored it.
class Pipeline {
public:
    Pipeline(ColumnTable &table, RowBatch &&first) : m_table(table)
    {
        // All four batches get the table's column count; the first, already filled, is moved into
        // slot 0 and published before any worker starts.
        m_batches.fill(RowBatch(table.columnCount()));
        m_batches[0] = std::move(first);
        publish();
        try {
            for (int worker = 0; worker < Workers; ++worker)
                m_threads.emplace_back([this, worker] { work(worker); });
        } catch (...) {
            // When starting a thread throws, the threads already running are stopped and joined
            // before the exception leaves, since no destructor runs for a half-built object.
            stop();
            throw;
        }
    }
    ~Pipeline() { stop(); }
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    // The next batch to fill, once no worker reads it any more.
    RowBatch &nextBatch()
    {
        std::unique_lock lock(m_mutex);
        // Slot published % 4 is reused only after the slowest worker has stored the batch four
        // places back. Example: with 4 published, slot 0 is free once both entries of m_done
        // exceed 0.
        m_changed.wait(lock, [&] { return m_failure || slowestDone() > m_published - Batches; });
        rethrowFailure();
        return m_batches[size_t(m_published % Batches)];
    }

    // Hands the batch from nextBatch() to the workers.
    void publish()
    {
        // The batch's rows are added to the table before the count is raised and the workers are
        // woken.
        m_table.addRows(m_batches[size_t(m_published % Batches)].rows());
        {
            const std::lock_guard lock(m_mutex);
            ++m_published;
        }
        m_changed.notify_all();
    }

    // Waits until every batch is stored; throws what a worker threw.
    void finish()
    {
        // stop() sets m_ended, but workers still store every batch already published before they
        // return, so after the join all published rows are in.
        stop();
        rethrowFailure();
    }

private:
    qint64 slowestDone() const { return *std::min_element(m_done.begin(), m_done.end()); }

    void rethrowFailure()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    void work(int worker)
    {
        for (qint64 next = 0;; ++next) {
            {
                std::unique_lock lock(m_mutex);
                // A worker leaves only when nothing new is published and the pipeline has ended,
                // or when any worker failed.
                m_changed.wait(lock, [&] { return m_published > next || m_ended || m_failure; });
                if (m_published <= next || m_failure)
                    return;
            }
            const RowBatch &batch = m_batches[size_t(next % Batches)];
            try {
                // Worker 0 stores columns 0, 2, 4 and so on, worker 1 columns 1, 3 and so on; with
                // 5 columns, worker 0 takes three and worker 1 takes two.
                for (int column = worker; column < m_table.columnCount(); column += Workers)
                    m_table.append(batch, column);
            } catch (...) {
                // The failure is kept and wakes the reader, which rethrows it, and the other
                // worker, which returns at its next wait.
                const std::lock_guard lock(m_mutex);
                m_failure = std::current_exception();
                m_changed.notify_all();
                return;
            }
            {
                const std::lock_guard lock(m_mutex);
                // m_done counts batches stored, so it becomes next + 1 once batch next is stored.
                m_done[size_t(worker)] = next + 1;
            }
            m_changed.notify_all();
        }
    }

    ColumnTable &m_table;
    std::array<RowBatch, Batches> m_batches;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_published = 0;
    std::array<qint64, Workers> m_done{};
    bool m_ended = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};

} // namespace

ColumnTable TableReader::read(SqliteStatement &statement)
{
    ColumnTable table;
    table.start(statement);
    int rowsRead = 0;
    RowBatch first(table.columnCount());
    // The first fill returning false means every row fits in one batch.
    if (!fill(first, statement, rowsRead)) {
        appendAll(table, first);
        table.finish();
        return table;
    }
    // When stepping throws below, the Pipeline destructor stops and joins the workers.
    Pipeline pipeline(table, std::move(first));
    bool more = true;
    while (more) {
        RowBatch &batch = pipeline.nextBatch();
        more = fill(batch, statement, rowsRead);
        pipeline.publish();
    }
    pipeline.finish();
    table.finish();
    return table;
}
