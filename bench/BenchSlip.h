#pragma once
// A slip being entered, for the print benchmarks.
#include "core/DataMod.h"

#include <QDate>
#include <QString>

namespace bench {

// Writes lines scratch lines of slip number on 2026-12-12, each 2.5 × 1,
// customer 张三丰, in one transaction.
inline void fillScratchSlip(int lines, const QString &number)
{
    inWriteTransaction([&] {
        Query *q = DemoDM->qin;
        q->setSql(QStringLiteral(
            "insert into x_djmxlsb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,bz,ywy,zkhje,zhdj,"
            "sgdh,skfs,zbh,zdjh) values(:djh,'张三丰','ZSF','13800138000','',:drq,'王收银',:spmc,'','','瓶',"
            "2.5,1,2.5,'','李业务',2.5,2.5,'007','微信','A3','')"));
        for (int line = 0; line < lines; ++line) {
            q->setParam(QStringLiteral("djh"), number);
            q->setParam(QStringLiteral("drq"), QDate(2026, 12, 12));
            q->setParam(QStringLiteral("spmc"), QStringLiteral("药品%1").arg(line));
            q->execSql();
        }
    });
}

} // namespace bench
