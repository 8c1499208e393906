#pragma once
#include <QObject>

class KqrGrid;
class TFormmain;

// The page "销售分析": the stored lines of a date range summed per customer
// or per goods name and model, with the range's grand totals in sb4.
class SalesAnalysis : public QObject {
    Q_OBJECT
public:
    explicit SalesAnalysis(TFormmain &window);

    void BitBtn32Click(); // "查询"
    void BitBtn33Click(); // "导出到Excel": the grid shown
    void rb1Click();      // "按客户"
    void rb2Click();      // "按商品"

private:
    // Shows the grid of one grouping, hides the other and empties both.
    void showGrouping(KqrGrid *shown, KqrGrid *hidden);

    TFormmain &m_window;
};
