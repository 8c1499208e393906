#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class ReportPages;

// A report's text as a worksheet: one row per printed line of cells (a
// table row, however many lines its cells wrap into); where a page holds a
// table, one cell per column of it. The page header counts once, the page
// footer not at all. A cell holds a QString, a double for a number, or
// nothing.
struct ReportSheet {
    QList<QList<QVariant>> rows;
};

ReportSheet reportSheet(const ReportPages &pages);

// Writes a sheet to a spreadsheet file; throws AppError when it cannot.
using ReportSheetWriter = std::function<void(const QString &path, const ReportSheet &sheet)>;
// The writer the preview window's Excel export uses; the programs install
// theirs at start. Empty until then.
void setReportSheetWriter(ReportSheetWriter writer);
const ReportSheetWriter &reportSheetWriter();
