/*
 * Exports the rows of a grid's query to an .xls sheet. It asks for a file name, then maps each
 * visible grid column from firstColumn on to a query field, comparing names without regard to
 * case. Titles go in row 0 and each record's cells from row 1, under a wait cursor while the
 * windows keep being painted. The cell kind follows the field's type, with row ids always written
 * as text, and date columns use the programs' display format. The three exported functions differ
 * only in the first grid column they take.
 */
#include "core/MyClass.h"

#include "core/DateColumns.h"
#include "core/KqrGrid.h"
#include "core/Query.h"
#include "core/xls.h"
#include "platform/FolderOpener.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>

namespace {

// Chooses which XLS writer a cell uses.
enum class CellKind { Label, Integer, Number };

// One grid column as it is written: its sheet column, title and where its
// values come from (-1: no field, so its cells stay empty).
struct ExportColumn {
    quint16 sheetColumn = 0;
    QString title;
    int datasetColumn = -1;
    std::optional<CellKind> kind; // empty: decided by each value
    bool dates = false;
};

// An unknown type gives no kind, so that column's kind is decided by each value. Bool, string,
// date and all other types become labels.
std::optional<CellKind> kindOfType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::UnknownType:
        return std::nullopt;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return CellKind::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return CellKind::Number;
    default:
        return CellKind::Label;
    }
}

// Row ids are autonumbers, which the lists have always exported as text.
bool isRowId(const QString &field) { return field.compare(QLatin1String("iid"), Qt::CaseInsensitive) == 0; }

// Example: grid columns [row number, xm, sj] from column 0 give three entries at sheet columns
// 0–2, and the row-number column has no field, so only its title is written. A hidden column is
// skipped but keeps its index, which leaves a gap in the sheet. The loop stops at 65535 so that
// the index fits quint16.
QVector<ExportColumn> exportColumns(const Query *dataset, const KqrGrid *grid, int firstColumn)
{
    const QStringList fields = dataset->fieldNames();
    QVector<ExportColumn> columns;
    for (int c = firstColumn; c < grid->columns().size() && c <= 0xFFFF; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const GridColumn &gridColumn = grid->columns().at(c);
        ExportColumn column;
        column.sheetColumn = quint16(c);
        column.title = gridColumn.title;
        // Names match without regard to case and the first match wins; an empty grid field matches
        // nothing.
        for (int f = 0; f < fields.size() && !gridColumn.field.isEmpty(); ++f) {
            if (fields.at(f).compare(gridColumn.field, Qt::CaseInsensitive) == 0) {
                column.datasetColumn = f;
                break;
            }
        }
        if (column.datasetColumn >= 0) {
            // The kind is fixed from the field's declared type, and an iid column is always
            // written as text.
            column.kind = isRowId(gridColumn.field) ? CellKind::Label : kindOfType(dataset->fieldType(gridColumn.field));
            column.dates = DateColumns::holdsDates(*dataset, gridColumn.field);
        }
        columns << column;
    }
    return columns;
}

// A text cell: a date column's day or time stamp in the programs' formats,
// any other value as stored.
QString labelText(const ExportColumn &column, const QVariant &value)
{
    return column.dates ? DateColumns::shownText(value) : value.toString();
}

void writeCell(const XlsHandle &file, quint16 row, const ExportColumn &column, const QVariant &value)
{
    // A column without a fixed kind takes the kind of each value's own type, and text when that
    // type is unknown.
    switch (column.kind ? *column.kind : kindOfType(value.metaType()).value_or(CellKind::Label)) {
    case CellKind::Integer: {
        // Counts too large for the 16-bit integer cell keep their value as a number.
        const qlonglong number = value.toLongLong();
        // Example: 42 goes in an integer cell, while 70000 and -3 go in number cells as 70000.0
        // and -3.0.
        if (number >= 0 && number <= 0xFFFF)
            XlsWriteInteger(file, row, column.sheetColumn, quint16(number));
        else
            XlsWriteNumber(file, row, column.sheetColumn, double(number));
        break;
    }
    case CellKind::Number:
        XlsWriteNumber(file, row, column.sheetColumn, value.toDouble());
        break;
    case CellKind::Label:
        XlsWriteLabel(file, row, column.sheetColumn, labelText(column, value));
        break;
    }
}

// Sets the busy cursor for the export's scope, and only in a GUI application; the destructor
// restores it even when writing throws.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Keeps the windows painted during a long export. User input waits until the
// export is over, so nothing can change the rows being written.
class KeepPainting {
public:
    KeepPainting() { m_since.start(); }
    void now()
    {
        // Events are processed at most once every 50 ms, so painting adds little to the row loop.
        if (m_since.elapsed() < 50)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_since.restart();
    }

private:
    QElapsedTimer m_since;
};

void writeSheet(const QString &fileName, Query *dataset, const KqrGrid *grid, int firstColumn)
{
    WaitCursor wait;
    XlsHandle file = XlsOpen(fileName);
    XlsWriteFormat(file, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    const QVector<ExportColumn> columns = exportColumns(dataset, grid, firstColumn);
    for (const ExportColumn &column : columns)
        XlsWriteLabel(file, 0, column.sheetColumn, column.title);
    KeepPainting painting;
    // Rows beyond XlsMaxRow are not written, and query row r goes to sheet row r + 1, below the
    // titles.
    for (int r = 0; r < std::min(dataset->recordCount(), XlsMaxRow); ++r) {
        for (const ExportColumn &column : columns) {
            if (column.datasetColumn >= 0)
                writeCell(file, quint16(r + 1), column, dataset->data(dataset->index(r, column.datasetColumn)));
        }
        painting.now();
    }
    // The query is left on its first record after the export.
    dataset->first();
    XlsClose(file);
}

void exportGrid(Query *dataset, KqrGrid *grid, int firstColumn)
{
    // Nothing happens for a missing grid or query, or for a closed or empty query.
    if (!dataset || !grid || !dataset->isOpen() || dataset->isEmpty())
        return;
    QString fileName = prompts().saveFileName(QString(), QString(), QStringLiteral("Excel files (*.xls)"));
    if (fileName.isEmpty())
        return;
    // A name without a suffix gets .xls, and a name with any other suffix is kept as given.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");
    writeSheet(fileName, dataset, grid, firstColumn);
    // Row numbers of the sheet are 16-bit; the title takes the first.
    if (dataset->recordCount() > XlsMaxRow)
        showMessage(QStringLiteral("数据超过%1行，只导出了前%1行！").arg(XlsMaxRow));
    // The completion message follows any truncation message, and then the file's folder opens.
    showMessage(QStringLiteral("数据导出完毕！"));
    openFolderInFileManager(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
}

} // namespace

void ExportGridEhToXls(Query *dataset, KqrGrid *grid) { exportGrid(dataset, grid, 0); }

void ExportDbGridToXls(Query *dataset, KqrGrid *grid) { exportGrid(dataset, grid, 0); }

// Starts at grid column 1, leaving grid column 0 out of the sheet.
void ExportDbGridToXlsFromColumn1(Query *dataset, KqrGrid *grid) { exportGrid(dataset, grid, 1); }
