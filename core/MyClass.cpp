#include "core/MyClass.h"

#include "core/KqrGrid.h"
#include "core/Query.h"
#include "core/xls.h"
#include "platform/DateFormats.h"
#include "platform/FolderOpener.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>

namespace {

enum class CellKind { Label, Integer, Number };

// One grid column as it is written: its sheet column, title and where its
// values come from (-1: no field, so its cells stay empty).
struct ExportColumn {
    quint16 sheetColumn = 0;
    QString title;
    int datasetColumn = -1;
    std::optional<CellKind> kind; // empty: decided by each value
};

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
        for (int f = 0; f < fields.size() && !gridColumn.field.isEmpty(); ++f) {
            if (fields.at(f).compare(gridColumn.field, Qt::CaseInsensitive) == 0) {
                column.datasetColumn = f;
                break;
            }
        }
        if (column.datasetColumn >= 0)
            column.kind = isRowId(gridColumn.field) ? CellKind::Label : kindOfType(dataset->fieldType(gridColumn.field));
        columns << column;
    }
    return columns;
}

// Reads the digits of a stored day "YYYY-MM-DD" and, with time, of a stamp
// "YYYY-MM-DD HH:MM:SS" by hand: parsing through QDateTime looks up the
// time zone for every value, which a full sheet cannot afford.
bool digitsAt(const QString &text, qsizetype from, qsizetype count, int &number)
{
    number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    return true;
}

std::optional<QDate> storedDay(const QString &text)
{
    int year = 0, month = 0, day = 0;
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || !digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day))
        return std::nullopt;
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> storedTime(const QString &text, qsizetype from)
{
    int hour = 0, minute = 0, second = 0;
    if (text.at(from - 1) != QLatin1Char(' ') || text.at(from + 2) != QLatin1Char(':')
        || text.at(from + 5) != QLatin1Char(':') || !digitsAt(text, from, 2, hour)
        || !digitsAt(text, from + 3, 2, minute) || !digitsAt(text, from + 6, 2, second))
        return std::nullopt;
    const QTime time(hour, minute, second);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// Dates as the lists show them: the short date, with the time unless it is midnight.
QString dateText(const QDate &date, const QTime &time)
{
    if (time == QTime(0, 0))
        return DateFormats::formatDate(date);
    return DateFormats::formatDate(date) + QLatin1Char(' ') + DateFormats::formatTime(time);
}

QString labelText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return DateFormats::formatDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return dateText(value.toDateTime().date(), value.toDateTime().time());
    const QString text = value.toString();
    if (text.size() == 10 || text.size() == 19) {
        if (const std::optional<QDate> day = storedDay(text)) {
            if (text.size() == 10)
                return DateFormats::formatDate(*day);
            if (const std::optional<QTime> time = storedTime(text, 11))
                return dateText(*day, *time);
        }
    }
    return text;
}

void writeCell(const XlsHandle &file, quint16 row, const ExportColumn &column, const QVariant &value)
{
    switch (column.kind ? *column.kind : kindOfType(value.metaType()).value_or(CellKind::Label)) {
    case CellKind::Integer: {
        // Counts too large for the 16-bit integer cell keep their value as a number.
        const qlonglong number = value.toLongLong();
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
        XlsWriteLabel(file, row, column.sheetColumn, labelText(value));
        break;
    }
}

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
    for (int r = 0; r < std::min(dataset->recordCount(), XlsMaxRow); ++r) {
        for (const ExportColumn &column : columns) {
            if (column.datasetColumn >= 0)
                writeCell(file, quint16(r + 1), column, dataset->data(dataset->index(r, column.datasetColumn)));
        }
        painting.now();
    }
    dataset->first();
    XlsClose(file);
}

void exportGrid(Query *dataset, KqrGrid *grid, int firstColumn)
{
    if (!dataset || !grid || !dataset->isOpen() || dataset->isEmpty())
        return;
    QString fileName = prompts().saveFileName(QString(), QString(), QStringLiteral("Excel files (*.xls)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");
    writeSheet(fileName, dataset, grid, firstColumn);
    // Row numbers of the sheet are 16-bit; the title takes the first.
    if (dataset->recordCount() > XlsMaxRow)
        showMessage(QStringLiteral("数据超过%1行，只导出了前%1行！").arg(XlsMaxRow));
    showMessage(QStringLiteral("数据导出完毕！"));
    openFolderInFileManager(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
}

} // namespace

void ExportGridEhToXls(Query *dataset, KqrGrid *grid) { exportGrid(dataset, grid, 0); }

void ExportDbGridToXls(Query *dataset, KqrGrid *grid) { exportGrid(dataset, grid, 0); }

void ExportDbGridToXlsFromColumn1(Query *dataset, KqrGrid *grid) { exportGrid(dataset, grid, 1); }
