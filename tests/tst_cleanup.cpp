/*
 * Tests the date-range cleanup dialog against a test database while the clock is pinned to a fixed
 * morning. Each data test fills five tables with one row per day around the default range through
 * DatedRows. It then works the dialog's edits and buttons and compares the days left per table
 * with the map rangeRemovedFrom builds. ScriptedPrompts queues the answer to the confirmation
 * question and records every text shown. init sets the clock before each test and cleanup clears
 * it, so the default range never moves.
 */
#include "core/DataMod.h"
#include "core/Pickdate.h"
#include "core/qcsj.h"
#include "desk/DeskCleanup.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

// Every other date derives from this one, and init sets the clock to it. Example: FirstDay is
// 2026-11-13, the text the first edit starts with.
const QDate Today(2026, 12, 13);
// Days around the default range of today minus 30 days to today.
const QDate BeforeRange = Today.addDays(-31);
const QDate FirstDay = Today.addDays(-30);
const QDate InRange = Today.addDays(-15);
const QDate AfterRange = Today.addDays(1);
// DatedRows inserts in this order and daysLeft reports in this order, so the lists compare element
// by element.
const QList<QDate> AllDays{BeforeRange, FirstDay, InRange, Today, AfterRange};

// The base dialog clears these tables. x_waitb keeps all its days in every test here, and x_yyb is
// cleared only by the desk dialog.
const QStringList SharedCleanup{"x_djmxb", "x_djhzb", "x_pdhmb"};
const QStringList AllTables{"x_djmxb", "x_djhzb", "x_pdhmb", "x_waitb", "x_yyb"};

// The days that have rows, per table.
using DaysLeft = QMap<QString, QList<QDate>>;

// The rows left once the range is gone from the cleaned tables.
DaysLeft rangeRemovedFrom(const QStringList &cleaned)
{
    DaysLeft left;
    // Cleaned tables keep only the two days outside the range and the rest keep all five. Example:
    // rangeRemovedFrom({}) lists all five days for every table, which means nothing was deleted.
    for (const QString &table : AllTables)
        left[table] = cleaned.contains(table) ? QList<QDate>{BeforeRange, AfterRange} : AllDays;
    return left;
}

// One row per table and day.
struct DatedRows {
    DatedRows()
    {
        // Flipping before each day's insert gives bz Y, N, Y, N, Y from BeforeRange to AfterRange,
        // so the range holds rows of both kinds.
        bool spoken = false;
        for (const QDate &day : AllDays) {
            const QVariantMap at{{"d", day}};
            // Announcements of the range go whether spoken or not.
            spoken = !spoken;
            data.exec("insert into x_djmxb (djh, drq) values ('1', :d)", at);
            data.exec("insert into x_djhzb (djh, drq) values ('1', :d)", at);
            data.exec("insert into x_pdhmb (pdhm, drq) values ('林一', :d)", at);
            data.exec("insert into x_waitb (xm, drq, zt) values ('林一', :d, '否')", at);
            data.exec("insert into x_yyb (nr, bz, drq) values ('请林一取药', :bz, :d)",
                      {{"d", day}, {"bz", spoken ? "Y" : "N"}});
        }
    }

    // A day is listed only when the table has at least one row dated that day. A table left with
    // no rows gets no key at all, so the comparison with rangeRemovedFrom, which always has every
    // key, would then fail.
    DaysLeft daysLeft()
    {
        DaysLeft left;
        for (const QString &table : AllTables)
            for (const QDate &day : AllDays)
                if (data.scalar("select count(*) from " + table + " where drq = :d", {{"d", day}}).toInt() > 0)
                    left[table] << day;
        return left;
    }

    // "确定" with the question answered as given ("yes", "no", or none asked).
    void confirm(TFormqcsj &dialog, const QString &answer = QStringLiteral("yes"))
    {
        // Any other answer queues nothing, for cases where the dialog refuses before it asks.
        if (answer == QLatin1String("yes"))
            prompts.answerYes();
        else if (answer == QLatin1String("no"))
            prompts.answerNo();
        dialog.BitBtn1->click();
        // Each queued answer must have been used, so a "yes" or "no" case fails if the question
        // never came up.
        QCOMPARE(prompts.pendingAnswers(), 0);
    }

    TestDataModule data;
    ScriptedPrompts prompts;
};

} // namespace

class TestCleanup : public QObject {
    Q_OBJECT
private slots:
    // As the main window's creation does.
    void initTestCase() { DateFormats::apply(); }
    // The clock sits at 9:30 on Today for every test, and cleanup resets it with a null QDateTime.
    void init() { Clock::setNow(QDateTime(Today, QTime(9, 30))); }
    void cleanup() { Clock::setNow(QDateTime()); }

    // The first edit starts at today minus 30 days and the second at today, which is 31 days
    // counted inclusively.
    void rangeDefaultsToTheLast31Days()
    {
        TFormqcsj dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("清除数据"));
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("2026-11-13"));
        QCOMPARE(dialog.Edit2->text(), QStringLiteral("2026-12-13"));
    }

    // With the default range, the shared tables lose FirstDay through Today while BeforeRange and
    // AfterRange stay. The dialog asks first, reports success after, and closes accepted.
    void removesSlipsAndLogOfTheRangeOnly()
    {
        DatedRows rows;
        TFormqcsj dialog;
        dialog.show();
        rows.confirm(dialog);

        QCOMPARE(rows.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(rows.prompts.texts(), (QStringList{"您确定要清除本日期段的数据吗？", "数据清除成功！"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(rows.daysLeft(), rangeRemovedFrom(SharedCleanup));
    }

    // Even with the first day after the last, the question is asked and answered yes and the
    // success message follows, yet no row goes.
    void firstDayAfterLastDayDeletesNothingAndReportsSuccess()
    {
        DatedRows rows;
        TFormqcsj dialog;
        dialog.show();
        dialog.Edit1->setText(DateFormats::formatDate(Today));
        dialog.Edit2->setText(DateFormats::formatDate(FirstDay));
        rows.confirm(dialog);
        QCOMPARE(rows.prompts.messages(), QStringList{"数据清除成功！"});
        QCOMPARE(rows.daysLeft(), rangeRemovedFrom({}));
    }

    // An empty answer queues nothing. In "not a date" the question is answered yes before the
    // conversion error text appears.
    void refusals_data()
    {
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("lastDay");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("first day empty") << "" << "2026-12-13" << "" << QStringList{"日期不能为空！"};
        QTest::newRow("last day empty") << "2026-11-13" << "" << "" << QStringList{"日期不能为空！"};
        QTest::newRow("answered no") << "2026-11-13" << "2026-12-13" << "no"
                                     << QStringList{"您确定要清除本日期段的数据吗？"};
        QTest::newRow("not a date") << "2026-13-01" << "2026-12-13" << "yes"
                                    << QStringList{"您确定要清除本日期段的数据吗？", "'2026-13-01' is not a valid date"};
    }

    // In every refusal the dialog stays open and every row remains.
    void refusals()
    {
        QFETCH(QString, firstDay);
        QFETCH(QString, lastDay);
        QFETCH(QString, answer);
        DatedRows rows;
        TFormqcsj dialog;
        dialog.show();
        dialog.Edit1->setText(firstDay);
        dialog.Edit2->setText(lastDay);
        rows.confirm(dialog, answer);
        QTEST(rows.prompts.texts(), "shown");
        QVERIFY(dialog.isVisible());
        QCOMPARE(rows.daysLeft(), rangeRemovedFrom({}));
    }

    // The desk dialog also removes the x_yyb rows in the range, those marked Y and those marked N
    // alike.
    void deskAlsoEmptiesTheAnnouncementsOfTheRange()
    {
        DatedRows rows;
        DeskFormqcsj dialog;
        dialog.show();
        rows.confirm(dialog);
        QCOMPARE(rows.daysLeft(), rangeRemovedFrom(SharedCleanup + QStringList{"x_yyb"}));
    }

    void pickedFirstDayMovesOnToTheLastDay()
    {
        TFormqcsj dialog;
        dialog.show();
        // The dialog must be active before Edit1 takes focus, or the focus-driven buttons would
        // not react.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.Edit1->setFocus();
        // BitBtn3 appears only after Edit1's focus event arrives, so the test polls for it while
        // BitBtn4 stays hidden.
        QTRY_VERIFY(dialog.BitBtn3->isVisible());
        QVERIFY(!dialog.BitBtn4->isVisible());
        // The click below opens the picker modally and blocks. The picker is therefore driven from
        // this queued call, which runs inside the modal loop.
        QTimer::singleShot(0, [] {
            auto *picker = qobject_cast<TBrDateForm *>(QApplication::activeModalWidget());
            QVERIFY(picker);
            QVERIFY(QTest::qWaitForWindowActive(picker));
            picker->PrevMonthBtnClick();
            picker->OKBtn->click();
        });
        QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("2026-11-13"));
        // The focus the dialog gives back once it is active again.
        QCOMPARE(dialog.focusWidget(), dialog.Edit2);
        // BitBtn3 hides again once Edit1 has lost the focus.
        QVERIFY(!dialog.BitBtn3->isVisible());
    }

    void cancelClosesWithNo()
    {
        TFormqcsj dialog;
        dialog.show();
        // "BitBtn2" closes the dialog without clearing anything and leaves its result Rejected.
        dialog.BitBtn2->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestCleanup)
#include "tst_cleanup.moc"
