/*
 * Qt Test cases that drive the slip-entry window through a SlipFixture and check the results. Each
 * case types into inputs, clicks buttons, presses keys or answers a queued lookup dialog. It then
 * compares widget text, focus, enabled state and palette, and the rows that ended up in the
 * scratch line table x_djmxlsb and in the customer, goods, remembered-price and slip-header
 * tables. The helpers in the anonymous namespace read those tables and script dialogs. Data-driven
 * cases pair a `_data` slot, which declares columns and rows, with a slot that reads each row
 * through QFETCH. Every case builds its own fixture or window at its start.
 */
#include "core/CoreHandlers.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/LookupProtocol.h"
#include "core/Pickdate.h"
#include "core/dcbzxx.h"
#include "core/dckhxx.h"
#include "core/dcspxx.h"
#include "support/NextModal.h"
#include "sales/SalesHandlers.h"
#include "support/SlipFixture.h"

#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QtTest>

// Registers ProgramKind with the meta-type system, so QTest::addColumn<ProgramKind> and QFETCH can
// carry the enum in data rows.
Q_DECLARE_METATYPE(ProgramKind)

namespace {

// Expected prompt for the price text '1-2'. The quoted input is part of the message, so this
// constant only fits that row.
const QString NotANumber = QStringLiteral("'1-2' 不是有效的数值");
// Expected range prompt. %1 is filled through arg() with the quoted offending text, or with the
// worked-out amount when the amount is what overflows.
const QString BeyondRange = QStringLiteral("%1 超出允许的范围（-999999999.99 到 999999999.99）");

// Counts every scratch line, whatever its goods or slip number.
int lineCount(SlipFixture &f) { return f.data.scalar("select count(*) from x_djmxlsb").toInt(); }

// The stored value of a column of the scratch line with that goods name.
QVariant lineValue(SlipFixture &f, const QString &column, const QString &goods)
{
    // The column name is spliced in with arg() because a bound parameter cannot name a column. The
    // goods name is bound as :spmc, and rows are ordered by iid.
    return f.data.scalar(QStringLiteral("select %1 from x_djmxlsb where spmc= :spmc order by iid").arg(column),
                         {{"spmc", goods}});
}

void pressEnter(QWidget *field)
{
    // Focus is set with TabFocusReason before the key, so the field's focus-driven behaviour runs
    // as if the user had tabbed in, and the Return key lands on that field.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
}

// Answers the next lookup dialog of that class with the row at index (after
// noting the rows it lists), or leaves it when index is -1.
template <class Dialog>
void answerLookup(LookupKind kind, int index, QStringList *listed, const QString &field)
{
    // The lambda captures by value, so `listed` must point at a list that lives until the dialog
    // has run. Each caller keeps it on its stack across the click.
    answerNextDialog<Dialog>([=](Dialog &dialog) {
        Query *q = lookupQuery(kind);
        // Every row the lookup query holds is recorded before a choice is made, so tests can
        // assert which records matched and in what order.
        for (int row = 0; row < q->recordCount(); ++row)
            *listed << q->value(row, field).toString();
        if (index < 0) {
            dialog.reject();
            return;
        }
        // The query is moved to the chosen row before accepting, so the form reads that record. An
        // index of -1 rejects the dialog instead, leaving the inputs as typed.
        q->setRecNo(index);
        dialog.accept();
    });
}

bool greyed(QWidget *input)
{
    // Both conditions must hold. A field that is disabled but keeps the default palette, or one
    // that is grey but still enabled, does not count as greyed.
    return !input->isEnabled() && input->palette().color(QPalette::Base) == QColor(200, 200, 200);
}

} // namespace

class TestSlipEntry : public QObject {
    Q_OBJECT
private slots:
    // Checks the window as the fixture opens it: both switches unticked, discount inputs and
    // customer inputs greyed, size limits, the status panels and the grid columns.
    void startStateAndLayout()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        QVERIFY(!w.cbb1->isChecked());
        QVERIFY(!w.cbb2->isChecked());
        QVERIFY(!w.ComboBox6->isEnabled());
        for (QWidget *input : {static_cast<QWidget *>(w.Edit36), static_cast<QWidget *>(w.Edit3),
                               static_cast<QWidget *>(w.Edit4)})
            QVERIFY2(greyed(input), qPrintable(input->objectName()));
        QVERIFY(w.BitBtn38->isEnabled());
        QVERIFY(w.Edit2->isReadOnly());
        QCOMPARE(w.Edit5->maxLength(), 254);
        QCOMPARE(w.Edit32->maxLength(), 200);
        QCOMPARE(w.ComboBox1->maxVisibleItems(), 16);
        QCOMPARE(w.ComboBox6->maxVisibleItems(), 30);
        // The rate list runs from 10 down to 1.0 in steps of 0.1. That is 90 steps plus the first
        // entry, so 91 items. Index 20 is 10 − 20 × 0.1 = 8.0 and index 90 is 1.0.
        QCOMPARE(w.ComboBox6->count(), 91);
        QCOMPARE(w.ComboBox6->itemText(0), QStringLiteral("10"));
        QCOMPARE(w.ComboBox6->itemText(1), QStringLiteral("9.9"));
        QCOMPARE(w.ComboBox6->itemText(20), QStringLiteral("8.0"));
        QCOMPARE(w.ComboBox6->itemText(90), QStringLiteral("1.0"));
        QVERIFY(w.ComboBox6->currentText().isEmpty());
        // The add button names F4, which stays the key of calling again.
        QVERIFY(w.BitBtn5->shortcut().isEmpty());
        // The F4 shortcut is found by its object name, so renaming key_N9 breaks this lookup even
        // when F4 still works.
        auto *f4 = w.findChild<QShortcut *>(QStringLiteral("key_N9"));
        QVERIFY(f4);
        QCOMPARE(f4->key(), QKeySequence(Qt::Key_F4));

        // sb1 is a child of GroupBox3, not a QStatusBar. The check at the end of this slot
        // confirms that no QStatusBar exists at all.
        QCOMPARE(w.sb1->parentWidget(), w.GroupBox3);
        QCOMPARE(w.sb1->panelCount(), 6);
        const QStringList captions{"总数量", "总金额", "折后总金额"};
        for (int i = 0; i < 3; ++i) {
            // Captions sit in the even panels 0, 2 and 4. Their labels are found by the object
            // names sb1_panel0, sb1_panel2 and sb1_panel4.
            QCOMPARE(w.sb1->panelText(2 * i), captions.at(i));
            auto *caption = w.findChild<QLabel *>(QStringLiteral("sb1_panel%1").arg(2 * i));
            QVERIFY(caption);
            QCOMPARE(caption->width(), 130);
            QCOMPARE(caption->frameShadow(), QFrame::Raised);
            QVERIFY(caption->alignment() & Qt::AlignHCenter);
        }
        QStringList titles;
        for (const GridColumn &column : w.DBGrid1->columns())
            titles << column.title;
        QCOMPARE(titles, (QStringList{"序号", "商品名称", "编号/助记符", "数量", "单位", "单价", "金额", "折后金额"}));
        QCOMPARE(w.DBGrid1->columnWidth(0), 42);
        QCOMPARE(w.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(w.DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(w.findChildren<QStatusBar *>().isEmpty());
    }

    // Runs the hidden-controls check once for each ProgramKind.
    void entryStaysHiddenInBothPrograms_data()
    {
        QTest::addColumn<ProgramKind>("kind");
        QTest::newRow("announcer") << ProgramKind::Announcer;
        QTest::newRow("desk") << ProgramKind::Desk;
    }

    void entryStaysHiddenInBothPrograms()
    {
        QFETCH(ProgramKind, kind);
        TestDataModule data;
        // Creates GlobalSettings on entry and deletes and nulls it on every exit, including an
        // early return from a failed QVERIFY. Because it is declared before the window, the window
        // is destroyed first, while the settings still exist.
        struct Settings {
            Settings() { GlobalSettings = new TGlobal; }
            ~Settings()
            {
                delete GlobalSettings;
                GlobalSettings = nullptr;
            }
        } settings;
        // This case builds the window directly instead of through SlipFixture, so the handler
        // installs and the show/expose steps are done here by hand.
        TFormmain w(kind);
        installCoreHandlers(w);
        installSalesHandlers(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The page holding the controls is shown first, so each control is expected to be
        // invisible even on its own page. isVisible() is also false when any ancestor is hidden.
        w.showPage(w.TabSheet1);
        for (const char *name : {"GroupBox1", "GroupBox2", "GroupBox3", "sb1", "ComboBox5", "Edit37", "Edit38",
                                 "i15_lbl23", "i15_lbl24", "Edit7", "BitBtn5", "BitBtn3", "BitBtn39", "BitBtn4",
                                 "BitBtn44", "BitBtn47", "prt2", "Panel1", "BitBtn2", "BitBtn10", "BitBtn11"}) {
            auto *control = w.findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            QVERIFY2(!control->isVisible(), name);
        }
    }

    // decimals is the amount-decimals setting, and rate is in tenths, where 9.5 means 95 %. For
    // example, 12.5 × 3 = 37.5 rounds to 38 at 0 decimals. With rate 9.5, 37.5 × 0.95 = 35.625,
    // which gives 36 at 0 decimals and 35.6 at 1. The rate "-" ticks the discount with an empty
    // rate.
    void recompute_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate"); // empty: discount not ticked
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("discounted");
        QTest::newRow("0 decimals") << "0" << "12.5" << "3" << "" << "38" << "0";
        QTest::newRow("0 decimals, rate 9.5") << "0" << "12.5" << "3" << "9.5" << "38" << "36";
        QTest::newRow("1 decimal, rate 9.5") << "1" << "12.5" << "3" << "9.5" << "37.5" << "35.6";
        QTest::newRow("2 decimals") << "2" << "1.234" << "2" << "" << "2.47" << "0";
        QTest::newRow("1 decimal, half up") << "1" << "2.25" << "1" << "" << "2.3" << "0";
        // These rows pin half-up rounding away from zero: 2.25 gives 2.3, 2.5 gives 3, 2.4 gives
        // 2, and −2.5 gives −3.
        QTest::newRow("half up") << "0" << "2.5" << "1" << "" << "3" << "0";
        QTest::newRow("below half") << "0" << "2.4" << "1" << "" << "2" << "0";
        QTest::newRow("negative half away from zero") << "0" << "-2.5" << "1" << "" << "-3" << "0";
        QTest::newRow("price 0") << "0" << "0" << "3" << "" << "0" << "0";
        QTest::newRow("empty setting works as 0") << "" << "12.5" << "3" << "9.5" << "38" << "36";
        QTest::newRow("discount on, empty rate is the full rate") << "0" << "12.5" << "3" << "-" << "38" << "38";
    }

    void recompute()
    {
        QFETCH(QString, decimals);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, discounted);
        SlipFixture f;
        TFormmain &w = f.window();
        GlobalSettings->AmountDecimals = decimals;
        if (!rate.isEmpty()) {
            w.cbb1->setChecked(true);
            // The "-" marker becomes an empty edit text, so the last row checks what the window
            // does when the discount is on but no rate is given.
            w.ComboBox6->setEditText(rate == "-" ? QString() : rate);
        }
        w.Edit8->setText(price);
        w.Edit9->setText(quantity);
        QCOMPARE(w.Edit10->text(), amount);
        QCOMPARE(w.Edit36->text(), discounted);
        if (rate == "-")
            QCOMPARE(w.ComboBox6->currentText(), QStringLiteral("10"));
        // An empty decimals setting is expected to be computed as 0 and also written back as "0".
        if (decimals.isEmpty())
            QCOMPARE(GlobalSettings->AmountDecimals, QStringLiteral("0"));
    }

    // After 12.5 and 3 give 38, the price changes to text that is not a number. The amount is
    // expected to keep 38 and no prompt to appear; the conversion error only surfaces when the
    // line is added.
    void recomputeKeepsFieldsOnText()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        w.Edit8->setText("1-2");
        QCOMPARE(w.Edit10->text(), QStringLiteral("38"));
        QVERIFY(f.prompts.shown().isEmpty());
    }

    // Only user-driven rate changes recompute. Programmatic setEditText and setCurrentIndex leave
    // the discounted amount alone, while typed keys and the activated signal recompute it. With
    // rate 8.0, 37.5 × 0.8 = 30.
    void rateFollowsOnlyTheUser()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        QCOMPARE(w.Edit36->text(), QStringLiteral("38"));
        w.ComboBox6->setEditText("5.0");
        QCOMPARE(w.Edit36->text(), QStringLiteral("38"));

        w.ComboBox6->setFocus();
        // Selecting all first makes the typed keys replace the current rate text instead of
        // appending to it.
        w.ComboBox6->lineEdit()->selectAll();
        QTest::keyClicks(w.ComboBox6, "9.5");
        QCOMPARE(w.Edit36->text(), QStringLiteral("36"));
        const int eight = w.ComboBox6->findText("8.0");
        w.ComboBox6->setCurrentIndex(eight);
        QCOMPARE(w.Edit36->text(), QStringLiteral("36"));
        emit w.ComboBox6->activated(eight);
        QCOMPARE(w.Edit36->text(), QStringLiteral("30"));

        // Without the discount the rate changes nothing.
        w.cbb1->setChecked(false);
        // A marker value is placed so the check below proves that activating a rate with the
        // discount off leaves the discounted amount untouched.
        w.Edit36->setText("7");
        emit w.ComboBox6->activated(eight);
        QCOMPARE(w.Edit36->text(), QStringLiteral("7"));
    }

    // Unticking the discount by a user click greys the discounted amount, disables the rate and
    // the drop-fraction button, and clears the rate. Unticking the customer switch greys its
    // inputs but keeps their text.
    void discountAndCustomerSwitches()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        QVERIFY(w.ComboBox6->isEnabled());
        QVERIFY(w.Edit36->isEnabled());
        QCOMPARE(w.Edit36->palette().color(QPalette::Base), QColor(Qt::white));
        QVERIFY(w.BitBtn38->isEnabled());
        w.Edit10->setText("38");
        w.ComboBox6->setEditText("9.5");
        w.Edit36->setText("36");
        w.cbb1->click();
        QVERIFY(!w.cbb1->isChecked());
        QVERIFY(greyed(w.Edit36));
        QVERIFY(!w.ComboBox6->isEnabled());
        QVERIFY(!w.BitBtn38->isEnabled());
        QVERIFY(w.ComboBox6->currentText().isEmpty());
        // Without the discount the discounted amount is the amount.
        QCOMPARE(w.Edit36->text(), QStringLiteral("38"));

        w.Edit3->setText("张三");
        w.cbb2->click();
        QVERIFY(w.Edit3->isEnabled() && w.Edit4->isEnabled());
        QCOMPARE(w.Edit3->palette().color(QPalette::Base), QColor(Qt::white));
        w.cbb2->setChecked(false);
        QVERIFY(greyed(w.Edit3) && greyed(w.Edit4));
        QCOMPARE(w.Edit3->text(), QStringLiteral("张三"));
    }

    void tickingTheDiscountRecomputes_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("amount");
        QTest::newRow("whole amounts") << "0" << "38";
        QTest::newRow("one decimal") << "1" << "37.5";
    }

    // Ticking the discount by click fills the rate with "10", so the discounted amount equals the
    // amount: 38 at 0 decimals, 37.5 at 1. The added line stores that as zkhje.
    void tickingTheDiscountRecomputes()
    {
        QFETCH(QString, decimals);
        QFETCH(QString, amount);
        SlipFixture f;
        TFormmain &w = f.window();
        GlobalSettings->AmountDecimals = decimals;
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        QCOMPARE(w.Edit10->text(), amount);
        w.cbb1->click();
        QCOMPARE(w.ComboBox6->currentText(), QStringLiteral("10"));
        QCOMPARE(w.Edit36->text(), amount);
        f.addLine("布洛芬", "12.5", "3");
        QCOMPARE(lineValue(f, "zkhje", "布洛芬").toDouble(), amount.toDouble());

        // Price and quantity are typed again because adding the line may have emptied the line
        // inputs.
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        // Rate 5 is set programmatically, so nothing recomputes until the quantity changes. Then
        // 12.5 × 4 = 50 gives a discounted 25, which differs from the amount until the discount is
        // unticked.
        w.ComboBox6->setEditText("5");
        w.Edit9->setText("4");
        QVERIFY(w.Edit36->text() != w.Edit10->text());
        w.cbb1->click();
        QCOMPARE(w.Edit36->text(), w.Edit10->text());
    }

    // zhdj is the per-unit price after discount. With 9.5, 12.5 × 0.95 = 11.875 rounds to 11.88.
    // Without a discount it equals the price, and negative prices store negative amounts: −2 × 3 =
    // −6.
    void addedLineStoresAmounts_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rate"); // empty: discount not ticked
        QTest::addColumn<double>("je");
        QTest::addColumn<double>("zkhje");
        QTest::addColumn<double>("zhdj");
        QTest::newRow("discount 9.5") << "12.5" << "9.5" << 38.0 << 36.0 << 11.88;
        QTest::newRow("no discount: amount and price") << "12.5" << "" << 38.0 << 38.0 << 12.5;
        QTest::newRow("price 0 is still added") << "0" << "" << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative price") << "-2" << "" << -6.0 << -6.0 << -2.0;
    }

    void addedLineStoresAmounts()
    {
        QFETCH(QString, price);
        QFETCH(QString, rate);
        QFETCH(double, je);
        QFETCH(double, zkhje);
        QFETCH(double, zhdj);
        SlipFixture f;
        TFormmain &w = f.window();
        if (!rate.isEmpty()) {
            w.cbb1->setChecked(true);
            w.ComboBox6->setEditText(rate);
        }
        w.Edit3->setText("王五");
        w.Edit4->setText("010");
        w.ComboBox2->setEditText("收银甲");
        w.ComboBox4->setEditText("业务乙");
        w.ComboBox1->setEditText("盒");
        w.Edit32->setText("饭后");
        f.addLine("布洛芬", price, "3");
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(lineValue(f, "je", "布洛芬").toDouble(), je);
        QCOMPARE(lineValue(f, "zkhje", "布洛芬").toDouble(), zkhje);
        QCOMPARE(lineValue(f, "zhdj", "布洛芬").toDouble(), zhdj);
        // The header fields are joined with '|' into one string per line, so a single comparison
        // covers slip number, date, customer, derived initials, phone, cashier, salesperson, unit,
        // remark and quantity.
        const QStringList stored = f.column(
            "select djh||'|'||drq||'|'||khmc||'|'||khzjh||'|'||khdh||'|'||jsr||'|'||ywy||'|'||dw||'|'||bz||'|'||sl "
            "from x_djmxlsb");
        // khzjh is expected to be filled from the customer name, since the test never types it.
        QCOMPARE(stored, QStringList{"20261212000001|2026-12-12|王五|WW|010|收银甲|业务乙|盒|饭后|3.0"});
    }

    // The drop-fraction button truncates toward zero and shows two decimals: 36.8 gives 36.00 and
    // −3.5 gives −3.00. −0.5 gives 0.00 with no minus sign, and empty text counts as 0.
    void dropFraction_data()
    {
        QTest::addColumn<QString>("discounted");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<double>("stored");
        QTest::newRow("positive") << "36.8" << "36.00" << 36.0;
        QTest::newRow("negative toward zero") << "-3.5" << "-3.00" << -3.0;
        QTest::newRow("small negative") << "-0.5" << "0.00" << 0.0;
        QTest::newRow("empty") << "" << "0.00" << 0.0;
    }

    void dropFraction()
    {
        QFETCH(QString, discounted);
        QFETCH(QString, dropped);
        QFETCH(double, stored);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        w.ComboBox6->setEditText("9.2");
        w.Edit7->setText("布洛芬");
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        // The discounted amount is set after price and quantity, because typing those recomputes
        // it and would overwrite the row's value.
        w.Edit36->setText(discounted);
        w.BitBtn38->click();
        QCOMPARE(w.Edit36->text(), dropped);
        w.BitBtn5->click();
        QCOMPARE(lineValue(f, "zkhje", "布洛芬").toDouble(), stored);

        // Text that is not a number is expected to pass through the drop-fraction button unchanged
        // and without any prompt.
        w.Edit36->setText("abc");
        w.BitBtn38->click();
        QCOMPARE(w.Edit36->text(), QStringLiteral("abc"));
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void usualFlowByKeys()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        f.addGoods("阿莫西林", "0.25g", "盒", 12.5, "AMXL");
        f.addLine("维生素C", "2", "1");
        w.Edit7->setFocus();
        // Lower-case initials plus Enter are expected to find the goods whose initials are AMXL
        // and fill its inputs. The quantity defaults to 1, so the amount is 12.5, rounded to 13.
        QTest::keyClicks(w.Edit7, "amxl");
        QTest::keyClick(w.Edit7, Qt::Key_Return);
        QCOMPARE(w.Edit7->text(), QStringLiteral("阿莫西林"));
        QCOMPARE(w.Edit6->text(), QStringLiteral("0.25g"));
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("盒"));
        QCOMPARE(w.Edit8->text(), QStringLiteral("12.5"));
        QCOMPARE(w.espzjh->text(), QStringLiteral("AMXL"));
        QCOMPARE(w.Edit9->text(), QStringLiteral("1"));
        QCOMPARE(w.Edit10->text(), QStringLiteral("13"));
        QCOMPARE(w.focusWidget(), w.BitBtn5);

        QTest::keyClick(w.BitBtn5, Qt::Key_Return);
        // Adding makes two lines. The new line is record 1 and grid row 1, counting from 0. Totals
        // are quantity 1 + 1 = 2, amount 2 + 13 = 15 and discounted 15.
        QCOMPARE(lineCount(f), 2);
        QCOMPARE(DemoDM->qsplsb->recNo(), 1);
        QCOMPARE(DemoDM->qsplsb->fieldText("spmc"), QStringLiteral("阿莫西林"));
        QCOMPARE(w.DBGrid1->currentIndex().row(), 1);
        QCOMPARE(f.totalsPanels(), (QStringList{"2", "15", "15"}));
        // The amount received is expected to default to the discounted total, which leaves a
        // change of 0.
        QCOMPARE(w.Edit37->text(), w.sb1->panelText(SlipEntry::DiscountedPanel));
        QCOMPARE(w.Edit38->text(), QStringLiteral("0"));
        // The refill leaves the line inputs for the next goods.
        QCOMPARE(w.focusWidget(), w.Edit7);
        QVERIFY(w.Edit7->text().isEmpty());
    }

    // Maps the field Enter is pressed in, under each switch setting, to the widget that must get
    // focus next. The chain follows entry order, not layout; for example, quantity goes to unit,
    // then price, then amount.
    void enterChain_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("discount");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("next");
        QTest::newRow("date, customer off: cashier") << "Edit1" << false << false << "ComboBox2";
        QTest::newRow("date, customer on: customer") << "Edit1" << false << true << "Edit3";
        QTest::newRow("phone: address not shown") << "Edit4" << false << true << "ComboBox2";
        QTest::newRow("cashier") << "ComboBox2" << false << false << "cbzh";
        QTest::newRow("table number") << "cbzh" << false << false << "ebzsm";
        QTest::newRow("remark") << "ebzsm" << false << false << "Edit7";
        QTest::newRow("quantity: unit, no line") << "Edit9" << false << false << "ComboBox1";
        QTest::newRow("unit") << "ComboBox1" << false << false << "Edit8";
        QTest::newRow("price") << "Edit8" << false << false << "Edit10";
        QTest::newRow("amount, discount off: add button") << "Edit10" << false << false << "BitBtn5";
        QTest::newRow("amount, discount on: rate") << "Edit10" << true << false << "ComboBox6";
        QTest::newRow("rate") << "ComboBox6" << true << false << "Edit36";
        QTest::newRow("discounted amount") << "Edit36" << true << false << "BitBtn5";
    }

    void enterChain()
    {
        QFETCH(QString, field);
        QFETCH(bool, discount);
        QFETCH(bool, customer);
        QFETCH(QString, next);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(discount);
        w.cbb2->setChecked(customer);
        // A goods name is present, so a line could be added. The zero line count below therefore
        // shows that Enter alone never adds a line.
        w.Edit7->setText("布洛芬");
        // The combo box sizes are summed beforehand, so the check after Enter can show that typed
        // text was not inserted into any list.
        const int items = w.ComboBox2->count() + w.ComboBox1->count() + w.cbzh->count() + w.ComboBox6->count();
        // Gives the rate box typed text that an editable combo box could otherwise insert on
        // Enter.
        w.ComboBox6->setEditText("7.7");
        auto *from = w.findChild<QWidget *>(field);
        pressEnter(from);
        QCOMPARE(w.focusWidget()->objectName(), next);
        QCOMPARE(lineCount(f), 0);
        // Enter adds no typed text to a list.
        QCOMPARE(w.ComboBox2->count() + w.ComboBox1->count() + w.cbzh->count() + w.ComboBox6->count(), items);
    }

    void lookupButtonsFollowFocus_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("button");
        QTest::newRow("date") << "Edit1" << "BitBtn6";
        QTest::newRow("customer") << "Edit3" << "BitBtn7";
        QTest::newRow("goods") << "Edit7" << "BitBtn8";
        QTest::newRow("remark") << "ebzsm" << "BitBtn55";
    }

    // The customer switch is ticked so the customer input is enabled and can take focus.
    void lookupButtonsFollowFocus()
    {
        QFETCH(QString, edit);
        QFETCH(QString, button);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb2->setChecked(true);
        auto *input = w.findChild<QWidget *>(edit);
        auto *lookup = w.findChild<QWidget *>(button);
        QVERIFY(!lookup->isVisible());
        input->setFocus(Qt::TabFocusReason);
        QVERIFY(lookup->isVisible());
        // Focus given by a mouse reason stands in for clicking the button itself, which must keep
        // the button shown.
        lookup->setFocus(Qt::MouseFocusReason);
        QVERIFY(lookup->isVisible());
        w.Edit9->setFocus(Qt::TabFocusReason);
        QVERIFY(!lookup->isVisible());
    }

    void datePickerThenGoods()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        // A date other than the fixture's slip date is entered first, so the compare below shows
        // the accepted picker replaced it.
        w.Edit1->setText("2026-01-01");
        w.Edit1->setFocus(Qt::TabFocusReason);
        QVERIFY(w.BitBtn6->isVisible());
        answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.accept(); });
        w.BitBtn6->click();
        QCOMPARE(w.Edit1->text(), SlipFixture::SlipDate);
        QVERIFY(!w.BitBtn6->isVisible());
        QCOMPARE(w.focusWidget(), w.Edit7);
    }

    void priceAndQuantityTakeOnlyNumberKeys()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        for (QLineEdit *edit : {w.Edit8, w.Edit9}) {
            edit->setFocus();
            edit->selectAll();
            // Letters and spaces are expected to be dropped while the minus sign, digits and point
            // stay. The amount then becomes −12.5 × −12.5 = 156.25, which rounds to 156.
            QTest::keyClicks(edit, "-1a2.5x ");
            QCOMPARE(edit->text(), QStringLiteral("-12.5"));
        }
        QCOMPARE(w.Edit10->text(), QStringLiteral("156"));
    }

    void customerLookup()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        for (const QStringList &c : {QStringList{"张三", "ZS", "1"}, QStringList{"zoe", "Z", "2"},
                                     QStringList{"李子", "LZ", "3"}, QStringList{"赵六", "ZL", "4"}})
            f.addCustomer(c[0], c[2], c[1], "地址" + c[2]);
        w.cbb2->setChecked(true);
        w.Edit3->setText("z");
        QStringList listed;
        // "z" is expected to match records whose name or initials start with it, in the order
        // asserted below. The record with initials LZ contains z but not at the start, so it is
        // not listed. Index 1 picks the second listed record.
        answerLookup<TFormdckhxx>(LookupKind::Customer, 1, &listed, "khmc");
        pressEnter(w.Edit3);
        QCOMPARE(listed, (QStringList{"zoe", "张三", "赵六"}));
        QCOMPARE(w.Edit3->text(), QStringLiteral("张三"));
        QCOMPARE(w.Edit4->text(), QStringLiteral("1"));
        QCOMPARE(w.Edit5->text(), QStringLiteral("地址1"));
        QCOMPARE(w.focusWidget(), w.Edit4);

        w.Edit3->setText("LZ");
        w.Edit4->clear();
        // No dialog answer is queued here, so the single match on "LZ" is expected to fill name
        // and phone without a dialog and move focus to the phone.
        w.BitBtn7->click();
        QCOMPARE(w.Edit3->text(), QStringLiteral("李子"));
        QCOMPARE(w.Edit4->text(), QStringLiteral("3"));
        QCOMPARE(w.focusWidget(), w.Edit4);
    }

    void goodsLookupFindsTextAnywhere()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        f.addGoods("布洛芬", "Z200", "盒", 12, "BLF");
        f.addGoods("止咳糖浆", "", "瓶", 8, "ZKTJ");
        f.addGoods("阿莫西林", "0.25g", "盒", 12.5, "AMXL");
        f.addGoods("维生素z", "", "瓶", 3, "WSS");
        w.Edit7->setText("z");
        QStringList listed;
        // Goods matching is expected to find "z" anywhere: in the specification Z200, in the
        // initials ZKTJ, or at the end of a name. Goods with none of these are left out.
        answerLookup<TFormdcspxx>(LookupKind::Goods, 1, &listed, "spmc");
        w.BitBtn8->click();
        QCOMPARE(listed, (QStringList{"布洛芬", "止咳糖浆", "维生素z"}));
        QCOMPARE(w.Edit7->text(), QStringLiteral("止咳糖浆"));
        QCOMPARE(w.espzjh->text(), QStringLiteral("ZKTJ"));
        QCOMPARE(w.Edit8->text(), QStringLiteral("8"));
        QCOMPARE(w.Edit9->text(), QStringLiteral("1"));
        QCOMPARE(w.focusWidget(), w.BitBtn5);
    }

    void remarkLookupShowsItsDialogForOneMatch()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        f.addRemark("饭后服用", "FHFY");
        f.addRemark("睡前服用", "SQFY");
        w.ebzsm->setText("睡");
        QStringList listed;
        // Even a single matching remark is expected to go through the dialog, which differs from
        // the customer lookup. The remark query is expected to be closed afterwards.
        answerLookup<TFormdcbzxx>(LookupKind::Remark, 0, &listed, "bzsm");
        w.BitBtn55->click();
        QCOMPARE(listed, QStringList{"睡前服用"});
        QCOMPARE(w.ebzsm->text(), QStringLiteral("睡前服用"));
        QVERIFY(!DemoDM->qdcbz->isOpen());

        listed.clear();
        // Rejecting the dialog with two matches is expected to leave the typed remark as it was.
        answerLookup<TFormdcbzxx>(LookupKind::Remark, -1, &listed, "bzsm");
        w.ebzsm->setText("服用");
        w.BitBtn55->click();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(w.ebzsm->text(), QStringLiteral("服用"));
        QVERIFY(!DemoDM->qdcbz->isOpen());
    }

    void lookupWithoutMatchMovesOnSilently_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("next");
        QTest::newRow("customer") << "Edit3" << "BitBtn7" << "Edit4";
        QTest::newRow("goods") << "Edit7" << "BitBtn8" << "BitBtn5";
        QTest::newRow("remark") << "ebzsm" << "BitBtn55" << "Edit7";
    }

    void lookupWithoutMatchMovesOnSilently()
    {
        QFETCH(QString, edit);
        QFETCH(QString, button);
        QFETCH(QString, next);
        SlipFixture f;
        TFormmain &w = f.window();
        // One record of each kind exists, so a condition matching every row would list something.
        f.addCustomer("张三", "", "ZS");
        f.addGoods("布洛芬", "", "盒", 12, "BLF");
        f.addRemark("饭后服用", "FHFY");
        w.cbb2->setChecked(true);
        auto *input = w.findChild<QLineEdit *>(edit);
        // Text with a quote and SQL comment dashes is expected to match nothing, stay as typed,
        // move focus on, and raise no prompt.
        input->setText("' or 1=1 --");
        input->setFocus();
        w.findChild<QAbstractButton *>(button)->click();
        QCOMPARE(w.focusWidget()->objectName(), next);
        QCOMPARE(input->text(), QStringLiteral("' or 1=1 --"));
        QVERIFY(f.prompts.shown().isEmpty());
    }

    // Adding a line with a typed customer and typed goods is expected to create one customer row
    // with derived initials, and one goods row with the unit and the price as 5.0.
    void typedCustomerAndGoodsJoinTheirTables()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb2->setChecked(true);
        w.Edit3->setText("张三丰");
        w.Edit4->setText("13800000000");
        w.ComboBox1->setEditText("盒");
        f.addLine("自制药", "5", "1");
        QCOMPARE(f.column("select khmc||'|'||khdh||'|'||pyzjh from x_khmcb"), QStringList{"张三丰|13800000000|ZSF"});
        QCOMPARE(f.column("select spmc||'|'||xhgg||'|'||pyzjh||'|'||dw||'|'||dj from x_spmcb"),
                 QStringList{"自制药|||盒|5.0"});

        // The name stays while the box is unticked; its phone is overwritten, empty too.
        w.cbb2->setChecked(false);
        w.Edit4->clear();
        f.addLine("自制药", "6", "1");
        QCOMPARE(f.column("select khmc||'|'||khdh from x_khmcb"), QStringList{"张三丰|"});
        // Adding the same goods name again creates no second goods row.
        QCOMPARE(f.column("select spmc from x_spmcb"), QStringList{"自制药"});
        QCOMPARE(lineCount(f), 2);
    }

    // With price memory on, two adds at 9.5 for the same customer and goods leave a single
    // remembered row. A later goods lookup for that customer offers 9.5, and the price query is
    // closed afterwards.
    void rememberedPrices()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        GlobalSettings->RememberCustomerPrice = "Y";
        f.addGoods("布洛芬", "Z200", "盒", 12, "BLF");
        w.cbb2->setChecked(true);
        w.Edit3->setText("张三丰");
        for (int i = 0; i < 2; ++i) {
            w.Edit7->setText("BLF");
            w.BitBtn8->click();
            w.Edit8->setText("9.5");
            w.BitBtn5->click();
        }
        QCOMPARE(f.column("select khmc||'|'||spmc||'|'||xhgg||'|'||xsdj from x_khdjb"),
                 QStringList{"张三丰|布洛芬|Z200|9.5"});
        w.Edit7->setText("BLF");
        w.BitBtn8->click();
        QCOMPARE(w.Edit8->text(), QStringLiteral("9.5"));
        QVERIFY(!DemoDM->qdj->isOpen());
        // Another customer gets the list price.
        w.Edit3->setText("李四");
        w.Edit7->setText("BLF");
        w.BitBtn8->click();
        QCOMPARE(w.Edit8->text(), QStringLiteral("12"));

        // A remembered 0 is stored but never offered.
        w.Edit3->setText("张三丰");
        w.Edit8->setText("0");
        w.BitBtn5->click();
        QCOMPARE(f.data.scalar("select xsdj from x_khdjb where khmc='张三丰'").toDouble(), 0.0);
        w.Edit7->setText("BLF");
        w.BitBtn8->click();
        QCOMPARE(w.Edit8->text(), QStringLiteral("12"));
        QVERIFY(f.prompts.shown().isEmpty());
    }

    // Price memory keeps its default here. The trigger makes any delete on x_khdjb abort with a
    // message, so a delete during add, load or change would show up as a prompt.
    void priceMemoryOffLeavesItsTableAlone()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        f.addGoods("布洛芬", "Z200", "盒", 12, "BLF");
        f.data.exec("insert into x_khdjb(khmc,spmc,xhgg,xsdj) values('张三丰','布洛芬','Z200',7.5)");
        f.data.exec("create trigger i15_touch before delete on x_khdjb begin select raise(abort, 'touched'); end");
        w.cbb2->setChecked(true);
        w.Edit3->setText("张三丰");
        w.Edit7->setText("BLF");
        w.BitBtn8->click();
        QCOMPARE(w.Edit8->text(), QStringLiteral("12"));
        w.Edit8->setText("9");
        w.BitBtn5->click();
        w.DBGrid1->cellDoubleClicked();
        w.BitBtn12->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.column("select xsdj from x_khdjb"), QStringList{"7.5"});
        // The price query is expected never to have been given a statement at all.
        QVERIFY(DemoDM->qdj->sql().isEmpty());
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("message");
        // Each row empties one or two inputs and expects exactly one refusal message from both add
        // and change. With "Edit1+Edit7", the date message wins, so the date is checked before the
        // goods.
        QTest::newRow("date") << "Edit1" << true << "日期不能为空！";
        QTest::newRow("slip number") << "Edit2" << true << "单据号不能为空！";
        QTest::newRow("customer while ticked") << "Edit3" << true << "客户名称不能为空！";
        QTest::newRow("goods") << "Edit7" << false << "商品名称不能为空！";
        QTest::newRow("date before goods") << "Edit1+Edit7" << false << "日期不能为空！";
    }

    void refusalsWriteNothing()
    {
        QFETCH(QString, emptied);
        QFETCH(bool, customer);
        QFETCH(QString, message);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb2->setChecked(customer);
        w.Edit3->setText("张三丰");
        w.Edit7->setText("布洛芬");
        w.Edit8->setText("12");
        // The name list is split on '+' to empty several inputs in one row. clear() also works on
        // the read-only slip number.
        for (const QString &name : emptied.split('+'))
            w.findChild<QLineEdit *>(name)->clear();
        for (QAbstractButton *action : {w.BitBtn5, w.BitBtn12}) {
            f.prompts.clear();
            // Change needs an existing line, so one is inserted and the lines are reopened before
            // clicking it. Each earlier message is cleared first so that every button is judged
            // alone.
            if (action == w.BitBtn12) {
                f.data.exec("insert into x_djmxlsb(djh,spmc,dj) values('1','旧',1)");
                w.openSlipLines();
            }
            action->click();
            QCOMPARE(f.prompts.messages(), QStringList{message});
        }
        // Only the line inserted before the change survives, unaltered, and no customer or goods
        // row was written.
        QCOMPARE(f.column("select spmc||dj from x_djmxlsb"), QStringList{"旧1.0"});
        QCOMPARE(f.data.scalar("select count(*) from x_khmcb").toInt(), 0);
        QCOMPARE(f.data.scalar("select count(*) from x_spmcb").toInt(), 0);
    }

    // With the customer switch in its unticked start state, an empty customer name is accepted and
    // no customer row is written.
    void customerNameNeededOnlyWhileTicked()
    {
        SlipFixture f;
        f.addLine("布洛芬", "12", "1");
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(lineCount(f), 1);
        QCOMPARE(f.data.scalar("select count(*) from x_khmcb").toInt(), 0);
    }

    // Inputs that fail conversion or range are expected to refuse the add with one message quoting
    // the text. Long text is cut to 30 characters plus an ellipsis. Full-width digits, nan and
    // infinity are rejected.
    void numberThatDoesNotConvertWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("price") << "Edit8" << "1-2" << NotANumber;
        QTest::newRow("amount") << "Edit10" << "abc" << "'abc' 不是有效的数值";
        QTest::newRow("amount nan") << "Edit10" << "nan" << "'nan' 不是有效的数值";
        QTest::newRow("amount infinite") << "Edit10" << "-Infinity" << "'-Infinity' 不是有效的数值";
        QTest::newRow("amount in full-width digits") << "Edit10" << "３６" << "'３６' 不是有效的数值";
        // An impossible calendar day is expected to be refused with a date message in place of a
        // number message.
        QTest::newRow("date") << "Edit1" << "2026-02-30" << "'2026-02-30' is not a valid date";
        QTest::newRow("price too large") << "Edit8" << "1e308" << BeyondRange.arg("'1e308'");
        QTest::newRow("price too small") << "Edit8" << "-1000000000" << BeyondRange.arg("'-1000000000'");
        QTest::newRow("price beyond any double")
            << "Edit8" << QString(400, '9') << BeyondRange.arg("'" + QString(30, '9') + "…'");
        // Quantity 99999999 × price 12 = 1199999988 is beyond 999999999.99, so the worked-out
        // amount, not the typed text, is quoted.
        QTest::newRow("amount worked out too large") << "Edit9" << "99999999" << BeyondRange.arg("'1199999988'");
        QTest::newRow("long text quoted short")
            << "Edit10" << QString(10000, 'x') << "'" + QString(30, 'x') + "…' 不是有效的数值";
    }

    void numberThatDoesNotConvertWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb2->setChecked(true);
        w.Edit3->setText("张三丰");
        w.Edit7->setText("布洛芬");
        w.Edit8->setText("12");
        w.Edit9->setText("1");
        w.findChild<QLineEdit *>(field)->setText(text);
        w.BitBtn5->click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(lineCount(f), 0);
        QCOMPARE(f.data.scalar("select count(*) from x_khmcb").toInt(), 0);
        QCOMPARE(f.data.scalar("select count(*) from x_spmcb").toInt(), 0);
    }

    void goodsWithEmptyAmountIsAdded()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        // The refill empties the amount, so the add below runs with an empty amount, which is
        // expected to store 0 for both the amount and the unit price.
        w.BitBtn1->click();
        QVERIFY(w.Edit10->text().isEmpty());
        w.Edit7->setText("新药");
        w.BitBtn5->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(lineValue(f, "je", "新药").toDouble(), 0.0);
        QCOMPARE(lineValue(f, "zhdj", "新药").toDouble(), 0.0);
    }

    void failingStatementLeavesNoLine()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        // The trigger rejects any customer insert with its own message. That message is expected
        // as the prompt, and neither a line nor a goods row may remain, so the writes of one add
        // stand or fall together.
        f.data.exec("create trigger i15_refuse before insert on x_khmcb begin select raise(abort, '客户表拒绝'); end");
        w.cbb2->setChecked(true);
        w.Edit3->setText("张三丰");
        f.addLine("布洛芬", "12", "1");
        QCOMPARE(f.prompts.messages(), QStringList{"客户表拒绝"});
        QCOMPARE(lineCount(f), 0);
        QCOMPARE(f.data.scalar("select count(*) from x_spmcb").toInt(), 0);
        // No write transaction may be left open after the failure, so the next add can start its
        // own.
        QVERIFY(!WriteTransaction::active());
        // The next line without the refused customer goes in.
        w.Edit3->clear();
        // With the switch unticked, the add is expected not to insert a customer, so the trigger
        // no longer stops it.
        w.cbb2->setChecked(false);
        f.addLine("布洛芬", "12", "1");
        QCOMPARE(lineCount(f), 1);
    }

    void doubleClickLoadsLineAndSavedHeader()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        w.ComboBox6->setEditText("9.5");
        w.Edit6->setText("0.25g");
        w.Edit32->setText("饭后");
        f.addLine("阿莫西林", "12.5", "3");
        w.cbb1->setChecked(false);
        f.addLine("布洛芬", "10", "2");
        // Every line gets the same sgdh, and a saved header row is written for the fixture's slip
        // number, so the double-click has a header to load.
        f.data.exec("update x_djmxlsb set sgdh='007'");
        f.data.exec("insert into x_djhzb(djh,ywy,skfs,ssje,zlje,bzsm,zbh) "
                    "values(:djh,'业务乙','微信',100,44,'包好','A8')",
                    {{"djh", SlipFixture::SlipNumber}});
        w.openSlipLines();

        const QRect first = w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, 1));
        // The row is clicked before it is double-clicked, so the selection and SelectedRowId come
        // from the first line.
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(SelectedRowId, DemoDM->qsplsb->value(0, "iid").toInt());
        QCOMPARE(w.Edit1->text(), SlipFixture::SlipDate);
        QCOMPARE(w.Edit7->text(), QStringLiteral("阿莫西林"));
        QCOMPARE(w.Edit6->text(), QStringLiteral("0.25g"));
        QCOMPARE(w.Edit8->text(), QStringLiteral("12.5"));
        QCOMPARE(w.Edit9->text(), QStringLiteral("3"));
        QCOMPARE(w.Edit10->text(), QStringLiteral("38"));
        QCOMPARE(w.Edit36->text(), QStringLiteral("36"));
        QCOMPARE(w.Edit32->text(), QStringLiteral("饭后"));
        QCOMPARE(w.Edit33->text(), QStringLiteral("007"));
        QCOMPARE(w.ComboBox4->currentText(), QStringLiteral("业务乙"));
        QCOMPARE(w.ComboBox5->currentText(), QStringLiteral("微信"));
        QCOMPARE(w.Edit37->text(), QStringLiteral("100"));
        QCOMPARE(w.Edit38->text(), QStringLiteral("44"));
        QCOMPARE(w.ebzsm->text(), QStringLiteral("包好"));
        QCOMPARE(w.cbzh->currentText(), QStringLiteral("A8"));
        // The discount switch is expected to stay unticked after loading, even though the loaded
        // line was stored with a discount.
        QVERIFY(!w.cbb1->isChecked());

        // Changed with the discount unticked, the line stores its amount as discounted amount.
        w.Edit9->setText("4");
        w.BitBtn12->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.column("select spmc||'|'||sl||'|'||je||'|'||zkhje||'|'||zhdj from x_djmxlsb order by iid"),
                 (QStringList{"阿莫西林|4.0|50.0|50.0|12.5", "布洛芬|2.0|20.0|20.0|10.0"}));
        // After the change, the first line stays current. Totals become quantity 4 + 2 = 6 and
        // amount 50 + 20 = 70.
        QCOMPARE(DemoDM->qsplsb->recNo(), 0);
        QCOMPARE(f.totalsPanels(), (QStringList{"6", "70", "70"}));
        QCOMPARE(w.Edit7->text(), QStringLiteral("阿莫西林"));
    }

    void doubleClickWithoutSavedHeaderLeavesHeaderInputs()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        f.addLine("布洛芬", "10", "2");
        w.ebzsm->setText("原备注");
        w.Edit37->setText("30");
        w.Edit2->setText("other");
        // The signal is emitted directly instead of by mouse. Without a saved header row, only the
        // slip number is reset, while the remark and the amount received keep their typed text.
        w.DBGrid1->cellDoubleClicked();
        QCOMPARE(w.Edit2->text(), SlipFixture::SlipNumber);
        QCOMPARE(w.ebzsm->text(), QStringLiteral("原备注"));
        QCOMPARE(w.Edit37->text(), QStringLiteral("30"));
    }

    void emptyLinesStopSilently()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.Edit7->setText("布洛芬");
        // A sentinel value shows that click, double-click, change and delete on an empty line list
        // leave the selection, the goods input and the prompts alone.
        SelectedRowId = 99;
        w.DBGrid1->cellClicked();
        w.DBGrid1->cellDoubleClicked();
        w.BitBtn12->click();
        w.BitBtn13->click();
        QCOMPARE(SelectedRowId, 99);
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(w.Edit7->text(), QStringLiteral("布洛芬"));
    }

    void deleteAsksThenDeletes()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        w.ComboBox6->setEditText("9.5");
        w.Edit6->setText("Z200");
        f.addLine("布洛芬", "12.5", "3");
        // Totals are quantity 3, amount 12.5 × 3 = 37.5 rounded to 38, and discounted 35.625
        // rounded to 36.
        QCOMPARE(f.totalsPanels(), (QStringList{"3", "38", "36"}));

        f.prompts.answerNo();
        w.BitBtn13->click();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, QStringLiteral("question"));
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        // The confirmation names the line by its specification and comes as a question; answering
        // no keeps the line.
        QCOMPARE(f.prompts.lastText(), QStringLiteral("您确定要删除型号规格为Z200的一行记录吗？"));
        QCOMPARE(lineCount(f), 1);

        w.Edit37->setText("50");
        // Received 50 minus the discounted total 36 leaves a change of 14.
        QCOMPARE(w.Edit38->text(), QStringLiteral("14"));
        f.prompts.answerYes();
        w.BitBtn13->click();
        QCOMPARE(lineCount(f), 0);
        // Deleting the last line zeroes the totals, resets received and change to 0, and returns
        // focus to the goods input.
        QCOMPARE(f.totalsPanels(), (QStringList{"0", "0", "0"}));
        QCOMPARE(w.Edit37->text(), QStringLiteral("0"));
        QCOMPARE(w.Edit38->text(), QStringLiteral("0"));
        QCOMPARE(w.focusWidget(), w.Edit7);
    }

    // The discounted total is 36. Typing 50 gives a change of 14. A cleared field shows 0 and
    // gives −36. With "5x", the "5" gives 5 − 36 = −31, and the "x" that fails to convert leaves
    // both texts as they were.
    void changeFollowsAmountReceived_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("change");
        QTest::newRow("more than the total") << "50" << "50" << "14";
        QTest::newRow("cleared: counts as 0") << "" << "0" << "-36";
        QTest::newRow("no number: left as it was") << "5x" << "5x" << "-31";
    }

    void changeFollowsAmountReceived()
    {
        QFETCH(QString, typed);
        QFETCH(QString, received);
        QFETCH(QString, change);
        SlipFixture f;
        TFormmain &w = f.window();
        f.addLine("布洛芬", "36", "1");
        QCOMPARE(w.sb1->panelText(SlipEntry::DiscountedPanel), QStringLiteral("36"));
        w.Edit37->setFocus();
        w.Edit37->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(w.Edit37, Qt::Key_Delete);
        else
            QTest::keyClicks(w.Edit37, typed); // typing over the selection
        QCOMPARE(w.Edit37->text(), received);
        QCOMPARE(w.Edit38->text(), change);
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void totalsResetTheChangeEvenWhenReceivedReadsTheTotal()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        f.addLine("布洛芬", "36", "1");
        // Received 72 against a total of 36 gives a change of 36. After a second line the total
        // becomes 72, so the change is expected to be 0 while received keeps 72.
        w.Edit37->setText("72");
        QCOMPARE(w.Edit38->text(), QStringLiteral("36"));
        f.addLine("布洛芬", "36", "1");
        QCOMPARE(w.Edit37->text(), QStringLiteral("72"));
        QCOMPARE(w.Edit38->text(), QStringLiteral("0"));
    }

    void refillListsUnitsAndEmptiesTheLine()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        // Four goods carry three distinct units, with one unit repeated. This lets the refill show
        // that each unit appears in the list once.
        for (const char *unit : {"盒", "瓶", "盒", "支"})
            f.addGoods(QStringLiteral("药") + QString::fromUtf8(unit), "", QString::fromUtf8(unit), 1, "");
        for (QLineEdit *edit : {w.Edit6, w.Edit7, w.Edit8, w.Edit9, w.Edit32, w.espzjh})
            edit->setText("9");
        w.ComboBox1->setEditText("箱");
        w.cbb1->setChecked(true);
        w.ComboBox6->setEditText("9.5");
        // The refill is expected to list the units in the order asserted below and leave out the
        // typed unit no goods has. It also empties the line inputs, sets price and quantity to
        // "0", clears the rate, and focuses the goods input.
        w.BitBtn1->click();
        QStringList units;
        for (int i = 0; i < w.ComboBox1->count(); ++i)
            units << w.ComboBox1->itemText(i);
        QCOMPARE(units, (QStringList{"支", "瓶", "盒"}));
        QVERIFY(w.ComboBox1->currentText().isEmpty());
        for (QLineEdit *edit : {w.Edit6, w.Edit7, w.Edit10, w.Edit32, w.espzjh})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        QCOMPARE(w.Edit8->text(), QStringLiteral("0"));
        QCOMPARE(w.Edit9->text(), QStringLiteral("0"));
        QVERIFY(w.ComboBox6->currentText().isEmpty());
        QCOMPARE(w.focusWidget(), w.Edit7);
    }
};

// Creates the application object and runs every private slot. The moc include that follows is
// needed because this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSlipEntry)
#include "tst_slipentry.moc"
