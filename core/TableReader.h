#pragma once
#include "core/ColumnTable.h"

class SqliteStatement;

// Reads every row of a statement into a ColumnTable. This thread steps the
// statement and copies the rows out in batches; past the first batch, two
// worker threads store the batches meanwhile, each always the same columns,
// so every column keeps the rows' order. The workers never touch the
// statement and are joined before read() returns or throws. The window may
// paint meanwhile (LongWork::pulse).
class TableReader {
public:
    static ColumnTable read(SqliteStatement &statement);
};
