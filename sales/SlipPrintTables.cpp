/*
 * Assigns the page keys a slip's lines are grouped by and fills the two print tables the slip
 * reports read. fill clicks btnfh, or btnfh2 for Reprint, so each line of the scratch table or of
 * the stored slip gets a key in zdjh made of its slip number, an underscore and its page number.
 * openSlip then opens the totals and the lines from the source the path picks. writeDetailRows
 * writes one tb_mxb row per line, and writeHeaderRows writes one tb_khb row per distinct page key,
 * all carrying the same header values. Everything runs in one write transaction, and fill's guard
 * closes the queries it used whether it succeeds or throws.
 */
#include "sales/SlipPrintTables.h"

#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/Global.h"
#include "core/HandlerWiring.h"
#include "core/MainWindow.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/NumberText.h"
#include "sales/PrintPicture.h"
#include "sales/PrintTables.h"
#include "sales/QueryStatements.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

// The PrintQrCode value that makes fill add the picture on till prints.
const QString Yes = QStringLiteral("是");
const QString KeyField = QStringLiteral("zdjh");
const QString NumberField = QStringLiteral("djh");

// The columns every slip print writes, and those the prints of the till
// (Preview and SaveOnly) add.
const QStringList DetailColumns = {"djh", "khmc", "khzjh", "khdh", "khdz", "drq", "jsr",  "spmc", "spzjh",
                                   "xhgg", "dw",   "dj",    "sl",   "je",   "jedx", "bz", "zdjh"};
// Only Preview and SaveOnly add these columns; Preview then adds zhdj on top of them.
const QStringList TillDetailColumns = {"zkhje", "skfs", "ixh"};
const QStringList HeaderColumns = {"khmc", "khdh", "khdz", "gsmc", "jsr", "drq", "djh", "gsdh",
                                   "gsdz", "jedx", "zdjh", "zje",  "zsl", "ywy", "sgdh"};
const QStringList TillHeaderColumns = {"zkhje", "skje", "zlje", "skfs", "zjs", "bzsm", "zbh"};

// Direct and Reprint are the plain prints: they write neither the till columns nor the picture.
bool tillPrint(SlipPrintPath path) { return path == SlipPrintPath::Preview || path == SlipPrintPath::SaveOnly; }

// Direct and Reprint get the 17 plain columns, SaveOnly gets 20, and Preview gets 21 with zhdj
// last.
QStringList detailColumns(SlipPrintPath path)
{
    QStringList columns = DetailColumns;
    if (tillPrint(path))
        columns << TillDetailColumns;
    if (path == SlipPrintPath::Preview)
        columns << QStringLiteral("zhdj");
    return columns;
}

// 15 header columns on the plain prints and 22 on the till prints.
QStringList headerColumns(SlipPrintPath path)
{
    return tillPrint(path) ? HeaderColumns + TillHeaderColumns : HeaderColumns;
}

// Where a path's lines come from: the scratch table, or the stored lines of one slip.
struct LineSource {
    // These are pointers to members of TDemoDM, so each path picks its query objects on DemoDM at
    // run time through DemoDM->*.
    Query *TDemoDM::*lines;
    const char *linesSql;
    Query *TDemoDM::*totals;
    const char *totalsSql;
    const char *keysSql; // the page keys in page order
};

// The scratch table only ever holds the slip being edited, so these statements take no :djh. Its
// totals also sum zkhje as expr1003, which only the till header reads. Pages are ordered by
// min(iid) rather than by the key text, because as text "X_10" would sort before "X_2".
const LineSource ScratchSlip{
    &TDemoDM::qcx, "select * from x_djmxlsb order by iid ", &TDemoDM::qsumje,
    "select sum(je) as expr1001,sum(sl) as expr1002,sum(zkhje) as expr1003 from x_djmxlsb ",
    "select zdjh from x_djmxlsb group by zdjh order by min(iid) "};
// Every statement here binds :djh. The totals have no expr1003, which is fine because Reprint is
// not a till print and writeHeaderRows reads expr1003 only on till paths.
const LineSource StoredSlip{&TDemoDM::qkqr, "select * from x_djmxb where djh= :djh  order by iid ", &TDemoDM::qsum,
                            "select sum(je) as expr1001,sum(sl) as expr1002 from x_djmxb  where djh= :djh ",
                            "select zdjh from x_djmxb where djh= :djh group by zdjh order by min(iid) "};

// Closes q before swapping its SQL so the shared query can be reused; it does not open it.
Query *prepared(Query *q, const char *sql)
{
    q->close();
    q->setSql(QString::fromLatin1(sql));
    return q;
}

// Opens sql on q, for the stored slip djh when there is one.
Query *opened(Query *q, const char *sql, const QString &djh)
{
    prepared(q, sql);
    // The scratch statements have no :djh, so an empty number binds nothing.
    if (!djh.isEmpty())
        q->setParam(NumberField, djh);
    q->open();
    return q;
}

// Amounts and prices are written as text with the pattern 0.00.
QString twoDecimals(double value) { return FormatFloat(QStringLiteral("0.00"), value); }

QString dateText(const QVariant &stored)
{
    // A null stored date gives empty text instead of being converted into a day.
    return stored.isNull() ? QString() : DateFormats::formatDate(DbValues::toDay(stored.toString()));
}

// "label" + text, or the empty text when there is none.
QString labelled(const QString &label, const QString &text) { return text.isEmpty() ? QString() : label + text; }

// Reads the setting as an integer; a value that is not an integer throws before the caller starts
// its transaction.
int linesPerPage() { return NumberText::toInteger(GlobalSettings->LinesPerPage); }

// Gives every line of table held by lines, in line order, the key of its
// page: perPage lines a page, a page for each line when perPage is 0 or less.
void keyLines(const Query &lines, const QString &table, int perPage)
{
    // A setting of 0 or less becomes 1, so each line gets a page of its own. With 10 lines a page,
    // rows 0 to 9 are page 1 and row 23 of slip A01 gets the key A01_3 (23 / 10 + 1).
    const int pageSize = std::max(perPage, 1);
    // table is one of the two fixed names the page-key handlers pass.
    const QString sql = QStringLiteral("update %1 set zdjh= :zdjh where iid= :iid ").arg(table);
    Query *q = DemoDM->qup;
    // Page numbers follow the row order of lines, so callers pass their lines ordered by iid.
    for (int row = 0; row < lines.recordCount(); ++row) {
        q->close();
        q->setSql(sql);
        // The slip number comes from each line's own row, so a list holding a single slip gives
        // keys sharing one prefix.
        q->setParam(KeyField,
                    lines.value(row, NumberField).toString() + QLatin1Char('_') + QString::number(row / pageSize + 1));
        q->setParam(QStringLiteral("iid"), lines.value(row, QStringLiteral("iid")).toLongLong());
        q->execSql();
    }
}

} // namespace

// The slip a print reads, its queries open.
struct SlipPrintTables::Slip {
    const LineSource &source;
    QString storedNumber; // Reprint: the chosen slip; empty for the scratch slip
    Query *lines;
    Query *totals;
};

SlipPrintTables::SlipPrintTables(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SlipPrintTables"));
    connectClicked(window.btnfh, this, &SlipPrintTables::btnfhClick);
    connectClicked(window.btnfh2, this, &SlipPrintTables::btnfh2Click);
}

SlipPrintTables *SlipPrintTables::of(TFormmain &window)
{
    return window.findChild<SlipPrintTables *>(QStringLiteral("SlipPrintTables"), Qt::FindDirectChildrenOnly);
}

// Page keys

void SlipPrintTables::btnfhClick()
{
    TFormmain &w = m_window;
    // Nothing is written when the scratch list is closed or empty; SilentAbort stops the print
    // without a message.
    if (!holdsRows(DemoDM->qsplsb))
        throw SilentAbort();
    // Read before the transaction, so a bad LinesPerPage fails before any key is touched.
    const int perPage = linesPerPage();
    inWriteTransaction([&] {
        // All keys are blanked, then set afresh from the reopened lines.
        Query *q = prepared(DemoDM->qup, "update x_djmxlsb set zdjh= :zdjh ");
        q->setParam(KeyField, QStringLiteral(""));
        q->execSql();
        // keyLines reads its rows from qsplsb, so the lines are reopened inside the transaction
        // before keying.
        w.openSlipLines();
        keyLines(*DemoDM->qsplsb, QStringLiteral("x_djmxlsb"), perPage);
    });
    // Reopened again after the commit so the list shows the new keys.
    w.openSlipLines();
}

void SlipPrintTables::btnfh2Click()
{
    const Query *list = DemoDM->qdjcx;
    if (!holdsRows(list))
        throw SilentAbort();
    // The slip is the one in qdjcx's current row, the list of stored lines the summary page opens.
    const QString djh = list->fieldText(NumberField);
    const int perPage = linesPerPage();
    // qz is closed on every exit, including a throw from the transaction.
    const auto closeLines = qScopeGuard([] { DemoDM->qz->close(); });
    inWriteTransaction([&] {
        // Only this slip's stored lines lose their keys; other slips in x_djmxb keep theirs.
        Query *q = prepared(DemoDM->qup, "update x_djmxb set zdjh= :zdjh where djh= :djh  ");
        q->setParam(KeyField, QStringLiteral(""));
        q->setParam(NumberField, djh);
        q->execSql();
        // The lines are read afresh from x_djmxb in iid order, so pages follow entry order and not
        // the order qdjcx shows.
        const Query *lines = opened(DemoDM->qz, "select * from x_djmxb where djh= :djh order by iid ", djh);
        keyLines(*lines, QStringLiteral("x_djmxb"), perPage);
    });
}

// Print tables

void SlipPrintTables::fill(SlipPrintPath path)
{
    TFormmain &w = m_window;
    const bool reprint = path == SlipPrintPath::Reprint;
    // Runs on success and on throw, so none of these queries stays open after fill.
    const auto closeQueries = qScopeGuard([] {
        for (Query *q : {DemoDM->qsumje, DemoDM->qsum, DemoDM->qz, DemoDM->qcx, DemoDM->qkqr, DemoDM->qkh, DemoDM->qdd})
            q->close();
    });
    inWriteTransaction([&] {
        // The button's handler runs inside this transaction and passes its errors on, so a
        // SilentAbort from an empty list ends the fill before anything is written.
        clickPassingErrorsOn(reprint ? w.btnfh2 : w.btnfh);
        // Emptied first, so no row from an earlier print is mixed into this one.
        PrintTables::empty();
        // Opened after the keys are set, so every line read carries its zdjh.
        const Slip slip = openSlip(path);
        writeDetailRows(path, slip);
        writeHeaderRows(path, slip);
        if (tillPrint(path) && GlobalSettings->PrintQrCode == Yes)
            PrintTables::writePicture(PrintPicture::slipPicture(w.Image4));
    });
}

SlipPrintTables::Slip SlipPrintTables::openSlip(SlipPrintPath path)
{
    const bool reprint = path == SlipPrintPath::Reprint;
    // Reprint reads the stored lines of the slip in qdjcx's current row; the other three paths
    // read the scratch table.
    const LineSource &source = reprint ? StoredSlip : ScratchSlip;
    const QString number = reprint ? DemoDM->qdjcx->fieldText(NumberField) : QString();
    Query *totals = opened(DemoDM->*source.totals, source.totalsSql, number);
    Query *lines = opened(DemoDM->*source.lines, source.linesSql, number);
    return {source, number, lines, totals};
}

void SlipPrintTables::writeDetailRows(SlipPrintPath path, const Slip &slip)
{
    // Save-only prints the discounted amounts only while the discount box is ticked.
    const bool discounted = path != SlipPrintPath::SaveOnly || m_window.cbb1->isChecked();
    const QStringList columns = detailColumns(path);
    const Query &lines = *slip.lines;
    for (int row = 0; row < lines.recordCount(); ++row) {
        auto value = [&](const char *field) { return lines.value(row, QString::fromLatin1(field)); };
        QVariantMap values;
        for (const char *field : {"djh", "khmc", "khdh", "khdz", "jsr", "spmc", "spzjh", "xhgg", "dw", "bz", "zdjh", "skfs"})
            values.insert(QString::fromLatin1(field), value(field).toString());
        const double amount = value("je").toDouble();
        // The customer code column is always printed empty.
        values.insert(QStringLiteral("khzjh"), QString());
        values.insert(QStringLiteral("drq"), dateText(value("drq")));
        values.insert(QStringLiteral("dj"), twoDecimals(value("dj").toDouble()));
        values.insert(QStringLiteral("sl"), GeneralDecimal(value("sl").toDouble()));
        values.insert(QStringLiteral("je"), twoDecimals(amount));
        values.insert(QStringLiteral("jedx"), AmountInWords(GeneralDecimal(amount)));
        values.insert(QStringLiteral("zkhje"), twoDecimals(discounted ? value("zkhje").toDouble() : amount));
        // A 1-based line number: row 0 prints as 1.
        values.insert(QStringLiteral("ixh"), row + 1);
        values.insert(QStringLiteral("zhdj"), twoDecimals(value("zhdj").toDouble()));
        PrintTables::insertRow(QStringLiteral("tb_mxb"), columns, values);
    }
}

void SlipPrintTables::writeHeaderRows(SlipPrintPath path, const Slip &slip)
{
    const TFormmain &w = m_window;
    const TGlobal &settings = *GlobalSettings;
    const Query &first = *slip.lines;
    // Customer, slip number and the other per-slip fields are taken from the first line and stand
    // for the whole slip.
    auto firstText = [&](const char *field) { return first.value(0, QString::fromLatin1(field)).toString(); };
    // expr1001 sums je over every line of the slip, so each page carries the whole slip's total,
    // not its own page's.
    const double amount = slip.totals->field(QStringLiteral("expr1001")).toDouble();

    QVariantMap values;
    values.insert(QStringLiteral("khdz"), firstText("khdz"));
    values.insert(QStringLiteral("djh"), firstText("djh"));
    values.insert(QStringLiteral("gsmc"), settings.CompanyName);
    values.insert(QStringLiteral("gsdh"), settings.CompanyPhone);
    values.insert(QStringLiteral("gsdz"), settings.CompanyAddress);
    values.insert(QStringLiteral("zje"), twoDecimals(amount));
    values.insert(QStringLiteral("jedx"), AmountInWords(GeneralDecimal(amount)));
    values.insert(QStringLiteral("zsl"), GeneralDecimal(slip.totals->field(QStringLiteral("expr1002")).toDouble()));
    if (path == SlipPrintPath::Reprint) {
        // The stored slip as it was entered: first line and stored header.
        values.insert(QStringLiteral("jsr"), firstText("jsr"));
        values.insert(QStringLiteral("sgdh"), firstText("sgdh"));
        // Reusing qcx here is possible because Reprint's lines sit in qkqr, not qcx, so this does
        // not close the lines being printed.
        const Query *header = opened(DemoDM->qcx, "select * from x_djhzb where djh= :djh  order by iid ", slip.storedNumber);
        values.insert(QStringLiteral("ywy"), header->fieldText(QStringLiteral("ywy")));
    } else {
        // The other paths take cashier, hand slip number and salesman from the window inputs as
        // they are now.
        values.insert(QStringLiteral("jsr"), w.ComboBox2->currentText());
        values.insert(QStringLiteral("sgdh"), w.Edit33->text());
        values.insert(QStringLiteral("ywy"), w.ComboBox4->currentText());
    }
    switch (path) {
    case SlipPrintPath::Direct:
    case SlipPrintPath::Reprint:
        values.insert(QStringLiteral("drq"), dateText(first.value(0, QStringLiteral("drq"))));
        break;
    case SlipPrintPath::Preview:
        // Preview prints the entry date with the current clock time.
        values.insert(QStringLiteral("drq"), w.Edit1->text() + QLatin1Char(' ') +
                                                 Clock::now().toString(QStringLiteral("HH:mm:ss")));
        break;
    case SlipPrintPath::SaveOnly:
        // SaveOnly takes its time from SlipSaveTime instead of the clock.
        values.insert(QStringLiteral("drq"), w.Edit1->text() + QLatin1Char(' ') + SlipSaveTime);
        break;
    }
    if (tillPrint(path)) {
        // With cbb2 unticked, customer name and phone print empty, labels included.
        const bool customer = w.cbb2->isChecked();
        values.insert(QStringLiteral("khmc"), customer ? QStringLiteral("客户名称:") + firstText("khmc") : QString());
        values.insert(QStringLiteral("khdh"), customer ? QStringLiteral("客户电话:") + firstText("khdh") : QString());
        // The lines' own discounted total, whatever the totals bar shows.
        values.insert(QStringLiteral("zkhje"), twoDecimals(slip.totals->field(QStringLiteral("expr1003")).toDouble()));
        values.insert(QStringLiteral("skje"), twoDecimals(NumberText::toFloat(w.Edit37->text())));
        values.insert(QStringLiteral("zlje"), twoDecimals(NumberText::toFloat(w.Edit38->text())));
        values.insert(QStringLiteral("skfs"), w.ComboBox5->currentText());
        // The line count of the whole slip, not of the page.
        values.insert(QStringLiteral("zjs"), first.recordCount());
        // An empty remark or table number prints nothing instead of a bare label.
        values.insert(QStringLiteral("bzsm"), labelled(QStringLiteral("备注:"), w.ebzsm->text()));
        values.insert(QStringLiteral("zbh"), labelled(QStringLiteral("桌号:"), w.cbzh->currentText()));
    } else {
        values.insert(QStringLiteral("khmc"), firstText("khmc"));
        values.insert(QStringLiteral("khdh"), firstText("khdh"));
    }

    const QStringList columns = headerColumns(path);
    // One header row per page key, in page order: 23 lines at 10 a page give keys _1, _2 and _3,
    // and so three tb_khb rows.
    const Query *keys = opened(DemoDM->qz, slip.source.keysSql, slip.storedNumber);
    for (int row = 0; row < keys->recordCount(); ++row) {
        // Only zdjh changes between rows; every other header value is the same on each page.
        values.insert(KeyField, keys->value(row, KeyField));
        PrintTables::insertRow(QStringLiteral("tb_khb"), columns, values);
    }
}
