#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariant>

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
    void exec();

private:
    [[noreturn]] void fail() const;

    QSqlQuery m_query;
};
