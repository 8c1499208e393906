/*
 * Tests the three short lists kept by the main window, payment methods (x_skfsb), remarks
 * (x_bzsmb) and table numbers (x_zbhb). The tests drive each list's add and delete buttons, its
 * grid and the combo boxes refilled from it. A ListsFixture supplies the window, the test database
 * and scripted prompts. Tests add rows by button or by SQL, then compare the table by row id with
 * what grids and boxes show in sorted order. Deletes take the current record of the list's query
 * in DemoDM, so tests set or click that record and script the yes/no answer before pressing
 * delete.
 */
#include "core/DataMod.h"
#include "core/ListStatements.h"
#include "support/ListsFixture.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The first column of a table's rows by row id.
QStringList stored(ListsFixture &f, const QString &table, const QString &column)
{
    // Ordering by iid gives insertion order, so duplicates and replaced rows show where they were
    // added.
    return f.column(QStringLiteral("select %1 from %2 order by iid").arg(column, table));
}

// All item texts in index order, whatever the current index or edit text.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Reads cells through the grid's model, so the texts follow the displayed order after a sort.
QStringList shown(const KqrGrid *grid, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

// The vertical header numbers rows by position, so it stays 1, 2, 3 after a sort.
QStringList rowNumbers(const KqrGrid *grid)
{
    QStringList numbers;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        numbers << grid->model()->headerData(row, Qt::Vertical).toString();
    return numbers;
}

void clickTitle(KqrGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    // Clicks the middle of the column's header section in viewport coordinates; in the sort test
    // two clicks lead to descending order.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void clickCell(KqrGrid *grid, int row)
{
    // Clicks the centre of the row's first cell, which moves the list's current record to that
    // row.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestShortLists : public QObject {
    Q_OBJECT
private slots:
    // The three group boxes start hidden; the table-number grid has the single column 桌号, is
    // sortable and allows no editing.
    void groupsStayHiddenAndGridsHaveTheirColumns()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        for (QWidget *group : {w.GroupBox13, w.GroupBox18, w.GroupBox24})
            QVERIFY(group->isHidden());
        QCOMPARE(w.DBGrid10->columns().first().title, QStringLiteral("收款方式名称"));
        QCOMPARE(w.DBGrid11->columns().first().title, QStringLiteral("备注说明"));
        QCOMPARE(w.DBGridEh1->columns().size(), 1);
        QCOMPARE(w.DBGridEh1->columns().first().title, QStringLiteral("桌号"));
        QVERIFY(w.DBGridEh1->isSortable());
        QCOMPARE(w.DBGridEh1->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Each list's add button, pressed with its edit empty, shows that list's own message and
    // inserts nothing.
    void emptyEntryWritesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("table");
        QTest::newRow("payment method") << "BitBtn40" << "收款方式不能为空！" << "x_skfsb";
        QTest::newRow("remark") << "BitBtn53" << "备注不能为空！" << "x_bzsmb";
        QTest::newRow("table number") << "BitBtn66" << "桌号不能为空！" << "x_zbhb";
    }

    void emptyEntryWritesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, table);
        // None of the lists needs a right.
        ListsFixture f(QString{});
        f.window().findChild<QAbstractButton *>(button)->click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(f.data.scalar(QStringLiteral("select count(*) from ") + table).toInt(), 0);
    }

    // Adding payment methods refills three boxes without firing their change signals. Both filter
    // boxes get 所有 followed by the sorted methods and are reset to 所有. The slip box gets the
    // sorted methods alone and keeps its typed text with no index. Duplicates are stored and
    // shown.
    void paymentMethodsRefillThePaymentBoxes()
    {
        ListsFixture f(QString{});
        TFormmain &w = f.window();
        f.visit(w.TabSheet5);
        w.ComboBox5->setEditText(QStringLiteral("挂账"));
        w.ComboBox7->setEditText(QStringLiteral("现金"));
        // The spies are attached after the edit texts are set, so they count only the refills.
        QSignalSpy detailFilter(w.ComboBox7, &QComboBox::currentTextChanged);
        QSignalSpy summaryFilter(w.ComboBox8, &QComboBox::currentIndexChanged);
        QSignalSpy slipBox(w.ComboBox5, &QComboBox::currentTextChanged);
        for (const char *method : {"现金", "现金", "微信"}) {
            w.Edit39->setText(QString::fromUtf8(method));
            w.BitBtn40->click();
        }
        QVERIFY(f.prompts.shown().isEmpty());
        QVERIFY(w.Edit39->text().isEmpty());
        QCOMPARE(stored(f, "x_skfsb", "skfs"), QStringList({"现金", "现金", "微信"}));
        QCOMPARE(shown(w.DBGrid10), QStringList({"微信", "现金", "现金"}));
        const QStringList filterItems{"所有", "微信", "现金", "现金"};
        QCOMPARE(items(w.ComboBox7), filterItems);
        QCOMPARE(items(w.ComboBox8), filterItems);
        QCOMPARE(items(w.ComboBox5), QStringList({"微信", "现金", "现金"}));
        QCOMPARE(w.ComboBox7->currentText(), QStringLiteral("所有"));
        QCOMPARE(w.ComboBox8->currentText(), QStringLiteral("所有"));
        QCOMPARE(w.ComboBox5->currentText(), QStringLiteral("挂账"));
        QCOMPARE(w.ComboBox5->currentIndex(), -1);
        QCOMPARE(detailFilter.count() + summaryFilter.count() + slipBox.count(), 0);

        // The slip box shows 现金; the list's current row is its first, 微信.
        w.ComboBox5->setCurrentIndex(1);
        QCOMPARE(DemoDM->qfk->fieldText(QStringLiteral("skfs")), QStringLiteral("微信"));
        // The scripted answer has to be set before the click that asks.
        f.prompts.answerYes();
        w.BitBtn41->click();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.shown().first().text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
        // The delete took the list's current row, 微信, not the slip box's selection; after the
        // refill the slip box finds 现金 at index 0.
        QCOMPARE(stored(f, "x_skfsb", "skfs"), QStringList({"现金", "现金"}));
        QCOMPARE(items(w.ComboBox7), QStringList({"所有", "现金", "现金"}));
        QCOMPARE(w.ComboBox7->currentText(), QStringLiteral("所有"));
        QCOMPARE(w.ComboBox8->currentText(), QStringLiteral("所有"));
        QCOMPARE(w.ComboBox5->currentText(), QStringLiteral("现金"));
        QCOMPARE(w.ComboBox5->currentIndex(), 0);
    }

    // Each remark is stored with its initials in pyzjh, and the digit in 加辣2份 is kept in JL2F.
    void remarksAreStoredWithTheirInitials()
    {
        ListsFixture f(QString{});
        TFormmain &w = f.window();
        f.visit(w.TabSheet5);
        for (const char *remark : {"加辣2份", "加辣2份", "不要葱"}) {
            w.Edit40->setText(QString::fromUtf8(remark));
            w.BitBtn53->click();
        }
        QVERIFY(w.Edit40->text().isEmpty());
        QCOMPARE(f.column("select bzsm || '/' || pyzjh from x_bzsmb order by iid"),
                 QStringList({"加辣2份/JL2F", "加辣2份/JL2F", "不要葱/BYC"}));
        QCOMPARE(shown(w.DBGrid11), QStringList({"不要葱", "加辣2份", "加辣2份"}));
    }

    // For each list: yes deletes the current row B, and no keeps all three. When the tabs are
    // never visited, the delete asks nothing and removes nothing.
    void deleteAsksAndTakesTheCurrentRow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QStringList>("left");
        const QStringList all{"A", "B", "C"};
        const QStringList withoutB{"A", "C"};
        // Name, button, table and column of each list; three data rows are built from each entry.
        const std::tuple<const char *, const char *, const char *, const char *> lists[] = {
            {"payment method", "BitBtn41", "x_skfsb", "skfs"},
            {"remark", "BitBtn54", "x_bzsmb", "bzsm"},
            {"table number", "BitBtn67", "x_zbhb", "zbh"},
        };
        for (const auto &[name, button, table, column] : lists) {
            const QString prefix = QString::fromUtf8(name);
            QTest::newRow(qPrintable(prefix + ", yes")) << button << table << column << true << false << withoutB;
            QTest::newRow(qPrintable(prefix + ", no")) << button << table << column << false << false << all;
            QTest::newRow(qPrintable(prefix + ", empty list")) << button << table << column << true << true << all;
        }
    }

    void deleteAsksAndTakesTheCurrentRow()
    {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, yes);
        QFETCH(bool, emptyList);
        QFETCH(QStringList, left);
        ListsFixture f(QString{});
        TFormmain &w = f.window();
        // Inserted out of order; once the lists are opened in sorted order, record 1 is B.
        for (const char *value : {"C", "A", "B"})
            f.data.exec(QStringLiteral("insert into %1(%2) values(:v)").arg(table, column), {{"v", value}});
        if (!emptyList) {
            // Visiting both tabs opens the three lists, so each has a current record.
            f.visit(w.TabSheet5);
            f.visit(w.TabSheet8);
            for (Query *list : {DemoDM->qfk, DemoDM->qbzcx, DemoDM->qzhcx})
                list->setRecNo(1); // "B" in every list
        }
        yes ? f.prompts.answerYes() : f.prompts.answerNo();
        w.findChild<QAbstractButton *>(button)->click();
        // Ordered by value, so the check does not depend on which iid was removed.
        QCOMPARE(f.column(QStringLiteral("select %1 from %2 order by %1").arg(column, table)), left);
        // No question is asked when the tabs were never visited.
        QCOMPARE(f.prompts.shown().size(), emptyList ? 0 : 1);
    }

    // Saving a table number that exists removes its old row and inserts a new one (iid 4, after 1
    // to 3), so the number is stored once. The box and the grid are refilled sorted as text (12
    // before 8). No box signal fires, and the edit is cleared and gets focus.
    void tableNumberIsStoredOnce()
    {
        ListsFixture f(QString{});
        TFormmain &w = f.window();
        f.data.exec(QStringLiteral("insert into x_zbhb(zbh) values('9'), ('8'), ('12')"));
        f.visit(w.TabSheet8);
        QSignalSpy tableBox(w.cbzh, &QComboBox::currentTextChanged);
        w.Edit45->setText(QStringLiteral("8"));
        w.BitBtn66->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.column("select iid || '/' || zbh from x_zbhb order by iid"), QStringList({"1/9", "3/12", "4/8"}));
        QCOMPARE(items(w.cbzh), QStringList({"12", "8", "9"}));
        QCOMPARE(w.cbzh->currentText(), QString());
        QCOMPARE(w.cbzh->currentIndex(), -1);
        QCOMPARE(tableBox.count(), 0);
        QCOMPARE(shown(w.DBGridEh1), QStringList({"12", "8", "9"}));
        QVERIFY(w.Edit45->text().isEmpty());
        QTRY_VERIFY(w.Edit45->hasFocus());

        f.prompts.answerYes();
        w.BitBtn67->click(); // the first row, "12"
        QCOMPARE(items(w.cbzh), QStringList({"8", "9"}));
        QCOMPARE(w.cbzh->currentText(), QString());
        QCOMPARE(shown(w.DBGridEh1), QStringList({"8", "9"}));
    }

    // When the insert fails, the old row 1/8 remains, the database message is shown once and the
    // edit keeps its value.
    void tableNumberSaveWhoseInsertFailsKeepsTheOldRow()
    {
        ListsFixture f(QString{});
        TFormmain &w = f.window();
        f.data.exec(QStringLiteral("insert into x_zbhb(zbh) values('8')"));
        // The trigger aborts every insert into x_zbhb with its own message.
        f.data.exec(QStringLiteral("create trigger refuse_table before insert on x_zbhb "
                                   "begin select raise(abort, 'table refused'); end"));
        w.Edit45->setText(QStringLiteral("8"));
        w.BitBtn66->click();
        QCOMPARE(f.column("select iid || '/' || zbh from x_zbhb"), QStringList{"1/8"});
        QCOMPARE(f.prompts.shown().size(), 1);
        QVERIFY(f.prompts.lastText().contains(QStringLiteral("table refused")));
        QCOMPARE(w.Edit45->text(), QStringLiteral("8"));
    }

    // Sorting the grid changes only the view. The record current before the sort stays current,
    // row numbers stay by position, and a delete after clicking row 0 removes the value shown
    // there.
    void sortedTableNumbersDeleteTheRowShownAsCurrent()
    {
        ListsFixture f(QString{});
        TFormmain &w = f.window();
        f.data.exec(QStringLiteral("insert into x_zbhb(zbh) values('2'), ('3'), ('1')"));
        f.visit(w.TabSheet8);
        KqrGrid *grid = w.DBGridEh1;
        // Header clicks need the grid laid out with a header of real height.
        QTRY_VERIFY(grid->isVisible() && grid->horizontalHeader()->height() > 0);
        QCOMPARE(shown(grid), QStringList({"1", "2", "3"}));
        clickTitle(grid, 0);
        clickTitle(grid, 0);
        QCOMPARE(shown(grid), QStringList({"3", "2", "1"}));
        QCOMPARE(rowNumbers(grid), QStringList({"1", "2", "3"}));
        // The record current before the sort stays current.
        QCOMPARE(DemoDM->qzhcx->fieldText(QStringLiteral("zbh")), QStringLiteral("1"));
        QCOMPARE(grid->currentIndex().row(), 2);

        clickCell(grid, 0);
        QCOMPARE(DemoDM->qzhcx->fieldText(QStringLiteral("zbh")), QStringLiteral("3"));
        f.prompts.answerYes();
        w.BitBtn67->click();
        QCOMPARE(f.column("select zbh from x_zbhb order by zbh"), QStringList({"1", "2"}));
        QCOMPARE(shown(grid), QStringList({"1", "2"}));
        // After the sort and the delete, the query still runs the plain
        // ListStatements::TableNumbers statement.
        QCOMPARE(DemoDM->qzhcx->sql(), ListStatements::TableNumbers);
    }
};

QTEST_MAIN(TestShortLists)
#include "tst_shortlists.moc"
