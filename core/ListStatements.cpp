/*
 * Reopens a query on new SQL, closing its old result first.
 */
#include "core/ListStatements.h"

#include "core/Query.h"

void ListStatements::open(Query *list, const QString &sql)
{
    list->close();
    list->setSql(sql);
    list->open();
}
