/*
 * Tests the shared dialogs: the date picker and the DateButton that opens it beside an edit, the
 * four lookup dialogs and the runLookup protocol, the captions and controls of the edit dialogs,
 * and Qt's own dialogs under the Chinese translation. Modal dialogs are driven by ModalAnswer,
 * whose timer answers the dialog from inside its event loop once it is active, so exec returns to
 * the test. Lookup tests first seed the four lookup tables, then fill a lookup's shared query with
 * listAll or a search, and finally read its rows back through names. initTestCase applies the date
 * formats once for the run, and init pins the clock so that pickers open on a known day.
 */
#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/KqrGrid.h"
#include "core/LookupDialog.h"
#include "core/LookupProtocol.h"
#include "core/Pickdate.h"
#include "core/cxtj.h"
#include "core/dcbzxx.h"
#include "core/dckhxx.h"
#include "core/dcspxx.h"
#include "core/dczyxx.h"
#include "core/khcxtj.h"
#include "core/tfgl.h"
#include "core/xgdj.h"
#include "core/xgkh.h"
#include "core/xgxmz.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/ChineseTexts.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <functional>
#include <memory>

// Registered so that both enums can serve as QTest data columns.
Q_DECLARE_METATYPE(LookupKind)
Q_DECLARE_METATYPE(LookupOutcome)

namespace {

// Answers the next modal dialog from inside its event loop, once the dialog
// is the active window (its focus is settled only then). A dialog the answer
// leaves open is rejected, so a wrong answer fails instead of hanging.
class ModalAnswer {
public:
    // The timer polls every 10 ms from construction, so the object must exist before the call that
    // opens the dialog. It answers one dialog and stops, and shown reports how many it answered.
    explicit ModalAnswer(std::function<void(QDialog &)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Activation, and with it the focus, can come a little after the showing.
            if (!dialog->isActiveWindow() && ++m_waitedForActivation < 200)
                return;
            // The timer is stopped first because the answer may spin nested event loops (qWaitFor,
            // clicks), and a running timer would re-enter this handler.
            m_timer.stop();
            ++m_shown;
            if (!QTest::qWaitForWindowActive(dialog))
                QTest::qFail("the dialog never became the active window", __FILE__, __LINE__);
            else
                m_answer(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start();
    }
    int shown() const { return m_shown; }

private:
    std::function<void(QDialog &)> m_answer;
    QTimer m_timer;
    int m_shown = 0;
    // This counter is never reset, which is one more reason each object answers only one dialog.
    int m_waitedForActivation = 0;
};

// Seeds five customers, four goods, three summary texts and three remarks, with iid following
// insert order. The search and protocol rows below count on exactly these texts and codes.
void seedLookupTables(TestDataModule &data)
{
    // Each entry holds a name followed by its pinyin code. Three codes start with Z, and one, LZM,
    // has Z only inside.
    const QStringList customers[] = {{"张三", "ZS"}, {"张伟", "ZW"}, {"李子明", "LZM"}, {"赵六", "ZL"}, {"王五", "WW"}};
    for (const QStringList &c : customers)
        data.exec("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:m,'010','',:p)", {{"m", c[0]}, {"p", c[1]}});
    // Each goods entry holds a name, a code and a model. Only 布洛芬's model, Z200, and 止咳糖浆's code,
    // ZKTJ, contain a z.
    const QStringList goods[] = {{"阿莫西林", "AMXL", "0.25g"}, {"布洛芬", "BLF", "Z200"}, {"止咳糖浆", "ZKTJ", ""},
                                 {"维生素C", "WSSC", "100片"}};
    for (const QStringList &g : goods)
        data.exec("insert into x_spmcb(spmc,pyzjh,xhgg,dw,dj) values(:m,:p,:x,'盒',12.5)",
                  {{"m", g[0]}, {"p", g[1]}, {"x", g[2]}});
    for (const char *text : {"货款", "预付货款", "退款"})
        data.exec("insert into x_zyb(zymc) values(:m)", {{"m", QString::fromUtf8(text)}});
    const QStringList remarks[] = {{"饭后服用", "FHFY"}, {"饭前服用", "FQFY"}, {"睡前服用", "SQFY"}};
    for (const QStringList &r : remarks)
        data.exec("insert into x_bzsmb(bzsm,pyzjh) values(:m,:p)", {{"m", r[0]}, {"p", r[1]}});
}

// The field a lookup's rows are told apart by.
QString nameField(LookupKind kind)
{
    // Remark falls out of the switch to the return below, so every kind gets a field.
    switch (kind) {
    case LookupKind::Customer:
        return "khmc";
    case LookupKind::Goods:
        return "spmc";
    case LookupKind::SummaryText:
        return "zymc";
    case LookupKind::Remark:
        break;
    }
    return "bzsm";
}

QStringList names(LookupKind kind)
{
    // Reads the rows that the lookup's shared query now holds, in its current order, by the kind's
    // name field.
    Query *q = lookupQuery(kind);
    QStringList result;
    for (int row = 0; row < q->recordCount(); ++row)
        result << q->value(row, nameField(kind)).toString();
    return result;
}

// Fills the lookup's query with every row of its table, as a caller's search would.
void listAll(LookupKind kind)
{
    // Each kind maps to its table. Ordering by iid keeps seed order, so the query's first row is
    // the first one seeded.
    static const QHash<LookupKind, QString> tables{{LookupKind::Customer, "x_khmcb"},
                                                   {LookupKind::Goods, "x_spmcb"},
                                                   {LookupKind::SummaryText, "x_zyb"},
                                                   {LookupKind::Remark, "x_bzsmb"}};
    Query *q = lookupQuery(kind);
    // The query is closed before its SQL changes and then reopened on the new text.
    q->close();
    q->setSql("select * from " + tables.value(kind) + " order by iid");
    q->open();
}

// Looks up a child by object name. A missing name is logged, and the caller receives a null
// pointer.
template <typename T>
T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no control %s", name);
    return widget;
}

// Qt's texts in Chinese, as the programs start, and Qt's own dialogs behind
// the prompts, while the object lives.
class ChineseQtDialogs {
public:
    // useChineseTexts returns the installed translator, or null when none loaded. translated lets
    // a test check which of the two happened.
    ChineseQtDialogs() : m_translation(useChineseTexts()) { setPrompts(nullptr); }
    // Removes and deletes the translator if there is one, and resets the default locale to the
    // system one for the tests that follow.
    ~ChineseQtDialogs()
    {
        if (m_translation) {
            QCoreApplication::removeTranslator(m_translation);
            delete m_translation;
        }
        QLocale::setDefault(QLocale::system());
    }
    bool translated() const { return m_translation != nullptr; }

private:
    QTranslator *m_translation;
};

// The visible text of a button, without its shortcut marker.
QString shownText(const QAbstractButton *button) { return QString(button->text()).remove(QLatin1Char('&')); }

// Two edits with a button between them in one vertical layout. The button starts hidden and is
// shown or hidden by whichever DateButton is attached.
struct DateEditWindow {
    DateEditWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{first, button, second})
            layout->addWidget(w);
        // ">>>" is only the button's text; the button stays hidden until a DateButton shows it for
        // the focused edit.
        button->setText(">>>");
        button->hide();
    }
    // Shows the window; the first edit gets the focus.
    bool start()
    {
        window.show();
        window.activateWindow();
        // Both conditions must hold: the window must be active, and the first edit, first in the
        // focus chain, must have the focus that brings up the button.
        return QTest::qWaitForWindowActive(&window) && first->hasFocus();
    }
    QWidget window;
    // These are initialised after window because they are declared after it, so they can be
    // created as its children.
    QLineEdit *first = new QLineEdit(&window);
    QPushButton *button = new QPushButton(&window);
    QLineEdit *second = new QLineEdit(&window);
};

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Applied once for the run, so the edits show dates in the form 2020-01-01.
    void initTestCase() { DateFormats::apply(); }
    // Every test starts at 10:00 on 15 March unless it pins its own time.
    void init() { Clock::setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 0))); }
    void cleanup() { Clock::setNow(QDateTime()); }

    void pickerStepButtons_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        // A month step keeps the day but clamps it to the target month's last day: 31 January goes
        // to 28 February, or to 29 February in a leap year. A year step from 29 February lands on
        // 28 February.
        QTest::newRow("next month from 31 January") << QDate(2026, 1, 31) << "NextMonthBtn" << QDate(2026, 2, 28);
        QTest::newRow("next month, leap year") << QDate(2024, 1, 31) << "NextMonthBtn" << QDate(2024, 2, 29);
        QTest::newRow("previous month from 31 March") << QDate(2026, 3, 31) << "PrevMonthBtn" << QDate(2026, 2, 28);
        QTest::newRow("previous month over new year") << QDate(2026, 1, 15) << "PrevMonthBtn" << QDate(2025, 12, 15);
        QTest::newRow("previous year") << QDate(2026, 3, 15) << "prioryear" << QDate(2025, 3, 15);
        QTest::newRow("next year") << QDate(2026, 3, 15) << "nextyear" << QDate(2027, 3, 15);
        QTest::newRow("next year from 29 February") << QDate(2024, 2, 29) << "nextyear" << QDate(2025, 2, 28);
    }

    void pickerStepButtons()
    {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        // 23:59 checks that the picker opens on today's date however late in the day it is.
        Clock::setNow(QDateTime(today, QTime(23, 59)));
        TBrDateForm picker;
        QCOMPARE(picker.SelectedDate(), today);
        // The button is found by the object name given in the data row.
        picker.findChild<QAbstractButton *>(button)->click();
        QCOMPARE(picker.SelectedDate(), expected);
        // nf, yf and rq read the new year, month and day without padding, so February reads 2, not
        // 02.
        QCOMPARE(picker.nf->text(), QString::number(expected.year()));
        QCOMPARE(picker.yf->text(), QString::number(expected.month()));
        QCOMPARE(picker.rq->text(), QString::number(expected.day()));
    }

    void dateButtonPick_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<bool>("afterPickRan");
        // Right moves the highlighted day from 15 to 16 March. Enter and OK write that day into
        // the edit and run the after-pick step. Escape and the close button keep 2020-01-01 and
        // skip the step.
        QTest::newRow("Enter takes the highlighted day") << "enter" << "2026-03-16" << true;
        QTest::newRow("OK button") << "ok" << "2026-03-16" << true;
        QTest::newRow("Escape leaves the edit") << "escape" << "2020-01-01" << false;
        QTest::newRow("close button leaves the edit") << "close" << "2020-01-01" << false;
    }

    void dateButtonPick()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expectedText);
        QFETCH(bool, afterPickRan);
        DateEditWindow w;
        bool ran = false;
        // focusOn builds the step that moves the focus to second. Wrapping it in the lambda
        // records whether it ran.
        const DateButton::AfterPick focusSecond = DateButton::focusOn(w.second);
        new DateButton(w.first, w.button, [&] {
            ran = true;
            focusSecond();
        });
        w.first->setText("2020-01-01");
        QVERIFY(w.start());
        QVERIFY(w.button->isVisible());

        bool calendarHadFocus = false;
        ModalAnswer modal([&](QDialog &dialog) {
            auto &picker = static_cast<TBrDateForm &>(dialog);
            // The calendar takes the focus once the window system has activated the picker.
            calendarHadFocus = QTest::qWaitFor([&] {
                QWidget *focus = QApplication::focusWidget();
                return focus && picker.Calendar->isAncestorOf(focus);
            });
            // Without the calendar's focus the keys would go elsewhere, so the answer stops here
            // and the check after exec reports the failure.
            if (!calendarHadFocus)
                return;
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus, Qt::Key_Right); // the highlighted day moves to 16 March
            if (answer == "enter")
                QTest::keyClick(focus, Qt::Key_Return);
            else if (answer == "ok")
                picker.OKBtn->click();
            else if (answer == "escape")
                QTest::keyClick(focus, Qt::Key_Escape);
            else
                picker.cancelBtn->click();
        });
        // The mouse click opens the picker, and ModalAnswer answers it inside its exec before this
        // call returns.
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(modal.shown(), 1);
        QVERIFY(calendarHadFocus);
        QCOMPARE(w.first->text(), expectedText);
        // The button is already hidden once the picker closes, before the window is active again.
        QVERIFY(!w.button->isVisible());
        QCOMPARE(ran, afterPickRan);
        w.window.activateWindow(); // the window manager's part once the picker closes
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // The check is repeated after reactivation: the focus coming back to the window does not
        // bring the button back.
        QVERIFY(!w.button->isVisible());
        if (afterPickRan)
            QVERIFY(w.second->hasFocus());
    }

    void dateButtonHidesAfterFailingStep()
    {
        ScriptedPrompts prompts;
        DateEditWindow w;
        // The after-pick step throws. The picked day, the pinned 15 March, still stays in the
        // edit, the button still hides, and the error text becomes the only prompt.
        new DateButton(w.first, w.button, [] { throw AppError("写入失败"); });
        QVERIFY(w.start());
        ModalAnswer modal([](QDialog &dialog) { static_cast<TBrDateForm &>(dialog).OKBtn->click(); });
        w.button->click();
        QCOMPARE(modal.shown(), 1);
        QCOMPARE(w.first->text(), QString("2026-03-15"));
        QVERIFY(!w.button->isVisible());
        QCOMPARE(prompts.texts(), QStringList{"写入失败"});
    }

    void dateButtonFollowsFocus()
    {
        DateEditWindow w;
        new DateButton(w.first, w.button);
        QVERIFY(w.start());
        QVERIFY(w.button->isVisible());
        // The place is recorded while the button is visible, so the comparison below shows that
        // hiding it keeps its layout space.
        const QRect secondPlace = w.second->geometry();
        w.second->setFocus(Qt::TabFocusReason);
        QVERIFY(!w.button->isVisible());
        // Hidden, the button keeps its place: nothing beside it moves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(w.second->geometry(), secondPlace);

        // Moving from the edit to its button keeps the button.
        w.first->setFocus(Qt::TabFocusReason);
        w.button->setFocus(Qt::MouseFocusReason);
        QVERIFY(w.button->isVisible());
        // Leaving the button for the other edit hides it again.
        w.second->setFocus(Qt::TabFocusReason);
        QVERIFY(!w.button->isVisible());
    }

    void dateButtonClickOnlyStaysHidden()
    {
        DateEditWindow w;
        // With ClickOnly, focus changes never show the button. The empty callback means there is
        // no after-pick step.
        new DateButton(w.first, w.button, {}, DateButton::Visibility::ClickOnly);
        QVERIFY(w.start());
        w.second->setFocus(Qt::TabFocusReason);
        w.first->setFocus(Qt::TabFocusReason);
        QVERIFY(!w.button->isVisible());
    }

    void lookupSearch_data()
    {
        QTest::addColumn<LookupKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The customer search matches the name or the pinyin code by prefix, case-insensitively: z
        // finds ZS, ZW and ZL but not LZM, and 子 inside 李子明 finds nothing.
        QTest::newRow("customer: pinyin prefix, any case")
            << LookupKind::Customer << "z" << QStringList{"张三", "张伟", "赵六"};
        QTest::newRow("customer: name prefix") << LookupKind::Customer << "张" << QStringList{"张三", "张伟"};
        QTest::newRow("customer: inside the name is no match") << LookupKind::Customer << "子" << QStringList{};
        // The goods search matches anywhere in the code, the model or the name: z hits the model
        // Z200 and the code ZKTJ, and 0.25 hits the model 0.25g.
        QTest::newRow("goods: letter in code or model") << LookupKind::Goods << "z" << QStringList{"布洛芬", "止咳糖浆"};
        QTest::newRow("goods: inside the name") << LookupKind::Goods << "洛" << QStringList{"布洛芬"};
        QTest::newRow("goods: model") << LookupKind::Goods << "0.25" << QStringList{"阿莫西林"};
        // Summary texts and remarks also match anywhere: q lies inside both FQFY and SQFY.
        QTest::newRow("summary text: inside") << LookupKind::SummaryText << "货款" << QStringList{"货款", "预付货款"};
        QTest::newRow("remark: inside the pinyin") << LookupKind::Remark << "q" << QStringList{"睡前服用", "饭前服用"};
        QTest::newRow("remark: inside the text") << LookupKind::Remark << "服用"
                                                 << QStringList{"睡前服用", "饭前服用", "饭后服用"};
        // A quote and SQL words are matched as plain text and find nothing. A text that changed
        // the query would list every remark instead.
        QTest::newRow("quote stays text") << LookupKind::Remark << "' or 1=1 --" << QStringList{};
    }

    void lookupSearch()
    {
        QFETCH(LookupKind, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestDataModule data("Quendel");
        seedLookupTables(data);
        const std::unique_ptr<LookupDialog> dialog = createLookupDialog(kind, nullptr);
        child<QLineEdit>(*dialog, "Edit1")->setText(text);
        child<QAbstractButton>(*dialog, "SearchBtn")->click();

        QStringList found = names(kind);
        if (kind == LookupKind::Customer) // its search has no order
            found.sort();
        QCOMPARE(found, expected);
        // The grid follows, numbering its rows where it has a "序号" column.
        KqrGrid *grid = child<KqrGrid>(*dialog, "DBGrid1");
        // The grid's model shows exactly the rows the query holds.
        QCOMPARE(grid->model()->rowCount(), expected.size());
        if (grid->columns().first().title == KqrGrid::RowNumberTitle)
            for (int row = 0; row < expected.size(); ++row)
                QCOMPARE(grid->model()->index(row, 0).data().toInt(), row + 1);
    }

    void lookupProtocol_data()
    {
        QTest::addColumn<LookupKind>("kind");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<LookupOutcome>("outcome");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("chosen");
        // These SQL texts and parameter names are the ones callers pass in. likePrefix and
        // likeContains build the LIKE patterns for a prefix match and an anywhere match.
        const QString customers = "select * from x_khmcb where khmc like :khmc or pyzjh like :pyzjh order by khmc ";
        const QString remarks = "select * from x_bzsmb where bzsm like :bzsm  or pyzjh like :pyzjh  order by bzsm ";
        const QString texts = "select * from x_zyb where zymc like :zymc order by zymc ";
        const auto prefix = [](const QString &t) {
            return QVariantMap{{"khmc", likePrefix(t)}, {"pyzjh", likePrefix(t)}};
        };
        // With no row there is no dialog and the query ends closed. A single customer or summary
        // row is taken without a dialog. Several rows open the dialog, where Down then Enter picks
        // the second by name, while cancelling declines and leaves the query on its first row.
        QTest::newRow("none: no dialog, query closed")
            << LookupKind::Customer << customers << prefix("钱") << "" << LookupOutcome::NoRow << 0 << "";
        QTest::newRow("one customer: taken without a dialog")
            << LookupKind::Customer << customers << prefix("w") << "" << LookupOutcome::Chosen << 0 << "王五";
        QTest::newRow("several customers: the row picked in the dialog")
            << LookupKind::Customer << customers << prefix("z") << "down enter" << LookupOutcome::Chosen << 1
            << "张伟";
        QTest::newRow("several customers: dialog cancelled")
            << LookupKind::Customer << customers << prefix("z") << "cancel" << LookupOutcome::Declined << 1 << "张三";
        QTest::newRow("one summary text: taken without a dialog")
            << LookupKind::SummaryText << texts << QVariantMap{{"zymc", likePrefix("退")}} << ""
            << LookupOutcome::Chosen << 0 << "退款";
        // Remarks always open the dialog, even for a single row.
        QTest::newRow("one remark: dialog all the same")
            << LookupKind::Remark << remarks << QVariantMap{{"bzsm", likeContains("睡")}, {"pyzjh", likeContains("睡")}}
            << "double click" << LookupOutcome::Chosen << 1 << "睡前服用";
    }

    void lookupProtocol()
    {
        QFETCH(LookupKind, kind);
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, answer);
        QFETCH(LookupOutcome, outcome);
        QFETCH(int, dialogs);
        QFETCH(QString, chosen);
        TestDataModule data("Quendel");
        seedLookupTables(data);
        QWidget owner;

        ModalAnswer modal([&](QDialog &dialog) {
            // The dialog must be parented to the owner passed to runLookup.
            QCOMPARE(dialog.parentWidget(), &owner);
            KqrGrid *grid = child<KqrGrid>(dialog, "DBGrid1");
            if (answer == "down enter") {
                QTest::keyClick(grid, Qt::Key_Down);
                QTest::keyClick(grid, Qt::Key_Return);
            } else if (answer == "double click") {
                // Clicks column 1 of the first row to make it current, then double-clicks the same
                // cell to choose it.
                const QModelIndex cell = grid->model()->index(0, 1);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            } else {
                child<QAbstractButton>(dialog, "BitBtn2")->click();
            }
        });
        QCOMPARE(runLookup(kind, &owner, sql, params), outcome);
        QCOMPARE(modal.shown(), dialogs);
        Query *q = lookupQuery(kind);
        // The query stays open for every outcome except NoRow, and its current row gives the
        // chosen name.
        QCOMPARE(q->isOpen(), outcome != LookupOutcome::NoRow);
        QCOMPARE(q->fieldText(nameField(kind)), chosen);
    }

    void choosingWithEnter_data()
    {
        QTest::addColumn<LookupKind>("kind");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        // Enter on an empty customer, goods or summary list keeps the dialog open. The remark
        // dialog accepts Enter even with no rows, from the grid or from the search edit.
        QTest::newRow("customer list with rows") << LookupKind::Customer << "z" << "DBGrid1" << true;
        QTest::newRow("empty customer list") << LookupKind::Customer << "钱" << "DBGrid1" << false;
        QTest::newRow("empty goods list") << LookupKind::Goods << "钱" << "DBGrid1" << false;
        QTest::newRow("empty summary list") << LookupKind::SummaryText << "钱" << "DBGrid1" << false;
        QTest::newRow("empty remark list, grid") << LookupKind::Remark << "钱" << "DBGrid1" << true;
        QTest::newRow("empty remark list, search edit") << LookupKind::Remark << "钱" << "Edit1" << true;
    }

    void choosingWithEnter()
    {
        QFETCH(LookupKind, kind);
        QFETCH(QString, search);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        TestDataModule data("Quendel");
        seedLookupTables(data);
        listAll(kind);
        const std::unique_ptr<LookupDialog> dialog = createLookupDialog(kind, nullptr);
        bool gridHadFocus = false;
        bool stillOpen = false;
        ModalAnswer modal([&](QDialog &shown) {
            KqrGrid *grid = child<KqrGrid>(shown, "DBGrid1");
            // This is read before the search: every dialog except the remark one gives its grid
            // the focus when shown.
            gridHadFocus = grid->hasFocus();
            child<QLineEdit>(shown, "Edit1")->setText(search);
            child<QAbstractButton>(shown, "SearchBtn")->click();
            QWidget *widget = shown.findChild<QWidget *>(target);
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Return);
            stillOpen = shown.isVisible();
        });
        const int result = dialog->exec();
        QCOMPARE(result == QDialog::Accepted, accepted);
        QCOMPARE(stillOpen, !accepted);
        QCOMPARE(gridHadFocus, kind != LookupKind::Remark);
        if (accepted && lookupQuery(kind)->isEmpty()) // a choice from an empty list reads empty texts
            QCOMPARE(lookupQuery(kind)->fieldText(nameField(kind)), QString());
    }

    void deletingSummaryTextSurvivesReturn()
    {
        TestDataModule data("Quendel");
        seedLookupTables(data);
        listAll(LookupKind::SummaryText);
        TFormdczyxx dialog;
        ModalAnswer modal([&](QDialog &) {
            // Moves the query to 退款 so that DeleteBtn removes that row; the list then shows the
            // other two in seed order.
            QVERIFY(lookupQuery(LookupKind::SummaryText)->locate("zymc", "退款"));
            dialog.DeleteBtn->click();
            QCOMPARE(names(LookupKind::SummaryText), (QStringList{"货款", "预付货款"}));
            // BitBtn2 rejects the dialog, and the deletion is already written to the file by then.
            dialog.BitBtn2->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(dialog.BitBtn2->text(), QString("返回"));
        QCOMPARE(data.scalar("select count(*) from x_zyb where zymc='退款'").toInt(), 0);
        QCOMPARE(data.scalar("select count(*) from x_zyb").toInt(), 2);
    }

    void deletingAllRemarks_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("listed");
        // Yes deletes all three remarks and empties the list, and No keeps them. A search that
        // finds nothing makes DeleteAllBtn ask nothing and delete nothing, so the table keeps
        // three rows while the list shows none.
        QTest::newRow("yes") << "" << "yes" << 1 << 0 << 0;
        QTest::newRow("no") << "" << "no" << 1 << 3 << 3;
        QTest::newRow("empty list: no question") << "钱" << "" << 0 << 3 << 0;
    }

    void deletingAllRemarks()
    {
        QFETCH(QString, search);
        QFETCH(QString, answer);
        QFETCH(int, questions);
        QFETCH(int, remaining);
        QFETCH(int, listed);
        TestDataModule data("Quendel");
        seedLookupTables(data);
        ScriptedPrompts prompts;
        if (answer == "yes")
            prompts.answerYes();
        else if (answer == "no")
            prompts.answerNo();
        TFormdcbzxx dialog;
        dialog.Edit1->setText(search);
        dialog.SearchBtn->click();
        dialog.DeleteAllBtn->click();

        QCOMPARE(prompts.shown().size(), questions);
        if (questions) {
            QCOMPARE(prompts.shown().first().kind, QString("question"));
            QCOMPARE(prompts.shown().first().caption, QString("询问"));
            QCOMPARE(prompts.shown().first().text, QString("您确定要全部删除备注记录吗？"));
        }
        QCOMPARE(data.scalar("select count(*) from x_bzsmb").toInt(), remaining);
        // listed counts the dialog's own query, and remaining counts the table.
        QCOMPARE(dialog.query()->recordCount(), listed);
    }

    void wheelNotchMovesOneRow_data()
    {
        QTest::addColumn<LookupKind>("kind");
        QTest::addColumn<int>("rowAfterNotchDown");
        // One downward notch moves the current row from 0 to 1 in three of the lookups. The
        // summary-text grid scrolls its view instead and stays on row 0.
        QTest::newRow("customers") << LookupKind::Customer << 1;
        QTest::newRow("goods") << LookupKind::Goods << 1;
        QTest::newRow("remarks") << LookupKind::Remark << 1;
        QTest::newRow("summary texts scroll instead") << LookupKind::SummaryText << 0;
    }

    void wheelNotchMovesOneRow()
    {
        QFETCH(LookupKind, kind);
        QFETCH(int, rowAfterNotchDown);
        TestDataModule data("Quendel");
        seedLookupTables(data);
        listAll(kind);
        const std::unique_ptr<LookupDialog> dialog = createLookupDialog(kind, nullptr);
        dialog->show();
        KqrGrid *grid = child<KqrGrid>(*dialog, "DBGrid1");
        // Sends the event to the viewport's centre. delta is the vertical angle and sideways the
        // horizontal one, and DefaultDeltasPerStep, 120, is one notch.
        const auto notch = [grid](int delta, int sideways = 0) {
            const QPointF at = grid->viewport()->rect().center();
            QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(sideways, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &wheel);
        };
        notch(0, -QWheelEvent::DefaultDeltasPerStep); // sideways: no row moves
        QCOMPARE(dialog->query()->recNo(), 0);
        notch(-QWheelEvent::DefaultDeltasPerStep);
        QCOMPARE(dialog->query()->recNo(), rowAfterNotchDown);
        // The grid's current index follows the query's record.
        QCOMPARE(grid->currentIndex().row(), rowAfterNotchDown);
        notch(QWheelEvent::DefaultDeltasPerStep);
        QCOMPARE(dialog->query()->recNo(), 0);
    }

    void customerDialogFillsPinyinCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("Chinese name") << "张三" << "ZS";
        // Letters pass through unchanged, and each Chinese character adds its pinyin initial, so
        // ABC药店 gives ABCYD. An emptied name empties the code.
        QTest::newRow("letters kept") << "ABC药店" << "ABCYD";
        QTest::newRow("emptied name") << "" << "";
    }

    void customerDialogFillsPinyinCode()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        TFormxgkh dialog;
        // A first name fills the code before the row's name is set. The empty row therefore shows
        // that the code is cleared, not merely left blank.
        dialog.Edit18->setText("旧名");
        QCOMPARE(dialog.Edit21->text(), QString("JM"));
        dialog.Edit18->setText(name);
        QCOMPARE(dialog.Edit21->text(), code);
    }

    void priceEditTakesNumberKeysOnly()
    {
        TFormxgdj dialog;
        // Edit27 keeps digits, the decimal point and the minus sign, so 1a2.5-x becomes 12.5-.
        // Edit24 accepts any key.
        QTest::keyClicks(dialog.Edit27, "1a2.5-x");
        QCOMPARE(dialog.Edit27->text(), QString("12.5-"));
        QTest::keyClicks(dialog.Edit24, "a1");
        QCOMPARE(dialog.Edit24->text(), QString("a1"));
    }

    void questionButtonsReadChinese_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("yes");
        // The Y and N keys answer through their buttons. Enter takes the default button, which is
        // No.
        QTest::newRow("key Y") << "Y" << true;
        QTest::newRow("key N") << "N" << false;
        QTest::newRow("click 否") << "click No" << false;
        QTest::newRow("Enter takes the default 否") << "Enter" << false;
    }

    void questionButtonsReadChinese()
    {
        QFETCH(QString, answer);
        QFETCH(bool, yes);
        ChineseQtDialogs chinese;
        QVERIFY(chinese.translated());
        QStringList buttons;
        ModalAnswer modal([&](QDialog &dialog) {
            auto &box = static_cast<QMessageBox &>(dialog);
            // The captions are collected for the check that both buttons read in Chinese.
            for (QAbstractButton *button : box.buttons())
                buttons << shownText(button);
            if (answer == "click No")
                box.button(QMessageBox::No)->click();
            else
                QTest::keyClick(&box, answer == "Y" ? Qt::Key_Y : answer == "N" ? Qt::Key_N : Qt::Key_Return);
            // A letter key animates its button's click.
            QVERIFY(QTest::qWaitFor([&] { return !box.isVisible(); }));
        });
        QCOMPARE(prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要清除所有语音记录吗？")), yes);
        QCOMPARE(modal.shown(), 1);
        // Sorted so that the check does not depend on the order in which the box lists its
        // buttons.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"否", "是"}));
    }

    void qtTextsReadChinese()
    {
        ChineseQtDialogs chinese;
        QVERIFY(chinese.translated());
        QString okText;
        // Only the OK button's caption is read; accept then closes the box.
        ModalAnswer okBox([&](QDialog &dialog) {
            okText = shownText(static_cast<QMessageBox &>(dialog).button(QMessageBox::Ok));
            dialog.accept();
        });
        showMessage(QStringLiteral("数据导出完毕！"));
        QCOMPARE(okText, QStringLiteral("确定"));

        QString fileDialogTitle;
        QStringList fileDialogButtons;
        // Collects the captions of visible buttons that have text, then rejects, so saveFileName
        // returns an empty name.
        ModalAnswer fileDialog([&](QDialog &dialog) {
            fileDialogTitle = dialog.windowTitle();
            for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
                if (button->isVisible() && !button->text().isEmpty())
                    fileDialogButtons << shownText(button);
            dialog.reject();
        });
        QVERIFY(prompts().saveFileName(QString(), QDir::tempPath(), QStringLiteral("Excel files (*.xls)")).isEmpty());
        QCOMPARE(fileDialogTitle, QStringLiteral("另存为"));
        // Qt's translation adds the shortcut letter: "保存(S)".
        QVERIFY2(fileDialogButtons.filter(QRegularExpression(QStringLiteral("^保存"))).size() == 1 &&
                     fileDialogButtons.contains(QStringLiteral("取消")),
                 qPrintable(fileDialogButtons.join('|')));

        // The picker's calendar names its days in Chinese, Sunday first.
        TBrDateForm picker;
        QCOMPARE(picker.Calendar->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(picker.Calendar->locale().dayName(Qt::Sunday, QLocale::ShortFormat), QStringLiteral("周日"));
        // Numbers keep their plain form.
        QCOMPARE(QLocale().toString(1234.5), QStringLiteral("1234.5"));
    }

    // The export replaces an existing file without a question.
    void saveDialogAsksNothingAboutAnExistingFile()
    {
        ChineseQtDialogs chinese;
        QTemporaryDir dir;
        // An existing file of the export's type is written first, so the dialog has something it
        // could ask about.
        const QString existing = dir.filePath(QStringLiteral("名单.xls"));
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QStringList asked;
        // The watcher records and answers any message box that appears during accept. An empty
        // record afterwards shows that nothing was asked.
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked << box->text();
                // Clicks Yes when the box has that button and accepts otherwise, so a question
                // never blocks the test.
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
            }
        });
        ModalAnswer modal([&](QDialog &dialog) {
            auto &files = static_cast<QFileDialog &>(dialog);
            // Typed as the user types it into the dialog's file name box.
            QLineEdit *name = files.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QFileInfo(existing).fileName());
            // Polling runs only around accept, the one step that could ask a question.
            watcher.start();
            dialog.accept(); // QFileDialog::accept, which may ask about an existing file
            watcher.stop();
        });
        // The returned path is the existing file inside the dialog's folder.
        QCOMPARE(prompts().saveFileName(QString(), dir.path(), QStringLiteral("Excel files (*.xls)")), existing);
        QCOMPARE(asked, QStringList());
    }

    void captionsAndControls_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("controls"); // objectName=caption, or a bare objectName
        // The expected texts keep the shortcut markers (&P), and cancelBtn's text ends with a
        // space, because the comparison is exact.
        QTest::newRow("Pickdate") << "Pickdate" << "选择日期"
                                  << QStringList{"Calendar", "nf", "yf", "rq", "prioryear=上年&P", "nextyear=下年&N",
                                                 "PrevMonthBtn=上月&S", "NextMonthBtn=下月&X", "OKBtn=确定&Y",
                                                 "cancelBtn=关闭&C "};
        QTest::newRow("dckhxx") << "dckhxx" << "客户信息"
                                << QStringList{"Label1=输入客户名称或拼音助记符", "Edit1", "DBGrid1", "BitBtn1=确定",
                                               "BitBtn2=取消", "HintLabel=提示：可以用键盘方向键选择记录后，直接回车！"};
        QTest::newRow("dcspxx") << "dcspxx" << "商品信息"
                                << QStringList{"Label1=输入商品编号或名称", "Edit1", "BitBtn1=确定", "BitBtn2=取消"};
        QTest::newRow("dczyxx") << "dczyxx" << "摘要信息查询"
                                << QStringList{"GroupBox1=查询条件", "Label1=摘要名称", "Edit1", "BitBtn1=选择",
                                               "BitBtn2=返回", "DeleteBtn=删除"};
        QTest::newRow("dcbzxx") << "dcbzxx" << "备注查询"
                                << QStringList{"Label1=输入备注", "Edit1", "BitBtn1=确定", "BitBtn2=取消",
                                               "DeleteAllBtn=全部删除"};
        QTest::newRow("xgkh") << "xgkh" << "修改客户信息"
                              << QStringList{"Edit18", "Edit21", "Edit22", "Edit23", "BitBtn1=确定", "BitBtn2=取消"};
        QTest::newRow("xgdj") << "xgdj" << "商品信息修改"
                              << QStringList{"Edit24", "Edit25", "Edit26", "Edit27", "Edit28", "BitBtn1=确定",
                                             "BitBtn2=取消"};
        QTest::newRow("khcxtj") << "khcxtj" << "客户信息查询"
                                << QStringList{"GroupBox1=输入查询条件", "Label1=输入客户名称或助记符", "Edit1",
                                               "BitBtn1=确定", "BitBtn2=返回"};
        QTest::newRow("cxtj") << "cxtj" << "查询条件"
                              << QStringList{"GroupBox1=输入查询条件", "Label1=输入商品名称或助记符", "Edit1",
                                             "BitBtn1=确定", "BitBtn2=返回"};
        QTest::newRow("xgxmz") << "xgxmz" << "修改姓名"
                               << QStringList{"Label1=人员姓名", "Edit50", "BitBtn1=确定", "BitBtn2=取消"};
        QTest::newRow("tfgl") << "tfgl" << "特呼"
                              << QStringList{"Label1=人员姓名", "Edit50", "BitBtn1=确定", "BitBtn2=取消"};
    }

    void captionsAndControls()
    {
        QFETCH(QString, unit);
        QFETCH(QString, caption);
        QFETCH(QStringList, controls);
        TestDataModule data("Quendel");
        // Each dialog is built by its unit name, so one data row covers both its caption and its
        // controls.
        const QHash<QString, std::function<QDialog *()>> make{
            {"Pickdate", [] { return new TBrDateForm; }},
            {"dckhxx", [] { return new TFormdckhxx; }},
            {"dcspxx", [] { return new TFormdcspxx; }},
            {"dczyxx", [] { return new TFormdczyxx; }},
            {"dcbzxx", [] { return new TFormdcbzxx; }},
            {"xgkh", [] { return new TFormxgkh; }},
            {"xgdj", [] { return new TFormxgdj; }},
            {"khcxtj", [] { return new TFormkhcxtj; }},
            {"cxtj", [] { return new TFormcxtj; }},
            {"xgxmz", [] { return new TFormxgxmz; }},
            {"tfgl", [] { return new TFormtfgl; }},
        };
        const std::unique_ptr<QDialog> dialog(make.value(unit)());
        QCOMPARE(dialog->windowTitle(), caption);
        for (const QString &control : controls) {
            // The part before the first = is the object name. section 1 onward is the expected
            // text, so a text that itself contains = is still compared whole.
            const QString name = control.section('=', 0, 0);
            QWidget *widget = dialog->findChild<QWidget *>(name);
            QVERIFY2(widget, qPrintable(name));
            if (!control.contains('='))
                continue;
            // The text comes from a button, a label or a group box. Any other widget listed with =
            // would be compared against an empty string.
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(widget))
                text = label->text();
            else if (auto *group = qobject_cast<QGroupBox *>(widget))
                text = group->title();
            QCOMPARE(text, control.section('=', 1));
        }
        // For each dialog that has a BitBtn1, clicking it on the shown, unfilled dialog must
        // accept.
        if (auto *confirm = dialog->findChild<QAbstractButton *>("BitBtn1")) {
            dialog->show();
            confirm->click();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }
    }

    void hiddenModelEdit()
    {
        TFormxgdj dialog;
        dialog.show();
        // Edit28 stays hidden once the dialog is shown, while Edit27 is visible.
        QVERIFY(!dialog.Edit28->isVisible());
        QVERIFY(dialog.Edit27->isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
