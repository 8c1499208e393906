#include "core/KqrGrid.h"
#include "core/PanelBar.h"
#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QtTest>

class TestGridPieces : public QObject {
    Q_OBJECT
private slots:
    void sortableGridSortsByTitleClickAndNumbersRowsInTheHeader()
    {
        TestDataModule db;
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
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toInt(), 1);

        auto shownNames = [&] {
            QStringList names;
            for (int row = 0; row < grid.model()->rowCount(); ++row)
                names << grid.model()->index(row, 1).data().toString();
            return names;
        };
        q->setRecNo(0); // "b"
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(shownNames(), QStringList({"a", "b", "c"}));
        QCOMPARE(q->fieldText(QStringLiteral("xm")), QStringLiteral("b"));
        QCOMPARE(grid.currentIndex().row(), 1);
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toInt(), 1);
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(shownNames(), QStringList({"c", "b", "a"}));
        QVERIFY(grid.horizontalHeader()->isSortIndicatorShown());

        q->reopen();
        QCOMPARE(shownNames(), QStringList({"b", "a", "c"}));
        QVERIFY(!grid.horizontalHeader()->isSortIndicatorShown());
        // A new sort after reopening starts ascending again.
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(shownNames(), QStringList({"a", "b", "c"}));
    }

    void panelBarHoldsCaptionsAndValues()
    {
        PanelBar bar;
        bar.setObjectName(QStringLiteral("sb1"));
        bar.setCaptionValuePanels({QStringLiteral("总数量"), QStringLiteral("总金额")}, 130);
        QCOMPARE(bar.panelCount(), 4);
        QCOMPARE(bar.panelText(0), QStringLiteral("总数量"));
        QCOMPARE(bar.panelText(1), QString());
        bar.setPanelText(3, QStringLiteral("59.05"));
        QCOMPARE(bar.panelText(3), QStringLiteral("59.05"));
        bar.setPanelText(9, QStringLiteral("x"));
        QCOMPARE(bar.panelText(9), QString());
    }
};

QTEST_MAIN(TestGridPieces)
#include "tst_gridpieces.moc"
