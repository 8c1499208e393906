/*
 * Wraps one SqliteStatement and remembers the last value bound to each parameter, so that binding
 * a value equal to the one already held is skipped. bind() checks holds() first, binds a valid
 * date as the stored day text and an invalid one as Null, then records the value. bindUtf8 binds
 * raw text and clears that parameter's record. bindValue and bindText pass values read from
 * another statement on to raw text where there are bytes, and otherwise to bind().
 */
#include "accounts/PreparedStatement.h"

#include "core/DataMod.h"
#include "core/DbValues.h"

#include <sqlite3.h>

#include <cstring>

PreparedStatement::PreparedStatement(const QString &sql)
    : m_statement(TDemoDM::connectionName(), sql)
{
}

int PreparedStatement::index(const QString &name) const { return m_statement.parameterIndex(QLatin1Char(':') + name); }

void PreparedStatement::bind(const QString &name, const QVariant &value) { bind(index(name), value); }

bool PreparedStatement::holds(int index, const QVariant &value) const
{
    // Index 0 or below, or an index never recorded, counts as not held, so the value is bound.
    if (index <= 0 || size_t(index) >= m_bound.size())
        return false;
    const QVariant &bound = m_bound[size_t(index)];
    // Different types or nullness never match: a QVariant Int 1 after a LongLong 1 is bound again.
    if (bound.typeId() != value.typeId() || bound.isNull() != value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QString: {
        // A null text binds Null, an empty one ''; they compare equal.
        const auto &was = *static_cast<const QString *>(bound.constData());
        const auto &now = *static_cast<const QString *>(value.constData());
        return was.isNull() == now.isNull() && was == now;
    }
    case QMetaType::Double:
        // Exactly the same bits: 0.0 and -0.0 are stored apart.
        return std::memcmp(bound.constData(), value.constData(), sizeof(double)) == 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::QDate:
        return bound == value;
    default:
        // Any other type is bound again every time.
        return false;
    }
}

void PreparedStatement::bind(int index, const QVariant &value)
{
    if (holds(index, value))
        return;
    if (value.typeId() == QMetaType::QDate) {
        const QDate day = value.toDate();
        if (day.isValid())
            m_statement.bindText(index, DbValues::day(day));
        else
            m_statement.bindNull(index);
    } else {
        m_statement.bind(index, value);
    }
    // The record grows once to the parameter count plus one, so a parameter index addresses it
    // directly from 1.
    if (size_t(index) >= m_bound.size())
        m_bound.resize(size_t(m_statement.parameterCount()) + 1);
    m_bound[size_t(index)] = value;
}

void PreparedStatement::bindUtf8(int index, std::string_view text)
{
    m_statement.bindUtf8(index, text);
    if (size_t(index) < m_bound.size())
        m_bound[size_t(index)] = QVariant();
}

void PreparedStatement::bindValue(int index, const SqliteValue &value)
{
    switch (value.kind) {
    case SQLITE_INTEGER:
        bind(index, QVariant(value.integer));
        return;
    case SQLITE_FLOAT:
        bind(index, QVariant(value.real));
        return;
    case SQLITE_TEXT:
        // Empty text, like every kind not handled above, falls through to bind() with its driver
        // value.
        if (!value.bytes.empty()) {
            bindUtf8(index, value.bytes);
            return;
        }
        break;
    default:
        break;
    }
    bind(index, driverValue(value));
}

void PreparedStatement::bindText(int index, const SqliteValue &value)
{
    // Text with bytes is bound raw; anything else, numbers included, is bound as its driver
    // value's string.
    if (value.kind == SQLITE_TEXT && !value.bytes.empty())
        bindUtf8(index, value.bytes);
    else
        bind(index, QVariant(driverValue(value).toString()));
}

void PreparedStatement::exec() { m_statement.execute(); }
