#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

// What a report is filled from: header rows, each with its detail rows.
// A value is text (QString), binary (QByteArray, a picture) or null.
struct ReportMasterRow {
    QVariantMap fields;
    QList<QVariantMap> details;
};

struct ReportData {
    // The names the template binds: {{#master}}…{{#detail}}…{{/detail}}…{{/master}}.
    QString masterName;
    QString detailName;
    QList<ReportMasterRow> rows;
};

// Where a report reads its data, afresh at every prepare.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual ReportData read() = 0;
};
