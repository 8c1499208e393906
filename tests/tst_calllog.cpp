/*
 * Tests the call log page: querying logged calls between two typed days, reporting a bad date,
 * querying when the log page is shown, deleting one record after a question, exporting the shown
 * rows and picking days with the date buttons. Each test builds a CallingFixture and logs calls
 * through logFourDays. It then drives the window's edits and buttons and reads the grid back
 * through shownCalls. init pins Clock to Now so the days the picker offers are fixed, and cleanup
 * hands Clock a null QDateTime.
 */
#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "core/Pickdate.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "support/CallingFixture.h"
#include "support/NextModal.h"

#include <QtTest>

namespace {

const QDateTime Now(QDate(2026, 12, 13), QTime(9, 30));

// Reads column 1 of each grid row, since column 0 holds the row numbers.
QStringList shownCalls(TFormmain &window)
{
    QStringList called;
    QAbstractItemModel *grid = window.DBGrid12->model();
    for (int row = 0; row < grid->rowCount(); ++row)
        called << grid->index(row, 1).data().toString();
    return called;
}

// One call on each of four days, the later day first in the table.
void logFourDays(CallingFixture &f)
{
    // Midnight on the 14th and 23:59:59 on the 13th sit on the day boundary, so "one day" on the
    // 13th must include the last second and leave out the next midnight.
    f.addLogged(QStringLiteral("十四日"), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    f.addLogged(QStringLiteral("十三日"), QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    f.addLogged(QStringLiteral("十二日"), QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
    f.addLogged(QStringLiteral("十一日"), QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
}

// Both edits are set before BitBtn61 is clicked, so the query reads the new range.
void queryLog(CallingFixture &f, const QString &from, const QString &to)
{
    f.window().Edit43->setText(from);
    f.window().Edit44->setText(to);
    f.window().BitBtn61->click();
}

} // namespace

class TestCallLog : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setNow(Now); }
    void cleanup() { Clock::setNow(QDateTime()); }

    void queryByDays_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("one day") << "2026-12-13" << "2026-12-13" << QStringList{"十三日"};
        QTest::newRow("both ends included") << "2026-12-12" << "2026-12-13" << QStringList{"十二日", "十三日"};
        // The grid lists calls by call time, oldest first, although logFourDays adds the later
        // days first.
        QTest::newRow("all, by call time") << "2026-12-01" << "2026-12-31"
                                           << QStringList{"十一日", "十二日", "十三日", "十四日"};
        // A range whose first day is after its last shows nothing and raises no prompt.
        QTest::newRow("reversed range") << "2026-12-14" << "2026-12-11" << QStringList{};
    }
    void queryByDays()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, shown);
        CallingFixture f;
        logFourDays(f);
        queryLog(f, from, to);
        QCOMPARE(shownCalls(f.window()), shown);
        QVERIFY(f.prompts.shown().isEmpty());
        QAbstractItemModel *grid = f.window().DBGrid12->model();
        QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("呼叫时间"));
        // Row numbers count from 1, so with two calls shown the last row's column 0 holds 2.
        if (!shown.isEmpty())
            QCOMPARE(grid->index(shown.size() - 1, 0).data().toInt(), shown.size());
    }

    void queryWithABadDateShowsTheError_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("bad");
        QTest::newRow("first day") << "2026-13-01" << "2026-12-13" << "2026-13-01";
        // An empty last day is reported the same way as a malformed one.
        QTest::newRow("last day") << "2026-12-13" << "" << "";
    }
    void queryWithABadDateShowsTheError()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, bad);
        CallingFixture f;
        logFourDays(f);
        // A good query runs first, so the check after the bad one can show the earlier result is
        // kept.
        queryLog(f, "2026-12-13", "2026-12-13");
        queryLog(f, from, to);
        QCOMPARE(f.prompts.messages(), QStringList{"'" + bad + "' is not a valid date"});
        QCOMPARE(shownCalls(f.window()), QStringList{"十三日"}); // the list stays as it was
    }

    void switchingToTheLogPageQueries()
    {
        CallingFixture f(ProgramKind::Desk);
        logFourDays(f);
        f.window().Edit43->setText(QStringLiteral("2026-12-13"));
        f.window().Edit44->setText(QStringLiteral("2026-12-14"));
        // Showing TabSheet9 runs the query by itself, with the days already typed.
        f.window().pg1->setCurrentWidget(f.window().TabSheet9);
        QCOMPARE(shownCalls(f.window()), (QStringList{"十三日", "十四日"}));
    }

    void deleteOneRecord_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("yes") << true << QStringList{"十二日"};
        QTest::newRow("no") << false << QStringList{"十二日", "十三日"};
    }
    void deleteOneRecord()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        CallingFixture f;
        logFourDays(f);
        queryLog(f, "2026-12-12", "2026-12-13");
        // Record 1 is the second shown row, 十三日, so answering yes leaves only 十二日.
        DemoDM->qpdcx->setRecNo(1);
        yes ? f.prompts.answerYes() : f.prompts.answerNo();
        f.window().BitBtn70->click();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.lastText(), QStringLiteral("您确定要删除你选择的这条记录吗？"));
        QCOMPARE(shownCalls(f.window()), shown); // queried again with the same days
        QCOMPARE(f.loggedNames().size(), yes ? 3 : 4);
    }

    void deleteOnAnEmptyOrUnqueriedLogAsksNothing()
    {
        CallingFixture f;
        logFourDays(f);
        // Delete before any query, then delete and export on a November range with no calls, must
        // all pass without a question or a message.
        f.window().BitBtn70->click();
        queryLog(f, "2026-11-01", "2026-11-30");
        f.window().BitBtn70->click();
        f.window().BitBtn62->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.loggedNames().size(), 4);
    }

    void exportWritesTheShownCalls()
    {
        CallingFixture f;
        logFourDays(f);
        queryLog(f, "2026-12-13", "2026-12-13");
        // The file is GBK-encoded, so each searched text is encoded the same way; the row-number
        // header 序号 is not written.
        const QByteArray written = f.exportThrough(f.window().BitBtn62);
        QCOMPARE(f.prompts.messages(), QStringList{"数据导出完毕！"});
        QVERIFY(written.contains(Gbk::encode(QStringLiteral("呼叫时间"))));
        QVERIFY(written.contains(Gbk::encode(QStringLiteral("十三日"))));
        QVERIFY(!written.contains(Gbk::encode(QStringLiteral("十二日"))));
        QVERIFY(!written.contains(Gbk::encode(QStringLiteral("序号"))));
    }

    void dateButtonsPickTheDays()
    {
        CallingFixture f(ProgramKind::Desk);
        TFormmain &w = f.window();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.showPage(w.TabSheet9);
        w.Edit43->setFocus(Qt::TabFocusReason);
        // The first date button shows only while Edit43 has focus; the second stays hidden.
        QTRY_VERIFY(w.BitBtn63->isVisible());
        QVERIFY(!w.BitBtn64->isVisible());

        // Accepting the picker unchanged writes Now's date into Edit43, hides the button and moves
        // focus to Edit44.
        answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.accept(); });
        w.BitBtn63->click();
        QCOMPARE(w.Edit43->text(), QStringLiteral("2026-12-13"));
        QVERIFY(!w.BitBtn63->isVisible());
        QCOMPARE(w.focusWidget(), w.Edit44);

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Edit44->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.BitBtn64->isVisible());

        w.Edit44->setText(QStringLiteral("2026-01-01"));
        // Rejecting the picker leaves the typed day as it was.
        answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.reject(); });
        w.BitBtn64->click();
        QCOMPARE(w.Edit44->text(), QStringLiteral("2026-01-01"));
        QVERIFY(!w.BitBtn64->isVisible());
    }
};

QTEST_MAIN(TestCallLog)
#include "tst_calllog.moc"
