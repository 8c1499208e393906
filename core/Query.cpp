/*
 * Runs a statement on a named connection and keeps the selected rows in a ColumnTable, which grids
 * read through the table-model overrides. setParam collects values; open() binds them by the names
 * the statement text uses, while execSql() binds every stored one through QSqlQuery. Shown rows go
 * through storedRow, which maps through m_order after sortRows, so value, locate and the cursor
 * all work in shown order. Each change of the held rows is a model reset followed by
 * currentRowChanged.
 */
#include "core/Query.h"

#include "core/DatabaseErrorText.h"
#include "core/DbValues.h"
#include "core/SqliteStatement.h"
#include "core/TableReader.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>


namespace {

QVariant storedForm(const QVariant &value)
{
    // Dates and times take the DbValues stored form, so bound parameters and locate values compare
    // like the table's cells; other types pass through unchanged.
    if (value.typeId() == QMetaType::QDate)
        return DbValues::day(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return DbValues::stamp(value.toDateTime());
    return value;
}

QString errorMessage(const QSqlQuery &query) { return databaseErrorText(query.lastError()); }

} // namespace

Query::Query(const QString &connectionName, const QString &name, QObject *parent)
    : QAbstractTableModel(parent), m_connectionName(connectionName)
{
    setObjectName(name);
}

QSqlDatabase Query::database() const { return QSqlDatabase::database(m_connectionName, false); }

void Query::close()
{
    // Already closed with no rows means no reset and no signal. The text and parameters are kept,
    // which reopen relies on.
    if (!m_open && m_table.rowCount() == 0)
        return;
    beginResetModel();
    m_sortField.clear();
    m_open = false;
    m_table = ColumnTable();
    m_order.clear();
    m_fields.clear();
    m_current = -1;
    m_eof = true;
    endResetModel();
    emit currentRowChanged(m_current);
}

void Query::setSql(const QString &sql)
{
    m_sql = sql;
    m_params.clear();
}

void Query::addSql(const QString &piece) { m_sql += piece; }

void Query::setParam(const QString &name, const QVariant &value)
{
    const QVariant stored = storedForm(value);
    // Names compare case-sensitively; setting one again replaces its value, so each name is held
    // once.
    for (auto &param : m_params) {
        if (param.first == name) {
            param.second = stored;
            return;
        }
    }
    m_params.append({name, stored});
}

void Query::open()
{
    SqliteStatement statement(m_connectionName, m_sql);
    for (int index = 1; index <= statement.parameterCount(); ++index) {
        // Drops the parameter's prefix character, so :cust looks up cust; stored parameters that
        // the text does not use are ignored.
        const QString name = statement.parameterName(index).mid(1);
        const auto param = std::find_if(m_params.cbegin(), m_params.cend(),
                                        [&](const auto &p) { return p.first == name; });
        if (param == m_params.cend())
            throw DbError(QStringLiteral("Parameter count mismatch"));
        statement.bind(index, param->second);
    }
    // Read whole before the model resets: the window may paint meanwhile.
    ColumnTable table = TableReader::read(statement);

    // Reached only after the whole read succeeded, so a throw from binding or reading keeps the
    // old rows, order and current row; a fresh read also drops any sort.
    beginResetModel();
    m_sortField.clear();
    m_order.clear();
    m_table = std::move(table);
    m_fields = m_table.names();
    m_open = true;
    m_current = isEmpty() ? -1 : 0;
    m_eof = isEmpty();
    endResetModel();
    emit currentRowChanged(m_current);
}

int Query::execSql()
{
    QSqlQuery query = run();
    return query.numRowsAffected();
}

QSqlQuery Query::run() const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(m_sql))
        throw DbError(errorMessage(query));
    // Unlike open(), every stored parameter is bound with a ':' prefix, whether the text uses it
    // or not.
    for (const auto &param : m_params)
        query.bindValue(QLatin1Char(':') + param.first, param.second);
    if (!query.exec())
        throw DbError(errorMessage(query));
    return query;
}

void Query::reopen()
{
    close();
    open();
}

void Query::moveTo(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(m_current);
}

void Query::setRecNo(int row)
{
    // An out-of-range row is ignored and eof stays unchanged; a valid row clears eof even when it
    // is already current.
    if (row < 0 || row >= recordCount())
        return;
    m_eof = false;
    moveTo(row);
}

void Query::first()
{
    m_eof = isEmpty();
    moveTo(isEmpty() ? -1 : 0);
}

void Query::next()
{
    // At the last row the cursor stays put and only eof turns true: with 3 rows, next from 0 and 1
    // moves to 1 and 2, and the next call sets eof with recNo still 2.
    if (m_current + 1 < recordCount()) {
        moveTo(m_current + 1);
    } else {
        m_eof = true;
    }
}

void Query::sortRows(const QString &fieldName, Qt::SortOrder order)
{
    const qsizetype column = columnOf(fieldName);
    if (column < 0 || isEmpty())
        return;
    const QVector<int> sorted = m_table.sortedOrder(int(column), order == Qt::DescendingOrder);
    // The current row is turned into its stored row before m_order changes, then found again in
    // the new order: shown row 0 holding stored row 5, sorted to position 2, makes 2 current.
    const int currentStored = m_current < 0 ? -1 : storedRow(m_current);
    beginResetModel();
    m_order = sorted;
    m_current = currentStored < 0 ? -1 : int(m_order.indexOf(currentStored));
    m_sortField = m_fields.at(column);
    endResetModel();
    emit currentRowChanged(m_current);
}

bool Query::locate(const QString &fieldName, const QVariant &value)
{
    const qsizetype column = columnOf(fieldName);
    if (column < 0)
        return false;
    const QVariant wanted = storedForm(value);
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant cell = Query::value(row, int(column));
        // Equal values or equal text match, so 5 finds a cell holding "5"; the search runs in
        // shown order, so after a sort the first shown match wins.
        if (cell == wanted || cell.toString() == wanted.toString()) {
            m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

bool Query::hasField(const QString &fieldName) const
{
    return m_fields.contains(fieldName, Qt::CaseInsensitive);
}

QVariant Query::field(const QString &fieldName) const { return value(m_current, fieldName); }

QVariant Query::value(int row, const QString &fieldName) const
{
    // The row check comes first, so with no current row field() returns an invalid QVariant even
    // for an unknown name; with a row, an unknown name throws.
    if (row < 0 || row >= recordCount())
        return QVariant();
    const qsizetype column = columnOf(fieldName);
    if (column < 0)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), fieldName));
    return m_table.value(storedRow(row), int(column));
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_table.value(storedRow(row), column);
}

qsizetype Query::columnOf(const QString &fieldName) const
{
    // Case-insensitive; with duplicate names the first column wins.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QMetaType Query::fieldType(const QString &fieldName) const
{
    const qsizetype column = columnOf(fieldName);
    return column < 0 ? QMetaType() : m_table.type(int(column));
}

QString Query::declaredType(const QString &fieldName) const
{
    const qsizetype column = columnOf(fieldName);
    return column < 0 ? QString() : m_table.declaredType(int(column));
}

int Query::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : recordCount(); }

int Query::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant Query::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= m_fields.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value(index.row(), index.column());
    return QVariant();
}

QVariant Query::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
