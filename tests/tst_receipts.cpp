/*
 * Drives the receipt entry window and the receipt list of the accounts main window through their
 * widgets, with the clock fixed by init and cleared again by cleanup, and checks the outcome in
 * the stored x_hkb receipt rows and x_zyb summary rows read back through the fixture. Each test
 * builds its own AccountsFixture. ReceiptForm wraps the entry window over the fixture's main
 * window, resets it and shows it, and shownReceipts turns the main window's grid into one string
 * per row. Modal windows are answered ahead of time with answerNextDialog and message boxes
 * through the fixture's prompts, so every click returns without anyone at the screen. Receipt
 * numbers, validation, locking, lookups, list totals, delete, export and the buttons that open
 * other windows are each checked against stored or shown values.
 */
#include "accounts/cwskgl.h"
#include "accounts/xzsr.h"
#include "core/DataMod.h"
#include "core/Pickdate.h"
#include "core/dckhxx.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "support/AccountsFixture.h"
#include "support/NextModal.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Every test starts from this instant through init, and receipt numbers, default dates and the
// month and year ranges below are derived from it, so changing it changes many expected strings in
// this file.
const QDateTime Now(QDate(2024, 4, 2), QTime(9, 30));

// The new-receipt window over the fixture's main window, reset and shown.
struct ReceiptForm {
    // The form is built over the fixture's main window first, and only then reset with ini and
    // shown. Tests that need it exposed or active wait for that themselves.
    explicit ReceiptForm(AccountsFixture &f) : form(&f.window())
    {
        form.ini->click();
        form.show();
    }
    // An omitted summary sets Edit1 to empty text, so each fill replaces whatever an earlier save
    // or fill left in the four edits.
    void fill(const QString &amount, const QString &day, const QString &customer, const QString &summary = {})
    {
        form.Edit2->setText(amount);
        form.Edit3->setText(day);
        form.Edit5->setText(customer);
        form.Edit1->setText(summary);
    }
    TFormxzsr form;
};

// Reads grid columns 1 and 4 of each row, which the expectations treat as customer and amount, so
// a row becomes the customer name, a space and the amount.
QStringList shownReceipts(TFormmain &w)
{
    QStringList rows;
    QAbstractItemModel *grid = w.DBGridEh2->model();
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << grid->index(row, 1).data().toString() + QLatin1Char(' ') + grid->index(row, 4).data().toString();
    return rows;
}

// Receipts of several days and customers; amounts tell them apart.
void storeReceipts(AccountsFixture &f)
{
    // Amounts are powers of two, so any total names its rows. For the clock's month, 2 + 4 = 6,
    // because the row carrying bz= is left out of the list. The whole year adds 16 for 23, and 32,
    // from the year before, only shows when there is no lower bound.
    f.accounts.load({"receipt 2024-03-31 1 x", "receipt 2024-04-01 2 x", "receipt 2024-04-30 4 x c=李四",
                     "receipt 2024-04-15 8 x bz=预收款", "receipt 2024-05-01 16 x", "receipt 2023-12-31 32 x"});
}

} // namespace

class TestReceipts : public QObject {
    Q_OBJECT
private slots:
    // Fixes the clock before the fixture builds anything, so receipt numbers and default dates
    // come from the fixed instant.
    void init() { Clock::setNow(Now); }
    // Runs after every test, including those that move the clock partway through.
    void cleanup() { Clock::setNow(QDateTime()); }

    void receiptNumbersFollowOneAnother()
    {
        AccountsFixture f;
        ReceiptForm r(f);
        // The number is shown as soon as the form opens. The digits after HK begin with the
        // clock's day as yymmdd and end in a counter at 00001.
        QCOMPARE(r.form.edjh->text(), QStringLiteral("HK24040200100001"));
        r.fill("12.5", "2024-04-01", "张三");
        r.form.BitBtn1->click();
        // Exactly one receipt is stored, under the number that was shown.
        QCOMPARE(f.accounts.column("select zddh from x_hkb"), QStringList{"HK24040200100001"});
        // After saving, the form offers the next number, with the counter one higher.
        QCOMPARE(r.form.edjh->text(), QStringLiteral("HK24040200100002"));
    }

    void numberIsTakenWhenSaving_data()
    {
        QTest::addColumn<QDateTime>("savedAt");
        QTest::addColumn<QString>("otherNumber");
        QTest::addColumn<QStringList>("stored");
        // Another program stores the shown number before this save, so the save takes the next
        // free one and both numbers end up stored.
        QTest::newRow("the other program took it") << Now << "HK24040200100001"
                                                   << QStringList{"HK24040200100001", "HK24040200100002"};
        // The clock passes midnight between opening and saving, so the stored number carries the
        // save-time day with counter 00001, not the number shown on opening.
        QTest::newRow("saved after midnight") << QDateTime(QDate(2024, 4, 3), QTime(0, 1)) << ""
                                              << QStringList{"HK24040300100001"};
    }
    void numberIsTakenWhenSaving()
    {
        QFETCH(QDateTime, savedAt);
        QFETCH(QString, otherNumber);
        QFETCH(QStringList, stored);
        AccountsFixture f;
        ReceiptForm r(f);
        QCOMPARE(r.form.edjh->text(), QStringLiteral("HK24040200100001"));
        // An empty otherNumber means no competing receipt is stored.
        if (!otherNumber.isEmpty())
            f.accounts.addReceipt("李四", Now.date(), 3, "", otherNumber);
        // Moved only after the form has shown its number, so only the save sees the new time.
        Clock::setNow(savedAt);
        r.fill("12.5", "2024-04-01", "张三");
        r.form.BitBtn1->click();
        QCOMPARE(f.accounts.column("select zddh from x_hkb order by zddh"), stored);
    }

    void saveRefusesAndStoresNothing_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("message");
        // The checks run in a fixed order: amount, then date, then customer. Only the first
        // failure is reported, as the rows with several empty fields show.
        QTest::newRow("all empty") << "" << "" << "" << "金额不能为空！";
        QTest::newRow("date and customer empty") << "5" << "" << "" << "登记日期不能为空！";
        QTest::newRow("customer empty") << "5" << "2024-04-01" << "" << "客户名称不能为空，请先选择客户！";
        // Words, nan, negative infinity and full-width digits are each refused as non-numbers,
        // with the typed text quoted back in the message.
        for (const QString &amount : {QStringLiteral("abc"), QStringLiteral("nan"), QStringLiteral("-INF"),
                                      QStringLiteral("１２.５")})
            QTest::newRow(qPrintable("amount not a number: " + amount))
                << amount << "2024-04-01" << "张三" << "'" + amount + "' 不是有效的数值";
        // A day that does not exist in its month is refused, not rolled over into the next month.
        QTest::newRow("date not a day") << "5" << "2024-02-30" << "张三" << "'2024-02-30' is not a valid date";
        const QString beyond = QStringLiteral("%1 超出允许的范围（-999999999.99 到 999999999.99）");
        // 1e308 parses as a number but lies outside the amount range, so it gets the range message
        // rather than the not-a-number one. The negative row tests the lower bound, and a billion
        // sits just above 999999999.99.
        QTest::newRow("amount far too large") << "1e308" << "2024-04-01" << "张三" << beyond.arg("'1e308'");
        QTest::newRow("amount far too small") << "-1e308" << "2024-04-01" << "张三" << beyond.arg("'-1e308'");
        QTest::newRow("a billion") << "1000000000" << "2024-04-01" << "张三" << beyond.arg("'1000000000'");
    }
    void saveRefusesAndStoresNothing()
    {
        QFETCH(QString, amount);
        QFETCH(QString, day);
        QFETCH(QString, customer);
        QFETCH(QString, message);
        AccountsFixture f;
        ReceiptForm r(f);
        // A summary is typed too, so the x_zyb count below shows that a refused save does not
        // remember it.
        r.fill(amount, day, customer, "新摘要");
        r.form.BitBtn1->click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(f.accounts.column("select count(*) from x_hkb"), QStringList{"0"});
        QCOMPARE(f.accounts.column("select count(*) from x_zyb"), QStringList{"0"});
        QCOMPARE(r.form.Edit2->text(), amount); // the input stays for correcting
    }

    void dateButtonStaysShownAfterEveryPick()
    {
        AccountsFixture f;
        ReceiptForm r(f);
        QVERIFY(QTest::qWaitForWindowExposed(&r.form));
        QVERIFY(r.form.BitBtn3->isVisible());
        // Each pass moves the clock and clears the date, so the accepted picker must put that
        // pass's day into Edit3. The second day lies in another month.
        for (const QDate day : {QDate(2024, 4, 2), QDate(2024, 3, 1)}) {
            Clock::setNow(QDateTime(day, QTime(9, 0)));
            r.form.Edit3->clear();
            // The picker is accepted without a choice, so the day it starts on, which follows the
            // clock, is what the form receives.
            answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.accept(); });
            r.form.BitBtn3->click();
            QCOMPARE(r.form.Edit3->text(), day.toString(Qt::ISODate));
            QVERIFY(r.form.BitBtn3->isVisible());
        }
        // A cancelled pick must also leave the button shown.
        answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.reject(); });
        r.form.BitBtn3->click();
        QVERIFY(r.form.BitBtn3->isVisible());
    }

    void busyDatabaseIsSaidPlainly()
    {
        AccountsFixture f;
        ReceiptForm r(f);
        // Shortens the lock wait on the program's own connection to 50 ms, so the save fails
        // quickly instead of hanging on the held lock.
        QSqlQuery(QSqlDatabase::database(TDemoDM::connectionName()))
            .exec(QStringLiteral("PRAGMA busy_timeout=50"));
        // The other program writes just now and keeps the file locked.
        f.data.exec(QStringLiteral("BEGIN IMMEDIATE"));
        r.fill("12.5", "2024-04-01", "张三");
        r.form.BitBtn1->click();
        // Releases the other connection's write transaction before the checks that read the
        // database.
        f.data.exec(QStringLiteral("ROLLBACK"));
        const QStringList messages = f.prompts.messages();
        QCOMPARE(messages.size(), 1);
        // The message has the plain sentence on its first line and the driver's own error text on
        // the second, which must mention the lock.
        const QStringList lines = messages.first().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("数据库正被另一个程序使用，请稍后再试。"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.last().contains(QStringLiteral("locked")), qPrintable(lines.last()));
        QCOMPARE(f.accounts.column("select count(*) from x_hkb"), QStringList{"0"});
    }

    void savedReceiptKeepsItsOperatorAndTheWindowStaysOpen()
    {
        AccountsFixture f;
        // The operator code in force when saving ends up in the czy column of the stored row.
        CurrentOperatorCode = QStringLiteral("007");
        ReceiptForm r(f);
        // A negative amount, a past day and a customer absent from the customer table are all
        // accepted.
        r.fill("-20.5", "2024-03-01", "未登记客户", "货款");
        r.form.Edit6->setText("SD-1");
        r.form.Edit7->setText("13900000000");
        r.form.BitBtn1->click();
        QCOMPARE(f.prompts.messages(), QStringList{"数据保存成功！"});
        // The columns are joined with slashes into one string. The empty field is qkdh, and bz
        // gets the value at the end although no remark was typed.
        QCOMPARE(f.accounts.column("select zddh||'/'||sddh||'/'||qkdh||'/'||zy||'/'||hkje||'/'||djrq||'/'||czy||'/'||"
                                   "lxdh||'/'||khmc||'/'||bz from x_hkb"),
                 QStringList{"HK24040200100001/SD-1//货款/-20.5/2024-03-01/007/13900000000/未登记客户/应收款"});
        QVERIFY(r.form.isVisible());
        // The window stays open for the next receipt: a fresh number, the clock's day as the date,
        // and the other edits emptied.
        QCOMPARE(r.form.edjh->text(), QStringLiteral("HK24040200100002"));
        QCOMPARE(r.form.Edit3->text(), QStringLiteral("2024-04-02"));
        for (QLineEdit *edit : {r.form.Edit1, r.form.Edit2, r.form.Edit5, r.form.Edit6, r.form.Edit7})
            QVERIFY(edit->text().isEmpty());

        // The summary text is remembered once; an empty one never.
        r.fill("1", "2024-04-02", "张三", "货款");
        // Two more saves follow, one with the summary that the first save already remembered and
        // one with none. x_zyb must still hold a single row, while x_hkb grows to three.
        r.form.BitBtn1->click();
        r.fill("2", "2024-04-02", "张三");
        r.form.BitBtn1->click();
        QCOMPARE(f.accounts.column("select zymc from x_zyb order by iid"), QStringList{"货款"});
        QCOMPARE(f.accounts.column("select count(*) from x_hkb"), QStringList{"3"});
    }

    void savingRefreshesTheListBehind()
    {
        AccountsFixture f;
        // Queries the list first. The save must refresh that open list, so the new receipt shows
        // without another query.
        f.window().BitBtn92->click();
        ReceiptForm r(f);
        r.fill("9", "2024-04-02", "张三");
        r.form.BitBtn1->click();
        QCOMPARE(shownReceipts(f.window()), QStringList{"张三 9"});
    }

    void lookupsTakeASingleHitDirectly()
    {
        AccountsFixture f;
        f.accounts.addCustomer("张三", "13800000000");
        // The update touches the only customer stored so far, so only that customer gets the
        // letter code ZS that the lookup for z matches.
        f.data.exec("update x_khmcb set pyzjh='ZS'");
        f.accounts.addCustomer("李四", "13700000000");
        f.data.exec("insert into x_zyb(zymc) values('货款'), ('押金')");
        ReceiptForm r(f);
        r.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r.form));
        // One customer matches, so the button fills in name and phone without a list dialog and
        // puts focus back in the customer edit.
        r.form.Edit5->setText("z");
        r.form.BitBtn5->click();
        QCOMPARE(r.form.Edit5->text(), QStringLiteral("张三"));
        QCOMPARE(r.form.Edit7->text(), QStringLiteral("13800000000"));
        QTRY_VERIFY(r.form.Edit5->hasFocus());
        r.form.Edit1->setText("货");
        // One summary begins with the typed text, so it is taken directly, and the summary query
        // is closed again afterwards.
        r.form.BitBtn4->click();
        QCOMPARE(r.form.Edit1->text(), QStringLiteral("货款"));
        QVERIFY(!DemoDM->qzy->isOpen());
        // No summary matches, so the text stays as typed and no dialog is shown.
        r.form.Edit1->setText("无");
        r.form.BitBtn4->click();
        QCOMPARE(r.form.Edit1->text(), QStringLiteral("无"));
    }

    void customerLookupChoosesFromSeveral()
    {
        AccountsFixture f;
        f.accounts.addCustomer("张三", "1");
        f.accounts.addCustomer("张伟", "2");
        ReceiptForm r(f);
        // Both customers begin with the typed character, so a choosing dialog opens. The answer
        // moves that dialog's query to the second customer and accepts, and the form takes that
        // row's name and phone.
        r.form.Edit5->setText("张");
        answerNextDialog<TFormdckhxx>([](TFormdckhxx &dialog) {
            DemoDM->qdckh->locate("khmc", QStringLiteral("张伟"));
            dialog.accept();
        });
        r.form.BitBtn5->click();
        QCOMPARE(r.form.Edit5->text(), QStringLiteral("张伟"));
        QCOMPARE(r.form.Edit7->text(), QStringLiteral("2"));
    }

    void listWithTotal_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("total");
        // The clock's month over every customer lists the rows worth 2 and 4 for a total of 6. The
        // row with a remark is not listed.
        QTest::newRow("the month, every customer") << "" << "2024-04-01" << "2024-04-30"
                                                   << QStringList{"张三 2", "李四 4"} << "6";
        QTest::newRow("name contains") << "三" << "2024-04-01" << "2024-04-30" << QStringList{"张三 2"} << "2";
        // An empty from-date means no lower bound, giving rows worth 32, 1 and 2 in date order for
        // a total of 35.
        QTest::newRow("no lower bound") << "张" << "" << "2024-04-01"
                                        << QStringList{"张三 32", "张三 1", "张三 2"} << "35";
        // An empty result still shows the total, as 0.
        QTest::newRow("no receipts") << "" << "2024-06-01" << "2024-06-30" << QStringList{} << "0";
    }
    void listWithTotal()
    {
        QFETCH(QString, filter);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, shown);
        QFETCH(QString, total);
        AccountsFixture f;
        storeReceipts(f);
        TFormmain &w = f.window();
        w.Edit67->setText(filter);
        w.Edit71->setText(from);
        w.Edit72->setText(to);
        w.BitBtn92->click();
        QCOMPARE(shownReceipts(w), shown);
        // Panel 0 holds the label and panel 1 the sum of the listed amounts.
        QCOMPARE(w.sbcw1->panelText(0), QStringLiteral("合计收款"));
        QCOMPARE(w.sbcw1->panelText(1), total);
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void monthAndYearButtonsSetTheRange()
    {
        AccountsFixture f;
        storeReceipts(f);
        TFormmain &w = f.window();
        // The year button sets the clock's whole year and queries at once: 1 + 2 + 4 + 16 = 23,
        // leaving out the remarked row and the previous year's row.
        w.rbsr2->click();
        QCOMPARE(w.Edit71->text(), QStringLiteral("2024-01-01"));
        QCOMPARE(w.Edit72->text(), QStringLiteral("2024-12-31"));
        QCOMPARE(w.sbcw1->panelText(1), QStringLiteral("23"));
        // The month button sets the clock's month and queries again: 2 + 4 = 6.
        w.rbsr1->click();
        QCOMPARE(w.Edit71->text(), QStringLiteral("2024-04-01"));
        QCOMPARE(w.Edit72->text(), QStringLiteral("2024-04-30"));
        QCOMPARE(w.sbcw1->panelText(1), QStringLiteral("6"));
        // The finance page queries when it becomes current.
        f.data.exec("delete from x_hkb where hkje = 2");
        // The row worth 2 is deleted behind the window's back, then the finance page is shown and
        // its change handler called, and the fresh query gives 6 − 2 = 4.
        w.showPage(w.TabSheet7);
        w.pg1Change();
        QCOMPARE(w.sbcw1->panelText(1), QStringLiteral("4"));
    }

    void invalidRangeShowsTheErrorAndClosesTheList()
    {
        AccountsFixture f;
        storeReceipts(f);
        TFormmain &w = f.window();
        w.BitBtn92->click();
        w.Edit72->setText("2024-04-31");
        // An impossible day in the to-date is reported with the date message. The result query
        // closes, and the total panel keeps the 6 of the earlier query.
        w.BitBtn92->click();
        QCOMPARE(f.prompts.messages(), QStringList{"'2024-04-31' is not a valid date"});
        QVERIFY(!DemoDM->qsrcx->isOpen());
        QCOMPARE(w.sbcw1->panelText(1), QStringLiteral("6"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("yes") << true << QStringList{"张三 2"};
        QTest::newRow("no") << false << QStringList{"张三 2", "李四 4"};
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        AccountsFixture f;
        storeReceipts(f);
        TFormmain &w = f.window();
        w.BitBtn92->click();
        // Selects record number 1, which the expected rows show to be the receipt worth 4.
        DemoDM->qsrcx->setRecNo(1);
        // The answer to the confirmation is queued before the click that asks it.
        yes ? f.prompts.answerYes() : f.prompts.answerNo();
        w.BitBtn95->click();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.lastText(), QStringLiteral("您确定要删除你选择的这条记录吗？"));
        QCOMPARE(shownReceipts(w), shown);
        // Yes removes one of the six stored rows. No keeps all six and leaves the list as it was.
        QCOMPARE(f.accounts.column("select count(*) from x_hkb"), QStringList{yes ? "5" : "6"});
    }

    void emptyOrUnqueriedListNeitherDeletesNorExports()
    {
        AccountsFixture f;
        storeReceipts(f);
        TFormmain &w = f.window();
        // Before any query, delete does nothing and export writes no bytes. The same holds after a
        // query that finds no rows.
        w.BitBtn95->click();
        QCOMPARE(f.exportThrough(w.BitBtn96), QByteArray());
        w.Edit71->setText("2025-01-01");
        w.Edit72->setText("2025-01-31");
        w.BitBtn92->click();
        w.BitBtn95->click();
        QCOMPARE(f.exportThrough(w.BitBtn96), QByteArray());
        // No question or message was shown at any point, and nothing was deleted.
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.accounts.column("select count(*) from x_hkb"), QStringList{"6"});
    }

    void exportWritesTheList()
    {
        AccountsFixture f;
        storeReceipts(f);
        TFormmain &w = f.window();
        w.BitBtn92->click();
        const QByteArray written = f.exportThrough(w.BitBtn96);
        QCOMPARE(f.prompts.messages(), QStringList{"数据导出完毕！"});
        // The export is GBK-encoded, so the column title and customer name are encoded the same
        // way before the bytes are searched.
        QVERIFY(written.contains(Gbk::encode(QStringLiteral("自动编号"))));
        QVERIFY(written.contains(Gbk::encode(QStringLiteral("李四"))));
    }

    void newReceiptButtonShowsTheWindowAndQueriesAfter()
    {
        AccountsFixture f;
        TFormmain &w = f.window();
        // The new-receipt window opens modal. The handler checks its title, flags, parent and
        // number, saves a receipt without typing a date, and closes it with BitBtn2. Only then
        // does the main window query.
        answerNextDialog<TFormxzsr>([](TFormxzsr &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("新增收款"));
            QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(form.parentWidget(), Formmain);
            QCOMPARE(form.edjh->text(), QStringLiteral("HK24040200100001"));
            form.Edit2->setText("7");
            form.Edit5->setText("王五");
            form.BitBtn1->click();
            form.BitBtn2->click();
        });
        w.BitBtn93->click();
        // The closed window leaves no child behind in the main window.
        QVERIFY(w.findChildren<TFormxzsr *>().isEmpty());
        QCOMPARE(shownReceipts(w), QStringList{"王五 7"});
        QCOMPARE(w.sbcw1->panelText(1), QStringLiteral("7"));
    }

    void dateButtonsOfTheRange()
    {
        AccountsFixture f;
        TFormmain &w = f.window();
        w.show();
        w.showPage(w.TabSheet7);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The range date button only shows while the from-date edit has focus, which is why the
        // window is made active and focused with a reason.
        w.Edit71->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.BitBtn88->isVisible());
        w.Edit71->clear();
        // Accepting the picker for the cleared edit fills in the clock's day, hides the button and
        // moves focus to the to-date edit.
        answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.accept(); });
        w.BitBtn88->click();
        QCOMPARE(w.Edit71->text(), QStringLiteral("2024-04-02"));
        QVERIFY(!w.BitBtn88->isVisible());
        QCOMPARE(w.focusWidget(), w.Edit72);
    }

    void statementButtonShowsTheStatementWindow()
    {
        AccountsFixture f;
        TFormmain &w = f.window();
        answerNextDialog<TFormcwskgl>([](TFormcwskgl &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("财务收款账期对账管理"));
            QVERIFY(form.windowState() & Qt::WindowMaximized);
            QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
            QVERIFY(form.windowFlags() & Qt::WindowContextHelpButtonHint);
            QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
            // BitBtn6 closes the maximized statement window, and afterwards none remains among the
            // main window's children.
            form.BitBtn6->click();
        });
        w.BitBtn94->click();
        QVERIFY(w.findChildren<TFormcwskgl *>().isEmpty());
    }
};

QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
