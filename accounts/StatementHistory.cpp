#include "accounts/StatementHistory.h"

#include "accounts/PreparedStatement.h"
#include "accounts/StagedTable.h"
#include "accounts/StatementBuilder.h"
#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/LookupProtocol.h"

#include <QScopeGuard>

#include <vector>

namespace {

// A stored day as a date; Null when empty.
QDate storedDay(const QVariant &stored) { return DbValues::toDay(stored.toString()); }

// A stored number; Null stays Null.
QVariant storedNumber(const QVariant &stored) { return stored.isNull() ? QVariant() : QVariant(stored.toDouble()); }

void execute(const QString &sql, const QVariantMap &params = {})
{
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->setParam(it.key(), it.value());
    q->execSql();
}

// A day column's stored value as it is written again, worked out once for
// a run of equal values: the days repeat from line to line.
class StoredDayColumn {
public:
    StoredDayColumn(const Query &lines, const char *name) : m_column(lines.fieldIndex(QString::fromLatin1(name))) {}
    const QVariant &at(const Query &lines, int row)
    {
        const QVariant stored = lines.value(row, m_column);
        if (!m_known || stored != m_stored) {
            m_known = true;
            m_stored = stored;
            const QDate day = storedDay(stored);
            m_written = day.isValid() ? QVariant(DbValues::day(day)) : QVariant();
        }
        return m_written;
    }

private:
    int m_column;
    bool m_known = false;
    QVariant m_stored;
    QVariant m_written;
};

void stageLines(const Query &lines, StatementProgress &progress, StagedTable &staged)
{
    PreparedStatement insert(
        QStringLiteral("insert into %1(khbh,khmc,drq,strdrq,djh,spmc,xhgg,dw,sl,dj,je,yfkje,qkje,bzsm,ksrq,jsrq)"
                       " values(:khbh,:khmc,:drq,:strdrq,:djh,:spmc,:xhgg,:dw,:sl,:dj,:je,:yfkje,:qkje,:bzsm,:ksrq,:jsrq)")
            .arg(staged.name()));
    struct Copied {
        int param;
        int column;
    };
    auto copied = [&](std::initializer_list<const char *> names) {
        std::vector<Copied> all;
        for (const char *name : names)
            all.push_back({insert.index(QString::fromLatin1(name)), lines.fieldIndex(QString::fromLatin1(name))});
        return all;
    };
    const std::vector<Copied> texts = copied({"khbh", "khmc", "strdrq", "djh", "spmc", "xhgg", "dw", "bzsm"});
    const std::vector<Copied> numbers = copied({"sl", "dj", "je", "yfkje", "qkje"});
    std::vector<std::pair<int, StoredDayColumn>> days;
    for (const char *day : {"drq", "ksrq", "jsrq"})
        days.emplace_back(insert.index(QString::fromLatin1(day)), StoredDayColumn(lines, day));
    const int count = lines.recordCount();
    progress.progress(0, count, 0);
    staged.write(count, [&](int row) {
        progress.progress(0, count, row + 1);
        for (const Copied &text : texts)
            insert.bind(text.param, DbValues::text(lines.value(row, text.column).toString()));
        for (auto &[param, day] : days)
            insert.bind(param, day.at(lines, row));
        for (const Copied &number : numbers)
            insert.bind(number.param, storedNumber(lines.value(row, number.column)));
        insert.exec();
    });
}

void copySummary(const Query &summary)
{
    Query *q = DemoDM->qins;
    q->close();
    q->setSql(QStringLiteral("insert into x_cwhzb_bak(khbh,khmc,lxr,lxdh,czhm,ksrq,jsrq,sqje,bqxsje,bqfkje,bqjyje,dzrq,"
                             "zdr,zdjh,bzsm)"));
    q->addSql(QStringLiteral(" values(:khbh,:khmc,:lxr,:lxdh,:czhm,:ksrq,:jsrq,:sqje,:bqxsje,:bqfkje,:bqjyje,:dzrq,"
                             ":zdr,:zdjh,:bzsm)"));
    for (const char *text : {"khbh", "khmc", "lxr", "lxdh", "czhm", "zdr", "bzsm"}) {
        const QString name = QString::fromLatin1(text);
        q->setParam(name, DbValues::text(summary.field(name).toString()));
    }
    for (const char *day : {"ksrq", "jsrq", "dzrq"}) {
        const QString name = QString::fromLatin1(day);
        const QDate date = storedDay(summary.field(name));
        q->setParam(name, date.isValid() ? QVariant(date) : QVariant());
    }
    for (const char *number : {"sqje", "bqxsje", "bqfkje", "bqjyje"}) {
        const QString name = QString::fromLatin1(number);
        q->setParam(name, storedNumber(summary.field(name)));
    }
    q->setParam(QStringLiteral("zdjh"), DbValues::text(QString()));
    q->execSql();
}

} // namespace

SavedStatement SavedStatement::current(const Query &list)
{
    SavedStatement statement;
    statement.id = list.field(QStringLiteral("iid")).toLongLong();
    statement.customerCode = list.fieldText(QStringLiteral("khbh"));
    statement.customerName = list.fieldText(QStringLiteral("khmc"));
    statement.start = list.field(QStringLiteral("ksrq"));
    statement.end = list.field(QStringLiteral("jsrq"));
    return statement;
}

void SavedStatement::bindLinesCondition(Query &query) const
{
    query.setParam(QStringLiteral("khbh"), customerCode);
    query.setParam(QStringLiteral("ksrq"), start);
    query.setParam(QStringLiteral("jsrq"), end);
}

namespace StatementHistory {

bool saveScratchStatement(const QString &linesSql, StatementProgress &progress)
{
    // Read and stage first, holding no lock; only the copying is one write
    // transaction.
    Query *summary = DemoDM->qcxbd;
    Query *lines = DemoDM->qcx;
    const auto closed = qScopeGuard([&] {
        summary->close();
        lines->close();
    });
    summary->close();
    summary->setSql(QStringLiteral("select * from x_cwhzb order by iid "));
    summary->open();
    if (summary->isEmpty())
        return false;
    lines->close();
    lines->setSql(linesSql);
    lines->open();
    // The built statement's own key, whatever the edits show by now.
    const QVariantMap key{{QStringLiteral("khmc"), summary->fieldText(QStringLiteral("khmc"))},
                          {QStringLiteral("ksrq"), summary->field(QStringLiteral("ksrq"))},
                          {QStringLiteral("jsrq"), summary->field(QStringLiteral("jsrq"))}};
    StagedTable staged(QStringLiteral("x_cwmxb_bak"));
    stageLines(*lines, progress, staged);
    inWriteTransaction([&] {
        execute(QStringLiteral("delete from x_cwmxb_bak where khmc= :khmc and ksrq= :ksrq and jsrq= :jsrq "), key);
        execute(QStringLiteral("delete from x_cwhzb_bak where khmc= :khmc and ksrq= :ksrq and jsrq= :jsrq "), key);
        staged.moveIntoTable();
        copySummary(*summary);
    });
    return true;
}

void emptyScratchStatement()
{
    inWriteTransaction([] {
        execute(QStringLiteral("delete from x_cwmxb "));
        execute(QStringLiteral("delete from x_cwhzb "));
    });
}

void listSaved(const QString &customerFilter, const QDate &from, const QDate &to)
{
    Query *q = DemoDM->qckhzcx;
    q->close();
    q->setSql(QStringLiteral("select * from x_cwhzb_bak where khmc like :khmc "));
    q->setParam(QStringLiteral("khmc"), likeContains(customerFilter));
    q->addSql(QStringLiteral(" and ksrq>= :rq0 "));
    q->setParam(QStringLiteral("rq0"), from);
    q->addSql(QStringLiteral(" and ksrq<= :rq1 "));
    q->setParam(QStringLiteral("rq1"), to);
    q->addSql(QStringLiteral(" order by iid "));
    q->open();
}

void showSavedLines()
{
    const Query *list = DemoDM->qckhzcx;
    Query *lines = DemoDM->qckmxcx;
    lines->close();
    if (!list->isOpen() || list->isEmpty())
        return;
    lines->setSql(QStringLiteral("select * from x_cwmxb_bak where") + SavedStatement::LinesCondition +
                  QStringLiteral("order by iid "));
    SavedStatement::current(*list).bindLinesCondition(*lines);
    lines->open();
}

void deleteSaved(const SavedStatement &statement)
{
    inWriteTransaction([&] {
        Query *q = DemoDM->qup;
        q->close();
        q->setSql(QStringLiteral("delete from x_cwmxb_bak where") + SavedStatement::LinesCondition);
        statement.bindLinesCondition(*q);
        q->execSql();
        execute(QStringLiteral("delete from x_cwhzb_bak where iid= :iid  "), {{QStringLiteral("iid"), statement.id}});
    });
}

void updateSavedLine(qint64 lineId, double sales, double received, double balance, const QString &remark)
{
    execute(QStringLiteral("update x_cwmxb_bak set je= :je, yfkje= :yfkje, qkje= :qkje, bzsm= :bzsm where iid= :iid "),
            {{QStringLiteral("je"), sales},
             {QStringLiteral("yfkje"), received},
             {QStringLiteral("qkje"), balance},
             {QStringLiteral("bzsm"), remark},
             {QStringLiteral("iid"), lineId}});
}

} // namespace StatementHistory
