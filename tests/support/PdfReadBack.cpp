/*
 * Runs poppler-utils programs on a PDF and parses their output into per-page texts, sizes, picture
 * counts and boxes. run returns a program's standard output. The text readers split pdftotext
 * output at form feeds, while wordBoxes and pictureBoxes walk XML with readElements, which numbers
 * pages from 1 as it meets page elements.
 */
#include "support/PdfReadBack.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that runs over 60 seconds, crashes or exits non-zero fails the test with its
    // stderr; callers then get an empty string, which yields no pages and a count of 0.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("%1 %2 failed: %3")
                                    .arg(program, arguments.join(QLatin1Char(' ')),
                                         QString::fromLocal8Bit(process.readAllStandardError()))),
                     __FILE__, __LINE__);
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The elements of that name in an XML text, each with the number of the page it stands on.
template <typename Take>
void readElements(const QString &xml, const QString &name, Take take)
{
    QXmlStreamReader reader(xml);
    // Elements met before the first page element are passed page 0.
    int page = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("page"))
            ++page;
        else if (reader.name() == name)
            take(page, reader);
    }
    if (reader.hasError())
        QTest::qFail(qPrintable(reader.errorString()), __FILE__, __LINE__);
}

double attribute(const QXmlStreamReader &reader, const char *name)
{
    // A missing or non-numeric attribute reads as 0.
    return reader.attributes().value(QLatin1String(name)).toDouble();
}

} // namespace

namespace PdfReadBack {

namespace {

QStringList pdfToText(const QString &pdf, const QString &mode)
{
    // The trailing "-" sends the text to standard output; "A\fB\f" splits into "A", "B" and "",
    // and dropping the blank tail leaves two pages.
    QStringList pages = run(QStringLiteral("pdftotext"), {mode, QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                          QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // The last page ends with a form feed too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

QStringList pageTexts(const QString &pdf) { return pdfToText(pdf, QStringLiteral("-layout")); }

QStringList rawPageTexts(const QString &pdf) { return pdfToText(pdf, QStringLiteral("-raw")); }

int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    // With no Pages line the capture is empty and toInt gives 0.
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QList<QSizeF> pageSizes(const QString &pdf)
{
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    // Asking for pages 1 to the page count makes pdfinfo print one "Page N size" line per page;
    // pdfinfo runs twice, once inside pageCount.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QString::number(pageCount(pdf)), pdf});
    QList<QSizeF> sizes;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

QList<int> imagesPerPage(const QString &pdf)
{
    // Every page starts at 0, so a page without pictures still has an entry; rows naming pages
    // outside that range are dropped.
    QList<int> counts(pageCount(pdf), 0);
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    // Two heading lines, then "page num type ...".
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        // Rows with fewer than three columns, or of a type other than image, are skipped.
        if (columns.size() < 3 || columns.at(2) != QLatin1String("image"))
            continue;
        const int page = columns.at(0).toInt();
        if (page >= 1 && page <= counts.size())
            ++counts[page - 1];
    }
    return counts;
}

QList<PageBox> wordBoxes(const QString &pdf)
{
    QList<PageBox> words;
    const QString xhtml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                            QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    readElements(xhtml, QStringLiteral("word"), [&words](int page, QXmlStreamReader &reader) {
        const QPointF topLeft(attribute(reader, "xMin"), attribute(reader, "yMin"));
        const QPointF bottomRight(attribute(reader, "xMax"), attribute(reader, "yMax"));
        // readElementText takes the word's text and moves the reader to its end element.
        words.append({page, QRectF(topLeft, bottomRight), reader.readElementText()});
    });
    return words;
}

QList<PageBox> pictureBoxes(const QString &pdf)
{
    QList<PageBox> pictures;
    // pdftohtml writes the pictures as files beside its output.
    const QTemporaryDir folder;
    // -zoom 1 keeps positions at the page's own scale; the picture files land in the temporary
    // folder and are removed on return.
    const QString xml = run(QStringLiteral("pdftohtml"),
                            {QStringLiteral("-xml"), QStringLiteral("-zoom"), QStringLiteral("1"), QStringLiteral("-q"),
                             QStringLiteral("-stdout"), pdf, folder.filePath(QStringLiteral("page"))});
    readElements(xml, QStringLiteral("image"), [&pictures](int page, QXmlStreamReader &reader) {
        pictures.append({page,
                         QRectF(attribute(reader, "left"), attribute(reader, "top"), attribute(reader, "width"),
                                attribute(reader, "height")),
                         {}});
    });
    return pictures;
}

} // namespace PdfReadBack
