#include "accounts/StatementHistory.h"

#include "accounts/ConnectionPragma.h"
#include "accounts/ShownStatement.h"
#include "accounts/StagedTable.h"
#include "accounts/StatementBuilder.h"
#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/LookupProtocol.h"
#include "core/SqliteStatement.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

namespace {

// A stored day as a date; Null when empty.
QDate storedDay(const QVariant &stored) { return DbValues::toDay(stored.toString()); }

// A stored number; Null stays Null.
QVariant storedNumber(const QVariant &stored) { return stored.isNull() ? QVariant() : QVariant(stored.toDouble()); }

int execute(const QString &sql, const QVariantMap &params = {})
{
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->setParam(it.key(), it.value());
    return q->execSql();
}

// The row ids of the scratch lines in the order of linesSql's "order by",
// numbered from 1 in a table private to the connection: sorting the ids
// alone costs a fraction of sorting whole lines. Emptied with the object.
class LineOrder {
public:
    explicit LineOrder(const QString &linesSql)
    {
        execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS x_cwmxb_order(n INTEGER PRIMARY KEY, line INTEGER)"));
        execute(QStringLiteral("delete from temp.x_cwmxb_order"));
        const qsizetype order = linesSql.lastIndexOf(QLatin1String("order by"), -1, Qt::CaseInsensitive);
        m_lines = execute(QStringLiteral("insert into temp.x_cwmxb_order(line) select iid from x_cwmxb ") +
                          (order < 0 ? QString() : linesSql.mid(order)));
    }
    ~LineOrder()
    {
        try {
            execute(QStringLiteral("delete from temp.x_cwmxb_order"));
        } catch (const DbError &) {
            // The connection is gone, and its temporary tables with it.
        }
    }
    LineOrder(const LineOrder &) = delete;
    LineOrder &operator=(const LineOrder &) = delete;

    int lines() const { return m_lines; }

private:
    int m_lines = 0;
};

// The lines numbered :first to :last in LineOrder, in that order, as one
// select of the values a line-by-line copy would write: texts as text, days
// as a valid yyyy-MM-dd day or Null, amounts as real numbers or Null. The
// text columns turn Null into the empty text themselves.
QString linesToCopy()
{
    const auto text = [](const char *c) { return QStringLiteral("cast(%1 as text)").arg(QLatin1String(c)); };
    const auto day = [](const char *c) {
        // A day that is no day of the calendar (a 30 February, a year 0) comes out apart.
        return QStringLiteral("case when date(substr(%1,1,10),'+0 days')=substr(%1,1,10) and "
                              "substr(%1,1,4)<>'0000' then substr(%1,1,10) end")
            .arg(QLatin1String(c));
    };
    const auto number = [](const char *c) { return QStringLiteral("cast(%1 as real)").arg(QLatin1String(c)); };
    const QStringList values{text("khbh"), text("khmc"),  day("drq"),      text("strdrq"), text("djh"),
                             text("spmc"), text("xhgg"),  text("dw"),      number("sl"),   number("dj"),
                             number("je"), number("yfkje"), number("qkje"), text("bzsm"),  day("ksrq"),
                             day("jsrq")};
    // The order's table leads the join: its rows come in their numbers' order.
    return QStringLiteral("select ") + values.join(QLatin1Char(',')) +
           QStringLiteral(" from temp.x_cwmxb_order o cross join x_cwmxb m on m.iid=o.line "
                          "where o.n between :first and :last order by o.n");
}

// Stages the scratch lines in the order of linesSql, a hundredth of them or
// fewer at a time, reporting each step. Between the steps the window
// paints: no statement reads and no transaction is open then.
void stageLines(StagedTable &staged, const QString &linesSql, StatementProgress &progress)
{
    const LineOrder order(linesSql);
    const int count = order.lines();
    progress.progress(0, count, 0);
    SqliteStatement copy(TDemoDM::connectionName(),
                         QStringLiteral("insert into %1(khbh,khmc,drq,strdrq,djh,spmc,xhgg,dw,sl,dj,je,yfkje,qkje,bzsm,"
                                        "ksrq,jsrq) ")
                                 .arg(staged.name()) +
                             linesToCopy());
    const int first = copy.parameterIndex(QStringLiteral(":first"));
    const int last = copy.parameterIndex(QStringLiteral(":last"));
    const int step = std::max(1, (count + 99) / 100);
    for (int done = 0; done < count;) {
        copy.bindInteger(first, done + 1);
        done = std::min(count, done + step);
        copy.bindInteger(last, done);
        copy.execute();
        progress.progress(0, count, done);
    }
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

SaveOutcome saveScratchStatement(const QString &linesSql, const ShownStatement &shown, StatementProgress &progress)
{
    // Staged first, holding no lock; only the copying is one write transaction.
    StagedTable staged(QStringLiteral("x_cwmxb_bak"));
    stageLines(staged, linesSql, progress);
    SaveOutcome outcome = SaveOutcome::Saved;
    {
        const ShortLockWrites quick;
        outcome = inWriteTransaction([&] {
            // The lines staged are those shown only while the scratch tables still hold them.
            if (!shown.stillHeld())
                return SaveOutcome::Replaced;
            Query *summary = DemoDM->qcxbd;
            const auto closed = qScopeGuard([&] { summary->close(); });
            summary->close();
            summary->setSql(QStringLiteral("select * from x_cwhzb order by iid "));
            summary->open();
            if (summary->isEmpty())
                return SaveOutcome::NothingBuilt;
            // The built statement's own key, whatever the edits show by now.
            const QVariantMap key{{QStringLiteral("khmc"), summary->fieldText(QStringLiteral("khmc"))},
                                  {QStringLiteral("ksrq"), summary->field(QStringLiteral("ksrq"))},
                                  {QStringLiteral("jsrq"), summary->field(QStringLiteral("jsrq"))}};
            execute(QStringLiteral("delete from x_cwmxb_bak where khmc= :khmc and ksrq= :ksrq and jsrq= :jsrq "), key);
            execute(QStringLiteral("delete from x_cwhzb_bak where khmc= :khmc and ksrq= :ksrq and jsrq= :jsrq "), key);
            staged.moveIntoTable();
            copySummary(*summary);
            return SaveOutcome::Saved;
        });
    }
    if (outcome != SaveOutcome::Saved)
        return outcome;
    // Saved is said only once the disk has it, but the other program need not wait for that.
    syncWriteAheadLog(TDemoDM::connectionName());
    writeFreedPagesIntoFile();
    return outcome;
}

bool emptyScratchStatement(const ShownStatement &shown)
{
    const bool emptied = inWriteTransaction([&] {
        if (!shown.stillHeld())
            return false;
        execute(QStringLiteral("delete from x_cwmxb "));
        execute(QStringLiteral("delete from x_cwhzb "));
        return true;
    });
    if (emptied)
        forgetDeletedRows();
    return emptied;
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
    forgetDeletedRows();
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
