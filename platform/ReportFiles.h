#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;
class ReportPages;

// Writes the pages to a PDF file, each on its own paper, with selectable
// text. Throws AppError when the file cannot be written.
void saveReportPdf(const ReportPages &pages, const QString &path);

// The picture file of one page (from 0): path itself for a one-page report,
// else "<name>_1.jpg", "<name>_2.jpg", … beside it.
QString jpegPageFile(const QString &path, int page, int pageCount);
// One JPEG picture per page at dpi dots per inch on white (a page too big
// for 8000 x 8000 pixels at that resolution at the finest that fits); the
// files written. Throws AppError when one cannot be written.
QStringList exportReportJpeg(const ReportPages &pages, const QString &path, int dpi);

// Page indexes (from 0) for a print on that printer: its page range, and its
// copies repeated here when the printer cannot make them itself.
QList<int> reportPrintOrder(int pageCount, const QPrinter &printer);
// Paints those pages, each on its own paper, on a printer not yet started;
// false when it cannot start.
bool printReportPages(const ReportPages &pages, QPrinter &printer, const QList<int> &order);
