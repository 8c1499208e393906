#include "accounts/ShownStatement.h"

#include "core/DataMod.h"
#include "core/SqliteStatement.h"

#include <algorithm>
#include <limits>

void ShownStatement::take(const Query &grid)
{
    m_lines = grid.isOpen() ? grid.recordCount() : 0;
    m_firstId = std::numeric_limits<qint64>::max();
    m_lastId = std::numeric_limits<qint64>::min();
    const int column = grid.fieldIndex(QStringLiteral("iid"));
    for (int row = 0; row < m_lines; ++row) {
        const qint64 id = grid.value(row, column).toLongLong();
        m_firstId = std::min(m_firstId, id);
        m_lastId = std::max(m_lastId, id);
    }
    if (m_lines == 0)
        m_firstId = m_lastId = 0;
}

bool ShownStatement::stillHeld() const
{
    SqliteStatement lines(TDemoDM::connectionName(),
                          QStringLiteral("select count(*), ifnull(min(iid),0), ifnull(max(iid),0) from x_cwmxb"));
    lines.next();
    return lines.integer(0) == m_lines && lines.integer(1) == m_firstId && lines.integer(2) == m_lastId;
}
