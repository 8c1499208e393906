#pragma once
#include <QObject>

class TFormmain;

// The receipts page of the finance tab: the receipts of a customer filter
// and a date range with their total, new receipts, deleting and exporting
// them, and the button that opens the account statement window.
class ReceiptsPage : public QObject {
    Q_OBJECT
public:
    explicit ReceiptsPage(TFormmain &window);

    void BitBtn92Click(); // receipts query with total
    void rbsr1Click();    // the current month, then the query
    void rbsr2Click();    // the current year, then the query
    void BitBtn93Click(); // new receipts
    void BitBtn95Click(); // delete the current receipt
    void BitBtn96Click(); // export the list
    void BitBtn94Click(); // the account statement window

private:
    void queryDays(const QDate &first, const QDate &last);

    TFormmain &m_window;
};
