#include "support/ShopStatementData.h"

#include "core/temp.h"
#include "platform/Clock.h"
#include "support/TestDatabase.h"

#include <QDate>

QStringList systemSlipNumbers(int count, int perDay)
{
    TestDataModule data;
    QStringList numbers;
    const QDateTime start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (perDay > 0)
            Clock::setNow(start.addDays(i / perDay));
        numbers << NextDatedNumber();
        data.exec(QStringLiteral("insert into x_djmxb(djh) values(:djh)"), {{QStringLiteral("djh"), numbers.last()}});
    }
    if (perDay > 0)
        Clock::setNow(QDateTime());
    return numbers;
}

QString shopGoodsCode(int line)
{
    switch (line % 5) {
    case 1:
        return QStringLiteral("12345");
    case 2:
        return QStringLiteral("00123");
    default:
        return QStringLiteral("69%1").arg(10000000000LL + line, 11, 10, QLatin1Char('0'));
    }
}

QString shopGoodsName(int line)
{
    return line % 2 ? QStringLiteral("复方氨酚烷胺片（感冒灵颗粒加强型）") : QStringLiteral("阿莫西林胶囊");
}

QString shopRemark(int line)
{
    return line % 3 ? QStringLiteral("货已送到药房二楼仓库，请于月底前付清余款") : QString();
}

namespace {

// Line n (from 1) of a statement's sales: n boxes of the shop's goods at "12.50".
QVariantMap salesLine(const QString &day, const QString &slip, int line)
{
    return {{QStringLiteral("strdrq"), day},
            {QStringLiteral("ddbh"), slip},
            {QStringLiteral("spmc"), shopGoodsName(line)},
            {QStringLiteral("xhgg"), shopGoodsCode(line)},
            {QStringLiteral("dw"), QStringLiteral("盒")},
            {QStringLiteral("ddsl"), line},
            {QStringLiteral("dj"), QStringLiteral("12.50")},
            {QStringLiteral("ddje"), 12.5 * line}};
}

} // namespace

ReportData shopStatementData(const QStringList &slipNumbers)
{
    ReportData data{QStringLiteral("qkhdzdb_s"), QStringLiteral("qdddzdb_s"), {}};
    ReportMasterRow header;
    header.fields = {{QStringLiteral("gsmc"), QStringLiteral("康宁大药房")},
                     {QStringLiteral("khmc"), QStringLiteral("杭州市西湖区仁和社区卫生服务站")},
                     {QStringLiteral("bzsm"), QStringLiteral("账期：2026-11-01 到 2026-11-30")},
                     {QStringLiteral("drq"), QStringLiteral("2026-12-01")},
                     {QStringLiteral("gsdh"), QStringLiteral("0571-88886666")}};
    for (int line = 1; line <= slipNumbers.size(); ++line) {
        QVariantMap row = salesLine(QStringLiteral("2026-11-15"), slipNumbers.at(line - 1), line);
        row.insert({{QStringLiteral("yfkje"), 10}, {QStringLiteral("qkje"), 2.5 * line}, {QStringLiteral("bzsm"), shopRemark(line)}});
        header.details << row;
    }
    data.rows << header;
    return data;
}

namespace {

// A row of the statement that is no sales line, as the print tables hold
// it: empty texts, and no number where the build writes none.
QVariantMap statementRow(const QString &date, const QString &goods, const QVariant &sold, const QVariant &received)
{
    return {{QStringLiteral("strdrq"), date},           {QStringLiteral("ddbh"), QString()},
            {QStringLiteral("spmc"), goods},            {QStringLiteral("xhgg"), QString()},
            {QStringLiteral("dw"), QString()},          {QStringLiteral("ddsl"), QString()},
            {QStringLiteral("dj"), QString()},          {QStringLiteral("ddje"), sold},
            {QStringLiteral("yfkje"), received},        {QStringLiteral("qkje"), QVariant()},
            {QStringLiteral("bzsm"), QString()}};
}

} // namespace

ReportData shopStatementAsBuilt(const QStringList &slipNumbers)
{
    constexpr double OpeningSold = 500;
    constexpr double OpeningReceived = 300;
    constexpr double Receipt = 50;
    ReportData data{QStringLiteral("qkhdzdb_s"), QStringLiteral("qdddzdb_s"), {}};
    ReportMasterRow header;
    header.fields = {{QStringLiteral("gsmc"), QStringLiteral("康宁大药房")},
                     {QStringLiteral("khmc"), QStringLiteral("杭州市西湖区仁和社区卫生服务站")},
                     {QStringLiteral("bzsm"), QStringLiteral("账期：2026-11-01 到 2027-01-31")},
                     {QStringLiteral("drq"), QStringLiteral("2027-02-01")},
                     {QStringLiteral("gsdh"), QStringLiteral("0571-88886666")}};
    QList<QVariantMap> &rows = header.details;
    QVariantMap opening = statementRow(QStringLiteral("上期余额(欠款)"), {}, OpeningSold, OpeningReceived);
    opening[QStringLiteral("qkje")] = OpeningSold - OpeningReceived;
    rows << opening;
    double monthSold = 0, monthReceived = 0, totalSold = 0, totalReceived = 0;
    QList<QVariantMap> monthReceipts;
    const auto closeMonth = [&] {
        rows << monthReceipts << statementRow(QStringLiteral("小计"), {}, monthSold, monthReceived);
        totalSold += monthSold;
        totalReceived += monthReceived;
        monthReceipts.clear();
        monthSold = monthReceived = 0;
    };
    for (int line = 1; line <= slipNumbers.size(); ++line) {
        const QString &slip = slipNumbers.at(line - 1);
        if (line > 1 && slip.left(6) != slipNumbers.at(line - 2).left(6))
            closeMonth();
        const QString day = QDate::fromString(slip.left(8), QStringLiteral("yyyyMMdd")).toString(Qt::ISODate);
        QVariantMap sale = salesLine(day, slip, line);
        sale.insert({{QStringLiteral("yfkje"), QVariant()},
                     {QStringLiteral("qkje"), QVariant()},
                     {QStringLiteral("bzsm"), line % 3 ? QString() : QStringLiteral("送货上门")}});
        rows << sale;
        monthSold += 12.5 * line;
        if (line % 8 == 0) {
            monthReceipts << statementRow(day, QStringLiteral("客户付款"), {}, Receipt);
            if (line % 16 == 0)
                monthReceipts.last()[QStringLiteral("bzsm")] = QStringLiteral("转账");
            monthReceived += Receipt;
        }
    }
    closeMonth();
    QVariantMap total = statementRow(QStringLiteral("总计"), {}, totalSold, totalReceived);
    total[QStringLiteral("qkje")] = OpeningSold - OpeningReceived + totalSold - totalReceived;
    rows << total;
    data.rows << header;
    return data;
}
