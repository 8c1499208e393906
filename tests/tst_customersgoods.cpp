/*
 * Tests the main window's customer and goods lists: saving, editing, searching, deleting,
 * exporting, importing and the right checks on each button. Helpers read a table back as
 * "|"-joined rows ordered by iid, fill tables through ListsFixture, read grid texts and emit grid
 * clicks as the mouse would. answerSearch and answerNextDialog script a modal dialog before the
 * button that opens it is clicked. UnexpectedDialogs rejects and counts any dialog that shows.
 * Each test then compares table rows, grid contents and recorded prompts with expected values.
 */
#include "core/DataMod.h"
#include "core/ListStatements.h"
#include "core/cxtj.h"
#include "core/dyzl.h"
#include "core/khcxtj.h"
#include "core/temp.h"
#include "core/xgdj.h"
#include "core/xgkh.h"
#include "support/ListsFixture.h"
#include "support/NextModal.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace {

// The only text expected from each button clicked without its right.
const QString NoRight = QStringLiteral("您没有此权限！");

// Rows of a table by row id, each as its fields joined by "|"; numbers in
// the general decimal form.
QStringList tableRows(const QString &table, const QStringList &fields)
{
    Query q(TDemoDM::connectionName(), QStringLiteral("rows"));
    q.setSql(QStringLiteral("select * from %1 order by iid").arg(table));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString &field : fields) {
            const QVariant value = q.field(field);
            // Doubles go through GeneralDecimal so prices match the "10" and "12.5" forms of the
            // expected rows. Other values use toString, so an empty field joins as nothing, as in
            // "王五|W5||".
            values << (value.typeId() == QMetaType::Double ? GeneralDecimal(value.toDouble()) : value.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Customer rows read as name|code|phone|address, with no iid.
QStringList customers() { return tableRows(QStringLiteral("x_khmcb"), {"khmc", "pyzjh", "khdh", "khdz"}); }
// Goods rows start with iid, so tests can see when a save replaced a row with a new one.
QStringList goods() { return tableRows(QStringLiteral("x_spmcb"), {"iid", "spmc", "pyzjh", "dw", "dj", "xhgg"}); }

// "name|code|phone|address" rows into x_khmcb.
void storeCustomers(ListsFixture &f, const QStringList &rows)
{
    // Each row needs all four parts, empty ones allowed. They reach addCustomer in the order name,
    // phone, code, address.
    for (const QString &row : rows) {
        const QStringList v = row.split(QLatin1Char('|'));
        f.addCustomer(v.at(0), v.at(2), v.at(1), v.at(3));
    }
}

// "name|code|unit|price|model" rows into x_spmcb.
void storeGoods(ListsFixture &f, const QStringList &rows)
{
    // Five parts per row. An empty price converts to 0, and the code goes last to addGoods.
    for (const QString &row : rows) {
        const QStringList v = row.split(QLatin1Char('|'));
        f.addGoods(v.at(0), v.at(4), v.at(2), v.at(3).toDouble(), v.at(1));
    }
}

// The texts a grid column shows, top to bottom.
QStringList shown(const KqrGrid *grid, int column)
{
    QStringList texts;
    // Column 0 holds the row numbering and column 1 the name.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

// A click or double-click on a row of a list grid, as the mouse gives it.
void clickRow(KqrGrid *grid, int row)
{
    // The current index is set before the signal, so a handler that reads the current row sees the
    // clicked one. Column 1 is used because column 0 has no field.
    const QModelIndex index = grid->model()->index(row, 1);
    grid->setCurrentIndex(index);
    emit grid->clicked(index);
}

void doubleClickRow(KqrGrid *grid, int row)
{
    clickRow(grid, row);
    emit grid->doubleClicked(grid->model()->index(row, 1));
}

// Answers the next search dialog with text, or leaves it with "返回" when
// text is null.
template <class Dialog>
void answerSearch(const QString &text)
{
    // The search dialog must open with an empty Edit1. A null text presses "BitBtn2", while an
    // empty but non-null text still runs the search, which lists every row.
    answerNextDialog<Dialog>([text](Dialog &dialog) {
        QVERIFY(dialog.Edit1->text().isEmpty());
        if (text.isNull()) {
            dialog.BitBtn2->click();
            return;
        }
        dialog.Edit1->setText(text);
        dialog.BitBtn1->click();
    });
}

// Leaves every dialog that opens while it lives and counts them, so that a
// dialog that must not open fails the test instead of blocking it.
class UnexpectedDialogs : public QObject {
public:
    // Filtering on qApp sees every widget's events for as long as this object lives.
    UnexpectedDialogs() { qApp->installEventFilter(this); }
    ~UnexpectedDialogs() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++count;
            // The reject is queued so the dialog's own loop starts before it closes. Returning
            // false lets the show go ahead.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

class TestCustomersGoods : public QObject {
    Q_OBJECT
private slots:
    void groupsStayHiddenAndGridsHaveTheirColumns()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        // Both group boxes stay hidden even after the window is shown.
        for (QWidget *group : {w.GroupBox7, w.GroupBox8})
            QVERIFY(group->isHidden());
        QCOMPARE(w.DBGrid5->columns().size(), 5);
        QCOMPARE(w.DBGrid5->columns().at(0).field, QString());
        QCOMPARE(w.DBGrid5->columns().at(0).title, QStringLiteral("序号"));
        QCOMPARE(w.DBGrid5->columns().at(4).title, QStringLiteral("拼音助记符"));
        QCOMPARE(w.DBGrid6->columns().at(2).title, QStringLiteral("商品编号/助记符"));
        QCOMPARE(w.DBGrid6->columns().at(4).field, QStringLiteral("dj"));
    }

    // A known name updates phone and address but keeps the stored code and name spelling, matched
    // regardless of letter case. A new name is inserted with its typed code. An empty name changes
    // nothing and shows a message.
    void customerSave_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("typed"); // name, code, phone, address
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        const QStringList zsf{"张三丰|ZSF|111|旧址"};
        QTest::newRow("known name: phone and address, stored code kept")
            << zsf << QStringList{"张三丰", "XXX", "222", "新址"} << QStringList{"张三丰|ZSF|222|新址"} << QString();
        QTest::newRow("known name in other letter case")
            << QStringList{"ABC|A|1|"} << QStringList{"abc", "B", "2", "x"} << QStringList{"ABC|A|2|x"} << QString();
        QTest::newRow("new name: code as typed")
            << zsf << QStringList{"李四", "MYCODE", "333", ""} << QStringList{zsf.first(), "李四|MYCODE|333|"}
            << QString();
        QTest::newRow("empty name") << zsf << QStringList{"", "X", "1", "a"} << zsf << "客户名称不能为空！";
    }

    void customerSave()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        ListsFixture f;
        TFormmain &w = f.window();
        storeCustomers(f, stored);
        f.visit(w.TabSheet4);
        // A search matching nothing empties qkh2, so the check after saving proves the save
        // reloads the full list.
        answerSearch<TFormkhcxtj>(QStringLiteral("无此客户"));
        w.BitBtn48->click();
        QCOMPARE(DemoDM->qkh2->recordCount(), 0);

        const QList<QLineEdit *> edits{w.Edit18, w.Edit21, w.Edit22, w.Edit23};
        for (int i = 0; i < edits.size(); ++i)
            edits.at(i)->setText(typed.at(i));
        w.BitBtn21->click();
        QCOMPARE(customers(), expected);
        // On refusal the typed fields stay, and the phone edit is checked as a sample.
        if (!message.isEmpty()) {
            QCOMPARE(f.prompts.messages(), QStringList{message});
            QCOMPARE(w.Edit22->text(), typed.at(2));
            return;
        }
        QVERIFY(f.prompts.shown().isEmpty());
        for (QLineEdit *edit : edits)
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        // The list shows every row again, by row id.
        QCOMPARE(DemoDM->qkh2->sql(), ListStatements::Customers);
        QStringList names;
        for (const QString &row : expected)
            names << row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(shown(w.DBGrid5, 1), names);
        // Numbering starts at 1 on the top row.
        QCOMPARE(shown(w.DBGrid5, 0).first(), QStringLiteral("1"));
    }

    void leavingTheCustomerName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codeBefore");
        QTest::addColumn<QString>("codeAfter");
        QTest::newRow("typed name") << "张三丰" << "OLD" << "ZSF";
        QTest::newRow("empty name keeps the code") << "" << "KEEP" << "KEEP";
    }

    void leavingTheCustomerName()
    {
        QFETCH(QString, name);
        QFETCH(QString, codeBefore);
        QFETCH(QString, codeAfter);
        ListsFixture f;
        TFormmain &w = f.window();
        f.visit(w.TabSheet4);
        w.Edit21->setText(codeBefore);
        w.Edit18->setFocus();
        QTRY_VERIFY(w.Edit18->hasFocus());
        w.Edit18->setText(name);
        QCOMPARE(w.Edit21->text(), codeBefore); // typing derives nothing
        w.Edit22->setFocus();
        QTRY_VERIFY(w.Edit22->hasFocus());
        // The code is derived only when the name loses focus. Example: 张三丰 gives ZSF, and an empty
        // name leaves the code as it was.
        QCOMPARE(w.Edit21->text(), codeAfter);
    }

    void codeChangedAfterLeavingTheNameIsStored()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        f.visit(w.TabSheet4);
        w.Edit18->setFocus();
        QTRY_VERIFY(w.Edit18->hasFocus());
        w.Edit18->setText(QStringLiteral("王五"));
        w.Edit21->setFocus();
        // Polled, because the code is filled in only once the focus change has been handled.
        QTRY_COMPARE(w.Edit21->text(), QStringLiteral("WW"));
        w.Edit21->setText(QStringLiteral("W5"));
        w.BitBtn21->click();
        // The code edited after derivation, W5 and not WW, is what gets stored.
        QCOMPARE(customers(), QStringList{"王五|W5||"});
    }

    void doubleClickedCustomerKeepsItsCodeAndSaveUpdatesIt()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        storeCustomers(f, {"李四|LS|1|", "张三丰|Z3F|111|旧址"});
        f.visit(w.TabSheet4);
        // Row 1 is 张三丰, the second by row id. Double-clicking fills all four edits from it.
        doubleClickRow(w.DBGrid5, 1);
        QCOMPARE(w.Edit18->text(), QStringLiteral("张三丰"));
        QCOMPARE(w.Edit21->text(), QStringLiteral("Z3F"));
        QCOMPARE(w.Edit22->text(), QStringLiteral("111"));
        QCOMPARE(w.Edit23->text(), QStringLiteral("旧址"));
        w.Edit22->setText(QStringLiteral("999"));
        w.BitBtn21->click();
        // Saving an existing name updates its phone in place and keeps its iid and code.
        QCOMPARE(customers(), QStringList({"李四|LS|1|", "张三丰|Z3F|999|旧址"}));
    }

    // A matching name and code, compared regardless of letter case, removes the old row and
    // inserts a new one with iid 2 and an empty model. Another code adds a second row, and an
    // empty price stores 0. A price that does not convert, or an empty name, leaves the table as
    // it was and shows one message.
    void goodsSave_data()
    {
        QTest::addColumn<QStringList>("typed"); // name, code, unit, price
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        const QString stored = QStringLiteral("1|感冒灵|GML|袋|10|X1");
        QTest::newRow("same name and code: replaced, new row id, model emptied")
            << QStringList{"感冒灵", "GML", "盒", "12.5"} << QStringList{"2|感冒灵|GML|盒|12.5|"} << QString();
        QTest::newRow("same name, other code: second row")
            << QStringList{"感冒灵", "GML2", "盒", "11"} << QStringList{stored, "2|感冒灵|GML2|盒|11|"} << QString();
        QTest::newRow("code in other letter case replaces")
            << QStringList{"感冒灵", "gml", "盒", "9"} << QStringList{"2|感冒灵|gml|盒|9|"} << QString();
        QTest::newRow("empty price stored as 0")
            << QStringList{"板蓝根", "BLG", "包", ""} << QStringList{stored, "2|板蓝根|BLG|包|0|"} << QString();
        QTest::newRow("price not a number")
            << QStringList{"感冒灵", "GML", "盒", "abc"} << QStringList{stored}
            << "'abc' 不是有效的数值";
        QTest::newRow("empty name") << QStringList{"", "GML", "盒", "1"} << QStringList{stored} << "名称不能为空！";
    }

    void goodsSave()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        ListsFixture f;
        TFormmain &w = f.window();
        storeGoods(f, {"感冒灵|GML|袋|10|X1"});
        f.visit(w.TabSheet4);
        answerSearch<TFormcxtj>(QStringLiteral("无"));
        w.BitBtn50->click();
        QCOMPARE(DemoDM->qsp->recordCount(), 0);
        // Back from the dialog, as the window manager gives the focus back.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        const QList<QLineEdit *> edits{w.Edit24, w.Edit25, w.Edit26, w.Edit27};
        for (int i = 0; i < edits.size(); ++i)
            edits.at(i)->setText(typed.at(i));
        w.BitBtn29->click();
        QCOMPARE(goods(), expected);
        if (!message.isEmpty()) {
            QCOMPARE(f.prompts.messages(), QStringList{message});
            // On refusal the list is not reloaded, so it stays as empty as the search left it.
            QCOMPARE(w.Edit25->text(), typed.at(1));
            QCOMPARE(DemoDM->qsp->recordCount(), 0);
            return;
        }
        QVERIFY(f.prompts.shown().isEmpty());
        for (QLineEdit *edit : edits)
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        // After a save the focus returns to the name edit and the full list is reloaded.
        QTRY_VERIFY(w.Edit24->hasFocus());
        QCOMPARE(DemoDM->qsp->sql(), ListStatements::Goods);
        QCOMPARE(DemoDM->qsp->recordCount(), expected.size());
    }

    void goodsSaveWhoseInsertFailsKeepsTheOldRow()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        storeGoods(f, {"感冒灵|GML|袋|10|X1"});
        // The trigger aborts every insert on x_spmcb.
        f.data.exec(QStringLiteral("create trigger refuse_goods before insert on x_spmcb "
                                   "begin select raise(abort, 'goods refused'); end"));
        w.Edit24->setText(QStringLiteral("感冒灵"));
        w.Edit25->setText(QStringLiteral("GML"));
        w.Edit27->setText(QStringLiteral("12"));
        w.BitBtn29->click();
        // The matching old row survives, so its removal is undone together with the failed insert.
        // Only the database error is shown, and no write transaction stays open.
        QCOMPARE(goods(), QStringList{"1|感冒灵|GML|袋|10|X1"});
        QCOMPARE(f.prompts.shown().size(), 1);
        QVERIFY(f.prompts.lastText().contains(QStringLiteral("goods refused")));
        QVERIFY(!WriteTransaction::active());
    }

    void doubleClickedGoodsFillTheFieldsAndSaveReplacesThem()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        storeGoods(f, {"感冒灵|GML|盒|12.5|X1", "板蓝根|BLG|包|3|"});
        f.visit(w.TabSheet4);
        // The goods grid is in name order, so row 1 is 板蓝根 although it has the higher iid.
        doubleClickRow(w.DBGrid6, 1); // name order: 感冒灵 before 板蓝根
        QCOMPARE(QStringList({w.Edit24->text(), w.Edit25->text(), w.Edit26->text(), w.Edit27->text()}),
                 QStringList({"板蓝根", "BLG", "包", "3"}));
        doubleClickRow(w.DBGrid6, 0);
        QCOMPARE(QStringList({w.Edit24->text(), w.Edit25->text(), w.Edit26->text(), w.Edit27->text()}),
                 QStringList({"感冒灵", "GML", "盒", "12.5"}));
        w.BitBtn29->click();
        // The edits hold no model, so saving 感冒灵 replaces its row with iid 3 and an empty model,
        // while 板蓝根 keeps iid 2.
        QCOMPARE(goods(), QStringList({"2|板蓝根|BLG|包|3|", "3|感冒灵|GML|盒|12.5|"}));
    }

    void editingACustomer()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        storeCustomers(f, {"张三丰|Z3F|111|旧址", "张三|Z3|222|", "李四|LS|333|"});
        storeGoods(f, {"感冒灵|GML|盒|1|"});
        f.visit(w.TabSheet4);
        answerSearch<TFormkhcxtj>(QStringLiteral("张"));
        w.BitBtn48->click();
        clickRow(w.DBGrid5, 1); // 张三
        // SelectedRowId follows the last clicked row of either grid.
        clickRow(w.DBGrid6, 0); // the last click names row id 1, 张三丰's
        QCOMPARE(SelectedRowId, 1);

        // The dialog, and the update it makes, follow DBGrid5's current row (张三) even though
        // SelectedRowId names 张三丰's row.
        answerNextDialog<TFormxgkh>([](TFormxgkh &dialog) {
            QCOMPARE(dialog.parent(), Formmain);
            QCOMPARE(dialog.Edit18->text(), QStringLiteral("张三"));
            QCOMPARE(dialog.Edit21->text(), QStringLiteral("Z3"));
            QCOMPARE(dialog.Edit22->text(), QStringLiteral("222"));
            dialog.Edit22->setText(QStringLiteral("999"));
            dialog.Edit23->setText(QStringLiteral("新址"));
            dialog.BitBtn1->click();
        });
        w.BitBtn37->click();
        QCOMPARE(customers(), QStringList({"张三丰|Z3F|111|旧址", "张三|Z3|999|新址", "李四|LS|333|"}));
        // After the update the list reruns with the search still applied, and the current row
        // stays on 张三. The dialog object is gone afterwards.
        QCOMPARE(shown(w.DBGrid5, 1), QStringList({"张三丰", "张三"}));
        QCOMPARE(DemoDM->qkh2->fieldText(QStringLiteral("khmc")), QStringLiteral("张三"));
        QCOMPARE(w.DBGrid5->currentIndex().row(), 1);
        QVERIFY(!w.findChild<TFormxgkh *>());

        // Another row's name: both rows stay.
        answerNextDialog<TFormxgkh>([](TFormxgkh &dialog) {
            dialog.Edit18->setText(QStringLiteral("李四"));
            dialog.BitBtn1->click();
        });
        w.BitBtn37->click();
        QCOMPARE(customers(), QStringList({"张三丰|Z3F|111|旧址", "李四|LS|999|新址", "李四|LS|333|"}));

        // "取消" writes nothing.
        answerNextDialog<TFormxgkh>([](TFormxgkh &dialog) {
            dialog.Edit18->setText(QStringLiteral("王五"));
            dialog.BitBtn2->click();
        });
        w.BitBtn37->click();
        QCOMPARE(customers().first(), QStringLiteral("张三丰|Z3F|111|旧址"));
        // None of the three edits showed a prompt.
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void editingGoods()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        storeGoods(f, {"感冒灵|GML|盒|12.5|X1", "感康|GK|盒|8|", "伤感药|SGY|瓶|5|"});
        storeCustomers(f, {"甲|J||", "乙|Y||"});
        f.visit(w.TabSheet4);
        answerSearch<TFormcxtj>(QStringLiteral("感"));
        w.BitBtn50->click();
        // The goods search matches names starting with the text, so 伤感药 is left out.
        QCOMPARE(shown(w.DBGrid6, 1), QStringList({"感冒灵", "感康"}));
        clickRow(w.DBGrid6, 0); // 感冒灵, row id 1
        clickRow(w.DBGrid5, 1); // the last click names row id 2, 感康's

        // The dialog takes the goods row current in DBGrid6, 感冒灵, not the customer row clicked
        // last.
        answerNextDialog<TFormxgdj>([](TFormxgdj &dialog) {
            QCOMPARE(dialog.parent(), Formmain);
            QCOMPARE(dialog.Edit24->text(), QStringLiteral("感冒灵"));
            QCOMPARE(dialog.Edit25->text(), QStringLiteral("GML"));
            QCOMPARE(dialog.Edit28->text(), QStringLiteral("X1"));
            QCOMPARE(dialog.Edit26->text(), QStringLiteral("盒"));
            QCOMPARE(dialog.Edit27->text(), QStringLiteral("12.5"));
            dialog.Edit27->setText(QStringLiteral("13"));
            dialog.BitBtn1->click();
        });
        w.BitBtn36->click();
        QCOMPARE(goods().first(), QStringLiteral("1|感冒灵|GML|盒|13|"));
        QCOMPARE(shown(w.DBGrid6, 1), QStringList({"感冒灵", "感康"}));
        // The updated row keeps iid 1 and stays current, and the filtered list is kept.
        QCOMPARE(DemoDM->qsp->field(QStringLiteral("iid")).toInt(), 1);

        // A price that does not convert changes nothing.
        answerNextDialog<TFormxgdj>([](TFormxgdj &dialog) {
            dialog.Edit24->setText(QStringLiteral("改名"));
            dialog.Edit27->clear();
            dialog.BitBtn1->click();
        });
        w.BitBtn36->click();
        // An empty price is refused with this message, and the name change in the same dialog is
        // not written either.
        QCOMPARE(f.prompts.messages(), QStringList{"'' 不是有效的数值"});
        QCOMPARE(goods().first(), QStringLiteral("1|感冒灵|GML|盒|13|"));
        QVERIFY(!w.findChild<TFormxgdj *>());

        // Another row's name and code: both rows stay.
        clickRow(w.DBGrid6, 1);
        answerNextDialog<TFormxgdj>([](TFormxgdj &dialog) {
            dialog.Edit24->setText(QStringLiteral("伤感药"));
            dialog.Edit25->setText(QStringLiteral("SGY"));
            dialog.BitBtn1->click();
        });
        w.BitBtn36->click();
        // Row 2 takes the name and code of row 3 but keeps its own unit and price, and both rows
        // stay.
        QCOMPARE(goods(), QStringList({"1|感冒灵|GML|盒|13|", "2|伤感药|SGY|盒|8|", "3|伤感药|SGY|瓶|5|"}));
    }

    // Customer searches match the text anywhere in name or code. Goods searches match the start of
    // name or code regardless of letter case, so "g" finds GML. "返回" after a search keeps that
    // search's list.
    void searches_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("before"); // a search run first; null for none
        QTest::addColumn<QString>("text");   // null: "返回"
        QTest::addColumn<QStringList>("expected");
        const QString none;
        QTest::newRow("customer code contains") << "BitBtn48" << none << "SF" << QStringList{"张三丰"};
        QTest::newRow("customer name contains") << "BitBtn48" << none << "丰" << QStringList{"张三丰", "王小丰"};
        QTest::newRow("customer empty text: all rows")
            << "BitBtn48" << none << "" << QStringList{"张三丰", "李四", "王小丰"};
        QTest::newRow("customer 返回 keeps the list") << "BitBtn48" << "SF" << none << QStringList{"张三丰"};
        QTest::newRow("goods name starts with") << "BitBtn50" << none << "感" << QStringList{"感冒灵"};
        QTest::newRow("goods code starts with") << "BitBtn50" << none << "g" << QStringList{"感冒灵"};
        QTest::newRow("goods empty text: all rows")
            << "BitBtn50" << none << "" << QStringList{"伤感药", "感冒灵", "板蓝根"};
        QTest::newRow("goods 返回 keeps the list") << "BitBtn50" << "感" << none << QStringList{"感冒灵"};
    }

    void searches()
    {
        QFETCH(QString, button);
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Searching needs no right.
        ListsFixture f(QStringLiteral("查询"));
        TFormmain &w = f.window();
        storeCustomers(f, {"张三丰|ZSF||", "李四|LS||", "王小丰|WXF||"});
        storeGoods(f, {"感冒灵|GML|盒|1|", "伤感药|SGY|盒|1|", "板蓝根|BLG|包|1|"});
        f.visit(w.TabSheet4);
        const bool ofCustomers = button == QLatin1String("BitBtn48");
        auto search = [&](const QString &typed) {
            if (ofCustomers)
                answerSearch<TFormkhcxtj>(typed);
            else
                answerSearch<TFormcxtj>(typed);
            // Buttons are looked up by object name, so the data rows can name them as text.
            w.findChild<QAbstractButton *>(button)->click();
        };
        if (!before.isNull())
            search(before);
        search(text);
        QCOMPARE(shown(ofCustomers ? w.DBGrid5 : w.DBGrid6, 1), expected);
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void allRowsButtonsShowEveryRow()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        storeCustomers(f, {"张三丰|ZSF||", "李四|LS||"});
        storeGoods(f, {"感冒灵|GML|盒|1|", "伤感药|SGY|盒|1|"});
        // Both queries are closed first, so the grids fill only from the buttons.
        DemoDM->qkh2->close();
        DemoDM->qsp->close();
        w.BitBtn49->click();
        w.BitBtn51->click();
        QCOMPARE(shown(w.DBGrid5, 1), QStringList({"张三丰", "李四"}));
        QCOMPARE(shown(w.DBGrid6, 1), QStringList({"伤感药", "感冒灵"}));
    }

    void refusedWithoutTheRight_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *button : {"BitBtn21", "BitBtn22", "BitBtn37", "BitBtn46", "BitBtn26", "BitBtn29", "BitBtn28",
                                   "BitBtn36", "BitBtn45", "BitBtn27"})
            QTest::newRow(button) << QString::fromLatin1(button);
    }

    void refusedWithoutTheRight()
    {
        QFETCH(QString, button);
        // These rights lack the one every listed button checks.
        ListsFixture f(QStringLiteral("查询\n明细汇总及导出"));
        TFormmain &w = f.window();
        storeCustomers(f, {"张三丰|ZSF|1|"});
        storeGoods(f, {"感冒灵|GML|盒|1|"});
        f.visit(w.TabSheet4);
        // Names are filled so a save would not stop at the empty-name check before reaching the
        // right check.
        for (QLineEdit *edit : {w.Edit18, w.Edit24})
            edit->setText(QStringLiteral("新名"));
        const QStringList customersBefore = customers();
        const QStringList goodsBefore = goods();
        UnexpectedDialogs dialogs;
        // A file name is queued in case an export asked for one. The file must still not exist
        // afterwards.
        f.prompts.answerText(f.data.folder() + QStringLiteral("refused.xls"));
        w.findChild<QAbstractButton *>(button)->click();
        // Exactly one message, NoRight, and no dialog: the refusal comes before anything else the
        // button would do.
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, QStringLiteral("message"));
        QCOMPARE(f.prompts.lastText(), NoRight);
        QCOMPARE(dialogs.count, 0);
        QCOMPARE(customers(), customersBefore);
        QCOMPARE(goods(), goodsBefore);
        QVERIFY(!QFile::exists(f.data.folder() + QStringLiteral("refused.xls")));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QStringList>("expected"); // names left
        QTest::newRow("customer, yes") << "BitBtn22" << true << false << QStringList{"甲", "丙"};
        QTest::newRow("customer, no") << "BitBtn22" << false << false << QStringList{"甲", "乙", "丙"};
        QTest::newRow("customer, empty list") << "BitBtn22" << true << true << QStringList{"甲", "乙", "丙"};
        QTest::newRow("goods, yes") << "BitBtn28" << true << false << QStringList{"甲", "丙"};
        QTest::newRow("goods, no") << "BitBtn28" << false << false << QStringList{"甲", "乙", "丙"};
        QTest::newRow("goods, empty list") << "BitBtn28" << true << true << QStringList{"甲", "乙", "丙"};
    }

    void deleteAsks()
    {
        QFETCH(QString, button);
        QFETCH(bool, yes);
        QFETCH(bool, emptyList);
        QFETCH(QStringList, expected);
        ListsFixture f;
        TFormmain &w = f.window();
        const bool ofCustomers = button == QLatin1String("BitBtn22");
        for (const char *name : {"甲", "乙", "丙"}) {
            // The same five-part row suits both store helpers. As a customer it has code C and
            // address 1; as goods it has code C, an empty unit and price 1.
            const QString row = QString::fromUtf8(name) + QStringLiteral("|C||1|");
            ofCustomers ? storeCustomers(f, {row}) : storeGoods(f, {row});
        }
        f.visit(w.TabSheet4);
        KqrGrid *grid = ofCustomers ? w.DBGrid5 : w.DBGrid6;
        if (emptyList) {
            // Searching for "无" empties the grid, so the delete button has no row to act on.
            ofCustomers ? answerSearch<TFormkhcxtj>(QStringLiteral("无")) : answerSearch<TFormcxtj>(QStringLiteral("无"));
            w.findChild<QAbstractButton *>(ofCustomers ? "BitBtn48" : "BitBtn50")->click();
        } else {
            // 乙 is the second row by row id and by name (丙 乙 甲) alike.
            clickRow(grid, 1);
        }
        yes ? f.prompts.answerYes() : f.prompts.answerNo();
        w.findChild<QAbstractButton *>(button)->click();
        const QString table = ofCustomers ? QStringLiteral("x_khmcb") : QStringLiteral("x_spmcb");
        QCOMPARE(tableRows(table, {ofCustomers ? "khmc" : "spmc"}), expected);
        // With an empty list nothing is asked, even though an answer was queued.
        if (emptyList) {
            QVERIFY(f.prompts.shown().isEmpty());
            return;
        }
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, QStringLiteral("question"));
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.shown().first().text, QStringLiteral("您确定要删除此条记录吗？"));
        // After a delete the grid is reloaded with one row fewer, and after "no" it keeps all
        // three.
        QCOMPARE(grid->model()->rowCount(), expected.size());
    }

    void exportsWriteFromSheetColumn1_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("titles");
        // Goods give three text cells because the price is not written as text.
        QTest::addColumn<QStringList>("firstRow"); // text cells of row 1 from column 1
        QTest::newRow("customers") << "BitBtn26" << QStringList{"客户名称", "电话", "地址", "拼音助记符"}
                                   << QStringList{"张三丰", "111", "旧址", "ZSF"};
        QTest::newRow("goods") << "BitBtn27" << QStringList{"商品名称", "商品编号/助记符", "单位", "单价"}
                               << QStringList{"感冒灵", "GML", "盒"};
    }

    void exportsWriteFromSheetColumn1()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, firstRow);
        ListsFixture f;
        TFormmain &w = f.window();
        storeCustomers(f, {"张三丰|ZSF|111|旧址"});
        storeGoods(f, {"感冒灵|GML|盒|12.5|"});
        f.visit(w.TabSheet4);
        const auto labels = f.exportedLabels(w.findChild<QAbstractButton *>(button));
        QCOMPARE(f.prompts.messages(), QStringList{"数据导出完毕！"});
        // After the export the data folder is opened once.
        QCOMPARE(f.openedFolders, QStringList{f.data.folder()});
        for (int column = 0; column <= 4; ++column)
            QCOMPARE(labels.value({0, column}), column == 0 ? QString() : titles.at(column - 1));
        // Column 0 stays empty: the header leaves it blank and row 1 writes nothing there.
        QVERIFY(!labels.contains({1, 0}));
        for (int column = 1; column <= firstRow.size(); ++column)
            QCOMPARE(labels.value({1, column}), firstRow.at(column - 1));
    }

    void exportOfAnEmptyListDoesNothing()
    {
        ListsFixture f;
        TFormmain &w = f.window();
        f.visit(w.TabSheet4);
        for (QAbstractButton *button : {w.BitBtn26, w.BitBtn27})
            QVERIFY(f.exportedLabels(button).isEmpty());
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void importButtonsOpenTheImportWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("customers") << "BitBtn46";
        QTest::newRow("goods") << "BitBtn45";
    }

    void importButtonsOpenTheImportWindow()
    {
        QFETCH(QString, button);
        ListsFixture f;
        TFormmain &w = f.window();
        QPointer<TFormdyzl> opened;
        bool shown = false;
        answerNextDialog<TFormdyzl>([&opened, &shown](TFormdyzl &form) {
            opened = &form;
            shown = true;
            QCOMPARE(form.parent(), Formmain);
            // "spSkinButton5" closes the import window.
            form.spSkinButton5->click();
        });
        w.findChild<QAbstractButton *>(button)->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QVERIFY(shown);
        // The QPointer is null afterwards, so the window was deleted once it closed.
        QVERIFY(opened.isNull());
    }
};

QTEST_MAIN(TestCustomersGoods)
#include "tst_customersgoods.moc"
