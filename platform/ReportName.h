#pragma once
#include <QString>
#include <QStringList>

// What a report is called in its preview window's title and in the file
// names its save and exports suggest: the title of its template (the text of
// <title> up to the first bracket, "客户对账单" of "客户对账单（A4）"; the
// template's file name when it has none), then "_" and each key of the
// document printed, empty keys left out:
// "客户对账单_<customer>_<first day>_<last day>", "销售单_<slip number>".
namespace ReportName {

// The template's own name for its documents; fallback when it declares none.
QString titleOf(const QString &templateText, const QString &fallback);
QString documentName(const QString &title, const QStringList &keys);
// The name made usable as a file name on every system: characters that
// names cannot hold become "_", spaces and dots at the ends go, and a long
// name is cut to leave room for a page number and a suffix.
QString safeFileName(const QString &name);

} // namespace ReportName
