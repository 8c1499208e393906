#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QVector>

#include "core/Query.h"

// One visible column of a grid: the field it shows (empty for the row
// number), its title, its width and, for numbers, a display format such as
// "0.00" (an empty value still shows empty).
struct GridColumn {
    GridColumn() = default;
    GridColumn(const QString &field, const QString &title, int width = 100, const QString &displayFormat = QString())
        : field(field), title(title), width(width), displayFormat(displayFormat)
    {
    }

    QString field;
    QString title;
    int width = 100;
    QString displayFormat;
};

// The rows of a query as a grid shows them: the chosen columns in order, and
// a first column "序号" with row numbers from 1 when asked for.
class GridColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridColumnsModel(QObject *parent = nullptr);

    void setQuery(Query *query);
    Query *query() const { return m_query; }
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<Query> m_query;
    QVector<GridColumn> m_columns;
};

// The list grid of the system: shows a query through chosen columns, keeps
// its current row and the query's current row together, and can move one
// row per wheel notch.
class KqrGrid : public QTableView {
    Q_OBJECT
public:
    static inline const QString RowNumberTitle = QStringLiteral("序号");

    explicit KqrGrid(QWidget *parent = nullptr);

    void setQuery(Query *query);
    Query *query() const { return m_model->query(); }
    // Columns shown; a column with an empty field shows the row number.
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_model->columns(); }
    // Row numbers in the row header instead of a "序号" column, and a click
    // on a column title sorts the rows the query holds by that column
    // (ascending, a second click descending).
    void setSortable(bool on);
    bool isSortable() const { return m_sortable; }
    // One wheel notch moves the current row by one instead of scrolling.
    void setWheelMovesRow(bool on) { m_wheelMovesRow = on; }
    bool wheelMovesRow() const { return m_wheelMovesRow; }
    // A wheel turned up or down; sideways and zero-distance events (a
    // touchpad's sideways scroll) move no row.
    static bool isVerticalWheel(const QWheelEvent &event);
    // Moves the current row by delta rows (the wheel does this), within the rows.
    void moveCurrentRow(int delta);

signals:
    // A cell was clicked; the query's current row is the clicked one.
    void cellClicked();
    void cellDoubleClicked();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void showQueryRow(int row);

    GridColumnsModel *m_model;
    void sortByColumn(int column);

    bool m_wheelMovesRow = false;
    bool m_sortable = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_wheelRemainder = 0;
};
