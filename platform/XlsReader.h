#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

// The first sheet of an Excel workbook (.xls, BIFF5 or BIFF8, as spreadsheet
// programs save them), read whole when loaded.
class XlsReader {
public:
    // Reads the file; throws AppError when it is not a readable workbook.
    // Replaces what was loaded before.
    void load(const QString &fileName);

    // Rows and columns the first sheet uses, counted from row and column 0.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // The cell's value: invalid for an empty cell or one outside the sheet,
    // qlonglong or double for numbers, QString for texts, QDate, QDateTime
    // or QTime for cells formatted as dates or times.
    QVariant cell(int row, int column) const;
    // The cell as text: numbers in their shortest decimal form, dates as
    // "yyyy-MM-dd", times of day as "HH:mm:ss", both together for date and time.
    QString cellText(int row, int column) const;

private:
    int m_rows = 0;
    int m_columns = 0;
    QVector<QVariant> m_cells; // row by row
};
