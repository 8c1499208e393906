#include "accounts/StatementBuilder.h"

#include "accounts/PreparedStatement.h"
#include "accounts/StagedTable.h"

#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/temp.h"
#include "platform/DateFormats.h"

#include <QScopeGuard>
#include <QVariantMap>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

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

// The day of a sales line, its stored form and its date text, worked out
// once per day: the lines come in day order.
struct SalesDay {
    void take(const QString &drq)
    {
        if (m_known && drq == m_drq)
            return;
        m_known = true;
        m_drq = drq;
        day = DbValues::toDay(drq);
        stored = day.isValid() ? QVariant(DbValues::day(day)) : QVariant();
        text = DateFormats::formatDate(day);
    }
    QDate day;
    QVariant stored;
    QString text;

private:
    bool m_known = false;
    QString m_drq;
};

// The rows of one statement in the order they are written (their row ids
// are that order). A sales line is kept as its row in the query of the
// period's lines, so a million of them cost a number each; the few other
// rows are kept whole. All are staged at the end with one prepared insert.
class StatementRows {
public:
    StatementRows(const QString &customer, const QDate &start, const QDate &end)
        : m_customer(customer), m_start(start), m_end(end)
    {
    }

    void addSalesLine(int line) { m_order.push_back(line); }
    void add(const StatementRow &row)
    {
        m_others.push_back(row);
        m_order.push_back(-int(m_others.size()));
    }
    int count() const { return int(m_order.size()); }

    // Stages every row; lines is the query whose rows addSalesLine named.
    void write(const Query &lines, StagedTable &staged) const
    {
        PreparedStatement insert(
            QStringLiteral("insert into %1(khbh,khmc,drq,strdrq,djh,spmc,xhgg,dw,sl,dj,je,yfkje,qkje,bzsm,ksrq,jsrq,pxdrq)"
                           " values(:khbh,:khmc,:drq,:strdrq,:djh,:spmc,:xhgg,:dw,:sl,:dj,:je,:yfkje,:qkje,:bzsm,:ksrq,"
                           ":jsrq,:pxdrq)")
                .arg(staged.name()));
        // The same on every row; a binding stays until it is replaced.
        insert.bind(QStringLiteral("khbh"), m_customer);
        insert.bind(QStringLiteral("khmc"), m_customer);
        insert.bind(QStringLiteral("ksrq"), m_start);
        insert.bind(QStringLiteral("jsrq"), m_end);
        const RowParams params(insert);
        const SalesLineColumns columns(lines);
        SalesDay day;
        staged.write(count(), [&](int i) {
            const int entry = m_order[size_t(i)];
            if (entry >= 0)
                columns.bind(insert, params, lines, entry, day);
            else
                bindRow(insert, params, m_others[size_t(-entry - 1)]);
            insert.exec();
        });
    }

private:
    struct RowParams;

public:
    // The columns of the period's lines, looked up once.
    struct SalesLineColumns {
        explicit SalesLineColumns(const Query &lines)
            : drq(lines.fieldIndex(QStringLiteral("drq"))), djh(lines.fieldIndex(QStringLiteral("djh"))),
              spmc(lines.fieldIndex(QStringLiteral("spmc"))), spzjh(lines.fieldIndex(QStringLiteral("spzjh"))),
              dw(lines.fieldIndex(QStringLiteral("dw"))), sl(lines.fieldIndex(QStringLiteral("sl"))),
              zhdj(lines.fieldIndex(QStringLiteral("zhdj"))), zkhje(lines.fieldIndex(QStringLiteral("zkhje"))),
              bz(lines.fieldIndex(QStringLiteral("bz")))
        {
        }
        // Binds the sales line row of one line.
        void bind(PreparedStatement &insert, const RowParams &p, const Query &lines, int line, SalesDay &day) const
        {
            day.take(lines.value(line, drq).toString());
            insert.bind(p.drq, day.stored);
            insert.bind(p.strdrq, day.text);
            insert.bind(p.djh, lines.value(line, djh).toString());
            insert.bind(p.spmc, lines.value(line, spmc).toString());
            insert.bind(p.xhgg, lines.value(line, spzjh).toString());
            insert.bind(p.dw, lines.value(line, dw).toString());
            insert.bind(p.sl, lines.value(line, sl));
            insert.bind(p.dj, lines.value(line, zhdj));
            insert.bind(p.je, lines.value(line, zkhje));
            insert.bind(p.yfkje, QVariant());
            insert.bind(p.qkje, QVariant());
            insert.bind(p.bzsm, lines.value(line, bz).toString());
            insert.bind(p.pxdrq, day.stored);
        }
        int drq, djh, spmc, spzjh, dw, sl, zhdj, zkhje, bz;
    };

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

    static void bindRow(PreparedStatement &insert, const RowParams &p, const StatementRow &row)
    {
        insert.bind(p.drq, row.day);
        insert.bind(p.strdrq, row.dateText);
        insert.bind(p.djh, row.slip);
        insert.bind(p.spmc, row.goods);
        insert.bind(p.xhgg, row.goodsCode);
        insert.bind(p.dw, row.unit);
        insert.bind(p.sl, row.quantity);
        insert.bind(p.dj, row.price);
        insert.bind(p.je, row.sales);
        insert.bind(p.yfkje, row.received);
        insert.bind(p.qkje, row.balance);
        insert.bind(p.bzsm, row.remark);
        insert.bind(p.pxdrq, row.sortDate);
    }
    QString m_customer;
    QDate m_start;
    QDate m_end;
    std::vector<int> m_order; // >= 0: a sales line; < 0: -1 - index into m_others
    std::vector<StatementRow> m_others;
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
    StatementRun(const StatementRequest &request, const QDate &start, const QDate &end, StatementProgress &progress)
        : m_request(request), m_start(start), m_end(end), m_progress(progress), m_rows(request.customer, start, end)
    {
    }

    // Reads and works out every row; writes nothing.
    StatementTotals plan();
    // Writes the planned rows into the staged copy of the scratch rows.
    void stage(StagedTable &staged) const { m_rows.write(*DemoDM->qcx, staged); }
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
    void planSalesLines();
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

void StatementRun::planSalesLines()
{
    Query *q = DemoDM->qcx;
    q->close();
    q->setSql(QStringLiteral("select drq,djh,spmc,spzjh,dw,sl,zhdj,zkhje,bz from x_djmxb where khmc= :khmc and "
                             "drq>= :rq0 and drq<= :rq1 order by drq,djh,iid"));
    q->setParam(QStringLiteral("khmc"), m_request.customer);
    q->setParam(QStringLiteral("rq0"), m_start);
    q->setParam(QStringLiteral("rq1"), m_end);
    q->open();
    const int drq = q->fieldIndex(QStringLiteral("drq"));
    const int zkhje = q->fieldIndex(QStringLiteral("zkhje"));
    const int lines = q->recordCount();
    SalesDay line;
    report(0, lines, 0);
    for (int row = 0; row < lines; ++row) {
        report(0, lines, row + 1);
        line.take(q->value(row, drq).toString());
        const QDate day = line.day;
        // A new sales month closes the one before it.
        if (m_hadSalesLines && (day.year() != m_lastLineDay.year() || day.month() != m_lastLineDay.month()))
            closeMonth(monthWindow(m_lastLineDay));
        m_rows.addSalesLine(row);
        m_monthSales += q->value(row, zkhje).toDouble();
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

StatementTotals StatementRun::plan()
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
    planSalesLines();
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
    const auto linesClosed = qScopeGuard([] { DemoDM->qcx->close(); });
    StagedTable staged(QStringLiteral("x_cwmxb"));
    StatementRun run(request, start, end, m_progress);
    outcome.totals = run.plan();
    run.stage(staged);
    inWriteTransaction([&] { run.write(outcome.totals, staged); });
    m_progress.progress(0, 100, 0);
    return outcome;
}
