#pragma once
#include <QString>
#include <QVariantMap>
#include <memory>

class LookupDialog;
class Query;
class QWidget;

// The four lookups; each shares one query of the data module with its callers:
// Customer qdckh (x_khmcb), Goods qdcsp (x_spmcb), SummaryText qzy (x_zyb),
// Remark qdcbz (x_bzsmb).
enum class LookupKind { Customer, Goods, SummaryText, Remark };

enum class LookupOutcome {
    NoRow,   // nothing matched; the query has been closed
    Chosen,  // read the chosen row from the query's current row
    Declined // the dialog was left without choosing; the query stays open
};

// LIKE patterns, always bound as parameter values.
QString likePrefix(const QString &text);   // text + "%"
QString likeContains(const QString &text); // "%" + text + "%"

// The data-module query that a lookup and its callers share.
Query *lookupQuery(LookupKind kind);

// The dialog of a lookup kind, owned by owner (TFormdckhxx, TFormdcspxx, TFormdczyxx, TFormdcbzxx).
std::unique_ptr<LookupDialog> createLookupDialog(LookupKind kind, QWidget *owner);

// The caller's side of a lookup: closes the shared query, runs sql with
// params on it and then
// - no row: closes the query and answers NoRow, without a message;
// - one row: answers Chosen without a dialog, except the remark lookup,
//   which shows its dialog for a single row too;
// - several rows: shows the lookup dialog modally, owned by owner, and
//   answers Chosen when it closes with its select button, else Declined.
// The caller then reads fields from lookupQuery(kind), moves the focus and,
// where its screen asks for it, closes the query. Database errors throw DbError.
LookupOutcome runLookup(LookupKind kind, QWidget *owner, const QString &sql, const QVariantMap &params);
