/*
 * Adds one statement to the base clean-up's list: it deletes the x_yyb rows dated from :rq0
 * through :rq1.
 */
#include "desk/DeskCleanup.h"

QStringList DeskFormqcsj::deleteStatements() const
{
    return TFormqcsj::deleteStatements() << QStringLiteral("delete from x_yyb where drq>= :rq0 and drq<= :rq1 ");
}
