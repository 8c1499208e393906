#pragma once
#include "platform/ReportData.h"

#include <QString>

class Query;
class TDemoDM;

// The report datasets over the print tables: the header rows of tb_khb in
// the order they were written, each with the rows of tb_mxb that carry its
// zdjh, by ixh and then as written. Text stays as it is, numbers take the
// general decimal form, pictures stay bytes. The slips bind qkhdb_s/qdddb_s
// over qkh/qdd, the statements qkhdzdb_s/qdddzdb_s over qkhdz/qdddz.
class ReportDatasets final : public ReportDataSource {
public:
    using QueryOf = Query *TDemoDM::*;

    ReportDatasets(QueryOf masterQuery, QueryOf detailQuery, const QString &masterName, const QString &detailName);

    // Opens both queries afresh on the data module DemoDM.
    ReportData read() override;

private:
    QueryOf m_masterQuery;
    QueryOf m_detailQuery;
    QString m_masterName;
    QString m_detailName;
};
