#pragma once
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class RowBatch;
class SqliteStatement;

// The rows of a select, kept column by column: numbers as numbers, texts
// once per distinct text with a small number per cell (names, dates and
// units repeat), and a QVariant per cell only in a column whose values
// change kind. A million rows of 24 columns take about a hundred bytes a row.
// Values read back exactly as the Qt SQLite driver reads them.
class ColumnTable {
public:
    ColumnTable();
    ~ColumnTable();
    ColumnTable(ColumnTable &&) noexcept;
    ColumnTable &operator=(ColumnTable &&) noexcept;

    // Forgets the rows and takes the columns of the statement.
    void start(const SqliteStatement &statement);
    // Appends one column of the batch's rows. Different columns may be
    // appended by different threads at once; addRows counts the rows after.
    void append(const RowBatch &batch, int column);
    void addRows(int rows) { m_rows += rows; }
    // Done appending: the look-up tables of the load are freed.
    void finish();

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    QStringList names() const { return m_names; }
    // The kind the driver reports: the declared type, else the first row's.
    QMetaType type(int column) const;
    // The column's type as its table declares it; empty for an expression.
    QString declaredType(int column) const;
    QVariant value(int row, int column) const;

    // The rows' order sorted by one column (stable, nulls first, numbers by
    // value, texts by the locale); descending reverses the comparison.
    QVector<int> sortedOrder(int column, bool descending) const;

private:
    struct Column;
    std::vector<std::unique_ptr<Column>> m_columns;
    QStringList m_names;
    int m_rows = 0;
};
