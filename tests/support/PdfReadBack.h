#pragma once
#include <QList>
#include <QRectF>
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

// Something drawn on a page (pages from 1), its box in points from the page's top-left corner.
struct PageBox {
    int page = 0;
    QRectF rect;
    QString text;
};
// Every word (pdftotext -bbox).
QList<PageBox> wordBoxes(const QString &pdf);
// Every picture where it is drawn (pdftohtml -xml), without text.
QList<PageBox> pictureBoxes(const QString &pdf);
} // namespace PdfReadBack
