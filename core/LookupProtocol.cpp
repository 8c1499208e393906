/*
 * Implements the caller's side of the four lookups. It maps each kind to its shared data-module
 * query and to its dialog class, then runs a lookup statement on that query and uses the row count
 * to decide whether a dialog is needed. The dialog and the caller use the same query object, so
 * the row left current when the dialog closes is the one the caller reads.
 */
#include "core/LookupProtocol.h"

#include "core/DataMod.h"
#include "core/dcbzxx.h"
#include "core/dckhxx.h"
#include "core/dcspxx.h"
#include "core/dczyxx.h"

QString likePrefix(const QString &text) { return text + QLatin1Char('%'); }

QString likeContains(const QString &text) { return QLatin1Char('%') + text + QLatin1Char('%'); }

Query *lookupQuery(LookupKind kind)
{
    switch (kind) {
    case LookupKind::Customer:
        return DemoDM->qdckh;
    case LookupKind::Goods:
        return DemoDM->qdcsp;
    case LookupKind::SummaryText:
        return DemoDM->qzy;
    case LookupKind::Remark:
        return DemoDM->qdcbz;
    }
    return nullptr;
}

// Remark, and any value outside the four listed cases, reaches the final return, so the remark
// dialog is the fallback.
std::unique_ptr<LookupDialog> createLookupDialog(LookupKind kind, QWidget *owner)
{
    switch (kind) {
    case LookupKind::Customer:
        return std::make_unique<TFormdckhxx>(owner);
    case LookupKind::Goods:
        return std::make_unique<TFormdcspxx>(owner);
    case LookupKind::SummaryText:
        return std::make_unique<TFormdczyxx>(owner);
    case LookupKind::Remark:
        break;
    }
    return std::make_unique<TFormdcbzxx>(owner);
}

LookupOutcome runLookup(LookupKind kind, QWidget *owner, const QString &sql, const QVariantMap &params)
{
    Query *query = lookupQuery(kind);
    // Closing first lets the new statement and parameters replace whatever a previous lookup or
    // caller left open on the shared query.
    query->close();
    query->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->setParam(it.key(), it.value());
    query->open();

    if (query->isEmpty()) {
        query->close();
        return LookupOutcome::NoRow;
    }
    // Example: two matching customers open the dialog, and one matching customer is answered
    // Chosen at once with that row current. One matching remark still opens the dialog.
    if (query->recordCount() == 1 && kind != LookupKind::Remark)
        return LookupOutcome::Chosen;
    const std::unique_ptr<LookupDialog> dialog = createLookupDialog(kind, owner);
    // The dialog is destroyed on return; only whether it was accepted decides the outcome, and the
    // query keeps the row it left current.
    return dialog->exec() == QDialog::Accepted ? LookupOutcome::Chosen : LookupOutcome::Declined;
}
