#pragma once
#include "accounts/cwskgl.h"
#include "support/CallingFixture.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

// Slips, receipts and customers written straight into the test database, and
// the account statement in the scratch tables read back as text.
class AccountsData {
public:
    static inline const QString Customer = QStringLiteral("张三");
    // The worked example of a statement of 张三 from 2024-01-01 to
    // 2024-03-31, built on 2024-04-02: opening 500 − 300, slips A (2 × 60),
    // B and C, receipts of January, February (deferred) and March; closing
    // balance 300.
    static const QStringList WorkedExample;

    explicit AccountsData(TestDataModule &db) : m_db(db) {}

    // One entry a line, fields split by blanks, optional key=value fields
    // last (c= customer, no= receipt number, bz= receipt flag, czy= operator):
    //   "header 2023-12-01 500 450"  slip header: day, zje, zkhje
    //   "line 2024-01-05 A G1 120"   slip line: day, slip number, goods, amount after
    //                                 discount (qty= quantity, 1 by default; the unit price follows)
    //   "receipt 2024-01-25 150 R"   receipt "应收款": day, amount, summary (may be left out)
    //   "customer 张三 13800000000"  customer with phone
    // Receipts without a number get "HK" + yymmdd + "001" + a sequence in script order.
    void load(const QStringList &script);

    void addSlipHeader(const QString &customer, const QDate &day, double total, double afterDiscount);
    void addSalesLine(const QString &customer, const QDate &day, const QString &slip, const QString &goods,
                      double amount, double quantity = 1);
    void addReceipt(const QString &customer, const QDate &day, double amount, const QString &summary,
                    const QString &number, const QString &flag = QStringLiteral("应收款"),
                    const QString &operatorCode = QStringLiteral("001"));
    void addCustomer(const QString &name, const QString &phone);
    // lines slip lines of the customer, five to a slip numbered as the
    // system numbers them (day + six digits), spread over days days from
    // first, goods named goods + 0..39; returns how many were stored.
    int addSalesLines(const QString &customer, int lines, const QString &goods, const QDate &first, int days);

    // The rows of x_cwmxb as "strdrq|djh|spmc|je|yfkje|qkje|bzsm|sort date",
    // amounts as "0.00" and empty when Null; a sort date kept from the day of
    // the build shows as "T-3650", "T+3000", "T+3635" or "T+3640".
    QStringList statementRows(const QString &orderBy, const QDate &today) const;
    // The summary row as "sqje/bqxsje/bqfkje/bqjyje"; empty when there is none.
    QString statementSummary() const;
    // "zddh:czy" of every receipt, by row id.
    QStringList receiptMarks() const;
    // The first column of every row of sql on the data module's connection.
    QStringList column(const QString &sql) const;

private:
    TestDataModule &m_db;
    int m_receipts = 0;
};

// The main window with the accounts handlers on a fresh database.
class AccountsFixture : public CallingFixture {
public:
    AccountsFixture();
    AccountsData accounts{data};
};

// The statement window, owned by the fixture's main window. The first call
// of form() creates and shows it (without a modal loop), so its show step
// runs then, after the test has stored its data.
class StatementWindowFixture : public AccountsFixture {
public:
    ~StatementWindowFixture();
    TFormcwskgl &form();

    // Builds the statement of the customer and period on the first page.
    void build(const QString &customer, const QString &start, const QString &end);
    // Builds it and saves it to the history, answering Yes.
    void buildAndSave(const QString &customer, const QString &start, const QString &end);

private:
    std::unique_ptr<TFormcwskgl> m_form;
};

// Clicks the first cell of a grid's row with the mouse.
void clickGridRow(KqrGrid *grid, int row);

// A sum as the statements show it: "0.00", empty for Null.
QString amountText(const QVariant &value);
