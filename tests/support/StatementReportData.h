#pragma once
#include "platform/ReportData.h"

#include <QString>

// Report data that stays as given.
class FixedReportData final : public ReportDataSource {
public:
    explicit FixedReportData(ReportData data) : m_data(std::move(data)) {}
    ReportData read() override { return m_data; }

private:
    ReportData m_data;
};

// The slip number of a statement line as the system numbers the slips of
// 2026-01-15: "20260115000001", …
QString statementLineNumber(int line);
// A statement of that many lines for the shipped statement template: every
// column filled, goods with a 13-digit barcode as their code, quantity 2,
// price "12.50", amount 25, received 10.5 and a balance of 14.5 + the line's number.
ReportData statementReportData(int lines);
