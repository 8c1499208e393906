/*
 * Checks two widgets on their own. KqrGrid is bound to a Query over a test database; the checks
 * cover sorting by header clicks, row numbers in the vertical header, and how numbers are shown
 * and aligned. PanelBar builds caption and value panels from a list of captions. The helpers read
 * a cell's text through the view's own delegate, so the delegate's formatting is part of what each
 * check compares.
 */
#include "core/KqrGrid.h"
#include "core/PanelBar.h"
#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QtTest>

namespace {

// A cell's text as the view draws it.
QString shownText(const QAbstractItemView &view, int row, int column)
{
    const QModelIndex index = view.model()->index(row, column);
    // The delegate for the cell, not the model's raw data, decides the drawn text, so formatting
    // set on a column is included.
    auto *delegate = qobject_cast<QStyledItemDelegate *>(view.itemDelegateForIndex(index));
    // Any delegate that is not a QStyledItemDelegate yields an empty string, so the comparison
    // fails instead of crashing.
    return delegate ? delegate->displayText(index.data(), view.locale()) : QString();
}

Qt::Alignment shownAlignment(const QAbstractItemView &view, int row, int column)
{
    // An unset alignment role converts to 0, which means no alignment flags at all.
    return Qt::Alignment(view.model()->index(row, column).data(Qt::TextAlignmentRole).toInt());
}

} // namespace

class TestGridPieces : public QObject {
    Q_OBJECT
private slots:
    void sortableGridSortsByTitleClickAndNumbersRowsInTheHeader()
    {
        TestDataModule db;
        // The rows go in as b, a, c, so their iid order differs from their name order and any sort
        // shows up as a change.
        for (const char *name : {"b", "a", "c"})
            db.exec(QStringLiteral("insert into x_waitb(xm) values(:xm)"), {{"xm", QString::fromLatin1(name)}});
        Query *q = db.dm()->qwcx;
        q->setSql(QStringLiteral("select * from x_waitb order by iid"));
        q->open();

        KqrGrid grid;
        grid.setQuery(q);
        grid.setColumns({{QStringLiteral("iid"), QStringLiteral("编号"), 60}, {QStringLiteral("xm"), QStringLiteral("姓名"), 80}});
        grid.setSortable(true);
        grid.show();
        QVERIFY(grid.verticalHeader()->isVisible());
        // Row numbers in the vertical header start at 1.
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toInt(), 1);

        auto shownNames = [&] {
            QStringList names;
            for (int row = 0; row < grid.model()->rowCount(); ++row)
                names << grid.model()->index(row, 1).data().toString();
            return names;
        };
        // Record 0 holds "b", which is in row 0 before any sort.
        q->setRecNo(0); // "b"
        // Emitting the click signal acts like a user click on the xm column. The ascending sort
        // moves "b" to row 1. The query stays on "b" and the current index follows it, while
        // header row 0 still reads 1, so the numbers follow display position.
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(shownNames(), QStringList({"a", "b", "c"}));
        QCOMPARE(q->fieldText(QStringLiteral("xm")), QStringLiteral("b"));
        QCOMPARE(grid.currentIndex().row(), 1);
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toInt(), 1);
        // A second click on the same column reverses to descending order.
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(shownNames(), QStringList({"c", "b", "a"}));
        QVERIFY(grid.horizontalHeader()->isSortIndicatorShown());

        // Reopening the query drops the sort: rows return to iid order and the sort indicator is
        // hidden.
        q->reopen();
        QCOMPARE(shownNames(), QStringList({"b", "a", "c"}));
        QVERIFY(!grid.horizontalHeader()->isSortIndicatorShown());
        // A new sort after reopening starts ascending again.
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(shownNames(), QStringList({"a", "b", "c"}));
    }

    void gridShowsNumbersWhole_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain"); // a column without a display format
        // "0.00" pads to two decimals, as in 1234567.5 becoming "1234567.50" and 38 becoming
        // "38.00". The plain column shows the shortest form with no exponent, even for
        // 999999999.99.
        QTest::addColumn<QString>("formatted"); // the same value under "0.00"
        QTest::newRow("five digits and cents") << 12345.67 << "12345.67" << "12345.67";
        QTest::newRow("just under a hundred thousand") << 99999.99 << "99999.99" << "99999.99";
        QTest::newRow("six digits and cents") << 123456.78 << "123456.78" << "123456.78";
        QTest::newRow("millions") << 1234567.5 << "1234567.5" << "1234567.50";
        QTest::newRow("largest amount") << 999999999.99 << "999999999.99" << "999999999.99";
        QTest::newRow("negative") << -2.5 << "-2.5" << "-2.50";
        QTest::newRow("whole") << 38.0 << "38" << "38.00";
    }

    void gridShowsNumbersWhole()
    {
        QFETCH(double, value);
        QFETCH(QString, plain);
        QFETCH(QString, formatted);
        TestDataModule db;
        // The same value is written to je and zkhje, so the two columns differ only by their
        // display format.
        db.exec(QStringLiteral("insert into x_djmxlsb(spmc,je,zkhje) values('布洛芬',:je,:je)"), {{"je", value}});
        Query *q = db.dm()->qsplsb;
        q->setSql(QStringLiteral("select * from x_djmxlsb order by iid"));
        q->open();

        KqrGrid grid;
        grid.setQuery(q);
        // An empty field name with RowNumberTitle makes a row-number column; its cell in row 0
        // must read "1".
        grid.setColumns({{QString(), KqrGrid::RowNumberTitle, 42},
                         {QStringLiteral("spmc"), QStringLiteral("商品名称"), 100},
                         {QStringLiteral("je"), QStringLiteral("金额"), 100},
                         {QStringLiteral("zkhje"), QStringLiteral("折后金额"), 100, QStringLiteral("0.00")}});
        QCOMPARE(shownText(grid, 0, 2), plain);
        QCOMPARE(shownText(grid, 0, 3), formatted);
        QCOMPARE(shownText(grid, 0, 1), QStringLiteral("布洛芬"));
        QCOMPARE(shownText(grid, 0, 0), QStringLiteral("1"));
        // Numbers line up on the right, texts keep the left, and the row
        // number sits at the cell's top left corner.
        QCOMPARE(shownAlignment(grid, 0, 2), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(shownAlignment(grid, 0, 3), Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(!(shownAlignment(grid, 0, 1) & Qt::AlignRight));
        QCOMPARE(shownAlignment(grid, 0, 0), Qt::AlignLeft | Qt::AlignTop);
    }

    void panelBarHoldsCaptionsAndValues()
    {
        PanelBar bar;
        bar.setObjectName(QStringLiteral("sb1"));
        bar.setCaptionValuePanels({QStringLiteral("总数量"), QStringLiteral("总金额")}, 130);
        // Two captions give four panels, with a caption panel before each value panel: panel 0
        // holds the first caption and panel 1 starts empty.
        QCOMPARE(bar.panelCount(), 4);
        QCOMPARE(bar.panelText(0), QStringLiteral("总数量"));
        QCOMPARE(bar.panelText(1), QString());
        bar.setPanelText(3, QStringLiteral("59.05"));
        QCOMPARE(bar.panelText(3), QStringLiteral("59.05"));
        // Writing to a panel index past the end is ignored, and reading such an index returns an
        // empty string.
        bar.setPanelText(9, QStringLiteral("x"));
        QCOMPARE(bar.panelText(9), QString());
    }
};

QTEST_MAIN(TestGridPieces)
#include "tst_gridpieces.moc"
