/*
 * Writes a report's rows cell by cell into an Excel worksheet through the xls helpers, after
 * refusing a report that has too many rows.
 */
#include "core/ReportSheetXls.h"

#include "core/xls.h"
#include "platform/Errors.h"
#include "platform/ReportSheet.h"

void writeReportSheetXls(const QString &path, const ReportSheet &sheet)
{
    // Rows are indexed from 0 to XlsMaxRow, so XlsMaxRow + 1 rows still fit.
    if (sheet.rows.size() > XlsMaxRow + 1)
        throw AppError(QStringLiteral("报表有 %1 行，超过了Excel工作表的 %2 行，无法导出。")
                           .arg(sheet.rows.size())
                           .arg(XlsMaxRow + 1));
    XlsHandle file = XlsOpen(path);
    for (int row = 0; row < sheet.rows.size(); ++row) {
        const QList<QVariant> &cells = sheet.rows.at(row);
        // Columns past index 255 are dropped. Nulls leave the cell empty, doubles are written as
        // numbers and everything else as text.
        for (int column = 0; column < cells.size() && column <= 0xFF; ++column) {
            const QVariant &cell = cells.at(column);
            if (cell.isNull())
                continue;
            if (cell.typeId() == QMetaType::Double)
                XlsWriteNumber(file, quint16(row), quint16(column), cell.toDouble());
            else
                XlsWriteLabel(file, quint16(row), quint16(column), cell.toString());
        }
    }
    XlsClose(file);
}

void installReportSheetWriter() { setReportSheetWriter(writeReportSheetXls); }
