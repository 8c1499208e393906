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

// The document number of a statement line: "DJ00001", …
QString statementLineNumber(int line);
// A statement of that many lines for the shipped statement template: every
// column filled, quantity 2, price "12.50", amount 25, received 10.5 and a
// balance of 14.5 + the line's number.
ReportData statementReportData(int lines);
