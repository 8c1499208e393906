#pragma once
#include <QObject>

class TFormmain;

// The summary page "单据汇总": stored slip headers by customer, slip or
// queue number, date range and payment method with their totals in sb3,
// the lines of the header last clicked in the lower grid, and the exports
// of both grids.
class SlipSummaryQuery : public QObject {
    Q_OBJECT
public:
    explicit SlipSummaryQuery(TFormmain &window);

    void BitBtn20Click(); // "查询": headers, the first one's lines, totals
    void DBGrid3CellClick(); // the clicked header's lines
    void BitBtn23Click(); // "导出汇总到Excel"
    void BitBtn68Click(); // "导出下面明细到Excel"

private:
    // The lines of slip number djh in the lower grid, in row-id order.
    void showLinesOf(const QString &djh);

    TFormmain &m_window;
};
