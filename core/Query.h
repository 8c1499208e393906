#pragma once
#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/ColumnTable.h"
#include "platform/Errors.h"

// A failing statement; its text is the database's own message.
class DbError : public AppError {
public:
    using AppError::AppError;
};

// One reusable statement of the data module: close it, replace its text,
// set named parameters, then open (rows are fetched whole and kept, column
// by column) or execute. An open query is the model that grids show, with a
// current row. A long fetch lets the window paint (LongWork).
class Query : public QAbstractTableModel {
    Q_OBJECT
public:
    Query(const QString &connectionName, const QString &name, QObject *parent = nullptr);

    void close();
    // Replaces the statement text and forgets the parameters.
    void setSql(const QString &sql);
    // Appends a piece to the statement text.
    void addSql(const QString &piece);
    QString sql() const { return m_sql; }
    // Binds :name. Dates and times go through DbValues first.
    void setParam(const QString &name, const QVariant &value);

    // Runs a select and keeps its rows; the first row becomes current. Throws DbError.
    void open();
    // Runs any other statement; returns the number of rows changed. Throws DbError.
    int execSql();
    // Closes and opens again with the same text and parameters.
    void reopen();

    bool isOpen() const { return m_open; }
    int recordCount() const { return m_table.rowCount(); }
    bool isEmpty() const { return m_table.rowCount() == 0; }
    // Current row, -1 when there is none.
    int recNo() const { return m_current; }
    void setRecNo(int row);
    void first();
    void next();
    // True once next() has passed the last row, or when there are no rows.
    bool eof() const { return m_eof; }
    // Sorts the rows held by the field's values (a stable sort, nulls
    // first, numbers by value, texts by the locale); the current record
    // stays current. Opening again restores the statement's order.
    void sortRows(const QString &fieldName, Qt::SortOrder order);
    // The field of the last sortRows since the rows were read; empty when
    // they stand in the statement's order.
    QString sortField() const { return m_sortField; }
    // Makes the first row whose field equals value current; false if none.
    bool locate(const QString &fieldName, const QVariant &value);

    QStringList fieldNames() const { return m_fields; }
    bool hasField(const QString &fieldName) const;
    // The field of the current row; an invalid QVariant when there is no row.
    QVariant field(const QString &fieldName) const;
    QString fieldText(const QString &fieldName) const { return field(fieldName).toString(); }
    QVariant value(int row, const QString &fieldName) const;
    // The column of a field, -1 when there is none; for reading many rows.
    int fieldIndex(const QString &fieldName) const { return int(columnOf(fieldName)); }
    QVariant value(int row, int column) const;
    // The declared kind of a column as the database reports it.
    QMetaType fieldType(const QString &fieldName) const;
    // The field's type as its table declares it; empty for an expression
    // or a field the query does not have.
    QString declaredType(const QString &fieldName) const;

    // Model
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    QSqlDatabase database() const;
    // Prepares the text, binds the parameters and executes; throws DbError.
    QSqlQuery run() const;
    int storedRow(int row) const { return m_order.isEmpty() ? row : m_order.at(row); }
    void moveTo(int row);
    qsizetype columnOf(const QString &fieldName) const;

    QString m_connectionName;
    QString m_sql;
    QVector<QPair<QString, QVariant>> m_params;
    QStringList m_fields;
    ColumnTable m_table;
    // Stored row of each shown row after a sort; empty in the statement's order.
    QVector<int> m_order;
    QString m_sortField;
    bool m_open = false;
    bool m_eof = true;
    int m_current = -1;
};
