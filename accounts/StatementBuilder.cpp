#include "accounts/StatementBuilder.h"

#include "accounts/ConnectionPragma.h"
#include "accounts/PreparedStatement.h"
#include "accounts/StagedTable.h"

#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/temp.h"
#include "platform/DateFormats.h"

#include <QVariantMap>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

QString connection() { return TDemoDM::connectionName(); }

double rounded(double value) { return RoundToDecimals(2, value); }

// The first column of a one-row select on qsum; a sum over no rows reads as 0.
double sumOf(const QString &sql, const QVariantMap &params)
{
    Query *q = DemoDM->qsum;
    q->close();
    q->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->setParam(it.key(), it.value());
    q->open();
    const QVariant sum = q->field(QStringLiteral("expr1001"));
    q->close();
    return sum.isNull() ? 0.0 : sum.toDouble();
}

// One row of x_cwmxb. Numbers left invalid are stored as Null.
struct StatementRow {
    QDate day; // none on the opening, subtotal and total rows
    QString dateText;
    QString slip;
    QString goods;
    QString goodsCode;
    QString unit;
    QVariant quantity;
    QVariant price;
    QVariant sales;
    QVariant received;
    QVariant balance;
    QString remark;
    QDate sortDate;
};

// The period's sales lines in their statement order, read one by one
// straight from the file: a million of them are never held at once.
class SalesLines {
public:
    enum Column { Drq, Djh, Spmc, Spzjh, Dw, Sl, Zhdj, Zkhje, Bz };

    SalesLines(const QString &customer, const QDate &start, const QDate &end)
        : m_lines(connection(), QStringLiteral("select drq,djh,spmc,spzjh,dw,sl,zhdj,zkhje,bz from x_djmxb where "
                                               "khmc= :khmc and drq>= :rq0 and drq<= :rq1 order by drq,djh,iid"))
    {
        bindPeriod(m_lines, customer, start, end);
    }

    // How many there are now, for the progress bar.
    static int count(const QString &customer, const QDate &start, const QDate &end)
    {
        SqliteStatement count(connection(), QStringLiteral("select count(*) from x_djmxb where khmc= :khmc and "
                                                           "drq>= :rq0 and drq<= :rq1"));
        bindPeriod(count, customer, start, end);
        count.next();
        return int(count.integer(0));
    }

    bool next() { return m_lines.next(); }
    SqliteValue value(Column column) const { return m_lines.value(column); }
    // The line's amount after discount as a number, as the driver's value reads.
    double amount() const
    {
        const SqliteValue amount = value(Zkhje);
        switch (amount.kind) {
        case SQLITE_INTEGER:
            return double(amount.integer);
        case SQLITE_FLOAT:
            return amount.real;
        default:
            return driverValue(amount).toDouble();
        }
    }

private:
    static void bindPeriod(SqliteStatement &statement, const QString &customer, const QDate &start, const QDate &end)
    {
        statement.bindText(statement.parameterIndex(QStringLiteral(":khmc")), customer);
        statement.bindText(statement.parameterIndex(QStringLiteral(":rq0")), DbValues::day(start));
        statement.bindText(statement.parameterIndex(QStringLiteral(":rq1")), DbValues::day(end));
    }

    SqliteStatement m_lines;
};

// The day of a sales line, its stored form and its date text, worked out
// once per day: the lines come in day order.
class SalesDay {
public:
    void take(const SqliteValue &drq)
    {
        if (m_known && drq.kind == SQLITE_TEXT && m_kind == SQLITE_TEXT && drq.bytes == m_bytes)
            return;
        m_known = true;
        m_kind = drq.kind;
        m_bytes.assign(drq.kind == SQLITE_TEXT ? drq.bytes : std::string_view());
        day = DbValues::toDay(driverValue(drq).toString());
        stored = day.isValid() ? QVariant(DbValues::day(day)) : QVariant();
        text = DateFormats::formatDate(day);
    }
    QDate day;
    QVariant stored;
    QString text;

private:
    bool m_known = false;
    int m_kind = 0;
    std::string m_bytes;
};

// The rows of one statement, staged in the order they are written (their
// row ids are that order) as they are worked out, each with one execution
// of a prepared insert.
class StatementRows {
public:
    StatementRows(StagedTable &staged, const QString &customer, const QDate &start, const QDate &end)
        : m_insert(QStringLiteral("insert into %1(khbh,khmc,drq,strdrq,djh,spmc,xhgg,dw,sl,dj,je,yfkje,qkje,bzsm,ksrq,"
                                  "jsrq,pxdrq) values(:khbh,:khmc,:drq,:strdrq,:djh,:spmc,:xhgg,:dw,:sl,:dj,:je,:yfkje,"
                                  ":qkje,:bzsm,:ksrq,:jsrq,:pxdrq)")
                       .arg(staged.name())),
          m_params(m_insert)
    {
        // The same on every row; a binding stays until it is replaced.
        m_insert.bind(QStringLiteral("khbh"), customer);
        m_insert.bind(QStringLiteral("khmc"), customer);
        m_insert.bind(QStringLiteral("ksrq"), start);
        m_insert.bind(QStringLiteral("jsrq"), end);
    }

    void add(const StatementRow &row)
    {
        m_batches.beforeRow();
        m_insert.bind(m_params.drq, row.day);
        m_insert.bind(m_params.strdrq, row.dateText);
        m_insert.bind(m_params.djh, row.slip);
        m_insert.bind(m_params.spmc, row.goods);
        m_insert.bind(m_params.xhgg, row.goodsCode);
        m_insert.bind(m_params.dw, row.unit);
        m_insert.bind(m_params.sl, row.quantity);
        m_insert.bind(m_params.dj, row.price);
        m_insert.bind(m_params.je, row.sales);
        m_insert.bind(m_params.yfkje, row.received);
        m_insert.bind(m_params.qkje, row.balance);
        m_insert.bind(m_params.bzsm, row.remark);
        m_insert.bind(m_params.pxdrq, row.sortDate);
        m_insert.exec();
    }

    // The current line of lines, whose day is day.
    void addSalesLine(const SalesLines &lines, const SalesDay &day)
    {
        m_batches.beforeRow();
        m_insert.bind(m_params.drq, day.stored);
        m_insert.bind(m_params.strdrq, day.text);
        m_insert.bindText(m_params.djh, lines.value(SalesLines::Djh));
        m_insert.bindText(m_params.spmc, lines.value(SalesLines::Spmc));
        m_insert.bindText(m_params.xhgg, lines.value(SalesLines::Spzjh));
        m_insert.bindText(m_params.dw, lines.value(SalesLines::Dw));
        m_insert.bindValue(m_params.sl, lines.value(SalesLines::Sl));
        m_insert.bindValue(m_params.dj, lines.value(SalesLines::Zhdj));
        m_insert.bindValue(m_params.je, lines.value(SalesLines::Zkhje));
        m_insert.bind(m_params.yfkje, QVariant());
        m_insert.bind(m_params.qkje, QVariant());
        m_insert.bindText(m_params.bzsm, lines.value(SalesLines::Bz));
        m_insert.bind(m_params.pxdrq, day.stored);
        m_insert.exec();
    }

    // Commits the rows staged last.
    void finish() { m_batches.finish(); }

private:
    struct RowParams {
        explicit RowParams(const PreparedStatement &insert)
            : drq(insert.index(QStringLiteral("drq"))), strdrq(insert.index(QStringLiteral("strdrq"))),
              djh(insert.index(QStringLiteral("djh"))), spmc(insert.index(QStringLiteral("spmc"))),
              xhgg(insert.index(QStringLiteral("xhgg"))), dw(insert.index(QStringLiteral("dw"))),
              sl(insert.index(QStringLiteral("sl"))), dj(insert.index(QStringLiteral("dj"))),
              je(insert.index(QStringLiteral("je"))), yfkje(insert.index(QStringLiteral("yfkje"))),
              qkje(insert.index(QStringLiteral("qkje"))), bzsm(insert.index(QStringLiteral("bzsm"))),
              pxdrq(insert.index(QStringLiteral("pxdrq")))
        {
        }
        int drq, strdrq, djh, spmc, xhgg, dw, sl, dj, je, yfkje, qkje, bzsm, pxdrq;
    };

    PreparedStatement m_insert;
    const RowParams m_params;
    StagedTable::Batches m_batches;
};

// A receipt of the customer dated in the period with bz "应收款".
struct Receipt {
    qint64 id = 0;
    QString number;  // zddh
    QString dayText; // djrq as stored, compared as the database compares it
    QDate day;
    double amount = 0;
    QString summary;
    bool listed = false;
};

// A range of whole days, both ends included, with the days as stored.
struct DayRange {
    DayRange(const QDate &from, const QDate &to)
        : first(from), last(to), firstText(DbValues::day(from)), lastText(DbValues::day(to))
    {
    }
    QDate first;
    QDate last;
    QString firstText;
    QString lastText;
};

// One build, from the opening row to the summary row.
class StatementRun {
public:
    StatementRun(const StatementRequest &request, const QDate &start, const QDate &end, StatementProgress &progress,
                 StagedTable &staged)
        : m_request(request), m_start(start), m_end(end), m_progress(progress),
          m_rows(staged, request.customer, start, end)
    {
    }

    // Reads and works out every row into the staged copy of the scratch
    // rows; writes nothing to the file.
    StatementTotals stage();
    // Replaces the scratch statement with the staged one; in a write transaction.
    void write(const StatementTotals &totals, StagedTable &staged);

private:
    enum class ReceiptRow { Month, Deferred, Late };

    // The days of d's month that lie in the period.
    DayRange monthWindow(const QDate &d) const
    {
        const QDate first(d.year(), d.month(), 1);
        const QDate last(d.year(), d.month(), d.daysInMonth());
        return DayRange(m_start >= first ? m_start : first, m_end < last ? m_end : last);
    }
    static bool within(const Receipt &receipt, const DayRange &range)
    {
        return receipt.dayText >= range.firstText && receipt.dayText <= range.lastText;
    }

    void emptyScratchTables();
    double openingSales() const;
    double openingReceipts() const;
    void readReceipts();
    void stageSalesLines();
    void closeMonth(const DayRange &window);
    // Lists the receipts not listed yet that pass, in the given order.
    template <class Passes>
    void listReceipts(const std::vector<size_t> &order, ReceiptRow kind, Passes passes);
    void writeReceipt(Receipt &receipt, ReceiptRow kind);
    // Every receipt of the window, listed or not, as the month's receipts.
    double receiptsWithin(const DayRange &window) const;
    void writeSubtotal(double sales, double received, const QDate &sortDate);
    QString customerPhone() const;
    void writeSummary(const StatementTotals &totals, const QString &phone);
    void report(int minimum, int maximum, int position) { m_progress.progress(minimum, maximum, position); }

    const StatementRequest &m_request;
    const QDate m_start;
    const QDate m_end;
    StatementProgress &m_progress;
    StatementRows m_rows;
    QString m_phone;

    std::vector<Receipt> m_receipts;
    // Orders of m_receipts: by receipt number, by row id, by date; the row id
    // decides between equal numbers or dates.
    std::vector<size_t> m_byNumber;
    std::vector<size_t> m_byId;
    std::vector<size_t> m_byDay;
    bool m_hadSalesLines = false;
    QDate m_lastLineDay;
    double m_monthSales = 0; // sales lines written since the last month was closed
    double m_subtotalSales = 0;
    double m_listedReceipts = 0;
};

void StatementRun::emptyScratchTables()
{
    for (const char *sql : {"delete from x_cwmxb ", "delete from x_cwhzb "}) {
        Query *q = DemoDM->qup;
        q->close();
        q->setSql(QString::fromLatin1(sql));
        q->execSql();
    }
}

double StatementRun::openingSales() const
{
    // The slips' amounts after discount, as the period's sales lines carry them.
    return rounded(sumOf(QStringLiteral("select sum(zkhje) as expr1001 from x_djhzb where khmc= :khmc and drq< :rq0  "),
                         {{QStringLiteral("khmc"), m_request.customer}, {QStringLiteral("rq0"), m_start}}));
}

double StatementRun::openingReceipts() const
{
    return rounded(
        sumOf(QStringLiteral("select sum(hkje) as expr1001 from x_hkb where khmc= :khmc and djrq< :rq0 and bz= :bz "),
              {{QStringLiteral("khmc"), m_request.customer},
               {QStringLiteral("rq0"), m_start},
               {QStringLiteral("bz"), StatementBuilder::Receivable}}));
}

void StatementRun::readReceipts()
{
    Query *q = DemoDM->qsum;
    q->close();
    q->setSql(QStringLiteral("select iid,zddh,djrq,hkje,zy from x_hkb where djrq>= :rq0 and djrq<= :rq1 and bz= :bz "
                             "and khmc= :khmc order by zddh, iid"));
    q->setParam(QStringLiteral("rq0"), m_start);
    q->setParam(QStringLiteral("rq1"), m_end);
    q->setParam(QStringLiteral("bz"), StatementBuilder::Receivable);
    q->setParam(QStringLiteral("khmc"), m_request.customer);
    q->open();
    m_receipts.reserve(size_t(q->recordCount()));
    for (int row = 0; row < q->recordCount(); ++row) {
        Receipt receipt;
        receipt.id = q->value(row, QStringLiteral("iid")).toLongLong();
        receipt.number = q->value(row, QStringLiteral("zddh")).toString();
        receipt.dayText = q->value(row, QStringLiteral("djrq")).toString();
        receipt.day = DbValues::toDay(receipt.dayText);
        receipt.amount = q->value(row, QStringLiteral("hkje")).toDouble();
        receipt.summary = q->value(row, QStringLiteral("zy")).toString();
        m_receipts.push_back(receipt);
    }
    q->close();
    m_byNumber.resize(m_receipts.size());
    std::iota(m_byNumber.begin(), m_byNumber.end(), size_t(0));
    m_byId = m_byNumber;
    std::sort(m_byId.begin(), m_byId.end(), [this](size_t a, size_t b) { return m_receipts[a].id < m_receipts[b].id; });
    m_byDay = m_byId;
    std::stable_sort(m_byDay.begin(), m_byDay.end(),
                     [this](size_t a, size_t b) { return m_receipts[a].dayText < m_receipts[b].dayText; });
}

void StatementRun::stageSalesLines()
{
    const int count = SalesLines::count(m_request.customer, m_start, m_end);
    SalesLines lines(m_request.customer, m_start, m_end);
    SalesDay line;
    report(0, count, 0);
    for (int row = 1; lines.next(); ++row) {
        report(0, std::max(count, row), row);
        line.take(lines.value(SalesLines::Drq));
        const QDate day = line.day;
        // A new sales month closes the one before it.
        if (m_hadSalesLines && (day.year() != m_lastLineDay.year() || day.month() != m_lastLineDay.month()))
            closeMonth(monthWindow(m_lastLineDay));
        m_rows.addSalesLine(lines, line);
        m_monthSales += lines.amount();
        m_hadSalesLines = true;
        m_lastLineDay = day;
    }
}

void StatementRun::closeMonth(const DayRange &window)
{
    listReceipts(m_byNumber, ReceiptRow::Month, [&](const Receipt &r) { return within(r, window); });
    writeSubtotal(rounded(m_monthSales), receiptsWithin(window), window.last);
    m_monthSales = 0;
}

template <class Passes>
void StatementRun::listReceipts(const std::vector<size_t> &order, ReceiptRow kind, Passes passes)
{
    for (size_t index : order) {
        Receipt &receipt = m_receipts[index];
        if (!receipt.listed && passes(receipt))
            writeReceipt(receipt, kind);
    }
}

void StatementRun::writeReceipt(Receipt &receipt, ReceiptRow kind)
{
    StatementRow row;
    row.day = receipt.day;
    row.dateText = DateFormats::formatDate(receipt.day);
    row.goods = kind == ReceiptRow::Deferred ? StatementBuilder::DeferredReceiptGoods : StatementBuilder::ReceiptGoods;
    row.received = rounded(receipt.amount);
    row.remark = receipt.summary;
    switch (kind) {
    case ReceiptRow::Month:
        row.sortDate = receipt.day;
        break;
    case ReceiptRow::Deferred:
        row.remark += StatementBuilder::DeferredRemark;
        row.sortDate = m_request.today.addDays(StatementBuilder::DeferredSortDays);
        break;
    case ReceiptRow::Late:
        row.sortDate = m_request.today.addDays(StatementBuilder::LateSortDays);
        break;
    }
    m_rows.add(row);
    m_listedReceipts += row.received.toDouble();
    receipt.listed = true;
}

double StatementRun::receiptsWithin(const DayRange &window) const
{
    double sum = 0;
    for (size_t index : m_byId)
        if (within(m_receipts[index], window))
            sum += m_receipts[index].amount;
    return rounded(sum);
}

void StatementRun::writeSubtotal(double sales, double received, const QDate &sortDate)
{
    StatementRow row;
    row.dateText = StatementBuilder::SubtotalLabel;
    row.sales = sales;
    row.received = received;
    row.sortDate = sortDate;
    m_rows.add(row);
    m_subtotalSales += sales;
}

QString StatementRun::customerPhone() const
{
    Query *q = DemoDM->qsum;
    q->close();
    q->setSql(QStringLiteral("select * from x_khmcb where khmc= :khmc order by iid"));
    q->setParam(QStringLiteral("khmc"), m_request.customer);
    q->open();
    const QString phone = q->fieldText(QStringLiteral("khdh"));
    q->close();
    return phone;
}

void StatementRun::writeSummary(const StatementTotals &totals, const QString &phone)
{
    Query *q = DemoDM->qins;
    q->close();
    q->setSql(QStringLiteral("insert into x_cwhzb(khbh,khmc,lxr,lxdh,czhm,ksrq,jsrq,sqje,bqxsje,bqfkje,bqjyje,dzrq,zdr,"
                             "zdjh,bzsm)"));
    q->addSql(QStringLiteral(" values(:khbh,:khmc,:lxr,:lxdh,:czhm,:ksrq,:jsrq,:sqje,:bqxsje,:bqfkje,:bqjyje,:dzrq,:zdr,"
                             ":zdjh,:bzsm)"));
    q->setParam(QStringLiteral("khbh"), m_request.customer);
    q->setParam(QStringLiteral("khmc"), m_request.customer);
    q->setParam(QStringLiteral("lxr"), QString());
    q->setParam(QStringLiteral("lxdh"), phone);
    q->setParam(QStringLiteral("czhm"), QString());
    q->setParam(QStringLiteral("ksrq"), m_start);
    q->setParam(QStringLiteral("jsrq"), m_end);
    q->setParam(QStringLiteral("sqje"), totals.opening);
    q->setParam(QStringLiteral("bqxsje"), totals.sales);
    q->setParam(QStringLiteral("bqfkje"), totals.received);
    q->setParam(QStringLiteral("bqjyje"), totals.closing);
    q->setParam(QStringLiteral("dzrq"), m_request.today);
    q->setParam(QStringLiteral("zdr"), m_request.operatorName);
    q->setParam(QStringLiteral("zdjh"), QString());
    q->setParam(QStringLiteral("bzsm"), QString());
    q->execSql();
}

StatementTotals StatementRun::stage()
{
    report(0, 100, 20);
    const double sales = openingSales();
    report(0, 100, 70);
    const double receipts = openingReceipts();
    report(0, 100, 90);
    StatementRow opening;
    opening.dateText = StatementBuilder::OpeningLabel;
    opening.sales = sales;
    opening.received = receipts;
    opening.balance = sales - receipts;
    opening.sortDate = m_request.today.addDays(StatementBuilder::OpeningSortDays);
    m_rows.add(opening);
    report(0, 100, 100);

    readReceipts();
    stageSalesLines();
    report(0, 100, 0);

    // The last sales month: the receipts of months without sales before it,
    // its own receipts, then those after it. A period without sales lines
    // lists every receipt as one after it.
    double lastMonthSales = 0;
    double lastMonthReceipts = 0;
    if (m_hadSalesLines) {
        const DayRange last = monthWindow(m_lastLineDay);
        listReceipts(m_byDay, ReceiptRow::Deferred, [&](const Receipt &r) { return r.dayText < last.firstText; });
        listReceipts(m_byNumber, ReceiptRow::Month, [&](const Receipt &r) { return within(r, last); });
        lastMonthSales = rounded(m_monthSales);
        lastMonthReceipts = receiptsWithin(last);
    }
    listReceipts(m_byNumber, ReceiptRow::Late, [](const Receipt &) { return true; });
    report(0, 100, 30);
    writeSubtotal(lastMonthSales, lastMonthReceipts, m_end);
    report(0, 100, 70);

    StatementTotals totals;
    totals.opening = rounded(sales - receipts);
    totals.sales = rounded(m_subtotalSales);
    totals.received = rounded(m_listedReceipts);
    totals.closing = totals.opening + totals.sales - totals.received;
    StatementRow total;
    total.dateText = StatementBuilder::TotalLabel;
    total.sales = totals.sales;
    total.received = totals.received;
    total.balance = totals.closing;
    total.sortDate = m_request.today.addDays(StatementBuilder::TotalSortDays);
    m_rows.add(total);
    m_rows.finish();
    m_phone = customerPhone();
    return totals;
}

void StatementRun::write(const StatementTotals &totals, StagedTable &staged)
{
    emptyScratchTables();
    staged.moveIntoTable();
    writeSummary(totals, m_phone);
}

} // namespace

QString StatementBuilder::refusal(const StatementRequest &request)
{
    if (request.customer.isEmpty())
        return QStringLiteral("客户名称不能为空！");
    if (request.startText.isEmpty())
        return QStringLiteral("账期开始日期不能为空！");
    if (request.endText.isEmpty())
        return QStringLiteral("账期截止日期不能为空！");
    return QString();
}

StatementOutcome StatementBuilder::build(const StatementRequest &request)
{
    StatementOutcome outcome;
    outcome.refusal = refusal(request);
    if (!outcome.built())
        return outcome;
    m_progress.progress(0, 100, 10);
    const QDate start = DateFormats::toDate(request.startText);
    const QDate end = DateFormats::toDate(request.endText);
    // Reading, working out and staging the rows take long and lock nothing;
    // the writing is one short write transaction, so a failure keeps the
    // previous statement whole.
    // The lines query ends closed, as when the lines were read on it.
    DemoDM->qcx->close();
    StagedTable staged(QStringLiteral("x_cwmxb"));
    StatementRun run(request, start, end, m_progress, staged);
    outcome.totals = run.stage();
    {
        // The scratch statement is built again at will: its commit needs no wait for the disk.
        const ShortLockWrites quick;
        inWriteTransaction([&] { run.write(outcome.totals, staged); });
    }
    writeFreedPagesIntoFile();
    m_progress.progress(0, 100, 0);
    return outcome;
}
