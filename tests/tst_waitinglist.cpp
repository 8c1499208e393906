/*
 * Tests the waiting list on the calling window: registering names, the limit on name length, which
 * day's rows the DBGrid13 grid shows, renaming through TFormxgxmz, deleting one row or all of them
 * after a question, and export and import. init pins the clock to one fixed moment before each
 * slot and cleanup unpins it, so the stored times and the filter to the current day are
 * predictable. Rows are put in with CallingFixture::addWaiting and read back either from the table
 * through waitingNames or from the grid model through shownNames.
 */
#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "core/dyzl.h"
#include "core/tfgl.h"
#include "core/xgxmz.h"
#include "platform/Gbk.h"
#include "platform/Clock.h"
#include "support/CallingFixture.h"
#include "support/NextModal.h"

#include <QMenu>
#include <QtTest>

namespace {

// The pinned moment; tests move it by days to put rows on other days, or by seconds to order them.
const QDateTime Now(QDate(2026, 12, 13), QTime(9, 30));

// Reads column 1 of each grid row, since column 0 holds the row number.
QStringList shownNames(TFormmain &window)
{
    QStringList names;
    QAbstractItemModel *grid = window.DBGrid13->model();
    for (int row = 0; row < grid->rowCount(); ++row)
        names << grid->index(row, 1).data().toString();
    return names;
}

} // namespace

class TestWaitingList : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setNow(Now); }
    void cleanup() { Clock::setNow(QDateTime()); }

    void registerName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("messages");
        // Leading and trailing blanks are trimmed, a name of blanks only is stored as empty rather
        // than refused, and only truly empty input gets the message.
        QTest::newRow("trimmed") << "  张三 " << QStringList{"张三"} << QStringList{};
        QTest::newRow("blanks only give an empty name") << "   " << QStringList{""} << QStringList{};
        QTest::newRow("empty") << "" << QStringList{} << QStringList{"登记姓名不能为空！"};
    }
    void registerName()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, messages);
        CallingFixture f;
        f.window().show();
        f.window().showPage(f.window().TabSheet1);
        // Focus starts on the button; in every case it must end back in the name edit.
        f.window().BitBtn71->setFocus();
        f.window().Edit50->setText(typed);
        f.window().BitBtn71->click();
        QCOMPARE(f.window().focusWidget(), f.window().Edit50);
        QCOMPARE(f.waitingNames(), stored);
        QCOMPARE(f.prompts.messages(), messages);
        QCOMPARE(shownNames(f.window()), stored);
        // Refused input stays in the edit; a stored name clears it.
        if (stored.isEmpty()) {
            QCOMPARE(f.window().Edit50->text(), typed);
            return;
        }
        QVERIFY(f.window().Edit50->text().isEmpty());
        // The date and time columns come from the pinned clock, and the status column starts at 否.
        QCOMPARE(f.data.scalar("select drq from x_waitb").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(f.data.scalar("select sj from x_waitb").toString(), QStringLiteral("2026-12-13 09:30:00"));
        QCOMPARE(f.data.scalar("select zt from x_waitb").toString(), QStringLiteral("否"));
    }

    // No edit that feeds a name takes more than 50 characters, typed or pasted.
    void nameEditsTakeAtMostFiftyCharacters_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("register") << "register";
        QTest::newRow("rename") << "rename";
        QTest::newRow("special call") << "special call";
    }
    void nameEditsTakeAtMostFiftyCharacters()
    {
        QFETCH(QString, edit);
        CallingFixture f;
        TFormxgxmz rename;
        TFormtfgl special;
        QLineEdit *target = edit == "register" ? f.window().Edit50
                            : edit == "rename" ? rename.Edit50
                                               : special.Edit50;
        // Thirteen characters repeated four times give 52, two more than the limit.
        const QString typed = QStringLiteral("Lin Ruochuan ").repeated(4);
        QCOMPARE(typed.size(), 52);
        QTest::keyClicks(target, typed);
        QCOMPARE(target->text(), typed.left(50));
        target->clear();
        // 51 Han characters inserted as a paste would be; the limit counts characters, not GBK
        // bytes, so 50 of them (100 bytes) remain.
        const QString pasted = QString(51, QChar(u'张'));
        target->insert(pasted);
        QCOMPARE(target->text(), pasted.left(50));
        // Only the register edit is then saved, and it stores the 50 characters.
        if (edit == "register") {
            f.window().BitBtn71->click();
            QCOMPARE(f.waitingNames(), QStringList{pasted.left(50)});
        }
    }

    void sameNameRegistersTwice()
    {
        CallingFixture f;
        for (int i = 0; i < 2; ++i) {
            f.window().Edit50->setText(QStringLiteral("张三"));
            f.window().BitBtn71->click();
        }
        // Registering the same name again adds a second row rather than refusing it.
        QCOMPARE(shownNames(f.window()), (QStringList{"张三", "张三"}));
    }

    void registeringAfterMidnightShowsOnlyTheNewDay()
    {
        CallingFixture f;
        f.addWaiting(QStringLiteral("昨日"), Now.addDays(-1));
        // The grid is loaded on the previous day, so that day's row is shown.
        Clock::setNow(Now.addDays(-1));
        f.reloadWaitingList();
        QCOMPARE(shownNames(f.window()), QStringList{"昨日"});
        // At five past midnight, registering reloads the grid for the new day, so the earlier row
        // drops out.
        Clock::setNow(QDateTime(Now.date(), QTime(0, 5)));
        f.window().Edit50->setText(QStringLiteral("今日"));
        f.window().BitBtn71->click();
        QCOMPARE(shownNames(f.window()), QStringList{"今日"});
    }

    void rowNumbersFollowRegistrationOrder()
    {
        CallingFixture f;
        f.addWaiting(QStringLiteral("后"), Now);
        // Registered a minute earlier though added second; the grid orders rows by registration
        // time and numbers them from 1.
        f.addWaiting(QStringLiteral("先"), Now.addSecs(-60));
        f.window().BitBtn74->click();
        QAbstractItemModel *grid = f.window().DBGrid13->model();
        QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
        QCOMPARE(grid->index(0, 0).data().toInt(), 1);
        QCOMPARE(grid->index(1, 0).data().toInt(), 2);
        QCOMPARE(shownNames(f.window()), (QStringList{"先", "后"}));
        QCOMPARE(f.window().DBGrid13->toolTip(), QStringLiteral("选中一行记录，鼠标右键可以呼叫！"));
    }

    void cellClickRemembersTheRow()
    {
        CallingFixture f;
        f.addWaiting(QStringLiteral("张三"), Now.addSecs(-60));
        f.addWaiting(QStringLiteral("李四"), Now);
        f.reloadWaitingList();
        // The id of the second row; clicking its name cell must store that id in SelectedRowId.
        const int liSi = f.data.scalar("select iid from x_waitb where xm='李四'").toInt();
        KqrGrid *grid = f.window().DBGrid13;
        f.window().show();
        // Waiting for exposure makes the cell rectangle valid, so the click lands on the cell.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window()));
        f.window().showPage(f.window().TabSheet1);
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(SelectedRowId, liSi);
    }

    void deleteButtonOffersTheDeleteMenu()
    {
        CallingFixture f;
        f.window().BitBtn73->click();
        QVERIFY(f.window().popdel->isVisible());
        f.window().popdel->close();
    }

    void renameTheCurrentRow()
    {
        CallingFixture f;
        f.addWaiting(QStringLiteral("张三"), Now.addSecs(-120));
        f.addWaiting(QStringLiteral("李四"), Now.addSecs(-60));
        f.addWaiting(QStringLiteral("王五"), Now);
        f.reloadWaitingList();
        // The remembered row is the third, while the current record is the second, as if reached
        // by keyboard.
        SelectedRowId = f.data.scalar("select iid from x_waitb where xm='王五'").toInt();
        DemoDM->qwcx->setRecNo(1); // reached with the keyboard, not clicked
        answerNextDialog<TFormxgxmz>([](TFormxgxmz &dialog) {
            // The dialog shows the current record, not the remembered one.
            QCOMPARE(dialog.Edit50->text(), QStringLiteral("李四"));
            dialog.Edit50->setText(QStringLiteral(" 李四四 "));
            dialog.accept();
        });
        f.window().BitBtn72->click();
        // The new name is stored trimmed, in the current record's row.
        QCOMPARE(f.waitingNames(), (QStringList{"张三", "李四四", "王五"}));
        // After the rename the current record goes back to the remembered row.
        QCOMPARE(DemoDM->qwcx->fieldText("xm"), QStringLiteral("王五")); // the remembered row
        // The dialog is freed once it closes.
        QVERIFY(!f.window().findChild<TFormxgxmz *>());
    }

    void renameCancelledOrToEmpty_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("stored");
        QTest::newRow("cancelled") << false << "张三";
        QTest::newRow("emptied") << true << "";
    }
    void renameCancelledOrToEmpty()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, stored);
        CallingFixture f;
        f.addWaiting(QStringLiteral("张三"), Now);
        f.reloadWaitingList();
        answerNextDialog<TFormxgxmz>([confirm](TFormxgxmz &dialog) {
            dialog.Edit50->clear();
            // Accepting an emptied name stores it empty; rejecting leaves the name as it was.
            confirm ? dialog.accept() : dialog.reject();
        });
        f.window().BitBtn72->click();
        QCOMPARE(f.waitingNames(), QStringList{stored});
        QCOMPARE(DemoDM->qwcx->recNo(), 0); // no remembered row: stays on the first
    }

    void deleteTheCurrentRow_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << true << QStringList{"张三"};
        QTest::newRow("no") << false << QStringList{"张三", "李四"};
    }
    void deleteTheCurrentRow()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        CallingFixture f;
        f.addWaiting(QStringLiteral("张三"), Now.addSecs(-60));
        f.addWaiting(QStringLiteral("李四"), Now);
        f.reloadWaitingList();
        // The second row is current, and the question names it.
        DemoDM->qwcx->setRecNo(1);
        yes ? f.prompts.answerYes() : f.prompts.answerNo();
        f.window().MenuItem1->trigger();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, QStringLiteral("question"));
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.lastText(), QStringLiteral("您确定要删除你选择的这一行记录吗？姓名为：李四"));
        QCOMPARE(f.waitingNames(), left);
        QCOMPARE(shownNames(f.window()), left);
    }

    void deleteAllRemovesEveryDay_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << true << 0;
        QTest::newRow("no") << false << 43;
    }
    void deleteAllRemovesEveryDay()
    {
        QFETCH(bool, yes);
        QFETCH(int, left);
        CallingFixture f;
        // Three rows on the pinned day and forty on earlier days, one day each, 43 in all.
        for (int i = 0; i < 3; ++i)
            f.addWaiting(QStringLiteral("今日%1").arg(i), Now.addSecs(-i));
        for (int i = 0; i < 40; ++i)
            f.addWaiting(QStringLiteral("早前%1").arg(i), Now.addDays(-1 - i));
        f.reloadWaitingList();
        yes ? f.prompts.answerYes() : f.prompts.answerNo();
        f.window().MenuItem3->trigger();
        QCOMPARE(f.prompts.lastText(), QStringLiteral("所有的待呼叫的人员记录吗？"));
        QCOMPARE(f.waitingNames().size(), left);
        // Deleting all removes the rows of every day; answering no keeps all 43, and the grid
        // still shows only the three current ones.
        QCOMPARE(DemoDM->qwcx->recordCount(), yes ? 0 : 3);
    }

    // With nothing shown for today, the list actions do nothing and ask nothing,
    // even while other days hold rows.
    void emptyListActionsDoNothing()
    {
        CallingFixture f;
        // The only row is on the previous day, so the grid shows nothing.
        f.addWaiting(QStringLiteral("昨日"), Now.addDays(-1));
        f.window().MenuItem1->trigger();
        f.window().MenuItem3->trigger();
        f.window().BitBtn72->click();
        f.window().BitBtn76->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.waitingNames(), QStringList{"昨日"});
    }

    void exportWritesTheShownListWithoutRowNumbers()
    {
        CallingFixture f;
        f.addWaiting(QStringLiteral("张三"), Now);
        f.addWaiting(QStringLiteral("昨日"), Now.addDays(-1));
        f.reloadWaitingList();
        // The bytes written are checked in GBK: the header and the current row are present, while
        // the previous day's row and the row-number column are not.
        const QByteArray written = f.exportThrough(f.window().BitBtn76);
        QCOMPARE(f.prompts.messages(), QStringList{"数据导出完毕！"});
        QVERIFY(written.contains(Gbk::encode(QStringLiteral("登记时间"))));
        QVERIFY(written.contains(Gbk::encode(QStringLiteral("张三"))));
        QVERIFY(!written.contains(Gbk::encode(QStringLiteral("昨日"))));
        QVERIFY(!written.contains(Gbk::encode(QStringLiteral("序号"))));
    }

    void importOpensTheImportFormAndFreesIt()
    {
        CallingFixture f;
        bool shown = false;
        // The form is rejected as soon as it is shown; afterwards no TFormdyzl may remain as a
        // child of the window.
        answerNextDialog<TFormdyzl>([&shown](TFormdyzl &form) {
            shown = true;
            form.reject();
        });
        f.window().BitBtn77->click();
        QVERIFY(shown);
        QVERIFY(!f.window().findChild<TFormdyzl *>());
    }

    void refreshReloadsWithToday()
    {
        CallingFixture f;
        // The list is loaded on the previous day and the clock is then moved forward, so only the
        // refresh can bring in the new day.
        Clock::setNow(Now.addDays(-1));
        f.reloadWaitingList();
        Clock::setNow(Now);
        f.addWaiting(QStringLiteral("今日"), Now);
        f.addWaiting(QStringLiteral("昨日"), Now.addDays(-1));
        f.window().BitBtn74->click();
        // Refreshing reloads with the clock's current day, showing that day's row and not the
        // other.
        QCOMPARE(shownNames(f.window()), QStringList{"今日"});
    }
};

QTEST_MAIN(TestWaitingList)
#include "tst_waitinglist.moc"
