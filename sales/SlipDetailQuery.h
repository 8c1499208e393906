#pragma once
#include <QObject>

class TFormmain;

// The detail page "单据明细查询": stored slip lines by customer, slip or
// queue number, goods, date range and payment method, their totals in sb2,
// the export, and loading the slip of a line back into the slip entry to
// change or reprint it.
class SlipDetailQuery : public QObject {
    Q_OBJECT
public:
    explicit SlipDetailQuery(TFormmain &window);

    void BitBtn14Click(); // "查询"; also run whenever the page becomes current
    void BitBtn15Click(); // "修改/重打印": the current line's slip into the slip entry
    void BitBtn17Click(); // "导出明细到Excel"
    void DBGrid2CellClick();

private:
    TFormmain &m_window;
};
