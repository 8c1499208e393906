#pragma once
#include <QDate>
#include <QString>

// Where a statement build reports how far it has come, the way a progress
// bar shows it: its range and its position.
class StatementProgress {
public:
    virtual ~StatementProgress() = default;
    virtual void progress(int minimum, int maximum, int position) = 0;
};

// One build: the customer and the period as they were typed, the day of the
// build and the name of the operator who builds it.
struct StatementRequest {
    QString customer;
    QString startText;
    QString endText;
    QDate today;
    QString operatorName;
};

// The figures of a statement's summary row.
struct StatementTotals {
    double opening = 0;  // sales before the period less receipts before it
    double sales = 0;    // the period's sales, month by month
    double received = 0; // every receipt listed in the statement
    double closing = 0;  // opening + sales - received
};

struct StatementOutcome {
    // The message of the check the request failed; empty once built.
    QString refusal;
    StatementTotals totals;
    bool built() const { return refusal.isEmpty(); }
};

// Builds one customer's account statement for one period into the scratch
// tables x_cwmxb (its rows) and x_cwhzb (its summary row), replacing the
// statement they held. The customer is matched exactly as typed. The rows:
// the balance carried over, the period's sales lines month by month, each
// sales month closed by its receipts and a subtotal, the receipts of months
// without sales before the last sales month, those after it, and the total.
// Each row gets the sort date by which the statement is shown.
//
// The rows are read and worked out first, holding no lock, then written in
// one short write transaction: a build that fails leaves the previous
// statement, and the other program waits only for the writing. The
// receipts are read, never written.
class StatementBuilder {
public:
    static inline const QString OpeningLabel = QStringLiteral("上期余额(欠款)");
    static inline const QString SubtotalLabel = QStringLiteral("小计");
    static inline const QString TotalLabel = QStringLiteral("总计");
    static inline const QString ReceiptGoods = QStringLiteral("客户付款");
    static inline const QString DeferredReceiptGoods = QStringLiteral("客户付款.");
    static inline const QString DeferredRemark = QStringLiteral("(所在月份没有销售明细记录,财务对账放到最后了)");
    static inline const QString Receivable = QStringLiteral("应收款");
    // Sort dates of the rows that stand outside the months, from the day of the build.
    static constexpr int OpeningSortDays = -3650;
    static constexpr int DeferredSortDays = 3000;
    static constexpr int LateSortDays = 3635;
    static constexpr int TotalSortDays = 3640;

    explicit StatementBuilder(StatementProgress &progress) : m_progress(progress) {}

    // The message of the first check the request fails, empty when it passes:
    // the customer, the start and the end must not be empty (blanks pass).
    static QString refusal(const StatementRequest &request);

    // Checks the request, then builds. A refused request changes nothing.
    // Throws AppError for a start or end that is not a date (before anything
    // is read or written) and DbError when a statement fails.
    StatementOutcome build(const StatementRequest &request);

private:
    StatementProgress &m_progress;
};
