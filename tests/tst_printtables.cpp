/*
 * Checks what SlipPrintTables::fill writes into the print tables for each SlipPrintPath: header
 * rows in tb_khb, one per page, detail rows in tb_mxb, and the page key zdjh written back onto the
 * lines it printed. PrintFixture builds the entry window on SlipFixture with a fixed clock and
 * settings, adds lines, and reads the tables back as string columns in insertion order. Each test
 * sets up one case, runs fill through runGuarded so that errors reach the prompt recorder, then
 * compares columns. Reprint cases first store the slip with SlipKeeper and open its stored lines
 * in qdjcx, and the fill prints those instead of the entry's lines.
 */
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "sales/SlipKeeper.h"
#include "sales/SlipPrintTables.h"
#include "support/SlipFixture.h"

#include <QFile>
#include <QImage>
#include <QtTest>

// Lets QTest::addColumn and QFETCH carry the print path enum as a data column.
Q_DECLARE_METATYPE(SlipPrintPath)

namespace {

// Every expected page key starts with the fixture's slip number.
const QString Slip = SlipFixture::SlipNumber;
const QString Phone = QStringLiteral("13800138000");

// Page key as the fill writes it: slip number, underscore, page number, so page 3 gives
// "<slip>_3".
QString key(int page) { return Slip + QLatin1Char('_') + QString::number(page); }

// Expected keys in the order given, one per line or header row; keys({1, 1, 2}) gives two page-1
// keys, then one page-2 key.
QStringList keys(std::initializer_list<int> pages)
{
    QStringList list;
    for (int page : pages)
        list << key(page);
    return list;
}

// The slip fixture at 14:05:09 with amounts of two decimals, a customer in the
// entry, a salesman, queue number and received amount, and the shipped
// picture in the program folder.
struct PrintFixture : SlipFixture {
    PrintFixture()
    {
        // Fixed clock, so that the Preview date column can be compared to an exact time.
        Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9)));
        // Amounts are expected with two decimals, as in "30.00".
        GlobalSettings->AmountDecimals = QStringLiteral("2");
        // Five lines per page, so 12 lines make pages 1 to 3.
        GlobalSettings->LinesPerPage = QStringLiteral("5");
        // No picture by default, so tp stays null unless a test turns it on.
        GlobalSettings->PrintQrCode = QStringLiteral("否");
        GlobalSettings->CompanyName = QStringLiteral("仁和药房");
        // The time that the Save-only path prints after the date.
        SlipSaveTime = QStringLiteral("13:00:01");
        TFormmain &w = window();
        // Customer name and phone; detail rows carry the plain name on every path.
        w.Edit3->setText(QStringLiteral("张三丰"));
        w.Edit4->setText(Phone);
        // The two combo boxes and Edit33 come out in the jsr, ywy and sgdh columns as "王收银 李业务 7".
        w.ComboBox2->setEditText(QStringLiteral("王收银"));
        w.ComboBox4->setEditText(QStringLiteral("李业务"));
        w.Edit33->setText(QStringLiteral("7"));
        // The picture the fill uses when PrintPicture names no file;
        // noPictureFileEndsInTheErrorBox removes it again.
        QFile::copy(QStringLiteral(KQR_SOURCE_DIR "/resources/logo.bmp"), data.folder() + QStringLiteral("logo.bmp"));
    }

    // Each line has price 2.5 and quantity 1, so n lines total 2.5 × n, and they are named 药1, 药2
    // and so on in entry order.
    void addLines(int count)
    {
        for (int i = 0; i < count; ++i)
            addLine(QStringLiteral("药%1").arg(i + 1), QStringLiteral("2.5"), QStringLiteral("1"));
    }

    // The print as its handler runs it: errors end in the error box.
    void fill(SlipPrintPath path)
    {
        runGuarded([&] { SlipPrintTables::of(window())->fill(path); });
    }

    // Header rows by rowid, that is in the order the fill inserted them; column may be any SQL
    // expression, such as typeof(tp) or a concatenation.
    QStringList headers(const QString &column)
    {
        return this->column(QStringLiteral("select %1 from tb_khb order by rowid").arg(column));
    }
    QStringList details(const QString &column)
    {
        return this->column(QStringLiteral("select %1 from tb_mxb order by rowid").arg(column));
    }
    // Page keys on the entry's scratch lines, in line order.
    QStringList scratchKeys() { return column(QStringLiteral("select zdjh from x_djmxlsb order by iid")); }

    // Opens the slip detail list on the stored lines of number.
    void chooseStoredSlip(const QString &number)
    {
        // The list is closed, given the stored-lines query for number and opened again; Reprint
        // fills print from this list.
        Query *list = DemoDM->qdjcx;
        list->close();
        list->setSql(QStringLiteral("select * from x_djmxb where djh= :djh order by iid"));
        list->setParam(QStringLiteral("djh"), number);
        list->open();
    }

    // Stores a slip of lines lines under number with salesman, and empties the entry's lines.
    void storeSlip(const QString &number, int lines, const QString &salesman)
    {
        TFormmain &w = window();
        w.Edit2->setText(number);
        w.ComboBox4->setEditText(salesman);
        addLines(lines);
        // Stores the entry's lines under the number just put in Edit2.
        SlipKeeper::of(w)->storeSlip();
        // Empties the scratch lines so the next slip starts with none, then reopens the entry's
        // line list on the empty table.
        data.exec(QStringLiteral("delete from x_djmxlsb"));
        w.openSlipLines();
    }
};

} // namespace

class PrintTablesTest : public QObject {
    Q_OBJECT

private slots:
    // SlipSaveTime is a global, so it is cleared before each test and no earlier value reaches the
    // next fill.
    void init() { SlipSaveTime.clear(); }

    void pageKeysAndHeaderRows_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("perPage");
        QTest::addColumn<QStringList>("lineKeys");
        QTest::addColumn<QStringList>("headerKeys");
        // 12 lines at 5 per page give pages of 5, 5 and 2 lines.
        QTest::newRow("12 at 5") << 12 << "5" << keys({1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3}) << keys({1, 2, 3});
        QTest::newRow("10 at 5") << 10 << "5" << keys({1, 1, 1, 1, 1, 2, 2, 2, 2, 2}) << keys({1, 2});
        // A zero or negative page size puts each line on a page of its own.
        QTest::newRow("0") << 3 << "0" << keys({1, 2, 3}) << keys({1, 2, 3});
        QTest::newRow("-3") << 3 << "-3" << keys({1, 2, 3}) << keys({1, 2, 3});
        // Eleven one-line pages: rows come out 1 to 11, with 10 and 11 after 9 rather than sorted
        // as text.
        QTest::newRow("11 pages in page order")
            << 11 << "1" << keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) << keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    }

    void pageKeysAndHeaderRows()
    {
        QFETCH(int, lines);
        QFETCH(QString, perPage);
        QFETCH(QStringList, lineKeys);
        QFETCH(QStringList, headerKeys);
        PrintFixture f;
        f.addLines(lines);
        GlobalSettings->LinesPerPage = perPage;
        f.fill(SlipPrintPath::Preview);
        // No error reached the prompt box.
        QCOMPARE(f.prompts.messages(), QStringList());
        // The same keys appear on the scratch lines and on the detail rows, line for line.
        QCOMPARE(f.scratchKeys(), lineKeys);
        QCOMPARE(f.details("zdjh"), lineKeys);
        QCOMPARE(f.headers("zdjh"), headerKeys);
        // The lines grid is back on its first line.
        QCOMPARE(DemoDM->qsplsb->recNo(), 0);
        // The fill leaves qkh and qdd closed.
        QVERIFY(!DemoDM->qkh->isOpen());
        QVERIFY(!DemoDM->qdd->isOpen());
    }

    void everyHeaderRowCarriesTheSlipTotals_data()
    {
        QTest::addColumn<SlipPrintPath>("path");
        QTest::addColumn<QString>("count");
        // Direct and Reprint leave the piece count empty; Preview and Save-only give the line
        // count.
        QTest::newRow("Direct") << SlipPrintPath::Direct << "";
        QTest::newRow("Reprint") << SlipPrintPath::Reprint << "";
        QTest::newRow("Preview") << SlipPrintPath::Preview << "12";
        QTest::newRow("Save-only") << SlipPrintPath::SaveOnly << "12";
    }

    void everyHeaderRowCarriesTheSlipTotals()
    {
        QFETCH(SlipPrintPath, path);
        QFETCH(QString, count);
        PrintFixture f;
        f.addLines(12);
        // Received 50 and change 20; only Preview and Save-only rows show them, as skje and zlje.
        f.window().Edit37->setText(QStringLiteral("50"));
        f.window().Edit38->setText(QStringLiteral("20"));
        if (path == SlipPrintPath::Reprint) {
            SlipKeeper::of(f.window())->storeSlip();
            f.chooseStoredSlip(Slip);
        }
        f.fill(path);
        QCOMPARE(f.prompts.messages(), QStringList());
        const QStringList three = {"", "", ""};
        auto thrice = [](const QString &text) { return QStringList{text, text, text}; };
        QCOMPARE(f.headers("zdjh"), keys({1, 2, 3}));
        // 12 lines at 2.50 make 30.00, on every page's row, and in words 叁拾元整.
        QCOMPARE(f.headers("zje"), thrice("30.00"));
        QCOMPARE(f.headers("zsl"), thrice("12"));
        QCOMPARE(f.headers("jedx"), thrice("叁拾元整"));
        // The same count on every row, not a per-page count.
        QCOMPARE(f.headers("zjs"), thrice(count));
        QCOMPARE(f.headers("gsmc"), thrice("仁和药房"));
        QCOMPARE(f.headers("djh"), thrice(Slip));
        // Amount and quantity totals are stored as text, not as numbers.
        QCOMPARE(f.headers("typeof(zje)||typeof(zsl)"), thrice("texttext"));
        if (!count.isEmpty()) {
            QCOMPARE(f.headers("typeof(zjs)"), thrice("integer"));
            // The discounted total matches the plain total here, since each line's discounted
            // amount is 2.50.
            QCOMPARE(f.headers("zkhje||' '||skje||' '||zlje"), thrice("30.00 50.00 20.00"));
        } else {
            // On Direct and Reprint these three columns are SQL null, not empty text.
            QCOMPARE(f.headers("typeof(zkhje)||typeof(skje)||typeof(zjs)"), thrice("nullnullnull"));
        }
        // One detail row for each of the 12 lines, whatever its page.
        QCOMPARE(f.details("count(*)"), QStringList{"12"});
        QCOMPARE(f.details("distinct khzjh"), QStringList{""});
        // All lines carry the same price, quantity and amount, the amount also in words.
        QCOMPARE(f.details("distinct dj||' '||sl||' '||je||' '||jedx"), QStringList{"2.50 1 2.50 贰元伍角整"});
        QCOMPARE(f.details("distinct typeof(dj)||typeof(sl)"), QStringList{"texttext"});
    }

    void detailRowsPerPath_data()
    {
        QTest::addColumn<SlipPrintPath>("path");
        QTest::addColumn<bool>("discountBox");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<QString>("discountedPrice");
        // Preview numbers the lines from 1 and fills both the discounted amount and the discounted
        // price.
        QTest::newRow("Preview") << SlipPrintPath::Preview << false << "1,2,3" << "2.50" << "2.50";
        // Direct leaves the line numbers and both discounted columns empty.
        QTest::newRow("Direct") << SlipPrintPath::Direct << false << ",," << "" << "";
        // With the discount box unticked, Save-only keeps the discounted amount but leaves the
        // discounted price empty.
        QTest::newRow("Save-only unticked") << SlipPrintPath::SaveOnly << false << "1,2,3" << "2.50" << "";
    }

    void detailRowsPerPath()
    {
        QFETCH(SlipPrintPath, path);
        QFETCH(bool, discountBox);
        QFETCH(QString, numbers);
        QFETCH(QString, discounted);
        QFETCH(QString, discountedPrice);
        PrintFixture f;
        f.window().cbb1->setChecked(discountBox);
        f.addLines(3);
        f.fill(path);
        QCOMPARE(f.details("ixh").join(QLatin1Char(',')), numbers);
        QCOMPARE(f.details("distinct ifnull(zkhje,'')"), QStringList{discounted});
        QCOMPARE(f.details("distinct ifnull(zhdj,'')"), QStringList{discountedPrice});
        QCOMPARE(f.details("spmc"), (QStringList{"药1", "药2", "药3"}));
        // Direct's empty numbers join to ",,", so the integer check runs only where lines are
        // numbered.
        if (!numbers.startsWith(QLatin1Char(',')))
            QCOMPARE(f.details("distinct typeof(ixh)"), QStringList{"integer"});
    }

    // Save-only prints the lines' own discounted amounts while the box is ticked.
    void saveOnlyWithTheDiscountBoxTicked()
    {
        PrintFixture f;
        f.addLines(2);
        // Gives every scratch line a discounted amount of 2 before the fill reads the lines.
        f.data.exec(QStringLiteral("update x_djmxlsb set zkhje=2"));
        f.window().cbb1->setChecked(true);
        f.fill(SlipPrintPath::SaveOnly);
        // Printed with two decimals.
        QCOMPARE(f.details("zkhje"), (QStringList{"2.00", "2.00"}));
        // The header's discounted total is the lines' sum, whatever the panel shows.
        QCOMPARE(f.headers("zkhje"), QStringList{"4.00"});
    }

    void customerLabels_data()
    {
        QTest::addColumn<SlipPrintPath>("path");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        const QString labelledName = QStringLiteral("客户名称:张三丰");
        const QString labelledPhone = QStringLiteral("客户电话:") + Phone;
        // Unticked, Preview and Save-only leave name and phone empty; ticked, they put the labels
        // in front.
        QTest::newRow("Preview unticked") << SlipPrintPath::Preview << false << "" << "";
        QTest::newRow("Preview ticked") << SlipPrintPath::Preview << true << labelledName << labelledPhone;
        QTest::newRow("Save-only unticked") << SlipPrintPath::SaveOnly << false << "" << "";
        QTest::newRow("Save-only ticked") << SlipPrintPath::SaveOnly << true << labelledName << labelledPhone;
        // Direct and Reprint print the plain name and phone with the box unticked.
        QTest::newRow("Direct unticked") << SlipPrintPath::Direct << false << "张三丰" << Phone;
        QTest::newRow("Reprint unticked") << SlipPrintPath::Reprint << false << "张三丰" << Phone;
    }

    void customerLabels()
    {
        QFETCH(SlipPrintPath, path);
        QFETCH(bool, ticked);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        PrintFixture f;
        f.window().cbb2->setChecked(ticked);
        f.window().Edit3->setText(QStringLiteral("张三丰"));
        f.window().Edit4->setText(Phone);
        f.addLines(1);
        if (path == SlipPrintPath::Reprint) {
            SlipKeeper::of(f.window())->storeSlip();
            f.chooseStoredSlip(Slip);
        }
        f.fill(path);
        QCOMPARE(f.headers("khmc"), QStringList{name});
        QCOMPARE(f.headers("khdh"), QStringList{phone});
        // Even when empty, the name column is text rather than null.
        QCOMPARE(f.headers("typeof(khmc)"), QStringList{"text"});
        QCOMPARE(f.details("khmc"), QStringList{"张三丰"});
    }

    void remarkAndTableNumber_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("printedRemark");
        QTest::addColumn<QString>("printedTable");
        // Empty input stays empty, with no label.
        QTest::newRow("empty") << "" << "" << "" << "";
        // Given values get a label in front, "备注:" and "桌号:".
        QTest::newRow("given") << "少冰" << "A3" << "备注:少冰" << "桌号:A3";
    }

    void remarkAndTableNumber()
    {
        QFETCH(QString, remark);
        QFETCH(QString, table);
        QFETCH(QString, printedRemark);
        QFETCH(QString, printedTable);
        PrintFixture f;
        f.addLines(1);
        f.window().ebzsm->setText(remark);
        f.window().cbzh->setEditText(table);
        f.fill(SlipPrintPath::Preview);
        QCOMPARE(f.headers("bzsm"), QStringList{printedRemark});
        QCOMPARE(f.headers("zbh"), QStringList{printedTable});
    }

    void slipDateAndPeople_data()
    {
        QTest::addColumn<SlipPrintPath>("path");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("people");
        // Preview prints the clock's date and time, Save-only today's date with SlipSaveTime,
        // Direct and Reprint the date alone.
        QTest::newRow("Preview") << SlipPrintPath::Preview << "2026-12-12 14:05:09" << "王收银 李业务 7";
        QTest::newRow("Save-only") << SlipPrintPath::SaveOnly << "2026-12-12 13:00:01" << "王收银 李业务 7";
        QTest::newRow("Direct") << SlipPrintPath::Direct << "2026-12-12" << "王收银 李业务 7";
        // Reprint prints the salesman stored with the slip, not the one the entry shows now.
        QTest::newRow("Reprint") << SlipPrintPath::Reprint << "2026-12-12" << "王收银 存业务 7";
    }

    void slipDateAndPeople()
    {
        QFETCH(SlipPrintPath, path);
        QFETCH(QString, date);
        QFETCH(QString, people);
        PrintFixture f;
        f.addLines(1);
        if (path == SlipPrintPath::Reprint) {
            f.window().ComboBox4->setEditText(QStringLiteral("存业务"));
            SlipKeeper::of(f.window())->storeSlip();
            f.chooseStoredSlip(Slip);
            // The entry has moved on since; the stored slip prints as stored.
            f.window().ComboBox2->setEditText(QStringLiteral("别人"));
            f.window().ComboBox4->setEditText(QStringLiteral("别人"));
            f.window().Edit33->setText(QStringLiteral("99"));
        }
        // Set just before the fill, so the Save-only row shows this time.
        SlipSaveTime = QStringLiteral("13:00:01");
        f.fill(path);
        QCOMPARE(f.headers("drq"), QStringList{date});
        QCOMPARE(f.headers("jsr||' '||ywy||' '||sgdh"), QStringList{people});
        // Detail rows carry the date alone on every path.
        QCOMPARE(f.details("drq"), QStringList{"2026-12-12"});
    }

    void reprintPrintsOnlyTheChosenSlip()
    {
        PrintFixture f;
        const QString second = QStringLiteral("20261212000002");
        // Three slips of 2, 7 and 3 lines, each with its own salesman, stored one after another.
        f.storeSlip(QStringLiteral("20261212000001"), 2, QStringLiteral("甲"));
        f.storeSlip(second, 7, QStringLiteral("乙"));
        f.storeSlip(QStringLiteral("20261212000003"), 3, QStringLiteral("丙"));
        // Keys left from another print are recomputed in line order.
        f.data.exec(QStringLiteral("update x_djmxb set zdjh='old'"));
        f.chooseStoredSlip(second);
        f.fill(SlipPrintPath::Reprint);
        QCOMPARE(f.prompts.messages(), QStringList());
        // Seven lines at five per page: five keys for page 1, then two for page 2.
        const QStringList expected = {second + "_1", second + "_1", second + "_1", second + "_1",
                                      second + "_1", second + "_2", second + "_2"};
        QCOMPARE(f.column("select zdjh from x_djmxb where djh= :djh order by iid", {{"djh", second}}), expected);
        // The other slips' stored lines keep the key they had.
        QCOMPARE(f.column("select distinct zdjh from x_djmxb where djh<> :djh", {{"djh", second}}),
                 QStringList{"old"});
        QCOMPARE(f.headers("zdjh"), (QStringList{second + "_1", second + "_2"}));
        QCOMPARE(f.headers("ywy"), (QStringList{"乙", "乙"}));
        // 7 lines at 2.50 make 17.50 on each page's row.
        QCOMPARE(f.headers("zje"), (QStringList{"17.50", "17.50"}));
        QCOMPARE(f.details("zdjh"), expected);
        QCOMPARE(f.details("distinct djh"), QStringList{second});
        // Reprint leaves the line numbers empty.
        QCOMPARE(f.details("distinct ifnull(ixh,'')"), QStringList{""});
    }

    void nothingToPrintStopsSilently_data()
    {
        QTest::addColumn<SlipPrintPath>("path");
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("Preview, no lines") << SlipPrintPath::Preview << true;
        QTest::newRow("Direct, no lines") << SlipPrintPath::Direct << true;
        QTest::newRow("Reprint, list closed") << SlipPrintPath::Reprint << false;
        QTest::newRow("Reprint, list empty") << SlipPrintPath::Reprint << true;
    }

    void nothingToPrintStopsSilently()
    {
        QFETCH(SlipPrintPath, path);
        QFETCH(bool, listOpen);
        PrintFixture f;
        // A Direct fill of one line leaves one printed page, which the empty fill below must not
        // replace.
        f.addLines(1);
        f.fill(SlipPrintPath::Direct);
        if (path == SlipPrintPath::Reprint) {
            SlipKeeper::of(f.window())->storeSlip();
            // Either an open list on a number with no stored lines, or the stored slip whose list
            // is then closed.
            f.chooseStoredSlip(listOpen ? QStringLiteral("nothing") : Slip);
            if (!listOpen)
                DemoDM->qdjcx->close();
        } else {
            // Preview and Direct get an entry with no lines.
            f.data.exec(QStringLiteral("delete from x_djmxlsb"));
            f.window().openSlipLines();
        }
        // Marks every stored key, so that a rewrite would show.
        f.data.exec(QStringLiteral("update x_djmxb set zdjh='kept'"));
        f.fill(path);
        QCOMPARE(f.prompts.shown().size(), 0);
        QCOMPARE(f.headers("zdjh"), QStringList{key(1)});
        QCOMPARE(f.details("spmc"), QStringList{"药1"});
        // Only Reprint has stored lines, and their keys stay "kept"; on the other paths x_djmxb
        // has no rows.
        QCOMPARE(f.column("select distinct zdjh from x_djmxb"), QStringList(path == SlipPrintPath::Reprint ? QStringList{"kept"} : QStringList{}));
    }

    // A print that fails leaves the tables as the last print left them.
    void failedFillLeavesThePreviousPrint_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("perPage");
        QTest::addColumn<QString>("message");
        // Text in Edit37 that is not a number ends the fill with this message.
        QTest::newRow("amount received") << "abc" << "1" << "'abc' 不是有效的数值";
        // A page size that is not an integer ends it with this one.
        QTest::newRow("lines per page") << "50" << "x" << "'x' is not a valid integer value";
    }

    void failedFillLeavesThePreviousPrint()
    {
        QFETCH(QString, received);
        QFETCH(QString, perPage);
        QFETCH(QString, message);
        PrintFixture f;
        f.addLines(2);
        // Two lines printed as one page: the state the failed fill must keep.
        f.fill(SlipPrintPath::Direct);
        const QStringList keysBefore = f.scratchKeys();
        // A third line, added after that print, with no key yet.
        f.addLines(1);
        f.window().Edit37->setText(received);
        GlobalSettings->LinesPerPage = perPage;
        f.fill(SlipPrintPath::Preview);
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(f.headers("zdjh"), QStringList{key(1)});
        QCOMPARE(f.details("spmc"), (QStringList{"药1", "药2"}));
        // The first two scratch lines keep their keys and the new one stays without.
        QCOMPARE(f.scratchKeys(), keysBefore + QStringList{""});
    }

    void pictureInTheFirstHeaderRow_data()
    {
        QTest::addColumn<SlipPrintPath>("path");
        QTest::addColumn<QString>("printQrCode");
        QTest::addColumn<QString>("pictures");
        // The first header row gets a picture only with PrintQrCode "是" and on Preview or
        // Save-only; later pages and Direct rows hold null.
        QTest::newRow("Preview 否") << SlipPrintPath::Preview << "否" << "null,null,null";
        QTest::newRow("Preview 是") << SlipPrintPath::Preview << "是" << "blob,null,null";
        QTest::newRow("Save-only 是") << SlipPrintPath::SaveOnly << "是" << "blob,null,null";
        QTest::newRow("Direct 是") << SlipPrintPath::Direct << "是" << "null,null,null";
    }

    void pictureInTheFirstHeaderRow()
    {
        QFETCH(SlipPrintPath, path);
        QFETCH(QString, printQrCode);
        QFETCH(QString, pictures);
        PrintFixture f;
        GlobalSettings->PrintQrCode = printQrCode;
        f.addLines(12);
        f.fill(path);
        QCOMPARE(f.prompts.messages(), QStringList());
        QCOMPARE(f.headers("typeof(tp)").join(QLatin1Char(',')), pictures);
        if (pictures.startsWith(QLatin1String("blob"))) {
            const QByteArray jpeg = f.data.scalar("select tp from tb_khb order by rowid limit 1").toByteArray();
            // Starts with the JPEG start-of-image marker.
            QVERIFY(jpeg.startsWith("\xFF\xD8"));
            // The shipped picture, made into JPEG, since PrintPicture names no file.
            QCOMPARE(QImage::fromData(jpeg).size(), QImage(f.data.folder() + "logo.bmp").size());
        }
    }

    // A JPEG file goes in byte for byte.
    void jpegPictureGoesInAsItIs()
    {
        PrintFixture f;
        GlobalSettings->PrintQrCode = QStringLiteral("是");
        const QString file = f.data.folder() + QStringLiteral("code.jpg");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(file, "jpeg"));
        // PrintPicture names this file, so the fill reads it instead of logo.bmp.
        GlobalSettings->PrintPicture = file;
        f.addLines(1);
        f.fill(SlipPrintPath::Preview);
        QFile jpeg(file);
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        // The stored bytes equal the file's bytes.
        QCOMPARE(f.data.scalar("select tp from tb_khb").toByteArray(), jpeg.readAll());
    }

    void noPictureFileEndsInTheErrorBox()
    {
        PrintFixture f;
        GlobalSettings->PrintQrCode = QStringLiteral("是");
        // Neither the named file nor logo.bmp exists.
        GlobalSettings->PrintPicture = f.data.folder() + QStringLiteral("gone.jpg");
        QFile::remove(f.data.folder() + QStringLiteral("logo.bmp"));
        f.addLines(1);
        f.fill(SlipPrintPath::Preview);
        // One message, which names logo.bmp, and no header row is written.
        QCOMPARE(f.prompts.messages().size(), 1);
        QVERIFY(f.prompts.messages().constFirst().contains(QStringLiteral("logo.bmp")));
        QCOMPARE(f.headers("count(*)"), QStringList{"0"});
    }
};

QTEST_MAIN(PrintTablesTest)
#include "tst_printtables.moc"
