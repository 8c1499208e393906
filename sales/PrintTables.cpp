/*
 * Runs the print-table statements on the shared queries qdel, qin and qsave2, each closed and
 * given fresh SQL before it executes. insertRow puts only column names into the SQL text; every
 * value goes through a named parameter.
 */
#include "sales/PrintTables.h"

#include "core/DataMod.h"

namespace PrintTables {

void empty()
{
    Query *q = DemoDM->qdel;
    // One query deletes both tables in turn, header table first.
    for (const char *statement : {"delete from tb_khb ", "delete from tb_mxb "}) {
        q->close();
        q->setSql(QString::fromLatin1(statement));
        q->execSql();
    }
}

void insertRow(const QString &table, const QStringList &columns, const QVariantMap &values)
{
    Query *q = DemoDM->qin;
    q->close();
    // For example table tb_mxb with columns a and b builds "insert into tb_mxb(a,b)
    // values(:a,:b)", and each column is then bound by its own name.
    q->setSql(QStringLiteral("insert into %1(%2) ").arg(table, columns.join(QLatin1Char(','))));
    q->addSql(QStringLiteral(" values(:%1)").arg(columns.join(QStringLiteral(",:"))));
    for (const QString &column : columns) {
        const QVariant value = values.value(column);
        // A text without a value is the empty text, never Null.
        const bool noText = value.typeId() == QMetaType::QString && value.toString().isNull();
        q->setParam(column, noText ? QVariant(QStringLiteral("")) : value);
    }
    q->execSql();
}

void writePicture(const QByteArray &jpeg)
{
    Query *q = DemoDM->qsave2;
    q->close();
    // The header row with the smallest rowid takes the picture; the other header rows keep tp as
    // inserted.
    q->setSql(QStringLiteral("update tb_khb set tp= :tp where rowid=(select min(rowid) from tb_khb) "));
    q->setParam(QStringLiteral("tp"), jpeg);
    q->execSql();
}

} // namespace PrintTables
