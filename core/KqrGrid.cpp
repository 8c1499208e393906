/*
 * Shows an open query as a read-only table with single-row selection. GridColumnsModel maps each
 * GridColumn to a query field, or to a row number, and formats its values. KqrGrid keeps the
 * view's current row and the query's recNo in step in both directions. The model forwards the
 * query's reset signals, so reopening or sorting the query resets the grid, and after each reset
 * the view reselects the query's current record. Optional header sorting hands off to the query's
 * sortRows, and an optional wheel mode turns wheel notches into row moves instead of scrolling.
 */
#include "core/KqrGrid.h"

#include "core/DateColumns.h"
#include "core/Query.h"
#include "core/temp.h"

#include <QHeaderView>
#include <QWheelEvent>

namespace {

// Only numeric variant types count, so a number held as text stays left aligned.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

GridColumnsModel::GridColumnsModel(QObject *parent) : QAbstractTableModel(parent) {}

// The whole switch sits inside one reset, so views never pair the old rows with the new query;
// forwarding the query's own resets keeps rowCount right whenever it reopens.
void GridColumnsModel::setQuery(Query *query)
{
    beginResetModel();
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &QAbstractItemModel::modelAboutToBeReset, this, &GridColumnsModel::beginResetModel);
        connect(m_query, &QAbstractItemModel::modelReset, this, &GridColumnsModel::endResetModel);
    }
    endResetModel();
}

void GridColumnsModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int GridColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->recordCount();
}

int GridColumnsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridColumnsModel::data(const QModelIndex &index, int role) const
{
    if (!m_query || !index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn &column = m_columns.at(index.column());
    if (role == Qt::DisplayRole) {
        if (column.field.isEmpty())
            return index.row() + 1;
        // A field the statement does not select shows blank rather than failing.
        if (!m_query->hasField(column.field))
            return QVariant();
        const QVariant value = m_query->value(index.row(), column.field);
        if (value.isNull())
            return value;
        // A display format takes priority over every other rule, and the value is read as a double
        // for it whatever its type.
        if (!column.displayFormat.isEmpty())
            return FormatFloat(column.displayFormat, value.toDouble());
        // As the exports write them.
        if (DateColumns::holdsDates(*m_query, column.field))
            return DateColumns::shownText(value);
        // The view's own number text keeps only six significant digits.
        if (value.typeId() == QMetaType::Double)
            return GeneralDecimal(value.toDouble());
        return value;
    }
    if (role == Qt::TextAlignmentRole) {
        if (column.field.isEmpty())
            return int(Qt::AlignLeft | Qt::AlignTop);
        // Alignment is decided per cell: a formatted column is always right aligned, other columns
        // only where the cell's value has a numeric type; null cells fall through to the default.
        if (!column.displayFormat.isEmpty() || (m_query->hasField(column.field) &&
                                                isNumber(m_query->value(index.row(), column.field))))
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant GridColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    // Row header numbers start at 1 and are visible only while sorting is on.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

KqrGrid::KqrGrid(QWidget *parent) : QTableView(parent), m_model(new GridColumnsModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    // View to query: moving the current cell moves the query's record. The recNo check skips a
    // redundant set when the move came from the query through showQueryRow.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (query() && current.isValid() && query()->recNo() != current.row())
                    query()->setRecNo(current.row());
            });
    // After each reset the sort indicator is cleared unless the query still reports a sort field.
    // The selection then returns to the query's current record.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_sortable && (!query() || query()->sortField().isEmpty())) {
            m_sortColumn = -1;
            horizontalHeader()->setSortIndicatorShown(false);
        }
        if (query())
            showQueryRow(query()->recNo());
    });
    // recNo is set before the signal is emitted, so handlers read the clicked row from the query.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (query() && index.isValid())
            query()->setRecNo(index.row());
        emit cellClicked();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (query() && index.isValid())
            query()->setRecNo(index.row());
        emit cellDoubleClicked();
    });
}

void KqrGrid::setQuery(Query *query)
{
    // Query to view: connections from the previous query are removed, so its moves no longer move
    // this grid.
    if (this->query())
        disconnect(this->query(), nullptr, this, nullptr);
    m_model->setQuery(query);
    if (query) {
        connect(query, &Query::currentRowChanged, this, &KqrGrid::showQueryRow);
        showQueryRow(query->recNo());
    }
}

void KqrGrid::setSortable(bool on)
{
    m_sortable = on;
    verticalHeader()->setVisible(on);
    horizontalHeader()->setSectionsClickable(on);
    horizontalHeader()->setSortIndicatorShown(false);
    // UniqueConnection keeps repeated setSortable(true) calls from sorting twice per click.
    if (on)
        connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &KqrGrid::sortByColumn, Qt::UniqueConnection);
    else
        disconnect(horizontalHeader(), &QHeaderView::sectionClicked, this, &KqrGrid::sortByColumn);
}

void KqrGrid::sortByColumn(int column)
{
    Query *q = query();
    // Clicks on the row-number column, on out-of-range sections or on a closed query are ignored.
    if (!q || !q->isOpen() || column < 0 || column >= columns().size() || columns().at(column).field.isEmpty())
        return;
    // The order toggles only on repeat clicks of the same column (ascending, descending, ascending
    // again); a different column always starts ascending.
    m_sortOrder = (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder;
    m_sortColumn = column;
    q->sortRows(columns().at(column).field, m_sortOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, m_sortOrder);
}

void KqrGrid::setColumns(const QVector<GridColumn> &columns)
{
    m_model->setColumns(columns);
    // Widths are set after the model reset, because that reset is what creates the sections.
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns.at(i).width);
}

void KqrGrid::showQueryRow(int row)
{
    // An out-of-range row, such as -1 for a query with no current record, leaves the selection
    // alone.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex current = currentIndex();
    // Returning when the row is already current ends the round trip between this and the
    // currentRowChanged handler.
    if (current.isValid() && current.row() == row)
        return;
    // The current column is kept, so the cursor moves only vertically.
    const int column = current.isValid() ? current.column() : 0;
    setCurrentIndex(m_model->index(row, column));
}

void KqrGrid::moveCurrentRow(int delta)
{
    Query *q = query();
    if (!q || q->isEmpty())
        return;
    // The isEmpty check guarantees recordCount - 1 >= 0. With 10 records at recNo 8, delta 5 goes
    // to 9 and delta -20 goes to 0.
    const int row = std::clamp(q->recNo() + delta, 0, q->recordCount() - 1);
    q->setRecNo(row);
}

bool KqrGrid::isVerticalWheel(const QWheelEvent &event)
{
    const QPoint delta = event.angleDelta();
    // A diagonal of 120,120 counts as vertical; 0,0 and a mostly sideways 30,120 do not.
    return delta.y() != 0 && std::abs(delta.y()) >= std::abs(delta.x());
}

void KqrGrid::wheelEvent(QWheelEvent *event)
{
    if (!m_wheelMovesRow || !isVerticalWheel(*event)) {
        QTableView::wheelEvent(event);
        return;
    }
    // Fine-grained wheels send fractions of a notch, and these add up. With 120 per step, three
    // events of 40 make one notch with 0 left over; 200 makes one notch and keeps 80; -200 makes
    // -1 and keeps -80.
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    // Wheel away from the user moves up the list.
    if (notches != 0)
        moveCurrentRow(-notches);
    // Accepting the event keeps it from propagating to a parent that might scroll.
    event->accept();
}
