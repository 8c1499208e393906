#pragma once
#include <QString>

struct ReportSheet;

// A report's worksheet (the preview window's Excel export) in the same BIFF2
// form and GBK text as the grid exports. Throws AppError when the file cannot
// be written or the report has more lines than a worksheet holds.
void writeReportSheetXls(const QString &path, const ReportSheet &sheet);
// Hands that writer to the preview windows of this program.
void installReportSheetWriter();
