/*
 * Builds fixed statement report data: the master and detail table names, and one master row whose
 * header fields are filled once and whose detail lines repeat the same goods with only the slip
 * number and balance changing per line.
 */
#include "support/StatementReportData.h"

QString statementLineNumber(int line) { return QStringLiteral("20260115%1").arg(line, 6, 10, QLatin1Char('0')); }

ReportData statementReportData(int lines)
{
    ReportData data{QStringLiteral("qkhdzdb_s"), QStringLiteral("qdddzdb_s"), {}};
    ReportMasterRow header;
    header.fields = {{QStringLiteral("gsmc"), QStringLiteral("康宁大药房")},
                     {QStringLiteral("khmc"), QStringLiteral("张三")},
                     {QStringLiteral("bzsm"), QStringLiteral("账期：2026-01-01 到 2026-01-31")},
                     {QStringLiteral("drq"), QStringLiteral("2026-02-01")}};
    // Lines count from 1, so zero or a negative count leaves the header without detail lines.
    for (int i = 1; i <= lines; ++i)
        header.details << QVariantMap{{QStringLiteral("strdrq"), QStringLiteral("2026-01-15")},
                                      {QStringLiteral("ddbh"), statementLineNumber(i)},
                                      {QStringLiteral("spmc"), QStringLiteral("维生素C片")},
                                      {QStringLiteral("xhgg"), QStringLiteral("6941234500019")},
                                      {QStringLiteral("dw"), QStringLiteral("盒")},
                                      {QStringLiteral("ddsl"), 2},
                                      {QStringLiteral("dj"), QStringLiteral("12.50")},
                                      {QStringLiteral("ddje"), 25},
                                      {QStringLiteral("yfkje"), 10.5},
                                      {QStringLiteral("qkje"), 14.5 + i},
                                      {QStringLiteral("bzsm"), QStringLiteral("备注")}};
    data.rows << header;
    return data;
}
