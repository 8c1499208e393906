#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// The header inputs that the stamp writes into every line of the slip being edited.
struct SlipStamp {
    QString jsr;  // cashier
    QString ywy;  // salesman
    QString sgdh; // queue number
    QString khmc; // customer name, phone and address
    QString khdh;
    QString khdz;
    QDate drq;    // slip date
    QString skfs; // payment method
    QString zbh;  // table number
};

// One row of the stored headers x_djhzb.
struct StoredHeader {
    QString djh;
    QString khmc;
    QString khzjh;
    QString khdh;
    QString khdz;
    QVariant drq;
    QString jsr;
    double zsl = 0; // total quantity, amount and discounted amount
    double zje = 0;
    QString ywy;
    double zkhje = 0;
    QString skfs;
    QString sgdh;
    QString bzsm;    // remark
    double ssje = 0; // amount received and change
    double zlje = 0;
    QString zbh;
};

// The statements that move a slip between the scratch table x_djmxlsb and
// the stored tables: lines x_djmxb, headers x_djhzb and the remark texts
// x_bzsmb. Rows travel whole, ids included. Each throws DbError; callers
// that write more than once run them in their write transaction.
namespace StoredSlips {
// Every scratch line takes the stamp; with a slip time, sj takes it too.
void stampLines(const SlipStamp &stamp, const std::optional<QString> &slipTime);
// The stored lines and header of that slip number go.
void remove(const QString &djh);
// Every scratch line joins the stored lines.
void storeScratchLines();
void insertHeader(const StoredHeader &header);
// The remark becomes the one row of its text, with its pinyin initials as code.
void keepRemark(const QString &remark);

// True when a slip is stored under that number.
bool isStored(const QString &djh);
// Every scratch line moves to slip number to; the page keys of number from
// follow.
void renumberScratch(const QString &from, const QString &to);
// Scratch lines whose ids a stored line holds, and the lines after them,
// take ids after every id given to stored lines, in their order; false
// when no id was taken. Another program's lines may have taken the ids
// this program's new lines got.
bool freeScratchIds();

// Empties the scratch table.
void emptyScratch();
int scratchLineCount();
// The highest slip number among the scratch lines that begins with
// prefix; empty when there is none.
QString highestScratchNumber(const QString &prefix);
bool hasHeader(const QString &djh);
} // namespace StoredSlips
