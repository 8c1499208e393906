/*
 * Fills the test database with slips, receipts and customers, either from short text scripts or by
 * direct calls, and reads the account statement back from the scratch tables x_cwmxb and x_cwhzb
 * as plain text so tests can compare it. load parses each script entry and hands it to one of the
 * add methods, which all insert through the shared TestDataModule. m_receipts counts every receipt
 * stored, so receipts without a number are numbered in script order. statementRows swaps sort
 * dates that depend on the build day for fixed labels, so expected rows do not change with today's
 * date. StatementWindowFixture creates the statement window on the first call of form(); build and
 * buildAndSave then drive it through its edits and buttons.
 */
#include "support/AccountsFixture.h"

#include "accounts/AccountsHandlers.h"
#include "accounts/StatementBuilder.h"
#include "core/DataMod.h"
#include "core/temp.h"
#include "platform/DateFormats.h"

#include <QtTest>

// Null gives an empty string; any other value is formatted with the pattern "0.00", so 120 shows
// as "120.00".
QString amountText(const QVariant &value) { return value.isNull() ? QString() : FormatFloat(QStringLiteral("0.00"), value.toDouble()); }

const QStringList AccountsData::WorkedExample{
    "customer 张三 13800000000",  "header 2023-12-15 500 500", "receipt 2023-12-20 300 old",
    "line 2024-01-05 A G1 120 qty=2", "line 2024-01-20 B G2 80",   "line 2024-03-10 C G1 200",
    "receipt 2024-01-25 150 R",   "receipt 2024-02-15 50 R",   "receipt 2024-03-12 100 R",
};

void AccountsData::load(const QStringList &script)
{
    for (const QString &entry : script) {
        QStringList fields = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QMap<QString, QString> options;
        while (!fields.isEmpty() && fields.last().contains(QLatin1Char('='))) {
            const QString option = fields.takeLast();
            // Splits at the first '=', so a value may itself contain '='.
            const qsizetype at = option.indexOf(QLatin1Char('='));
            options.insert(option.left(at), option.mid(at + 1));
        }
        // value() returns an empty string for a missing field, so a short entry gives an empty
        // kind or an invalid date. For a "customer" entry, field 1 is the name, so its date is
        // invalid and is not used.
        const QString kind = fields.value(0);
        const QDate day = QDate::fromString(fields.value(1), Qt::ISODate);
        // c= overrides the default customer for this entry only.
        const QString customer = options.value(QStringLiteral("c"), Customer);
        if (kind == QLatin1String("header")) {
            addSlipHeader(customer, day, fields.value(2).toDouble(), fields.value(3).toDouble());
        } else if (kind == QLatin1String("line")) {
            addSalesLine(customer, day, fields.value(2), fields.value(3), fields.value(4).toDouble(),
                         options.value(QStringLiteral("qty"), QStringLiteral("1")).toDouble());
        } else if (kind == QLatin1String("receipt")) {
            // For the first receipt of WorkedExample, on 2023-12-20, m_receipts is 0, so the
            // number is "HK231220" + "001" + "00001". The 2024-01-25 receipt follows as
            // HK24012500100002. Receipts stored with no= still advance the sequence.
            const QString number =
                options.value(QStringLiteral("no"), QStringLiteral("HK") + day.toString(QStringLiteral("yyMMdd")) +
                                                        QStringLiteral("001") +
                                                        QString::number(m_receipts + 1).rightJustified(5, QLatin1Char('0')));
            // A missing summary field gives an empty summary.
            addReceipt(customer, day, fields.value(2).toDouble(), fields.value(3), number,
                       options.value(QStringLiteral("bz"), QStringLiteral("应收款")),
                       options.value(QStringLiteral("czy"), QStringLiteral("001")));
        } else if (kind == QLatin1String("customer")) {
            addCustomer(fields.value(1), fields.value(2));
        } else {
            // Records a test failure that names the unrecognised entry.
            QTest::qFail(qPrintable(QStringLiteral("unknown script entry: ") + entry), __FILE__, __LINE__);
        }
    }
}

void AccountsData::addSlipHeader(const QString &customer, const QDate &day, double total, double afterDiscount)
{
    // The slip number is the day followed by "000001", so every header of one day gets the same
    // number.
    m_db.exec(QStringLiteral("insert into x_djhzb(djh,khmc,drq,zje,zkhje) values(:djh,:khmc,:drq,:zje,:zkhje)"),
              {{"djh", day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000001")},
               {"khmc", customer},
               {"drq", day},
               {"zje", total},
               {"zkhje", afterDiscount}});
}

void AccountsData::addSalesLine(const QString &customer, const QDate &day, const QString &slip,
                                const QString &goods, double amount, double quantity)
{
    // The unit price is derived from the amount: amount 120 with qty=2 stores dj and zhdj as 60.
    // The goods name lowercased fills spzjh.
    m_db.exec(QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,spzjh,xhgg,dw,dj,sl,je,zkhje,zhdj,bz) "
                             "values(:djh,:khmc,:drq,:spmc,:spzjh,:xhgg,:dw,:dj,:sl,:je,:zkhje,:zhdj,:bz)"),
              {{"djh", slip},
               {"khmc", customer},
               {"drq", day},
               {"spmc", goods},
               {"spzjh", goods.toLower()},
               {"xhgg", QStringLiteral("型号")},
               {"dw", QStringLiteral("盒")},
               {"dj", amount / quantity},
               {"sl", quantity},
               {"je", amount},
               {"zkhje", amount},
               {"zhdj", amount / quantity},
               {"bz", QString()}});
}

void AccountsData::addReceipt(const QString &customer, const QDate &day, double amount, const QString &summary,
                              const QString &number, const QString &flag, const QString &operatorCode)
{
    ++m_receipts;
    // sddh, qkdh and lxdh are always stored empty.
    m_db.exec(QStringLiteral("insert into x_hkb(zddh,sddh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,bz) "
                             "values(:zddh,'','',:zy,:hkje,:djrq,:czy,'',:khmc,:bz)"),
              {{"zddh", number},
               {"zy", summary},
               {"hkje", amount},
               {"djrq", day},
               {"czy", operatorCode},
               {"khmc", customer},
               {"bz", flag}});
}

void AccountsData::addCustomer(const QString &name, const QString &phone)
{
    m_db.exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:khmc,:khdh,'','')"),
              {{"khmc", name}, {"khdh", phone}});
}

int AccountsData::addSalesLines(const QString &customer, int lines, const QString &goods, const QDate &first, int days)
{
    return m_db.exec(
        QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,spzjh,xhgg,dw,dj,sl,je,zkhje,zhdj,bz) "
                       "with recursive n(i) as (select 0 union all select i + 1 from n where i < :last) "
                       "select replace(d, '-', '') || substr('000000' || (i / 5 + 1), -6), :khmc, d, :spmc || (i % 40), "
                       "'SP', '型号', '盒', 2.5, 1, 2.5, 2.5, 2.5, '' "
                       "from (select i, date(:first, '+' || (i * :days / :lines) || ' days') as d from n)"),
        {{"last", lines - 1}, {"lines", lines}, {"khmc", customer}, {"spmc", goods}, {"first", first}, {"days", days}});
}

QStringList AccountsData::column(const QString &sql) const { return firstColumnValues(sql); }

QStringList AccountsData::statementRows(const QString &orderBy, const QDate &today) const
{
    // Pairs each sort-day offset that StatementBuilder uses with the label shown in place of today
    // plus that offset.
    const std::pair<int, const char *> kept[] = {
        {StatementBuilder::OpeningSortDays, "T-3650"},
        {StatementBuilder::DeferredSortDays, "T+3000"},
        {StatementBuilder::LateSortDays, "T+3635"},
        {StatementBuilder::TotalSortDays, "T+3640"},
    };
    Query query(TDemoDM::connectionName(), QStringLiteral("fixture"));
    query.setSql(QStringLiteral("select * from x_cwmxb order by ") + orderBy);
    query.open();
    QStringList rows;
    for (query.first(); !query.eof(); query.next()) {
        QString sortDate = query.fieldText(QStringLiteral("pxdrq"));
        // Compares ISO date strings; a sort date that matches none of the offsets is kept as it
        // is.
        for (const auto &[days, name] : kept)
            if (sortDate == today.addDays(days).toString(Qt::ISODate))
                sortDate = QString::fromLatin1(name);
        rows << QStringList{query.fieldText(QStringLiteral("strdrq")),
                            query.fieldText(QStringLiteral("djh")),
                            query.fieldText(QStringLiteral("spmc")),
                            amountText(query.field(QStringLiteral("je"))),
                            amountText(query.field(QStringLiteral("yfkje"))),
                            amountText(query.field(QStringLiteral("qkje"))),
                            query.fieldText(QStringLiteral("bzsm")),
                            sortDate}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

QString AccountsData::statementSummary() const
{
    Query query(TDemoDM::connectionName(), QStringLiteral("fixture"));
    query.setSql(QStringLiteral("select * from x_cwhzb order by iid"));
    query.open();
    // An empty summary table gives an empty string rather than four empty figures.
    if (query.isEmpty())
        return QString();
    QStringList figures;
    for (const char *field : {"sqje", "bqxsje", "bqfkje", "bqjyje"})
        figures << amountText(query.field(QString::fromLatin1(field)));
    return figures.join(QLatin1Char('/'));
}

QStringList AccountsData::receiptMarks() const
{
    return column(QStringLiteral("select zddh || ':' || czy from x_hkb order by iid"));
}

// Runs the fixture as the announcer program, with the accounts handlers installed.
AccountsFixture::AccountsFixture() : CallingFixture(ProgramKind::Announcer, installAccountsHandlers) {}

TFormcwskgl &StatementWindowFixture::form()
{
    // Created only on first use, with the main window as parent, and shown without a modal loop.
    // Its show step therefore runs after the test has stored its data.
    if (!m_form) {
        m_form = std::make_unique<TFormcwskgl>(&window());
        m_form->show();
    }
    return *m_form;
}

// Deletes the form while its parent window still exists; Qt removes a deleted child from its
// parent, so the window does not delete it a second time.
StatementWindowFixture::~StatementWindowFixture() { m_form.reset(); }

void StatementWindowFixture::build(const QString &customer, const QString &start, const QString &end)
{
    TFormcwskgl &w = form();
    // Switches to the first page first, so the edits used below are on the page that is showing,
    // whatever page an earlier step left open.
    w.pgc->setCurrentWidget(w.TabSheet1);
    w.Edit1->setText(customer);
    w.Edit2->setText(start);
    w.Edit3->setText(end);
    w.BitBtn1->click();
}

void StatementWindowFixture::buildAndSave(const QString &customer, const QString &start, const QString &end)
{
    build(customer, start, end);
    // The Yes answer is queued before the click, so it is ready for the prompt that saving shows.
    prompts.answerYes();
    form().BitBtn3->click();
}

void clickGridRow(KqrGrid *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    // The click goes to the viewport, which is where item views receive their mouse events, at the
    // centre of column 0 of the row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
