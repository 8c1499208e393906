#pragma once
#include "core/SqliteStatement.h"

#include <QString>
#include <QVariant>

#include <vector>

// One statement on the data module's connection, prepared once and run many
// times with new values: the statement pieces that write thousands of rows
// use it instead of preparing the text again for every row. Dates are bound
// as the data module stores them. Failures throw DbError with the
// database's message.
class PreparedStatement {
public:
    explicit PreparedStatement(const QString &sql);

    // Binds :name.
    void bind(const QString &name, const QVariant &value);
    // The number of :name, for binding row after row without looking it up.
    int index(const QString &name) const;
    void bind(int index, const QVariant &value);
    // A value read by another statement, bound as its driver value would be
    // (a number column's value as it is, a text column's as its text),
    // without making one for the common kinds.
    void bindValue(int index, const SqliteValue &value);
    void bindText(int index, const SqliteValue &value);
    void exec();

private:
    // What each parameter holds now: a row that repeats the last row's value
    // (a slip's customer, day and number) is not bound again.
    bool holds(int index, const QVariant &value) const;
    // Binds text as it is; the parameter holds no remembered value after.
    void bindUtf8(int index, std::string_view text);

    SqliteStatement m_statement;
    std::vector<QVariant> m_bound;
};
