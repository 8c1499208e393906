/*
 * Helpers that run named-parameter statements on a shared Query, and that check operator passwords
 * against stored hashes rather than in SQL. PrepareStatement closes the query first, so a query
 * can be reused whatever it last held. LocateOperatorByPassword builds on it to open the operator
 * rows for a code.
 */
#include "core/OperatorRecords.h"

#include "core/Query.h"
#include "platform/PasswordHash.h"

void PrepareStatement(Query &query, const QString &sql, std::initializer_list<std::pair<QString, QVariant>> params)
{
    query.close();
    query.setSql(sql);
    for (const auto &[name, value] : params)
        query.setParam(name, value);
}

int ExecuteStatement(Query &query, const QString &sql, std::initializer_list<std::pair<QString, QVariant>> params)
{
    PrepareStatement(query, sql, params);
    return query.execSql();
}

bool LocateOperatorByPassword(Query &query, const QString &code, const QString &password)
{
    PrepareStatement(query, QStringLiteral("select * from zgxxb where py= :py "), {{QStringLiteral("py"), code}});
    query.open();
    // Each row with the code is tried in turn, and a match returns with the query left on that
    // row.
    for (query.first(); !query.eof(); query.next())
        if (PasswordHash::verify(query.fieldText(QStringLiteral("mm")), password))
            return true;
    return false;
}

QString StoredPassword(const QString &password) { return PasswordHash::hash(password); }
