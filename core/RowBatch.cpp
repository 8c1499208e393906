/*
 * Copies statement rows into flat storage: one Cell per column in row order, with numbers held in
 * the cell and other bytes appended to one shared buffer.
 */
#include "core/RowBatch.h"

#include <sqlite3.h>

void RowBatch::clear()
{
    m_cells.clear();
    m_bytes.clear();
}

void RowBatch::add(const SqliteStatement &statement)
{
    for (int column = 0; column < m_columns; ++column) {
        const SqliteValue value = statement.value(column);
        Cell cell;
        cell.kind = value.kind;
        switch (value.kind) {
        case SQLITE_INTEGER:
            cell.integer = value.integer;
            break;
        case SQLITE_FLOAT:
            cell.real = value.real;
            break;
        default:
            // The offset is taken before the append, so it points at this value's first byte; an
            // empty value gets size 0.
            cell.offset = m_bytes.size();
            cell.size = quint32(value.bytes.size());
            m_bytes.insert(m_bytes.end(), value.bytes.begin(), value.bytes.end());
            break;
        }
        m_cells.push_back(cell);
    }
}

SqliteValue RowBatch::value(int row, int column) const
{
    // Rows sit back to back: with 4 columns, row 2 column 1 is cell 9. The returned bytes point
    // into m_bytes, so they last only until the next add or clear.
    const Cell &cell = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    SqliteValue value;
    value.kind = cell.kind;
    switch (cell.kind) {
    case SQLITE_INTEGER:
        value.integer = cell.integer;
        break;
    case SQLITE_FLOAT:
        value.real = cell.real;
        break;
    default:
        value.bytes = std::string_view(m_bytes.data() + cell.offset, cell.size);
        break;
    }
    return value;
}
