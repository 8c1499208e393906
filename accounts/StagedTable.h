#pragma once
#include <QString>

// Rows bound for one table of the file, written first into a copy of that
// table in a database that belongs to this connection alone, then moved into the
// table in one step inside the caller's write transaction. Writing a million
// rows one by one takes seconds; the other program waits only for the move,
// in which SQLite copies the records as they are.
//
// The staged rows are numbered after every row id the table has given, so a
// moved row never takes an id used before. Should the other program number
// rows of the table meanwhile, the move numbers them anew, in their order.
// The copy is dropped, or at least emptied, with the object, after a
// failure too.
class StagedTable {
public:
    explicit StagedTable(const QString &table);
    ~StagedTable();
    StagedTable(const StagedTable &) = delete;
    StagedTable &operator=(const StagedTable &) = delete;

    // The copy, to insert into: the table's own columns.
    const QString &name() const { return m_staged; }

    // Groups the rows a caller inserts into the copy, one by one, in short
    // transactions of the copy alone: the window paints between them, never
    // inside one. An unfinished group is rolled back with the object.
    class Batches {
    public:
        Batches() = default;
        ~Batches();
        Batches(const Batches &) = delete;
        Batches &operator=(const Batches &) = delete;
        // Before each row's insert.
        void beforeRow();
        // Commits the last group.
        void finish();

    private:
        bool m_open = false;
        int m_rows = 0;
    };

    // Moves the staged rows into the table; inside a write transaction.
    void moveIntoTable();

private:
    // The highest row id the table has given, by the sequence or its rows.
    qint64 lastIdGiven() const;

    QString m_table;
    QString m_schema;
    QString m_staged;
    qint64 m_lastId = 0;
};
