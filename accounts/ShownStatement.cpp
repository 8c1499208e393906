#include "accounts/ShownStatement.h"

#include "core/DataMod.h"
#include "core/SqliteStatement.h"

#include <algorithm>
#include <limits>

void ShownStatement::take(const Query &grid)
{
    const qint64 lines = grid.isOpen() ? grid.recordCount() : 0;
    m_firstId = std::numeric_limits<qint64>::max();
    m_lastId = std::numeric_limits<qint64>::min();
    const int column = grid.fieldIndex(QStringLiteral("iid"));
    for (int row = 0; row < lines; ++row) {
        const qint64 id = grid.value(row, column).toLongLong();
        m_firstId = std::min(m_firstId, id);
        m_lastId = std::max(m_lastId, id);
    }
    if (lines == 0)
        m_firstId = m_lastId = 0;
}

bool ShownStatement::stillHeld() const
{
    // Each bound on its own is one step down the row id's tree; together in
    // one select, or with a count, SQLite reads every line.
    SqliteStatement bounds(TDemoDM::connectionName(),
                           QStringLiteral("select ifnull((select min(iid) from x_cwmxb),0), "
                                          "ifnull((select max(iid) from x_cwmxb),0)"));
    bounds.next();
    return bounds.integer(0) == m_firstId && bounds.integer(1) == m_lastId;
}
