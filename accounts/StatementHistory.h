#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

class Query;
class ShownStatement;
class StatementProgress;

// A saved statement: one summary row of x_cwhzb_bak. Its lines are the saved
// lines with its own customer and period.
struct SavedStatement {
    qint64 id = 0;
    QString customerCode; // khbh
    QString customerName; // khmc
    QVariant start;       // ksrq as stored
    QVariant end;         // jsrq as stored

    // The current row of a list of saved statements.
    static SavedStatement current(const Query &list);
    // Appended to a where clause: the lines of this statement.
    static inline const QString LinesCondition = QStringLiteral(" khbh= :khbh and ksrq= :ksrq and jsrq= :jsrq ");
    void bindLinesCondition(Query &query) const;
};

// The history of statements: the built statement of the scratch tables
// copied into x_cwmxb_bak / x_cwhzb_bak, the saved ones listed, shown, edited
// and deleted. Every change is one write transaction.
namespace StatementHistory {

enum class SaveOutcome {
    Saved,
    NothingBuilt, // no summary row
    Replaced,     // the scratch tables hold another statement than the one shown
};

// Saves the statement of the scratch tables under the customer and period of
// its own summary row, replacing the copy saved under them before. The lines
// are staged without their sort date in the order of linesSql (the statement
// grid's select of x_cwmxb), holding no lock, a hundredth of them at a time
// at least, so progress runs from 0 to the number of lines while they are;
// then they are copied in one write transaction, but only while the scratch
// tables still hold the statement shown. Anything but Saved writes nothing.
SaveOutcome saveScratchStatement(const QString &linesSql, const ShownStatement &shown, StatementProgress &progress);

// Empties both scratch tables while they still hold the statement shown;
// false, having written nothing, when they hold another by now.
bool emptyScratchStatement(const ShownStatement &shown);

// Opens on qckhzcx the saved statements whose customer contains the filter
// and whose period starts within [from, to], in the order they were saved.
void listSaved(const QString &customerFilter, const QDate &from, const QDate &to);

// Opens on qckmxcx the lines of the current statement of qckhzcx, in the
// order they were saved; closes it when no statement is listed.
void showSavedLines();

// Deletes a saved statement with its lines.
void deleteSaved(const SavedStatement &statement);

// Sets the amounts and the remark of one saved line.
void updateSavedLine(qint64 lineId, double sales, double received, double balance, const QString &remark);

} // namespace StatementHistory
