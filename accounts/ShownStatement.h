#pragma once
#include <QString>
#include <QtGlobal>

class Query;

// The scratch statement a window shows, known by the first and last row id
// of its lines. Row ids are never given twice, a build replaces the lines
// and the summary row together, and nothing removes single lines: the
// other program's build gives every line a new id above all ids before,
// and emptying leaves none, so the scratch tables hold the statement shown
// exactly while their first and last line keep their ids.
class ShownStatement {
public:
    static inline const QString ReplacedMessage =
        QStringLiteral("对账数据已被另一个程序重新统计，请重新点“查询统计”。");

    // The lines the grid's query holds now.
    void take(const Query &grid);
    // Whether the scratch tables still hold them; inside the caller's
    // transaction, so that what it then writes is about this statement.
    bool stillHeld() const;

private:
    qint64 m_firstId = 0;
    qint64 m_lastId = 0;
};
