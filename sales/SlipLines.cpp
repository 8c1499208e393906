/*
 * Reads and writes the slip tables through the shared queries of DemoDM: lines of the slip being
 * edited in the scratch table x_djmxlsb, customers in x_khmcb, goods in x_spmcb, remembered prices
 * in x_khdjb, and the stored lines copied back from x_djmxb. Every function first passes its query
 * through prepared, which closes it and sets new SQL, so a result left open on qin, qup, qcx, qdj
 * or qsum is lost on the next call that reuses that query. The reading helpers close their query
 * after taking what they need.
 */
#include "sales/SlipLines.h"

#include "core/DataMod.h"
#include "platform/Pinyin.h"

namespace {

const QString khmc = QStringLiteral("khmc");
const QString spmc = QStringLiteral("spmc");
const QString xhgg = QStringLiteral("xhgg");

// The columns that adding and changing a line both write.
void bindLineColumns(Query *q, const SlipLine &line)
{
    // The pinyin code khzjh is always derived from the customer name here, so a line's code
    // follows any change to its name.
    q->setParam(QStringLiteral("djh"), line.djh);
    q->setParam(khmc, line.khmc);
    q->setParam(QStringLiteral("khzjh"), PinyinInitials(line.khmc));
    q->setParam(QStringLiteral("khdh"), line.khdh);
    q->setParam(QStringLiteral("khdz"), line.khdz);
    q->setParam(QStringLiteral("drq"), line.drq);
    q->setParam(QStringLiteral("jsr"), line.jsr);
    q->setParam(spmc, line.spmc);
    q->setParam(QStringLiteral("spzjh"), line.spzjh);
    q->setParam(xhgg, line.xhgg);
    q->setParam(QStringLiteral("dw"), line.dw);
    q->setParam(QStringLiteral("dj"), line.dj);
    q->setParam(QStringLiteral("sl"), line.sl);
    q->setParam(QStringLiteral("je"), line.je);
    q->setParam(QStringLiteral("bz"), line.bz);
    q->setParam(QStringLiteral("zkhje"), line.zkhje);
    q->setParam(QStringLiteral("zhdj"), line.zhdj);
}

Query *prepared(Query *q, const QString &sql)
{
    // Closing first discards whatever the shared query still held from its last use before the new
    // SQL takes its place.
    q->close();
    q->setSql(sql);
    return q;
}

void bindPriceKey(Query *q, const QString &customer, const QString &goods, const QString &model)
{
    q->setParam(khmc, customer);
    q->setParam(spmc, goods);
    q->setParam(xhgg, model);
}

int countOf(const QString &sql, const QVariantMap &params)
{
    Query *q = prepared(DemoDM->qcx, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->setParam(it.key(), it.value());
    q->open();
    // The count is read through its alias expr1001, so every SQL passed here must name its count
    // that way.
    const int count = q->field(QStringLiteral("expr1001")).toInt();
    q->close();
    return count;
}

QStringList columnTexts(const QString &sql, const QString &field)
{
    Query *q = prepared(DemoDM->qcx, sql);
    q->open();
    QStringList texts;
    // One text per row in result order; an empty result gives an empty list.
    for (q->first(); !q->eof(); q->next())
        texts << q->fieldText(field);
    q->close();
    return texts;
}

} // namespace

namespace SlipLines {

void insertLine(const SlipLine &line)
{
    Query *q = prepared(DemoDM->qin, QStringLiteral("insert into x_djmxlsb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,"
                                                    "xhgg,dw,dj,sl,je,bz,ywy,zkhje,zhdj) "));
    q->addSql(QStringLiteral(" values(:djh,:khmc,:khzjh,:khdh,:khdz,:drq,:jsr,:spmc,:spzjh,:xhgg,:dw,:dj,:sl,:je,:bz,"
                             ":ywy,:zkhje,:zhdj)"));
    bindLineColumns(q, line);
    // Only insertion writes the salesman ywy; updateLine leaves the stored ywy of a line as it
    // was.
    q->setParam(QStringLiteral("ywy"), line.ywy);
    q->execSql();
}

void updateLine(const QVariant &iid, const SlipLine &line)
{
    // Matches on iid alone, so exactly the grid's line with that id changes; every other column
    // bound by bindLineColumns is overwritten.
    Query *q = prepared(DemoDM->qin,
                        QStringLiteral("update x_djmxlsb set djh= :djh,khmc= :khmc,khzjh= :khzjh,khdh= :khdh,khdz= :khdz,"
                                       "drq= :drq,jsr= :jsr,spmc= :spmc,spzjh= :spzjh,xhgg= :xhgg,dw= :dw,dj= :dj,"
                                       "sl= :sl,je= :je,bz= :bz,zkhje= :zkhje,zhdj= :zhdj where iid= :iid  "));
    bindLineColumns(q, line);
    q->setParam(QStringLiteral("iid"), iid);
    q->execSql();
}

void deleteLine(const QVariant &iid)
{
    Query *q = prepared(DemoDM->qup, QStringLiteral("delete from x_djmxlsb where iid= :iid "));
    q->setParam(QStringLiteral("iid"), iid);
    q->execSql();
}

QStringList units()
{
    // The distinct units of all goods, sorted, for the unit list.
    return columnTexts(QStringLiteral("select  distinct dw from x_spmcb order by dw "), QStringLiteral("dw"));
}

QStringList operatorNames()
{
    // Names in the order of their ids, so the cashier and salesman lists keep a stable order.
    return columnTexts(QStringLiteral("select  * from zgxxb order by iid "), QStringLiteral("zgxm"));
}

void keepCustomer(const SlipLine &line)
{
    // A customer counts as known by name alone; phone and address do not take part in the match.
    const bool known = countOf(QStringLiteral("select count(*) as expr1001 from x_khmcb where khmc= :khmc "),
                               {{khmc, line.khmc}}) != 0;
    // Both branches use qcx, which countOf has just closed, so reusing it here is in order.
    Query *q = known ? prepared(DemoDM->qcx,
                                QStringLiteral(" update x_khmcb set khdh= :khdh,khdz= :khdz where khmc= :khmc "))
                     : prepared(DemoDM->qcx, QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) "
                                                            "values(:khmc,:khdh,:khdz,:pyzjh)"));
    q->setParam(khmc, line.khmc);
    q->setParam(QStringLiteral("khdh"), line.khdh);
    q->setParam(QStringLiteral("khdz"), line.khdz);
    // Only a new customer gets a pinyin code; a known one keeps the code it has.
    if (!known)
        q->setParam(QStringLiteral("pyzjh"), PinyinInitials(line.khmc));
    q->execSql();
}

void keepGoods(const SlipLine &line)
{
    // Goods count as known by name together with pinyin code, so the same name with another code
    // adds a second row.
    const int count =
        countOf(QStringLiteral("select count(*) as expr1001 from x_spmcb where spmc= :spmc and pyzjh= :pyzjh  "),
                {{spmc, line.spmc}, {QStringLiteral("pyzjh"), line.spzjh}});
    if (count != 0)
        return;
    Query *q = prepared(DemoDM->qcx,
                        QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh) values(:spmc,:xhgg,:dw,:dj,:pyzjh)"));
    q->setParam(spmc, line.spmc);
    // New goods are stored with an empty model, whatever model the line carries.
    q->setParam(xhgg, QString());
    q->setParam(QStringLiteral("dw"), line.dw);
    q->setParam(QStringLiteral("dj"), line.dj);
    q->setParam(QStringLiteral("pyzjh"), line.spzjh);
    q->execSql();
}

void rememberPrice(const SlipLine &line)
{
    // Deleting before inserting keeps at most one remembered price per customer, goods and model;
    // a changed price replaces the old one.
    Query *q = prepared(DemoDM->qup,
                        QStringLiteral("delete from x_khdjb where khmc= :khmc and spmc= :spmc  and xhgg= :xhgg "));
    bindPriceKey(q, line.khmc, line.spmc, line.xhgg);
    q->execSql();
    q = prepared(DemoDM->qin, QStringLiteral("insert into x_khdjb(khmc,spmc,xhgg,xsdj) values(:khmc,:spmc,:xhgg,:xsdj)"));
    bindPriceKey(q, line.khmc, line.spmc, line.xhgg);
    q->setParam(QStringLiteral("xsdj"), line.dj);
    q->execSql();
}

double rememberedPrice(const QString &customer, const QString &goods, const QString &model)
{
    Query *q = prepared(DemoDM->qdj,
                        QStringLiteral("select * from x_khdjb where khmc= :khmc and spmc= :spmc and xhgg= :xhgg "));
    bindPriceKey(q, customer, goods, model);
    q->open();
    // Reads the price from the current row of the result.
    const double price = q->field(QStringLiteral("xsdj")).toDouble();
    q->close();
    return price;
}

SlipTotals totals()
{
    // No where clause: the sums cover every row of the scratch table, which holds only the slip
    // being edited because loading and new slips empty it first.
    Query *q = prepared(DemoDM->qsum, QStringLiteral("select sum(sl) as expr1001 ,sum(je) as expr1002,sum(zkhje) as "
                                                     "expr1003  from x_djmxlsb "));
    q->open();
    const SlipTotals sums{q->field(QStringLiteral("expr1001")).toDouble(), q->field(QStringLiteral("expr1002")).toDouble(),
                          q->field(QStringLiteral("expr1003")).toDouble()};
    q->close();
    return sums;
}

void copyStoredSlip(const QString &djh)
{
    // Both lists named, so that the ids travel with the rows whatever the
    // order of the columns in either table.
    const QString columns = QStringLiteral("iid,djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,bz,ywy,"
                                           "zkhje,zhdj,sgdh,skfs,zbh,sj,zdjh");
    // Appends to whatever the scratch table holds, so callers empty it first; a number with
    // nothing stored copies no rows.
    Query *q = prepared(DemoDM->qin, QStringLiteral(" insert into x_djmxlsb(%1) select %1 from x_djmxb where djh= :djh ")
                                         .arg(columns));
    q->setParam(QStringLiteral("djh"), djh);
    q->execSql();
}

} // namespace SlipLines
