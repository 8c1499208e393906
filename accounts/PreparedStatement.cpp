#include "accounts/PreparedStatement.h"

#include "core/DataMod.h"
#include "core/DbValues.h"

PreparedStatement::PreparedStatement(const QString &sql)
    : m_statement(QString::fromLatin1(TDemoDM::ConnectionName), sql)
{
}

int PreparedStatement::index(const QString &name) const { return m_statement.parameterIndex(QLatin1Char(':') + name); }

void PreparedStatement::bind(const QString &name, const QVariant &value) { bind(index(name), value); }

void PreparedStatement::bind(int index, const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate) {
        const QDate day = value.toDate();
        if (day.isValid())
            m_statement.bindText(index, DbValues::day(day));
        else
            m_statement.bindNull(index);
        return;
    }
    m_statement.bind(index, value);
}

void PreparedStatement::exec() { m_statement.execute(); }
