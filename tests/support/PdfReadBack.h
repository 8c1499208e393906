#pragma once
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads a PDF back with poppler-utils.
namespace PdfReadBack {
// The text of each page (pdftotext -layout, split at the form feeds).
QStringList pageTexts(const QString &pdf);
// The same in the order the text was drawn (pdftotext -raw): the lines of a
// wrapped table cell come one after the other.
QStringList rawPageTexts(const QString &pdf);
int pageCount(const QString &pdf);
// Each page's size in points.
QList<QSizeF> pageSizes(const QString &pdf);
// The number of pictures on each page (pdfimages -list).
QList<int> imagesPerPage(const QString &pdf);
} // namespace PdfReadBack
