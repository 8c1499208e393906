#pragma once
#include "core/SqliteStatement.h"

#include <vector>

// A run of rows copied out of a statement (numbers, and the bytes of texts
// and blobs), so that other threads can store them while the statement
// steps on; they never touch the statement.
class RowBatch {
public:
    explicit RowBatch(int columns = 0) : m_columns(columns) {}

    void clear();
    // Copies the statement's current row.
    void add(const SqliteStatement &statement);
    int rows() const { return m_columns == 0 ? 0 : int(m_cells.size() / size_t(m_columns)); }
    SqliteValue value(int row, int column) const;

private:
    struct Cell {
        int kind = 0;
        quint32 size = 0; // bytes of a text or blob
        union {
            qint64 integer;
            double real;
            quint64 offset; // of a text's or blob's bytes
        };
    };

    int m_columns = 0;
    std::vector<Cell> m_cells;
    std::vector<char> m_bytes;
};
