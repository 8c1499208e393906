#include "support/PdfReadBack.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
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

} // namespace

namespace PdfReadBack {

namespace {

QStringList pdfToText(const QString &pdf, const QString &mode)
{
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
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QList<QSizeF> pageSizes(const QString &pdf)
{
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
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
    QList<int> counts(pageCount(pdf), 0);
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    // Two heading lines, then "page num type ...".
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() < 3 || columns.at(2) != QLatin1String("image"))
            continue;
        const int page = columns.at(0).toInt();
        if (page >= 1 && page <= counts.size())
            ++counts[page - 1];
    }
    return counts;
}

} // namespace PdfReadBack
