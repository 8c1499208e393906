/*
 * Runs the SQL behind StoredSlips on the data module's shared query objects. Every function first
 * closes the query it borrows (qup, qin, qcx, qhh or qmax), sets new SQL, binds named parameters,
 * and then either executes it or opens it for one value. So a result set still open on one of
 * those queries is lost whenever one of these functions runs. Scratch lines reach the stored table
 * through the column list in LineColumns, so both tables must keep those columns.
 */
#include "sales/StoredSlips.h"

#include "core/DataMod.h"
#include "platform/Pinyin.h"

namespace {

const QString djhParam = QStringLiteral("djh");

// The columns of x_djmxlsb and x_djmxb, which rows keep when they move
// between the two, ids included.
const QString LineColumns = QStringLiteral("iid,djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,bz,ywy,"
                                           "zkhje,zhdj,sgdh,skfs,zbh,sj,zdjh");

// Closing before the SQL is replaced drops whatever the shared query last held; the query comes
// back so a caller can bind and run it in one chain.
Query *prepared(Query *q, const QString &sql)
{
    q->close();
    q->setSql(sql);
    return q;
}

// Binds only djh, so the statement may name no other parameter.
void runForSlip(Query *q, const QString &sql, const QString &djh)
{
    prepared(q, sql)->setParam(djhParam, djh);
    q->execSql();
}

// Closes the query again before returning, so the shared query is free for the next function that
// borrows it.
QVariant firstValue(Query *q, const QString &field)
{
    q->open();
    const QVariant value = q->field(field);
    q->close();
    return value;
}

} // namespace

namespace StoredSlips {

void stampLines(const SlipStamp &stamp, const std::optional<QString> &slipTime)
{
    // No where clause: every row of the scratch table takes the stamp.
    Query *q = prepared(DemoDM->qup, QStringLiteral("update x_djmxlsb set jsr= :jsr,ywy= :ywy,sgdh= :sgdh,khmc= :khmc,"
                                                    "khdh= :khdh,khdz= :khdz,drq= :drq,skfs= :skfs,zbh= :zbh"));
    // Either the sj assignment or bare spaces are appended, so the statement is complete both
    // ways; sj is bound only when its placeholder is there.
    q->addSql(slipTime ? QStringLiteral(",sj= :sj ") : QStringLiteral("  "));
    q->setParam(QStringLiteral("jsr"), stamp.jsr);
    q->setParam(QStringLiteral("ywy"), stamp.ywy);
    q->setParam(QStringLiteral("sgdh"), stamp.sgdh);
    q->setParam(QStringLiteral("khmc"), stamp.khmc);
    q->setParam(QStringLiteral("khdh"), stamp.khdh);
    q->setParam(QStringLiteral("khdz"), stamp.khdz);
    q->setParam(QStringLiteral("drq"), stamp.drq);
    q->setParam(QStringLiteral("skfs"), stamp.skfs);
    q->setParam(QStringLiteral("zbh"), stamp.zbh);
    if (slipTime)
        q->setParam(QStringLiteral("sj"), *slipTime);
    q->execSql();
}

void remove(const QString &djh)
{
    // The lines go before the header, each in its own statement.
    runForSlip(DemoDM->qup, QStringLiteral("delete from x_djmxb where djh= :djh "), djh);
    runForSlip(DemoDM->qup, QStringLiteral("delete from x_djhzb where djh= :djh "), djh);
}

void storeScratchLines()
{
    // The copy keeps iid and takes every scratch row without emptying the scratch table;
    // freeScratchIds is what moves scratch ids that stored lines already hold.
    prepared(DemoDM->qin, QStringLiteral("insert into x_djmxb(%1) select %1 from x_djmxlsb ").arg(LineColumns))
        ->execSql();
}

void insertHeader(const StoredHeader &header)
{
    Query *q = prepared(DemoDM->qin, QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ywy,"
                                                    "zkhje,skfs,sgdh,bzsm,ssje,zlje,zbh )"));
    q->addSql(QStringLiteral(" values(:djh,:khmc,:khzjh,:khdh,:khdz,:drq,:jsr,:zsl,:zje,:ywy,:zkhje,:skfs,:sgdh,:bzsm,"
                             ":ssje,:zlje,:zbh )"));
    q->setParam(djhParam, header.djh);
    q->setParam(QStringLiteral("khmc"), header.khmc);
    q->setParam(QStringLiteral("khzjh"), header.khzjh);
    q->setParam(QStringLiteral("khdh"), header.khdh);
    q->setParam(QStringLiteral("khdz"), header.khdz);
    q->setParam(QStringLiteral("drq"), header.drq);
    q->setParam(QStringLiteral("jsr"), header.jsr);
    q->setParam(QStringLiteral("zsl"), header.zsl);
    q->setParam(QStringLiteral("zje"), header.zje);
    q->setParam(QStringLiteral("ywy"), header.ywy);
    q->setParam(QStringLiteral("zkhje"), header.zkhje);
    q->setParam(QStringLiteral("skfs"), header.skfs);
    q->setParam(QStringLiteral("sgdh"), header.sgdh);
    q->setParam(QStringLiteral("bzsm"), header.bzsm);
    q->setParam(QStringLiteral("ssje"), header.ssje);
    q->setParam(QStringLiteral("zlje"), header.zlje);
    q->setParam(QStringLiteral("zbh"), header.zbh);
    q->execSql();
}

void keepRemark(const QString &remark)
{
    // Deleting the text first means a remark saved twice still ends as a single row, with its
    // initials computed afresh.
    Query *q = prepared(DemoDM->qup, QStringLiteral("delete from x_bzsmb where bzsm= :bzsm "));
    q->setParam(QStringLiteral("bzsm"), remark);
    q->execSql();
    q = prepared(DemoDM->qin, QStringLiteral("insert into x_bzsmb(bzsm,pyzjh) values(:bzsm,:pyzjh)"));
    q->setParam(QStringLiteral("bzsm"), remark);
    q->setParam(QStringLiteral("pyzjh"), PinyinInitials(remark));
    q->execSql();
}

bool isStored(const QString &djh)
{
    // Adds the header count and the line count, so a slip counts as stored when either table holds
    // that number. The number is bound twice, under djh and line.
    Query *q = prepared(DemoDM->qcx, QStringLiteral("select (select count(*) from x_djhzb where djh= :djh)+"
                                                    "(select count(*) from x_djmxb where djh= :line) as expr1001 "));
    q->setParam(djhParam, djh);
    q->setParam(QStringLiteral("line"), djh);
    return firstValue(q, QStringLiteral("expr1001")).toInt() != 0;
}

void renumberScratch(const QString &from, const QString &to)
{
    // Without a where clause, every scratch line takes the new number.
    runForSlip(DemoDM->qup, QStringLiteral("update x_djmxlsb set djh= :djh "), to);
    const QString prefix = from + QLatin1Char('_');
    // Rewrites page keys that begin with from and an underscore. For example, from "A1" gives
    // prefix "A1_", length 3 and cut 3, so zdjh "A1_2" keeps substr from position 3, "_2", and
    // becomes "B7_2" when to is "B7".
    Query *q = prepared(DemoDM->qup, QStringLiteral("update x_djmxlsb set zdjh= :djh||substr(zdjh, :cut) "
                                                    "where substr(zdjh,1, :length)= :prefix "));
    q->setParam(djhParam, to);
    q->setParam(QStringLiteral("cut"), from.size() + 1);
    q->setParam(QStringLiteral("length"), prefix.size());
    q->setParam(QStringLiteral("prefix"), prefix);
    q->execSql();
}

bool freeScratchIds()
{
    // ifnull turns "no collision" into 0, which the next line reads as nothing to move.
    Query *q = prepared(DemoDM->qcx, QStringLiteral("select ifnull(min(iid),0) as expr1001 from x_djmxlsb "
                                                    "where iid in (select iid from x_djmxb) "));
    const qint64 firstTaken = firstValue(q, QStringLiteral("expr1001")).toLongLong();
    if (firstTaken == 0)
        return false;
    // The file's own sequence, so that no id of a deleted stored line comes back.
    q = prepared(DemoDM->qcx, QStringLiteral("select max(ifnull((select max(iid) from x_djmxb),0),"
                                             "ifnull((select seq from main.sqlite_sequence where name='x_djmxb'),0),"
                                             "ifnull((select max(iid) from x_djmxlsb),0)) as expr1001 "));
    // The starting point is the highest of stored ids, the table's sequence and scratch ids. For
    // example, with scratch 5, 6 and 7, stored 6 and max 9, and seq 12: firstTaken is 6, 6 becomes
    // 13, 7 becomes 14, and 5 stays.
    qint64 next = firstValue(q, QStringLiteral("expr1001")).toLongLong();
    q = prepared(DemoDM->qcx, QStringLiteral("select iid from x_djmxlsb where iid>= :iid order by iid "));
    q->setParam(QStringLiteral("iid"), firstTaken);
    q->open();
    // The ids are collected and the select closed before any update; new ids are above firstTaken,
    // so an open scan over iid>= could meet moved rows again.
    QList<qint64> ids;
    for (q->first(); !q->eof(); q->next())
        ids << q->field(QStringLiteral("iid")).toLongLong();
    q->close();
    for (qint64 id : std::as_const(ids)) {
        Query *move = prepared(DemoDM->qup, QStringLiteral("update x_djmxlsb set iid= :new where iid= :iid "));
        move->setParam(QStringLiteral("new"), ++next);
        move->setParam(QStringLiteral("iid"), id);
        move->execSql();
    }
    return true;
}

// Deletes every scratch row, whatever its slip number.
void emptyScratch() { prepared(DemoDM->qup, QStringLiteral("delete from x_djmxlsb "))->execSql(); }

int scratchLineCount()
{
    Query *q = prepared(DemoDM->qhh, QStringLiteral("select count(*) as expr1001 from x_djmxlsb "));
    return firstValue(q, QStringLiteral("expr1001")).toInt();
}

QString highestScratchNumber(const QString &prefix)
{
    // max compares djh as text, and it is null when no row matches; that null reads back as an
    // empty string.
    Query *q =
        prepared(DemoDM->qmax, QStringLiteral("select max(djh) as expr1001 from x_djmxlsb where djh like :djh "));
    q->setParam(djhParam, prefix + QLatin1Char('%'));
    return firstValue(q, QStringLiteral("expr1001")).toString();
}

bool hasHeader(const QString &djh)
{
    // Counts only headers, unlike isStored, which also counts lines.
    Query *q = prepared(DemoDM->qcx, QStringLiteral("select count(*) as expr1001 from x_djhzb where djh= :djh "));
    q->setParam(djhParam, djh);
    return firstValue(q, QStringLiteral("expr1001")).toInt() != 0;
}

} // namespace StoredSlips
