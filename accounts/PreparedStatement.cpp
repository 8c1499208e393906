#include "accounts/PreparedStatement.h"

#include "core/DataMod.h"
#include "core/DatabaseErrorText.h"
#include "core/DbValues.h"

#include <QSqlDatabase>
#include <QSqlError>

PreparedStatement::PreparedStatement(const QString &sql)
    : m_query(QSqlDatabase::database(QString::fromLatin1(TDemoDM::ConnectionName), false))
{
    if (!m_query.prepare(sql))
        fail();
}

void PreparedStatement::bind(const QString &name, const QVariant &value)
{
    QVariant stored = value;
    if (value.typeId() == QMetaType::QDate)
        stored = value.toDate().isValid() ? QVariant(DbValues::day(value.toDate())) : QVariant();
    m_query.bindValue(QLatin1Char(':') + name, stored);
}

void PreparedStatement::exec()
{
    if (!m_query.exec())
        fail();
}

void PreparedStatement::fail() const
{
    throw DbError(databaseErrorText(m_query.lastError()));
}
