/*
 * Reads the first worksheet of an .xls file through FreeXL into a flat, row-major vector of
 * QVariants, and serves single cells and their text from it. load clears the old contents first
 * and fills the members only after every cell has been read, so a failed load leaves an empty
 * reader. Workbook ties the FreeXL handle to a scope, so an exception thrown mid-read still closes
 * the file.
 */
#include "platform/XlsReader.h"

#include "platform/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>
#include <freexl.h>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// Closes the workbook however reading ends (FreeXL wants it closed even
// after a failed open).
class Workbook {
public:
    explicit Workbook(const QString &fileName)
    {
        m_status = freexl_open(QFile::encodeName(fileName).constData(), &m_handle);
    }
    ~Workbook() { freexl_close(m_handle); }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    bool opened() const { return m_status == FREEXL_OK; }
    const void *handle() const { return m_handle; }

private:
    const void *m_handle = nullptr;
    int m_status = FREEXL_OK;
};

QVariant cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return qlonglong(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
        // FreeXL gives dates and times as text; parsing with the same formats that cellText writes
        // turns them back into typed values.
        return QDate::fromString(QString::fromLatin1(cell.value.text_value), DateFormat);
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(cell.value.text_value), DateFormat + QLatin1Char(' ') + TimeFormat);
    case FREEXL_CELL_TIME:
        return QTime::fromString(QString::fromLatin1(cell.value.text_value), TimeFormat);
    default:
        return QVariant();
    }
}

AppError unreadable(const QString &fileName)
{
    return AppError(QStringLiteral("无法读取Excel文件\"%1\"。").arg(QDir::toNativeSeparators(fileName)));
}

} // namespace

void XlsReader::load(const QString &fileName)
{
    m_rows = 0;
    m_columns = 0;
    m_cells.clear();
    Workbook book(fileName);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Worksheet 0 is the first sheet. Any failure here, or on any single cell later, refuses the
    // whole file.
    if (!book.opened() || freexl_select_active_worksheet(book.handle(), 0) != FREEXL_OK
        || freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK)
        throw unreadable(fileName);
    QVector<QVariant> cells;
    // The product is taken in qsizetype so that a large row count times the column count does not
    // wrap in unsigned arithmetic.
    cells.reserve(qsizetype(rows) * columns);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle(), r, c, &cell) != FREEXL_OK)
                throw unreadable(fileName);
            cells << cellValue(cell);
        }
    }
    m_rows = int(rows);
    m_columns = columns;
    m_cells = std::move(cells);
}

QVariant XlsReader::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return QVariant();
    // Row-major: with 5 columns, row 2, column 1 is element 11.
    return m_cells.at(qsizetype(row) * m_columns + column);
}

QString XlsReader::cellText(int row, int column) const
{
    const QVariant value = cell(row, column);
    switch (value.typeId()) {
    case QMetaType::Double:
        // Up to 15 significant digits in 'g' form, so 0.1 + 0.2 prints "0.3" and 1e20 prints
        // "1e+20".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(DateFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(DateFormat + QLatin1Char(' ') + TimeFormat);
    case QMetaType::QTime:
        return value.toTime().toString(TimeFormat);
    default:
        // Integers and texts print as they are; an invalid value gives an empty string.
        return value.toString();
    }
}
