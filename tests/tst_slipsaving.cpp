/*
 * Drives the slip entry window through its buttons, function keys and menu actions. It checks what
 * ends up in the stored line table x_djmxb, the header table x_djhzb, the remark table x_bzsmb,
 * the scratch line table x_djmxlsb, the global settings and the prompts shown. Every test builds
 * its own SavingFixture, which pins the clock to 2026-12-12 14:05:09, so the day's first slip
 * number is First and later saves move to Second and Third. init clears SlipSaveTime before each
 * test, because save-only writes it and the whole-slip save reads it. Each data-driven test pairs
 * a _data table with a body that fetches its columns in the same order.
 */
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/HandlerWiring.h"
#include "platform/Clock.h"
#include "sales/SlipPrinting.h"
#include "support/SlipFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Lets QTest::addColumn<ProgramKind> in saveOnlyRefusals_data store the program kind as a row
// value.
Q_DECLARE_METATYPE(ProgramKind)

namespace {

// Slip numbers under the fixture's clock: the day 20261212 followed by a running count shown with
// six digits, so a save-only on First leaves the entry on Second.
const QString First = QStringLiteral("20261212000001");
const QString Second = QStringLiteral("20261212000002");
const QString Third = QStringLiteral("20261212000003");
// Prompt texts the tests match exactly against prompts.messages(). NoRight is the refusal for
// missing rights, and the other two appear when stepping past either end of today's slips.
const QString NoRight = QStringLiteral("您没有此权限！");
const QString FirstOfToday = QStringLiteral("已经是今天第一张了！");
const QString LastOfToday = QStringLiteral("已经是今天最后一张了！");

// Collects the item texts in list order so a whole combo box can be compared with one QStringList;
// an empty box gives an empty list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The slip fixture with the clock at the moment of saving, three payment
// methods and two more operators.
struct SavingFixture : SlipFixture {
    // Fixed save moment; its time 14:05:09 is what save-only writes into the sj column of every
    // stored line.
    static inline const QDateTime SaveMoment{QDate(2026, 12, 12), QTime(14, 5, 9)};

    // The base fixture is built first, then the clock is pinned, so every number and stamp the
    // tests read comes from SaveMoment.
    explicit SavingFixture(ProgramKind kind = ProgramKind::Desk) : SlipFixture(kind)
    {
        Clock::setNow(SaveMoment);
        // Inserted in this order, yet the tests expect the payment box to list 微信, 支付宝, 现金, so the
        // box's order does not follow insertion.
        for (const char *method : {"现金", "微信", "支付宝"})
            data.exec("insert into x_skfsb(skfs) values(:skfs)", {{"skfs", QString::fromUtf8(method)}});
        // Adds two operators with codes 002 and 003; the tests expect the operator boxes to list
        // 管理员 first, then these two.
        data.exec("insert into zgxxb(py,zgxm) values('002','王收银'),('003','李业务')");
        // The print after a save-only has its own suite; here prt2 only shows when it is clicked.
        QObject::disconnect(window().prt2, nullptr, SlipPrinting::of(window()), nullptr);
    }

    // The slip of the examples: customer 张三丰 with the box ticked, cashier,
    // salesman, table A3, remark 少冰, payment 微信, the lines 12.5 × 3 and
    // 2.5 × 2 (amounts 38 and 5) and 50 received.
    void typeSampleSlip()
    {
        TFormmain &w = window();
        // With this box ticked an empty customer name is refused, as the "no customer, box ticked"
        // row of saveOnlyRefusals shows.
        w.cbb2->setChecked(true);
        w.Edit3->setText(QStringLiteral("张三丰"));
        w.Edit4->setText(QStringLiteral("13800138000"));
        w.ComboBox2->setEditText(QStringLiteral("王收银"));
        w.ComboBox4->setEditText(QStringLiteral("李业务"));
        w.cbzh->setEditText(QStringLiteral("A3"));
        w.ebzsm->setText(QStringLiteral("少冰"));
        w.ComboBox5->setEditText(QStringLiteral("微信"));
        addLine(QStringLiteral("可乐"), QStringLiteral("12.5"), QStringLiteral("3"));
        addLine(QStringLiteral("雪碧"), QStringLiteral("2.5"), QStringLiteral("2"));
        // With the lines totalling 38 + 5 = 43, the 50 received leaves change of 7, which
        // saveOnlyStoresTheSlip reads from Edit38 before saving.
        window().Edit37->setText(QStringLiteral("50"));
    }

    // A slip of one line, without customer, stored by save-only.
    void storeOneLineSlip(const QString &goods, const QString &price)
    {
        // Unticking the customer box lets a slip without a customer name pass the checks. With
        // quantity 1 the price is also the line amount.
        window().cbb2->setChecked(false);
        addLine(goods, price, QStringLiteral("1"));
        window().BitBtn39->click();
    }

    // Counts the entry's unsaved lines; a successful save, a delete or a new slip brings it back
    // to 0.
    int scratchLines() { return data.scalar("select count(*) from x_djmxlsb").toInt(); }
    // The stored lines of a slip as "iid spmc sj", and its header rows.
    QStringList storedLines(const QString &number)
    {
        // The iid comes first so a test can take it back out with section(' ', 0, 0), as
        // savingALoadedSlipReplacesIt does.
        return column("select iid||' '||spmc||' '||sj from x_djmxb where djh= :djh order by iid", {{"djh", number}});
    }
    int headers(const QString &number)
    {
        // 1 once a slip is stored under the number and 0 after it is deleted or never saved; the
        // tests never expect more than one.
        return data.scalar("select count(*) from x_djhzb where djh= :djh", {{"djh", number}}).toInt();
    }
    QVariantMap header(const QString &number)
    {
        return row("select * from x_djhzb where djh= :djh", {{"djh", number}});
    }
};

// Handlers for the buttons of the error-passing checks.
class Clicks : public QObject {
public:
    // Records, in order, which handler steps ran, so a test can see whether code after a click
    // went on after an error.
    QStringList done;
    QPushButton *nested = nullptr;

    // Throws the same message a failing print shows, so tests can match it in the prompts.
    void fail() { throw AppError(QStringLiteral("打印失败")); }
    void succeed() { done << QStringLiteral("clicked"); }
    // Clicks nested from inside its own handler. "after nested" is recorded only if nested's error
    // stays inside nested's handler, and nested must be set before the click.
    void clickNested()
    {
        nested->click();
        done << QStringLiteral("after nested");
    }
};

} // namespace

class TestSlipSaving : public QObject {
    Q_OBJECT
private slots:
    // SlipSaveTime is global state written by save-only; clearing it keeps one test's save from
    // stamping the next test's whole-slip save.
    void init() { SlipSaveTime.clear(); }

    void buttonsTriggerTheirItems()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        const std::pair<QAbstractButton *, const char *> captions[] = {
            {w.BitBtn3, "打印并保存整张单据(F6)"}, {w.BitBtn39, "仅保存整张单据(F7)"}, {w.BitBtn4, "删除整张单据(F8)"},
            {w.BitBtn2, "保存整张单据"},           {w.BitBtn10, "前一张单据"},         {w.BitBtn11, "后一张单据"},
            {w.BitBtn44, "前一条记录"},            {w.BitBtn47, "后一条记录"},         {w.BitBtn9, "新增一张单据(F5)"},
        };
        // Checks the exact captions, including the function keys named in them.
        for (const auto &[button, caption] : captions)
            QCOMPARE(button->text(), QString::fromUtf8(caption));
        // These three buttons belong to Panel1, unlike the others listed.
        for (QAbstractButton *inPanel : {w.BitBtn2, w.BitBtn10, w.BitBtn11})
            QCOMPARE(inPanel->parentWidget(), w.Panel1);

        // Each button must fire the matching action exactly once, so button and menu take one
        // path.
        const std::pair<QAbstractButton *, QAction *> clicks[] = {
            {w.BitBtn9, w.N2}, {w.BitBtn3, w.N3}, {w.BitBtn39, w.N4}, {w.BitBtn4, w.N5}};
        for (const auto &[button, item] : clicks) {
            QSignalSpy triggered(item, &QAction::triggered);
            button->click();
            // objectName in the failure text names the button whose action did not fire.
            QVERIFY2(triggered.count() == 1, qPrintable(button->objectName()));
        }
        // Without lines save-only and delete stop silently.
        QCOMPARE(f.prompts.shown().size(), 0);
    }

    void newSlipByF5InTheAnnouncer()
    {
        SavingFixture f(ProgramKind::Announcer);
        TFormmain &w = f.window();
        // Settings F5 should either reuse (cashier, payment method) or reset
        // (RememberCustomerPrice).
        GlobalSettings->LastCashier = QStringLiteral("王收银");
        GlobalSettings->DefaultPaymentMethod = QStringLiteral("微信");
        GlobalSettings->RememberCustomerPrice = QStringLiteral("Y");
        w.cbb1->setChecked(true);
        f.typeSampleSlip();
        w.ComboBox6->setEditText(QStringLiteral("9.5"));
        w.Edit33->setText(QStringLiteral("077"));
        // A number from an earlier day; F5 must replace it with today's first number, not step
        // from it.
        w.Edit2->setText(QStringLiteral("20261201000009"));
        // Two unsaved lines before F5, so the later 0 proves F5 dropped them.
        QCOMPARE(f.scratchLines(), 2);

        // F5 on the window, i.e. the new-slip key named in BitBtn9's caption.
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.Edit2->text(), First);
        // The queue number restarts at 001 with the new slip, replacing the typed 077.
        QCOMPARE(w.Edit33->text(), QStringLiteral("001"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("2026-12-12"));
        QCOMPARE(itemsOf(w.ComboBox2), (QStringList{"管理员", "王收银", "李业务"}));
        // LastCashier preselects the cashier, while the salesman box is left empty.
        QCOMPARE(w.ComboBox2->currentText(), QStringLiteral("王收银"));
        QCOMPARE(itemsOf(w.ComboBox4), (QStringList{"管理员", "王收银", "李业务"}));
        QVERIFY(w.ComboBox4->currentText().isEmpty());
        QCOMPARE(itemsOf(w.ComboBox5), (QStringList{"微信", "支付宝", "现金"}));
        // DefaultPaymentMethod preselects the payment box.
        QCOMPARE(w.ComboBox5->currentText(), QStringLiteral("微信"));
        for (QComboBox *filter : {w.ComboBox7, w.ComboBox8}) {
            // Both filter boxes get an extra 所有 entry in front of the payment methods and start on
            // it.
            QCOMPARE(itemsOf(filter), (QStringList{"所有", "微信", "支付宝", "现金"}));
            QCOMPARE(filter->currentText(), QStringLiteral("所有"));
        }
        QCOMPARE(f.scratchLines(), 0);
        QVERIFY(DemoDM->qsplsb->isOpen());
        QCOMPARE(DemoDM->qsplsb->recordCount(), 0);
        QCOMPARE(w.Edit37->text(), QStringLiteral("0"));
        QCOMPARE(w.Edit38->text(), QStringLiteral("0"));
        // F5 sets RememberCustomerPrice back to "N" even though it was "Y".
        QCOMPARE(GlobalSettings->RememberCustomerPrice, QStringLiteral("N"));
        for (QLineEdit *emptied : {w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit7, w.Edit32, w.espzjh, w.ebzsm})
            QVERIFY2(emptied->text().isEmpty(), qPrintable(emptied->objectName()));
        QVERIFY(w.cbzh->currentText().isEmpty());
        QVERIFY(w.ComboBox1->currentText().isEmpty());
        // Edit8 and Edit9 go back to "0" while Edit10 is emptied.
        QCOMPARE(w.Edit8->text(), QStringLiteral("0"));
        QCOMPARE(w.Edit9->text(), QStringLiteral("0"));
        QVERIFY(w.Edit10->text().isEmpty());
        QCOMPARE(w.sb1->panelText(SlipEntry::QuantityPanel), QString());
        QCOMPARE(w.sb1->panelText(SlipEntry::AmountPanel), QString());
        // Tick boxes and rate stay as they were.
        QVERIFY(w.cbb1->isChecked());
        QVERIFY(w.cbb2->isChecked());
        QCOMPARE(w.ComboBox6->currentText(), QStringLiteral("9.5"));
    }

    void saveOnlyStoresTheSlip()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        // "否" keeps save-only from clicking prt2, so only the save itself is checked.
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        f.typeSampleSlip();
        // The change of 50 − 43 = 7 is already shown before anything is stored.
        QCOMPARE(w.Edit38->text(), QStringLiteral("7"));
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(f.prompts.shown().size(), 0);

        // Each stored line carries copies of the header fields plus the save moment, so both lines
        // give the same text.
        const QStringList lines =
            f.column("select khmc||'|'||drq||'|'||jsr||'|'||ywy||'|'||sgdh||'|'||skfs||'|'||zbh||'|'||sj "
                     "from x_djmxb where djh= :djh order by iid",
                     {{"djh", First}});
        const QString stamp = QStringLiteral("张三丰|2026-12-12|王收银|李业务|001|微信|A3|2026-12-12 14:05:09");
        QCOMPARE(lines, (QStringList{stamp, stamp}));
        // The first line, 12.5 × 3 = 37.5, is stored with amount 38.0, matching the amount shown
        // on entry.
        QCOMPARE(f.column("select spmc||' '||je from x_djmxb order by iid"), (QStringList{"可乐 38.0", "雪碧 5.0"}));
        QCOMPARE(f.headers(First), 1);
        const QVariantMap header = f.header(First);
        // Header totals: quantity 3 + 2 = 5, amount 38 + 5 = 43, customer amount 43, received 50,
        // change 50 − 43 = 7.
        QCOMPARE(header.value("zsl").toDouble(), 5.0);
        QCOMPARE(header.value("zje").toDouble(), 43.0);
        QCOMPARE(header.value("zkhje").toDouble(), 43.0);
        QCOMPARE(header.value("ssje").toDouble(), 50.0);
        QCOMPARE(header.value("zlje").toDouble(), 7.0);
        QCOMPARE(header.value("sgdh").toString(), QStringLiteral("001"));
        QCOMPARE(header.value("khmc").toString(), QStringLiteral("张三丰"));
        // The header also holds the code ZSF made from the customer name, which was never typed.
        QCOMPARE(header.value("khzjh").toString(), QStringLiteral("ZSF"));
        QCOMPARE(header.value("khdh").toString(), QStringLiteral("13800138000"));
        QCOMPARE(header.value("drq").toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(header.value("jsr").toString(), QStringLiteral("王收银"));
        QCOMPARE(header.value("ywy").toString(), QStringLiteral("李业务"));
        QCOMPARE(header.value("skfs").toString(), QStringLiteral("微信"));
        QCOMPARE(header.value("bzsm").toString(), QStringLiteral("少冰"));
        QCOMPARE(header.value("zbh").toString(), QStringLiteral("A3"));

        // Save-only remembers the cashier and payment method in the in-memory settings.
        QCOMPARE(GlobalSettings->LastCashier, QStringLiteral("王收银"));
        QCOMPARE(GlobalSettings->DefaultPaymentMethod, QStringLiteral("微信"));
        {
            // A freshly built TGlobal still has the defaults, so the save changed only the
            // in-memory GlobalSettings.
            TGlobal inFile;
            QCOMPARE(inFile.LastCashier, QString());
            QCOMPARE(inFile.DefaultPaymentMethod, QStringLiteral("现金"));
        }
        // The new slip that follows takes the next numbers.
        QCOMPARE(w.Edit2->text(), Second);
        // After the save the entry moves on: slip number Second, queue number 001 → 002, no
        // scratch lines.
        QCOMPARE(w.Edit33->text(), QStringLiteral("002"));
        QCOMPARE(f.scratchLines(), 0);
    }

    void saveOnlyPrintsWhenAsked_data()
    {
        QTest::addColumn<QString>("printOnSaveOnly");
        QTest::addColumn<int>("prints");
        // Only "是" prints; "否" and an empty setting both skip the print.
        QTest::newRow("是") << QStringLiteral("是") << 1;
        QTest::newRow("否") << QStringLiteral("否") << 0;
        QTest::newRow("empty") << QString() << 0;
    }

    void saveOnlyPrintsWhenAsked()
    {
        QFETCH(QString, printOnSaveOnly);
        QFETCH(int, prints);
        SavingFixture f;
        GlobalSettings->PrintOnSaveOnly = printOnSaveOnly;
        // The fixture cut prt2 off from the real print, so counting its clicks counts the prints
        // save-only asks for.
        QSignalSpy printed(f.window().prt2, &QAbstractButton::clicked);
        // The print reads the slip still in the scratch table.
        int linesWhenPrinted = -1;
        // Records the scratch line count at the moment of the print; -1 stays when no print
        // happens.
        connect(f.window().prt2, &QAbstractButton::clicked, this, [&] { linesWhenPrinted = f.scratchLines(); });
        f.typeSampleSlip();
        f.window().BitBtn39->click();
        QCOMPARE(printed.count(), prints);
        // A print sees both lines still in the scratch table, so it runs before the entry is
        // cleared for the next slip.
        QCOMPARE(linesWhenPrinted, prints ? 2 : -1);
        QCOMPARE(f.headers(First), 1);
        QCOMPARE(f.window().Edit2->text(), Second);
    }

    void saveOnlyRefusals_data()
    {
        QTest::addColumn<ProgramKind>("kind");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<bool>("customerTicked");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stored");
        // The announcer is refused even with a valid slip; every other row uses the desk program.
        QTest::newRow("announcer has no right")
            << ProgramKind::Announcer << QString() << false << true << QStringList{NoRight} << false;
        QTest::newRow("no date") << ProgramKind::Desk << "Edit1" << false << true << QStringList{"日期不能为空！"}
                                 << false;
        QTest::newRow("no slip number")
            << ProgramKind::Desk << "Edit2" << false << true << QStringList{"单据号不能为空！"} << false;
        QTest::newRow("no customer, box ticked")
            << ProgramKind::Desk << "Edit3" << true << true << QStringList{"客户名称不能为空！"} << false;
        // An empty customer name passes when the box is unticked, so this row stores its one line.
        QTest::newRow("no customer, box not ticked")
            << ProgramKind::Desk << "Edit3" << false << true << QStringList() << true;
        // With no lines the save stops without any message and stores nothing.
        QTest::newRow("no lines") << ProgramKind::Desk << QString() << false << false << QStringList() << false;
    }

    void saveOnlyRefusals()
    {
        QFETCH(ProgramKind, kind);
        QFETCH(QString, emptied);
        QFETCH(bool, customerTicked);
        QFETCH(bool, withLines);
        QFETCH(QStringList, messages);
        QFETCH(bool, stored);
        SavingFixture f(kind);
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        // The name is set first so that only the row's emptied field is missing.
        w.Edit3->setText(QStringLiteral("张三丰"));
        if (withLines)
            f.addLine(QStringLiteral("可乐"), QStringLiteral("12.5"), QStringLiteral("3"));
        w.cbb2->setChecked(customerTicked);
        if (!emptied.isEmpty())
            w.findChild<QLineEdit *>(emptied)->clear();
        // Saved so a refused save can be shown to leave the remembered cashier alone.
        const QString cashierBefore = GlobalSettings->LastCashier;
        w.ComboBox2->setEditText(QStringLiteral("王收银"));
        w.N4->trigger();
        QCOMPARE(f.prompts.messages(), messages);
        QCOMPARE(f.headers(First), stored ? 1 : 0);
        QCOMPARE(f.data.scalar("select count(*) from x_djmxb").toInt(), stored ? 1 : 0);
        // A refused save keeps the entry's one line; a stored slip or a slip without lines leaves
        // none.
        QCOMPARE(f.scratchLines(), withLines && !stored ? 1 : 0);
        // A refusal must not touch the remembered cashier or record a save time.
        if (!stored) {
            QCOMPARE(GlobalSettings->LastCashier, cashierBefore);
            QVERIFY(SlipSaveTime.isEmpty());
        }
    }

    void wholeSlipSaveStampsTheRecordedTime_data()
    {
        QTest::addColumn<bool>("saveOnlyBefore");
        QTest::addColumn<QString>("slipTime");
        // With no save time recorded the lines get the date and an empty time, hence the trailing
        // space.
        QTest::newRow("before any print or save-only") << false << QStringLiteral("2026-12-12 ");
        // After a save-only the whole-slip save reuses that recorded 14:05:09.
        QTest::newRow("after a save-only") << true << QStringLiteral("2026-12-12 14:05:09");
    }

    void wholeSlipSaveStampsTheRecordedTime()
    {
        QFETCH(bool, saveOnlyBefore);
        QFETCH(QString, slipTime);
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        if (saveOnlyBefore)
            f.storeOneLineSlip(QStringLiteral("橙汁"), QStringLiteral("3"));
        // The whole-slip save records no time of its own.
        Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(15, 30)));
        // On the second row this is already Second, because the save-only moved the entry on.
        const QString number = w.Edit2->text();
        const QString paymentBefore = GlobalSettings->DefaultPaymentMethod;
        f.typeSampleSlip();
        w.BitBtn2->click();
        QCOMPARE(f.prompts.messages(), QStringList());
        QCOMPARE(f.column("select distinct sj from x_djmxb where djh= :djh", {{"djh", number}}),
                 QStringList{slipTime});
        QCOMPARE(f.storedLines(number).size(), 2);
        QCOMPARE(f.header(number).value("zje").toDouble(), 43.0);
        QCOMPARE(GlobalSettings->LastCashier, QStringLiteral("王收银"));
        // Unlike save-only, the whole-slip save updates the cashier but leaves the payment method
        // setting as it was.
        QCOMPARE(GlobalSettings->DefaultPaymentMethod, paymentBefore);
        QCOMPARE(f.scratchLines(), 0);
        // Numbers of one day have the same length, so string order is number order here.
        QVERIFY(w.Edit2->text() > number);
    }

    void wholeSlipSaveRefusals_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty scratch table")
            << QStringList{"所有"} << false << QStringLiteral("您已经点击过打印按了，请先关闭打印界面！");
        // The right 查询 alone is not enough to save.
        QTest::newRow("no right to save") << QStringList{"查询"} << true << NoRight;
    }

    void wholeSlipSaveRefusals()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, withLines);
        QFETCH(QString, message);
        SavingFixture f;
        // Rights are set before the click, so the check happens before anything is written.
        f.setRights(rights);
        if (withLines)
            f.addLine(QStringLiteral("可乐"), QStringLiteral("12.5"), QStringLiteral("3"));
        f.window().BitBtn2->click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(f.data.scalar("select count(*) from x_djmxb").toInt(), 0);
        QCOMPARE(f.headers(First), 0);
        QCOMPARE(f.scratchLines(), withLines ? 1 : 0);
        // A refused save keeps the entry on the same number.
        QCOMPARE(f.window().Edit2->text(), First);
    }

    void stepBackShowsTheSlipJustSaved()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        f.typeSampleSlip();
        // After the save-only the entry shows Second; BitBtn44 steps back onto First.
        w.BitBtn39->click();
        // Unticked here so the later check proves loading the slip ticks the box again.
        w.cbb2->setChecked(false);
        w.BitBtn44->click();
        QCOMPARE(f.prompts.shown().size(), 0);
        QCOMPARE(w.Edit2->text(), First);
        QCOMPARE(w.Edit1->text(), QStringLiteral("2026-12-12"));
        QCOMPARE(w.Edit33->text(), QStringLiteral("001"));
        QCOMPARE(w.Edit3->text(), QStringLiteral("张三丰"));
        QCOMPARE(w.Edit4->text(), QStringLiteral("13800138000"));
        QCOMPARE(w.ComboBox2->currentText(), QStringLiteral("王收银"));
        QCOMPARE(w.ComboBox4->currentText(), QStringLiteral("李业务"));
        QCOMPARE(w.ComboBox5->currentText(), QStringLiteral("微信"));
        QCOMPARE(w.Edit37->text(), QStringLiteral("50"));
        QCOMPARE(w.Edit38->text(), QStringLiteral("7"));
        QCOMPARE(w.ebzsm->text(), QStringLiteral("少冰"));
        QCOMPARE(w.cbzh->currentText(), QStringLiteral("A3"));
        QVERIFY(w.cbb2->isChecked());
        QVERIFY(w.Edit3->isEnabled());
        // Quantity 5 and the two 43 amounts come back from the stored slip.
        QCOMPARE(f.totalsPanels(), (QStringList{"5", "43", "43"}));
        QCOMPARE(DemoDM->qsplsb->recordCount(), 2);
        // The last of the two loaded lines (0-based 1) is current after loading.
        QCOMPARE(DemoDM->qsplsb->recNo(), 1);
    }

    void savingALoadedSlipReplacesIt()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        f.typeSampleSlip();
        w.BitBtn39->click();
        // First now has two lines, Second one, three stored ids in all.
        f.storeOneLineSlip(QStringLiteral("橙汁"), QStringLiteral("3"));
        const QStringList firstBefore = f.storedLines(First);
        const QStringList secondBefore = f.storedLines(Second);
        const QStringList idsBefore = f.column("select iid from x_djmxb order by iid");
        QCOMPARE(idsBefore.size(), 3);

        // Two steps back: from Third to Second, then to First.
        w.BitBtn44->click();
        w.BitBtn44->click();
        QCOMPARE(w.Edit2->text(), First);
        // The last line is current after stepping back: delete it, add another.
        f.prompts.answerYes();
        // With the deletion confirmed, BitBtn13 drops the current line, 雪碧.
        w.BitBtn13->click();
        f.addLine(QStringLiteral("奶茶"), QStringLiteral("10"), QStringLiteral("1"));
        w.BitBtn39->click();

        const QStringList ids = f.column("select iid from x_djmxb where djh= :djh order by iid", {{"djh", First}});
        QCOMPARE(ids.size(), 2);
        // The kept 可乐 line keeps its stored iid, while the new 奶茶 line gets an id not used before.
        QCOMPARE(ids.first(), firstBefore.first().section(' ', 0, 0));
        QVERIFY(!idsBefore.contains(ids.last()));
        QCOMPARE(f.column("select spmc from x_djmxb where djh= :djh order by iid", {{"djh", First}}),
                 (QStringList{"可乐", "奶茶"}));
        QCOMPARE(f.headers(First), 1);
        // 38 for 可乐 plus 10 for 奶茶 gives 48; the old 雪碧 amount is gone.
        QCOMPARE(f.header(First).value("zje").toDouble(), 48.0);
        QCOMPARE(f.storedLines(Second), secondBefore);
        // First and Second are both stored, so the next free number is Third.
        QCOMPARE(w.Edit2->text(), Third);
    }

    // Another program stored its slip under the number this entry shows,
    // with the line ids this entry's lines hold: the save takes the next
    // free number, shows it and leaves the other slip whole; saved again,
    // the slip stays under its new number.
    void aNumberStoredElsewhereMeanwhileIsNotReplaced()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("是");
        Clicks print;
        // Print on save-only is on but fails, so the entry stays on the slip it just stored.
        connectClicked(w.prt2, &print, &Clicks::fail);
        f.typeSampleSlip();
        // The scratch line ids, reused below for the other program's lines.
        const QStringList ourIds = f.column("select iid from x_djmxlsb order by iid");
        QCOMPARE(ourIds.size(), 2);
        for (const QString &iid : ourIds)
            f.data.exec("insert into x_djmxb(iid,djh,spmc,sl,je) values(:iid,:djh,'别人的',1,1)",
                        {{"iid", iid.toInt()}, {"djh", First}});
        f.data.exec("insert into x_djhzb(djh,khmc,zsl,zje) values(:djh,'别人',2,2)", {{"djh", First}});

        w.BitBtn39->click();
        QCOMPARE(f.prompts.messages(), QStringList{"打印失败"});
        // The save moved to the next free number and the entry stays there after the failed print.
        QCOMPARE(w.Edit2->text(), Second);
        QCOMPARE(f.column("select iid||spmc from x_djmxb where djh= :djh order by iid", {{"djh", First}}),
                 (QStringList{ourIds.at(0) + "别人的", ourIds.at(1) + "别人的"}));
        QCOMPARE(f.headers(First), 1);
        QCOMPARE(f.header(First).value("khmc").toString(), QStringLiteral("别人"));
        QCOMPARE(f.column("select spmc from x_djmxb where djh= :djh order by iid", {{"djh", Second}}),
                 (QStringList{"可乐", "雪碧"}));
        QCOMPARE(f.headers(Second), 1);
        QCOMPARE(f.header(Second).value("khmc").toString(), QStringLiteral("张三丰"));
        QCOMPARE(f.header(Second).value("zje").toDouble(), 43.0);

        // The second save-only must store the slip again under Second, not move it on to Third.
        f.prompts.clear();
        w.BitBtn39->click();
        QCOMPARE(f.headers(Second), 1);
        QCOMPARE(f.storedLines(Second).size(), 2);
        QCOMPARE(f.headers(Third), 0);
        QCOMPARE(f.headers(First), 1);
    }

    // Deleting a slip never stored drops only the entry's lines, also when
    // another program has meanwhile stored its slip under the number shown.
    void deletingANewSlipLeavesASlipStoredElsewhere()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        f.typeSampleSlip();
        f.data.exec("insert into x_djmxb(djh,spmc,sl,je) values(:djh,'别人的',1,1)", {{"djh", First}});
        f.data.exec("insert into x_djhzb(djh,khmc,zsl,zje) values(:djh,'别人',1,1)", {{"djh", First}});
        // No rights at all: deleting a slip that was never stored only asks for confirmation.
        f.setRights({});
        f.prompts.answerYes();
        QTest::keyClick(&w, Qt::Key_F8);
        // Only the confirmation question is shown, with no refusal.
        QCOMPARE(f.prompts.texts(), QStringList{"您确定要删除整张单据吗？"});
        QCOMPARE(f.scratchLines(), 0);
        QCOMPARE(f.column("select spmc from x_djmxb where djh= :djh", {{"djh", First}}), QStringList{"别人的"});
        QCOMPARE(f.headers(First), 1);
        // First belongs to the other slip, so the new entry takes Second.
        QCOMPARE(w.Edit2->text(), Second);
    }

    void olderStepKeepsTheQueueNumberAndStoresTheLineSums()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        // Two one-line slips: First with 38, Second with 5; the entry ends on Third.
        f.storeOneLineSlip(QStringLiteral("可乐"), QStringLiteral("38"));
        f.storeOneLineSlip(QStringLiteral("雪碧"), QStringLiteral("5"));
        w.BitBtn44->click();
        // Stepping back loads Second, whose queue number is 002.
        QCOMPARE(w.Edit33->text(), QStringLiteral("002"));
        w.Edit37->setText(QStringLiteral("20"));
        // The step to the previous slip keeps the shown queue number and the typed 20 received
        // instead of loading First's values.
        w.BitBtn10->click();
        QCOMPARE(w.Edit2->text(), First);
        QCOMPARE(w.Edit33->text(), QStringLiteral("002"));
        QCOMPARE(f.totalsPanels(), (QStringList{"1", "38", "5"}));
        QCOMPARE(w.Edit37->text(), QStringLiteral("20"));
        QCOMPARE(DemoDM->qsplsb->recNo(), 0);
        w.BitBtn2->click();
        QCOMPARE(f.prompts.messages(), QStringList());
        const QVariantMap header = f.header(First);
        QCOMPARE(header.value("sgdh").toString(), QStringLiteral("002"));
        // The stored customer amount is summed from First's own line, 38, while the kept queue
        // number and the received 20 are stored as shown.
        QCOMPARE(header.value("zkhje").toDouble(), 38.0);
        QCOMPARE(header.value("ssje").toDouble(), 20.0);
        QCOMPARE(f.column("select sgdh from x_djmxb where djh= :djh", {{"djh", First}}), QStringList{"002"});
    }

    void failedSaveStoresNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<QString>("error");
        // Each row breaks one input or the header insert and names the text the error must
        // contain.
        QTest::newRow("amount received") << "received" << false << "'abc' 不是有效的数值";
        QTest::newRow("amount received, stored slip")
            << "received" << true << "'abc' 不是有效的数值";
        QTest::newRow("change") << "change" << false << "'x' 不是有效的数值";
        QTest::newRow("date, stored slip") << "date" << true << "'2026-13-45' is not a valid date";
        QTest::newRow("header refused, stored slip") << "header" << true << "header refused";
    }

    void failedSaveStoresNothing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, storedBefore);
        QFETCH(QString, error);
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        f.typeSampleSlip();
        if (storedBefore) {
            w.BitBtn39->click();
            w.BitBtn44->click();
            // Adds a third line to the loaded First slip, making its total 38 + 5 + 3 = 46.
            f.addLine(QStringLiteral("橙汁"), QStringLiteral("3"), QStringLiteral("1"));
        }
        const QStringList linesBefore = f.storedLines(First);
        const QVariantMap headerBefore = f.header(First);
        // Snapshot of everything a failed save must leave as it was.
        const int scratchBefore = f.scratchLines();
        const int currentLine = DemoDM->qsplsb->recNo();

        if (fault == "received")
            w.Edit37->setText(QStringLiteral("abc"));
        else if (fault == "change")
            w.Edit38->setText(QStringLiteral("x"));
        else if (fault == "date")
            w.Edit1->setText(QStringLiteral("2026-13-45"));
        else
            f.data.exec("create trigger refuse_header before insert on x_djhzb "
                        "begin select raise(abort, 'header refused'); end");
        f.prompts.clear();
        w.BitBtn39->click();
        // Exactly one message is shown, and it contains the row's error.
        QCOMPARE(f.prompts.messages().size(), 1);
        QVERIFY2(f.prompts.messages().first().contains(error), qPrintable(f.prompts.messages().first()));
        // Stored lines and header, scratch lines, the current line and the number all match the
        // snapshot, so a failed save writes nothing and does not move on.
        QCOMPARE(f.storedLines(First), linesBefore);
        QCOMPARE(f.header(First), headerBefore);
        QCOMPARE(f.scratchLines(), scratchBefore);
        QCOMPARE(DemoDM->qsplsb->recordCount(), scratchBefore);
        QCOMPARE(DemoDM->qsplsb->recNo(), currentLine);
        QCOMPARE(w.Edit2->text(), First);

        // Undoes the fault so the same slip can now be saved.
        if (fault == "received")
            w.Edit37->setText(QStringLiteral("50"));
        else if (fault == "change")
            w.Edit38->setText(QStringLiteral("7"));
        else if (fault == "date")
            w.Edit1->setText(QStringLiteral("2026-12-12"));
        else
            f.data.exec("drop trigger refuse_header");
        w.BitBtn39->click();
        // Still one message: the retried save adds no prompt of its own.
        QCOMPARE(f.prompts.messages().size(), 1);
        QCOMPARE(f.storedLines(First).size(), scratchBefore);
        QCOMPARE(f.headers(First), 1);
        // 46 with the added 橙汁 line, else the sample's 43.
        QCOMPARE(f.header(First).value("zje").toDouble(), storedBefore ? 46.0 : 43.0);
        QCOMPARE(w.Edit2->text(), Second);
    }

    void deletingASlip_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        // A slip never stored may be dropped without the right to delete.
        QTest::newRow("never stored, no right needed")
            << false << QStringList{"查询"} << "yes" << QStringList() << false;
        // With no right the refusal comes before any question, so no answer is scripted.
        QTest::newRow("stored, no right") << true << QStringList{"查询"} << QString() << QStringList{NoRight} << false;
        QTest::newRow("stored, answered No") << true << QStringList{"所有"} << "no" << QStringList() << false;
        QTest::newRow("stored, answered Yes") << true << QStringList{"所有"} << "yes" << QStringList() << true;
    }

    void deletingASlip()
    {
        QFETCH(bool, stored);
        QFETCH(QStringList, rights);
        QFETCH(QString, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        f.typeSampleSlip();
        // The save-only leaves the entry on Second. Stepping back loads the stored First;
        // otherwise a new line is typed on the unsaved Second.
        w.BitBtn39->click();
        if (stored) {
            w.BitBtn44->click();
        } else {
            w.cbb2->setChecked(false);
            f.addLine(QStringLiteral("橙汁"), QStringLiteral("3"), QStringLiteral("1"));
        }
        const QString number = w.Edit2->text();
        const int linesOnScreen = f.scratchLines();
        const QStringList linesBefore = f.storedLines(First);
        f.setRights(rights);
        if (answer == "yes")
            f.prompts.answerYes();
        else if (answer == "no")
            f.prompts.answerNo();

        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(f.prompts.messages(), messages);
        // Every scripted answer was used, so the question is asked exactly when an answer was
        // prepared.
        QCOMPARE(f.prompts.pendingAnswers(), 0);
        if (!answer.isEmpty()) {
            const ScriptedPrompts::Shown asked = f.prompts.shown().last();
            QCOMPARE(asked.caption, QStringLiteral("询问"));
            QCOMPARE(asked.text, QStringLiteral("您确定要删除整张单据吗？"));
        }
        // Only a Yes clears the entry; a stored slip is also deleted from the tables then.
        const bool dropped = answer == "yes";
        QCOMPARE(f.storedLines(First), deleted ? QStringList() : linesBefore);
        QCOMPARE(f.headers(First), deleted ? 0 : 1);
        // The remark texts stay.
        QCOMPARE(f.column("select bzsm from x_bzsmb"), QStringList{"少冰"});
        QCOMPARE(f.scratchLines(), dropped ? 0 : linesOnScreen);
        // Focus arrives through the event loop, so QTRY waits for it.
        if (dropped)
            QTRY_COMPARE(QApplication::focusWidget(), w.Edit1);
        // A new slip follows; deleting today's highest slip frees its number.
        QCOMPARE(w.Edit2->text(), dropped ? (deleted ? First : Second) : number);
    }

    void steppingNumbers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("messages");
        // From an earlier day's 000005, stepping keeps the count and swaps in today's date: back
        // gives 000004, forward 000006.
        QTest::newRow("前一条记录") << "BitBtn44" << "20261212000004" << QStringList();
        // Forward lands past today's last stored slip, so the LastOfToday message is shown as
        // well.
        QTest::newRow("后一条记录") << "BitBtn47" << "20261212000006" << QStringList{LastOfToday};
        QTest::newRow("前一张单据") << "BitBtn10" << "20261212000004" << QStringList();
        QTest::newRow("后一张单据") << "BitBtn11" << "20261212000006" << QStringList{LastOfToday};
    }

    void steppingNumbers()
    {
        QFETCH(QString, button);
        QFETCH(QString, number);
        QFETCH(QStringList, messages);
        SavingFixture f;
        TFormmain &w = f.window();
        w.Edit2->setText(QStringLiteral("20261201000005"));
        w.findChild<QAbstractButton *>(button)->click();
        QCOMPARE(w.Edit2->text(), number);
        QCOMPARE(f.prompts.messages(), messages);
    }

    void longSequenceStepsUnchanged()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        // The last six-digit count of the day.
        w.Edit2->setText(QStringLiteral("20261212999999"));
        w.BitBtn47->click();
        // The count grows to 1000000 instead of wrapping, making the number one character longer.
        QCOMPARE(w.Edit2->text(), QStringLiteral("202612121000000"));
    }

    void previousFromTheFirstSlipKeepsTheLines_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("前一条记录") << "BitBtn44";
        QTest::newRow("前一张单据") << "BitBtn10";
    }

    // At First there is no earlier slip: the message is shown and the two unsaved lines stay.
    void previousFromTheFirstSlipKeepsTheLines()
    {
        QFETCH(QString, button);
        SavingFixture f;
        TFormmain &w = f.window();
        f.addLine(QStringLiteral("可乐"), QStringLiteral("12.5"), QStringLiteral("3"));
        f.addLine(QStringLiteral("雪碧"), QStringLiteral("2.5"), QStringLiteral("2"));
        w.findChild<QAbstractButton *>(button)->click();
        QCOMPARE(f.prompts.messages(), QStringList{FirstOfToday});
        QCOMPARE(w.Edit2->text(), First);
        QCOMPARE(f.scratchLines(), 2);
        QCOMPARE(DemoDM->qsplsb->recordCount(), 2);
    }

    void nextFromTheLastSlipLeavesAnEmptyEntry_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("后一条记录") << "BitBtn47";
        QTest::newRow("后一张单据") << "BitBtn11";
    }

    void nextFromTheLastSlipLeavesAnEmptyEntry()
    {
        QFETCH(QString, button);
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        f.storeOneLineSlip(QStringLiteral("可乐"), QStringLiteral("12.5"));
        // Back onto the stored First so the forward step starts from a loaded slip.
        w.BitBtn44->click();
        QCOMPARE(w.Edit2->text(), First);
        w.findChild<QAbstractButton *>(button)->click();
        QCOMPARE(f.prompts.messages(), QStringList{LastOfToday});
        // Stepping past the last slip gives an empty entry on Second, even with the date left
        // blank.
        QCOMPARE(w.Edit2->text(), Second);
        QCOMPARE(f.scratchLines(), 0);
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(w.Edit3->text().isEmpty());

        // The date has to be typed again, since an empty date is refused.
        w.Edit1->setText(QStringLiteral("2026-12-12"));
        f.addLine(QStringLiteral("雪碧"), QStringLiteral("2.5"), QStringLiteral("2"));
        w.BitBtn39->click();
        // Only the earlier message is listed, so the save itself adds no prompt.
        QCOMPARE(f.prompts.messages(), QStringList{LastOfToday});
        QCOMPARE(f.column("select spmc from x_djmxb where djh= :djh", {{"djh", Second}}), QStringList{"雪碧"});
        QCOMPARE(f.headers(Second), 1);
    }

    void previousOntoAGapShowsAnEmptyEntry()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        // Three stored slips, First to Third; the entry ends on 000004.
        for (const char *goods : {"可乐", "雪碧", "橙汁"})
            f.storeOneLineSlip(QString::fromUtf8(goods), QStringLiteral("3"));
        w.BitBtn44->click();
        w.BitBtn44->click();
        QCOMPARE(w.Edit2->text(), Second);
        f.prompts.answerYes();
        w.BitBtn4->click();
        // Second's header is gone after the confirmed delete.
        QCOMPARE(f.headers(Second), 0);
        // Third is still stored above it, so the new entry takes 000004, not the freed Second.
        QCOMPARE(w.Edit2->text(), QStringLiteral("20261212000004"));

        // Two steps back from 000004: Third, then the deleted Second.
        w.BitBtn44->click();
        w.BitBtn44->click();
        QCOMPARE(f.prompts.messages(), QStringList());
        QCOMPARE(w.Edit2->text(), Second);
        QCOMPARE(f.scratchLines(), 0);
        QVERIFY(w.Edit1->text().isEmpty());
        // The gap loads with no message, no lines, a blank date and all totals 0.
        QCOMPARE(f.totalsPanels(), (QStringList{"0", "0", "0"}));
    }

    void savingTwiceKeepsOneRemarkWithItsCode()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        f.typeSampleSlip();
        w.BitBtn39->click();
        w.BitBtn44->click();
        // The same slip with the same remark is saved a second time.
        w.BitBtn39->click();
        // The remark is kept once, with its code SB made from the text.
        QCOMPARE(f.column("select bzsm||' '||pyzjh from x_bzsmb order by iid"), QStringList{"少冰 SB"});
        QCOMPARE(f.headers(First), 1);
    }

    void failedPrintStopsSaveOnlyBeforeItsNewSlip()
    {
        SavingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("是");
        Clicks print;
        // The print fails after save-only has stored the slip.
        connectClicked(w.prt2, &print, &Clicks::fail);
        f.typeSampleSlip();
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(f.prompts.messages(), QStringList{"打印失败"});
        // The slip is stored even though the print failed.
        QCOMPARE(f.headers(First), 1);
        QCOMPARE(f.storedLines(First).size(), 2);
        // The stored slip stays on screen.
        QCOMPARE(w.Edit2->text(), First);
        QCOMPARE(w.Edit3->text(), QStringLiteral("张三丰"));
        // The print failure stops save-only before it starts the next slip, so the lines stay in
        // the scratch table.
        QCOMPARE(f.scratchLines(), 2);
    }

    void clickedHandlersPassTheirErrorOn()
    {
        // Records the error boxes the handlers below raise, which the checks then read.
        ScriptedPrompts prompts;
        Clicks clicks;
        QPushButton failing, succeeding, opening, nested;
        connectClicked(&failing, &clicks, &Clicks::fail);
        connectClicked(&succeeding, &clicks, &Clicks::succeed);
        connectClicked(&opening, &clicks, &Clicks::clickNested);
        connectClicked(&nested, &clicks, &Clicks::fail);
        clicks.nested = &nested;
        // Runs a click through clickPassingErrorsOn inside runGuarded. "clicker went on" is
        // recorded only if the click returned without an error.
        auto clicker = [&](QPushButton *button) {
            runGuarded([&] {
                clickPassingErrorsOn(button);
                clicks.done << QStringLiteral("clicker went on");
            });
        };

        clicker(&failing);
        // The handler's error reached runGuarded and was shown once; nothing after the click ran.
        QCOMPARE(prompts.messages(), QStringList{"打印失败"});
        QCOMPARE(clicks.done, QStringList());

        clicker(&succeeding);
        // A handler that does not throw lets the clicker carry on.
        QCOMPARE(clicks.done, (QStringList{"clicked", "clicker went on"}));

        // A handler nested deeper, like a dialog's button, shows its own error.
        clicks.done.clear();
        prompts.clear();
        clicker(&opening);
        // The nested handler's error is shown there, and both the opening handler and the clicker
        // carry on.
        QCOMPARE(prompts.messages(), QStringList{"打印失败"});
        QCOMPARE(clicks.done, (QStringList{"after nested", "clicker went on"}));

        // A plain click still ends in the error box alone.
        prompts.clear();
        // Outside clickPassingErrorsOn the handler's error still ends in one error box.
        failing.click();
        QCOMPARE(prompts.messages(), QStringList{"打印失败"});
    }
};

// Builds the QApplication that the widget tests need and runs every private slot in order, each
// data row separately.
QTEST_MAIN(TestSlipSaving)
#include "tst_slipsaving.moc"
