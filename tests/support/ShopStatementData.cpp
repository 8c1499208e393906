/*
 * Builds statement data for print tests in three ways: slip numbers drawn the way the system
 * issues them, a shop statement assembled by hand, and a pharmacy statement produced by running
 * the statement builder over inserted slips and receipts. Generated values cycle on the line
 * number modulo small counts, so long names, empty fields, refunds and extreme prices fall on
 * predictable lines. pharmacyStatement installs or overwrites the global company settings, builds,
 * keys and fills the statement, reads the print datasets, and then restores the settings before
 * returning. Both database-backed functions work in a TestDataModule of their own.
 */
#include "support/ShopStatementData.h"

#include "accounts/StatementBuilder.h"
#include "accounts/StatementPrint.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/ReportDatasets.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <cmath>
#include <memory>

// Each number is stored in x_djmxb before the next is drawn, so NextDatedNumber is called again
// with the previous slip already saved.
QStringList systemSlipNumbers(int count, int perDay)
{
    TestDataModule data;
    QStringList numbers;
    const QDateTime start = Clock::now();
    for (int i = 0; i < count; ++i) {
        // i / perDay is integer division: with perDay 3, slips 0–2 fall on the start day, slips
        // 3–5 on the next, and so on.
        if (perDay > 0)
            Clock::setNow(start.addDays(i / perDay));
        numbers << NextDatedNumber();
        data.exec(QStringLiteral("insert into x_djmxb(djh) values(:djh)"), {{QStringLiteral("djh"), numbers.last()}});
    }
    // Setting a null QDateTime releases the clock; this is skipped when perDay is 0 because the
    // clock was never moved.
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
    // Odd lines get the long name, even lines the shorter one.
    return line % 2 ? QStringLiteral("复方氨酚烷胺片（感冒灵颗粒加强型）") : QStringLiteral("阿莫西林胶囊");
}

QString shopRemark(int line)
{
    // Lines not divisible by 3 carry the long remark, and every third line has none.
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
    // These dataset names are the same two that pharmacyStatement passes to ReportDatasets, so
    // both functions feed the same template.
    ReportData data{QStringLiteral("qkhdzdb_s"), QStringLiteral("qdddzdb_s"), {}};
    ReportMasterRow header;
    header.fields = {{QStringLiteral("gsmc"), QStringLiteral("康宁大药房")},
                     {QStringLiteral("khmc"), QStringLiteral("杭州市西湖区仁和社区卫生服务站")},
                     {QStringLiteral("bzsm"), QStringLiteral("账期：2026-11-01 到 2026-11-30")},
                     {QStringLiteral("drq"), QStringLiteral("2026-12-01")},
                     {QStringLiteral("gsdh"), QStringLiteral("0571-88886666")}};
    for (int line = 1; line <= slipNumbers.size(); ++line) {
        QVariantMap row = salesLine(QStringLiteral("2026-11-15"), slipNumbers.at(line - 1), line);
        // Merges the statement columns into the sales row; none of these keys come from salesLine,
        // so nothing is overwritten.
        row.insert({{QStringLiteral("yfkje"), 10}, {QStringLiteral("qkje"), 2.5 * line}, {QStringLiteral("bzsm"), shopRemark(line)}});
        header.details << row;
    }
    data.rows << header;
    return data;
}

namespace {

// Progress sink that drops every report, so the builder can run with no window.
class NoStatementProgress final : public StatementProgress {
public:
    void progress(int, int, int) override {}
};

// Goods as a pharmacy sells them: names of 12 to 40 characters.
const QStringList &pharmacyGoods()
{
    static const QStringList goods = {
        QStringLiteral("血糖试纸（葡萄糖脱氢酶法）50片/盒"),
        QStringLiteral("复方氨酚烷胺片（感冒灵颗粒加强型）12片×2板"),
        QStringLiteral("阿莫西林胶囊（0.25g×24粒）"),
        QStringLiteral("医用外科口罩（无菌型，独立包装）10只/袋"),
        QStringLiteral("布洛芬缓释胶囊（芬必得）0.3g×20粒"),
        QStringLiteral("维生素C咀嚼片（儿童型，橙子味）100片"),
        QStringLiteral("一次性使用无菌注射器（带针）5ml×100支"),
        QStringLiteral("蒲地蓝消炎口服液（10ml×10支）"),
        QStringLiteral("医用脱脂纱布块（8层，7.5cm×7.5cm）独立包装50片/包，灭菌级"),
        QStringLiteral("盐酸二甲双胍缓释片（0.5g×30片）"),
        QStringLiteral("电子血压计（上臂式，语音播报）"),
        QStringLiteral("连花清瘟胶囊（0.35g×24粒）"),
    };
    return goods;
}

QString pharmacyCode(int line, bool longCodes)
{
    static const QStringList codes = {QString(), QStringLiteral("12345"), QStringLiteral("00123"),
                                      QStringLiteral("KZ50"), QStringLiteral("ZYDG01"), QStringLiteral("6901234567892")};
    static const QStringList longOnes = {QStringLiteral("86978465000117"), QStringLiteral("16901234567892"),
                                         QStringLiteral("国药准字H20203456"), QStringLiteral("86900123456789012345")};
    if (longCodes && line % 4 == 0)
        return longOnes.at(line / 4 % longOnes.size());
    return line % 9 == 8 ? QStringLiteral("69%1").arg(10000000000LL + line, 11, 10, QLatin1Char('0'))
                         : codes.at(line % codes.size());
}

} // namespace

ReportData pharmacyStatement(const QStringList &slipNumbers, bool longCodes)
{
    const QString customer = QStringLiteral("杭州市西湖区仁和社区卫生服务站");
    const QString cashier = QStringLiteral("王会计");
    // The programs' own date formats, as set at their start.
    DateFormats::apply();
    TestDataModule db;
    // The print takes the company's texts from the settings; those of a
    // running fixture are given back afterwards.
    std::unique_ptr<TGlobal> settings;
    // The live fixture's company texts are saved so the overwrite below can be undone. Without a
    // live fixture, a temporary TGlobal owned by settings is installed instead.
    TGlobal *const running = GlobalSettings;
    const QStringList before =
        running ? QStringList{running->CompanyName, running->CompanyPhone, running->CompanyAddress} : QStringList();
    if (!running) {
        settings = std::make_unique<TGlobal>();
        GlobalSettings = settings.get();
    }
    GlobalSettings->CompanyName = QStringLiteral("康宁大药房");
    GlobalSettings->CompanyPhone = QStringLiteral("0571-88886666");
    GlobalSettings->CompanyAddress.clear();
    // The customer row comes first; the slips and receipts below all refer to it by name.
    db.exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:khmc,'13800000000','','')"),
            {{QStringLiteral("khmc"), customer}});
    // Paid ahead before the period: the statement opens in credit.
    db.exec(QStringLiteral("insert into x_djhzb(djh,khmc,drq,zje,zkhje) values('20261020000001',:khmc,'2026-10-20',8000,8000)"),
            {{QStringLiteral("khmc"), customer}});
    // Captured by reference and pre-incremented, so receipt numbers run HK000001, HK000002, … in
    // insertion order.
    int receiptNumber = 0;
    const auto receipt = [&](const QString &day, double amount, const QString &remark) {
        db.exec(QStringLiteral("insert into x_hkb(zddh,sddh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,bz) "
                               "values(:zddh,'','',:zy,:hkje,:djrq,'001','',:khmc,'应收款')"),
                {{QStringLiteral("zddh"), QStringLiteral("HK%1").arg(++receiptNumber, 6, 10, QLatin1Char('0'))},
                 {QStringLiteral("zy"), remark},
                 {QStringLiteral("hkje"), amount},
                 {QStringLiteral("djrq"), day},
                 {QStringLiteral("khmc"), customer}});
    };
    // Dated, like the 8000 slip above, before the statement's period begins, so both fall ahead of
    // it.
    receipt(QStringLiteral("2026-10-25"), 20000, QStringLiteral("预付货款"));
    static const QStringList remarks = {QStringLiteral("工商银行转账收款回单号20261130006621"),
                                        QStringLiteral("现金"),
                                        QStringLiteral("支付宝转账，对方户名杭州仁和，流水号2026121588800012")};
    static const QStringList units = {QStringLiteral("盒"), QStringLiteral("瓶"), QString(), QStringLiteral("支"),
                                      QStringLiteral("袋")};
    static const QStringList prices = {QStringLiteral("12.50"), QStringLiteral("36.80"), QStringLiteral("4.20"),
                                       QStringLiteral("258.00"), QStringLiteral("1.05")};
    int line = 0;
    QString month;
    int receipts = 0;
    for (int slip = 0; slip < slipNumbers.size(); ++slip) {
        const QString &number = slipNumbers.at(slip);
        // Slip numbers start with yyyyMMdd, so the first 8 characters give the slip's day and the
        // first 6 its month, which resets the monthly receipt count.
        const QString day = QDate::fromString(number.left(8), QStringLiteral("yyyyMMdd")).toString(Qt::ISODate);
        if (number.left(6) != month) {
            month = number.left(6);
            receipts = 0;
        }
        // Even slip indexes get two sales lines and odd ones get one; line keeps counting across
        // slips, so every line-based cycle spans the whole statement.
        for (int n = 0; n < (slip % 2 ? 1 : 2); ++n) {
            ++line;
            double price = prices.at(line % prices.size()).toDouble();
            double quantity = line % 6 + 1;
            if (line == 50)
                price = 0;
            if (line == 77) {
                price = 128000;
                quantity = 1;
            }
            if (line % 23 == 0)
                quantity = -quantity;
            const double amount = std::round(price * quantity * 100) / 100;
            const QString remark = line % 3 ? QString()
                                   : line % 11 ? QStringLiteral("送货上门")
                                               : QStringLiteral("随货同行单两份，批号20261105A");
            // The amount fills both je and zkhje and the price both dj and zhdj; the goods code
            // goes into spzjh, while xhgg is left empty.
            db.exec(QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,spzjh,xhgg,dw,dj,sl,je,zkhje,zhdj,bz) "
                                   "values(:djh,:khmc,:drq,:spmc,:spzjh,'',:dw,:dj,:sl,:je,:je,:dj,:bz)"),
                    {{QStringLiteral("djh"), number},
                     {QStringLiteral("khmc"), customer},
                     {QStringLiteral("drq"), day},
                     {QStringLiteral("spmc"), pharmacyGoods().at(line % pharmacyGoods().size())},
                     {QStringLiteral("spzjh"), pharmacyCode(line, longCodes)},
                     {QStringLiteral("dw"), units.at(line % units.size())},
                     {QStringLiteral("dj"), price},
                     {QStringLiteral("sl"), quantity},
                     {QStringLiteral("je"), amount},
                     {QStringLiteral("bz"), remark}});
        }
        // Three receipts a month, on the 10th, 20th and 27th.
        if (const int date = number.mid(6, 2).toInt(); (date == 10 || date == 20 || date == 27) && receipts < 3) {
            // Each slip dated on one of those days adds a receipt until three exist that month,
            // and receipts also indexes the three remarks in order. Amounts: the 10th → 1000 × (10
            // % 7 + 1) + 0.35 = 4000.35, and the 20th or 27th → 7000.35.
            receipt(day, 1000 * (date % 7 + 1) + 0.35, remarks.at(receipts));
            ++receipts;
        }
    }
    // A fixed date after the period ends, passed to both the build and the fill, so the result
    // does not depend on the clock.
    const QDate today(2027, 3, 1);
    NoStatementProgress none;
    const StatementOutcome built =
        StatementBuilder(none).build({customer, QStringLiteral("2026-11-01"), QStringLiteral("2027-02-28"), today, cashier});
    // A refused build aborts the whole run through qFatal, with the builder's refusal text.
    if (!built.built())
        qFatal("the pharmacy's statement was refused: %s", qPrintable(built.refusal));
    // The built statement is keyed inside a write transaction, then filled inside a read
    // transaction; only after both does ReportDatasets read the print tables through the data
    // module's two queries.
    inWriteTransaction([] { StatementPrint::keyBuiltStatement(); });
    inReadTransaction([&] { StatementPrint::fillBuiltStatement(today, cashier); });
    ReportData data =
        ReportDatasets(&TDemoDM::qkhdz, &TDemoDM::qdddz, QStringLiteral("qkhdzdb_s"), QStringLiteral("qdddzdb_s")).read();
    // The live fixture's three texts are put back. Otherwise the temporary TGlobal is uninstalled
    // here and destroyed with settings on return, so GlobalSettings never points at a freed
    // object.
    if (running) {
        running->CompanyName = before.at(0);
        running->CompanyPhone = before.at(1);
        running->CompanyAddress = before.at(2);
    } else {
        GlobalSettings = nullptr;
    }
    return data;
}
