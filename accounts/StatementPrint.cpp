/*
 * Fills the print tables tb_mxb (lines) and tb_khb (header rows) from either the built statement
 * in x_cwmxb/x_cwhzb or a saved one in x_cwmxb_bak, and stamps a print key on a statement's lines.
 * The key is the first non-empty slip number plus "_1", written into each line's zdjh. Each fill
 * empties both print tables, copies the lines numbered from 1 and writes header rows carrying that
 * key with the company's name, phone and address. It then closes the report's datasets and returns
 * the customer name cut to width with the period's start and end days.
 */
#include "accounts/StatementPrint.h"

#include "accounts/PreparedStatement.h"
#include "accounts/StatementHistory.h"
#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/Global.h"
#include "core/TextWidths.h"
#include "core/temp.h"

#include <functional>
#include <optional>

namespace {

// A slip "A100" gives the key "A100_1".
const QString KeySuffix = QStringLiteral("_1");
// The empty text, never Null: the print tables keep what they are given.
const QString EmptyText = DbValues::text(QString());

// Routes every text through DbValues::text, so a missing value is stored as EmptyText rather than
// Null.
QString textOf(const QString &text) { return DbValues::text(text); }

// Each fill replaces the previous one, so both tables are cleared first; qup is closed before each
// statement is reused.
void emptyPrintTables()
{
    Query *q = DemoDM->qup;
    for (const char *sql : {"delete from tb_khb ", "delete from tb_mxb "}) {
        q->close();
        q->setSql(QString::fromLatin1(sql));
        q->execSql();
    }
}

// The stored text is turned into a date and formatted back, so the header shows a day whatever
// form the column held.
QString dayText(const QVariant &stored) { return DbValues::day(DbValues::toDay(stored.toString())); }

// Numbers stay numbers; a line without one gets the empty text.
QVariant numberOrEmpty(const QVariant &stored) { return stored.isNull() ? QVariant(EmptyText) : QVariant(stored.toDouble()); }

// Unlike numberOrEmpty, a missing amount stays Null; others are rounded to two decimals, e.g.
// 3.14159 becomes 3.14.
QVariant roundedOrNull(const QVariant &stored)
{
    return stored.isNull() ? QVariant() : QVariant(RoundToDecimals(2, stored.toDouble()));
}

// The customer a print shows on its lines instead of each line's own.
struct PrintedCustomer {
    QString code;
    QString name;
};

// Writes the statement's lines into tb_mxb, numbered from 1 in the order they come.
void writeLines(const Query &lines, const QDate &today, const std::optional<PrintedCustomer> &customer)
{
    // Prepared once and rebound for every line rather than rebuilt per row.
    PreparedStatement insert(QStringLiteral("insert into tb_mxb(strdrq,ddbh,khbh,khmc,spmc,xhgg,dw,ddsl,dj,ddje "
                                            " ,drq,bzsm,zdjh,ixh,yfkje,qkje)"
                                            " values(:strdrq,:ddbh,:khbh,:khmc,:spmc,:xhgg,:dw,:ddsl,:dj,:ddje"
                                            ",:drq,:bzsm,:zdjh,:ixh,:yfkje,:qkje )"));
    for (int row = 0; row < lines.recordCount(); ++row) {
        const auto value = [&](const char *field) { return lines.value(row, QString::fromLatin1(field)); };
        const auto text = [&](const char *field) { return textOf(value(field).toString()); };
        insert.bind(QStringLiteral("strdrq"), text("strdrq"));
        insert.bind(QStringLiteral("ddbh"), text("djh"));
        // A saved statement's print shows its own customer on every line; a built one keeps each
        // line's customer.
        insert.bind(QStringLiteral("khbh"), customer ? textOf(customer->code) : text("khbh"));
        insert.bind(QStringLiteral("khmc"), customer ? textOf(customer->name) : text("khmc"));
        insert.bind(QStringLiteral("spmc"), text("spmc"));
        insert.bind(QStringLiteral("xhgg"), text("xhgg"));
        insert.bind(QStringLiteral("dw"), text("dw"));
        insert.bind(QStringLiteral("ddsl"), numberOrEmpty(value("sl")));
        const QVariant price = value("dj");
        // The price goes in as text with two decimals (5 becomes "5.00"), while quantity and
        // amount stay numbers.
        insert.bind(QStringLiteral("dj"), price.isNull() ? EmptyText : FormatFloat(QStringLiteral("0.00"), price.toDouble()));
        insert.bind(QStringLiteral("ddje"), numberOrEmpty(value("je")));
        // drq is the day of the print, not the line's date.
        insert.bind(QStringLiteral("drq"), today);
        insert.bind(QStringLiteral("bzsm"), text("bzsm"));
        insert.bind(QStringLiteral("zdjh"), text("zdjh"));
        insert.bind(QStringLiteral("ixh"), row + 1);
        insert.bind(QStringLiteral("yfkje"), roundedOrNull(value("yfkje")));
        insert.bind(QStringLiteral("qkje"), roundedOrNull(value("qkje")));
        insert.exec();
    }
}

// What a header row of a statement shows besides the company and the day.
struct PrintHeader {
    QString firstSlip; // ddbh
    QString customerCode;
    QString customerName;
    QString contact;
    QString phone;
    QVariant start;
    QVariant end;
};

// Name, start and end, in that order; the name is cut to the customer-name width.
QStringList documentKeys(const PrintHeader &header)
{
    // The name goes into the preview's title and the files it offers.
    return {TextWidths::cut(header.customerName, TextWidths::CustomerName), dayText(header.start), dayText(header.end)};
}

// One tb_khb row per key; the quantity and amount are written as zero and the remark reads the
// period as "账期：start 到 end".
void writeHeader(const PrintHeader &header, const QString &key, const QDate &today, const QString &operatorName)
{
    Query *q = DemoDM->qins;
    q->close();
    q->setSql(QStringLiteral("insert into tb_khb(ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,ddzt,"
                             "zdjh,jedx,gsmc,gsdh,gsdz )"));
    q->addSql(QStringLiteral(" values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:ddsl,:ddje,:drq,:czy,:bzsm,:htbh,"
                             ":ddzt,:zdjh,:jedx,:gsmc,:gsdh,:gsdz )"));
    q->setParam(QStringLiteral("ddbh"), textOf(header.firstSlip));
    q->setParam(QStringLiteral("khbh"), textOf(header.customerCode));
    q->setParam(QStringLiteral("khmc"), textOf(header.customerName));
    for (const char *empty : {"khdz", "pyzjh", "ywy", "htbh", "ddzt", "jedx"})
        q->setParam(QString::fromLatin1(empty), EmptyText);
    q->setParam(QStringLiteral("lxr"), textOf(header.contact));
    q->setParam(QStringLiteral("lxdh"), textOf(header.phone));
    q->setParam(QStringLiteral("ddsl"), 0.0);
    q->setParam(QStringLiteral("ddje"), 0.0);
    q->setParam(QStringLiteral("drq"), today);
    q->setParam(QStringLiteral("czy"), textOf(operatorName));
    q->setParam(QStringLiteral("bzsm"),
                QStringLiteral("账期：") + dayText(header.start) + QStringLiteral(" 到 ") + dayText(header.end));
    // The header carries the same key the lines copied into their zdjh, which ties it to them.
    q->setParam(QStringLiteral("zdjh"), key);
    q->setParam(QStringLiteral("gsmc"), textOf(GlobalSettings->CompanyName));
    q->setParam(QStringLiteral("gsdh"), textOf(GlobalSettings->CompanyPhone));
    q->setParam(QStringLiteral("gsdz"), textOf(GlobalSettings->CompanyAddress));
    q->execSql();
    q->close();
}

// Opens sql on q, with the parameters bind sets.
Query &opened(Query *q, const QString &sql, const std::function<void(Query &)> &bind = {})
{
    q->close();
    q->setSql(sql);
    if (bind)
        bind(*q);
    q->open();
    return *q;
}

// The key from the first of the slip numbers selected, which it closes.
QString keyOfFirstSlip(Query &slips)
{
    // Reads the current row, the first after opening, so the key comes from the earliest slip in
    // the query's order.
    const QString key = slips.fieldText(QStringLiteral("djh")) + KeySuffix;
    slips.close();
    return key;
}

// The report reads the freshly filled tables through its own datasets.
void closeReportDatasets()
{
    DemoDM->qkhdz->close();
    DemoDM->qdddz->close();
}

} // namespace

namespace StatementPrint {

// Takes the first slip in display order (pxdrq, then iid) and writes its key into zdjh of every
// scratch line, so a later fillBuiltStatement finds one key and writes one header.
QString keyBuiltStatement()
{
    const QString key = keyOfFirstSlip(opened(DemoDM->qy,
                                              QStringLiteral("select djh from x_cwmxb where djh<> :t0   order by pxdrq,iid "),
                                              [](Query &q) { q.setParam(QStringLiteral("t0"), EmptyText); }));
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(QStringLiteral("update x_cwmxb set zdjh= :zdjh  "));
    q->setParam(QStringLiteral("zdjh"), key);
    q->execSql();
    return key;
}

// The first slip is taken in saved order (iid), and the key is written only to the lines of this
// statement.
QString keySavedStatement(const SavedStatement &statement)
{
    const QString key = keyOfFirstSlip(opened(DemoDM->qz,
                                              QStringLiteral("select djh from x_cwmxb_bak where djh<> :t0 and") +
                                                  SavedStatement::LinesCondition + QStringLiteral("order by iid "),
                                              [&](Query &q) {
                                                  q.setParam(QStringLiteral("t0"), EmptyText);
                                                  statement.bindLinesCondition(q);
                                              }));
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(QStringLiteral("update x_cwmxb_bak set zdjh= :zdjh where") + SavedStatement::LinesCondition);
    q->setParam(QStringLiteral("zdjh"), key);
    statement.bindLinesCondition(*q);
    q->execSql();
    return key;
}

QStringList fillBuiltStatement(const QDate &today, const QString &operatorName)
{
    emptyPrintTables();
    // Lines are copied in display order, pxdrq then iid.
    writeLines(opened(DemoDM->qcx, QStringLiteral("select * from x_cwmxb order by pxdrq,iid ")), today, std::nullopt);

    // The header's slip, customer and period come from the earliest line by iid.
    const Query &first = opened(DemoDM->qcx, QStringLiteral("select * from x_cwmxb order by iid limit 1"));
    PrintHeader header{first.fieldText(QStringLiteral("djh")),
                       first.fieldText(QStringLiteral("khbh")),
                       first.fieldText(QStringLiteral("khmc")),
                       QString(),
                       QString(),
                       first.field(QStringLiteral("ksrq")),
                       first.field(QStringLiteral("jsrq"))};
    // The contact and the period of the statement as it was built.
    const Query &summary = opened(DemoDM->qsum, QStringLiteral("select * from x_cwhzb order by iid "));
    // With a summary row, its contact and period replace those of the first line; without one, the
    // contact and phone stay empty.
    if (!summary.isEmpty()) {
        header.contact = summary.fieldText(QStringLiteral("lxr"));
        header.phone = summary.fieldText(QStringLiteral("lxdh"));
        header.start = summary.field(QStringLiteral("ksrq"));
        header.end = summary.field(QStringLiteral("jsrq"));
    }
    // One header is written per distinct zdjh among the scratch lines, so lines not yet keyed
    // alike give several headers.
    Query &keys = opened(DemoDM->qzbd, QStringLiteral("select distinct zdjh from x_cwmxb  order by zdjh "));
    for (int row = 0; row < keys.recordCount(); ++row)
        writeHeader(header, keys.value(row, QStringLiteral("zdjh")).toString(), today, operatorName);
    // Closed so these queries hold no rows once the print tables are filled.
    for (Query *q : {DemoDM->qzbd, DemoDM->qsum, DemoDM->qcx})
        q->close();
    closeReportDatasets();
    return documentKeys(header);
}

QStringList fillSavedStatement(const SavedStatement &statement, const QString &key, const Query &lines,
                               const QDate &today, const QString &operatorName)
{
    emptyPrintTables();
    // Lines are copied in whatever order the caller opened them.
    writeLines(lines, today, PrintedCustomer{statement.customerCode, statement.customerName});
    // The contact of the customer's earliest saved statement.
    const Query &contact =
        opened(DemoDM->qsum, QStringLiteral("select * from x_cwhzb_bak  where khbh= :khbh order  by iid "),
               [&](Query &q) { q.setParam(QStringLiteral("khbh"), statement.customerCode); });
    // The header's slip is the first row of the given lines, and the period is the saved
    // statement's own.
    const PrintHeader header{lines.value(0, QStringLiteral("djh")).toString(),
                             statement.customerCode,
                             statement.customerName,
                             contact.fieldText(QStringLiteral("lxr")),
                             contact.fieldText(QStringLiteral("lxdh")),
                             statement.start,
                             statement.end};
    DemoDM->qsum->close();
    // A single header, keyed by the caller's key, which should match the lines' zdjh for the
    // report to join them.
    writeHeader(header, key, today, operatorName);
    closeReportDatasets();
    return documentKeys(header);
}

} // namespace StatementPrint
