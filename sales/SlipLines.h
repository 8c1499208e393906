#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// One line of the slip being edited, as the entry's inputs give it.
struct SlipLine {
    QString djh;  // slip number
    QString khmc; // customer name, phone and address
    QString khdh;
    QString khdz;
    QDate drq;    // slip date
    QString jsr;  // cashier
    QString spmc; // goods name, code, model and unit
    QString spzjh;
    QString xhgg;
    QString dw;
    double dj = 0; // unit price, quantity, amount, discounted amount
    double sl = 0;
    double je = 0;
    double zkhje = 0;
    double zhdj = 0; // discounted unit price
    QString bz;      // line remark
    QString ywy;     // salesman
};

// Sums over the lines of the slip being edited; 0 when there are none.
struct SlipTotals {
    double quantity = 0;
    double amount = 0;
    double discounted = 0;
};

// The statements of the slip entry on the scratch table x_djmxlsb and on the
// tables a typed line feeds: customers, goods and the customer price memory;
// and the lists of its boxes.
// Each throws DbError; the caller runs them inside its write transaction.
namespace SlipLines {
void insertLine(const SlipLine &line);
// Changes every column but the salesman of the line with that row id.
void updateLine(const QVariant &iid, const SlipLine &line);
void deleteLine(const QVariant &iid);

// The lists the entry's boxes offer: the distinct units of the goods, in
// unit order, and the operators' names in the order they were added.
QStringList units();
QStringList operatorNames();

// A typed customer joins x_khmcb with its pinyin initials; a known one gets
// the line's phone and address, empty ones included.
void keepCustomer(const SlipLine &line);
// A goods name and code not in x_spmcb yet join it, with an empty model.
void keepGoods(const SlipLine &line);
// The line's price becomes the one remembered for its customer, goods and model.
void rememberPrice(const SlipLine &line);
// The remembered price; 0 when there is none.
double rememberedPrice(const QString &customer, const QString &goods, const QString &model);

SlipTotals totals();

// Copies every stored line of slip number djh from x_djmxb into the scratch
// table, row ids included.
void copyStoredSlip(const QString &djh);
} // namespace SlipLines
