#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class ReportPages;

// Told after each page how many are done (and, while a long page is made,
// how many were done before it); answering false stops the work.
using ReportPageStep = std::function<bool(int done)>;

enum class ReportPrintResult { Printed, NotStarted, Cancelled };

// Writes the pages to a PDF file, each on its own paper, with selectable
// text; false when step stopped it, and the file is then as it was before.
// Throws AppError when the file cannot be written.
bool saveReportPdf(const ReportPages &pages, const QString &path, const ReportPageStep &step = {});

// The picture file of one page (from 0): path itself for a one-page report,
// else "<name>_1.jpg", "<name>_2.jpg", … beside it.
QString jpegPageFile(const QString &path, int page, int pageCount);
// The files exportReportJpeg writes.
QStringList jpegPageFiles(const QString &path, int pageCount);
// One JPEG picture per page at dpi dots per inch on white (a page too big
// for 8000 x 8000 pixels at that resolution at the finest that fits); the
// files written. Nothing is replaced until every picture is made: when step
// stops the export, or a picture cannot be written (AppError), no file of it is left.
QStringList exportReportJpeg(const ReportPages &pages, const QString &path, int dpi, const ReportPageStep &step = {});

// Page indexes (from 0) for a print on that printer: its page range, and its
// copies repeated here when the printer cannot make them itself.
QList<int> reportPrintOrder(int pageCount, const QPrinter &printer);
// Paints those pages, each on its own paper, on a printer not yet started;
// step may stop the print, which is then aborted.
ReportPrintResult printReportPages(const ReportPages &pages, QPrinter &printer, const QList<int> &order,
                                   const ReportPageStep &step = {});
