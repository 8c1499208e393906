#include "core/Query.h"

#include "core/DatabaseErrorText.h"
#include "core/DbValues.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

namespace {

QVariant storedForm(const QVariant &value)
{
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
    if (!m_open && m_rows.isEmpty())
        return;
    beginResetModel();
    m_sortField.clear();
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_types.clear();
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
    QSqlQuery query = run();

    beginResetModel();
    m_sortField.clear();
    m_fields.clear();
    m_types.clear();
    m_rows.clear();
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        m_types << record.field(i).metaType();
    }
    while (query.next()) {
        QVector<QVariant> row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        m_rows << row;
    }
    m_open = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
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
    if (row < 0 || row >= recordCount())
        return;
    m_eof = false;
    moveTo(row);
}

void Query::first()
{
    m_eof = m_rows.isEmpty();
    moveTo(m_rows.isEmpty() ? -1 : 0);
}

void Query::next()
{
    if (m_current + 1 < recordCount()) {
        moveTo(m_current + 1);
    } else {
        m_eof = true;
    }
}

void Query::sortRows(const QString &fieldName, Qt::SortOrder order)
{
    const qsizetype column = columnOf(fieldName);
    if (column < 0 || m_rows.isEmpty())
        return;
    QCollator collator;
    collator.setNumericMode(false);
    // Nulls, then numbers, then texts.
    auto rank = [](const QVariant &v) {
        if (v.isNull())
            return 0;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return 1;
        default:
            return 2;
        }
    };
    auto less = [&](const QVector<QVariant> &a, const QVector<QVariant> &b) {
        const QVariant &x = a.at(column);
        const QVariant &y = b.at(column);
        const int rx = rank(x), ry = rank(y);
        if (rx != ry)
            return rx < ry;
        if (rx == 1)
            return x.toDouble() < y.toDouble();
        if (rx == 2)
            return collator.compare(x.toString(), y.toString()) < 0;
        return false;
    };
    beginResetModel();
    QVector<int> rowOrder(m_rows.size());
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](int i, int j) {
        return order == Qt::AscendingOrder ? less(m_rows.at(i), m_rows.at(j)) : less(m_rows.at(j), m_rows.at(i));
    });
    QVector<QVector<QVariant>> sorted;
    sorted.reserve(m_rows.size());
    int newCurrent = -1;
    for (int i = 0; i < rowOrder.size(); ++i) {
        if (rowOrder.at(i) == m_current)
            newCurrent = i;
        sorted << m_rows.at(rowOrder.at(i));
    }
    m_rows = sorted;
    m_current = newCurrent;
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
        const QVariant &cell = m_rows.at(row).at(column);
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
    if (row < 0 || row >= recordCount())
        return QVariant();
    const qsizetype column = columnOf(fieldName);
    if (column < 0)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), fieldName));
    return m_rows.at(row).at(column);
}

qsizetype Query::columnOf(const QString &fieldName) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QMetaType Query::fieldType(const QString &fieldName) const
{
    const qsizetype column = columnOf(fieldName);
    return column < 0 ? QMetaType() : m_types.at(column);
}

int Query::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : recordCount(); }

int Query::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant Query::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= m_fields.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(index.row()).at(index.column());
    return QVariant();
}

QVariant Query::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
