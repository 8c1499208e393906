/*
 * Tests the spreadsheet code end to end under Qt Test. The low-level writer calls are checked byte
 * by byte against a parsed list of records. The three grid export procedures run on a seeded
 * database, and the results are read back through an external Python reader. The import window is
 * fed workbooks written by that same tool. Dialog answers come from a scripted queue, folder
 * opening is captured through setFolderOpener, and Clock::setNow pins the moment that imports use;
 * each fixture installs these hooks when constructed and undoes them when destroyed.
 */
#include "core/DataMod.h"
#include "core/KqrGrid.h"
#include "core/MyClass.h"
#include "core/dyzl.h"
#include "core/xls.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/Errors.h"
#include "platform/FolderOpener.h"
#include "platform/Gbk.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"
#include "support/XlsReadBack.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStyledItemDelegate>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

namespace {

using ExportProcedure = void (*)(Query *, KqrGrid *);

// A BIFF8 workbook written by xlwt; a cell is a text, a number, null or
// {"datetime": ...} / {"date": ...} for a real date cell.
void writeWorkbook(const QString &path, const QJsonArray &rows)
{
    // The rows travel to the tool as one JSON object whose "rows" key holds the array; the
    // existence check below only proves that a file was produced, not what it contains.
    runXlsTool({QStringLiteral("write"), path}, QJsonDocument(QJsonObject{{"rows", rows}}).toJson());
    // A failing QVERIFY2 returns only from this helper, so the calling test keeps running and
    // fails later on the missing or wrong sheet.
    QVERIFY2(QFile::exists(path), qPrintable(path));
}

QJsonObject dateTimeCell(const QString &text) { return QJsonObject{{"datetime", text}}; }

// Yields an empty array when the file cannot be opened, so checks such as startsWith fail instead
// of throwing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Spaces are stripped before decoding, so the spaced form reads like a dump; "AB CD" becomes the
// two bytes 0xAB and 0xCD.
QByteArray hex(const char *spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

quint16 uint16At(const QByteArray &bytes, qsizetype at)
{
    // Little-endian read of two bytes: low byte first, high byte shifted by 8. The bytes 0x0C 0x00
    // give 12. The caller must make sure at + 1 is inside the array.
    return quint16(quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8));
}

// One record of the stream: its 16-bit code and its payload, without the 4-byte header.
struct Record {
    quint16 code;
    QByteArray data;
};

QVector<Record> records(const QByteArray &bytes)
{
    QVector<Record> all;
    // Each record is a 4-byte header (code, then payload length), followed by the payload. With
    // length 3, the cursor moves 7 bytes. The loop stops once fewer than 4 bytes remain. A payload
    // cut short by the end of the file comes back shorter through mid.
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const quint16 length = uint16At(bytes, at + 2);
        all.append({uint16At(bytes, at), bytes.mid(at + 4, length)});
        at += 4 + length;
    }
    return all;
}

// The record code of each cell, by (row, column).
QHash<QPair<int, int>, quint16> cellRecordCodes(const QByteArray &bytes)
{
    QHash<QPair<int, int>, quint16> codes;
    // Only codes 2 to 4 are kept; row and column are the first two 16-bit words of their payloads.
    // A later record for the same cell overwrites an earlier one in the hash, so size() counts
    // distinct cells.
    for (const Record &record : records(bytes))
        if (record.code >= 2 && record.code <= 4)
            codes.insert({uint16At(record.data, 0), uint16At(record.data, 2)}, record.code);
    return codes;
}

// Every written file must begin and end with these exact bytes; both the writer tests and the
// export tests compare against them.
const QByteArray FileStart = hex("09 00 04 00 05 00 10 00 1F 00 02 00 15 00");
const QByteArray FileEnd = hex("0A 00 00 00");

// Remembers which folders were opened in the file manager.
struct OpenedFolders {
    QStringList folders;
    // Installs a capturing opener on construction. The lambda holds this, so the object must stay
    // where it was built for as long as the opener is installed.
    OpenedFolders()
    {
        setFolderOpener([this](const QString &folder) { folders << folder; });
    }
    // Puts an empty function back so that later openings no longer write into this destroyed
    // object.
    ~OpenedFolders() { setFolderOpener({}); }
};

// Sheet columns of the export fixture's grid.
enum FixtureColumn { RowNumber, Name, Day, Time, Quantity, Count, Big, RowId, NoField, Hidden, ColumnCount };

// Two waiting people listed through a grid with every kind of column.
struct ExportFixture {
    TestDataModule data;
    KqrGrid grid;
    // The shared DemoDM->qcx query, not owned here: every fixture and several tests reconfigure
    // this same object with setSql and open.
    Query *list = DemoDM->qcx;

    ExportFixture()
    {
        // The first person has a non-midnight time and the second a midnight one, so the export
        // check covers both shapes of a registration time.
        data.exec(QStringLiteral("insert into x_waitb(xm,drq,sj,zt) values('张三','2024-05-01','2024-05-01 09:05:03','否')"));
        data.exec(QStringLiteral("insert into x_waitb(xm,drq,sj,zt) values('李四','2024-05-02','2024-05-02 00:00:00','否')"));
        // The computed columns make known values: sl is 2.5 × iid (2.5, then 5), cnt is always 42,
        // and big is always 70000. These decide which kind of cell record each value gets.
        list->setSql(QStringLiteral("select iid, xm, drq, sj, zt, 2.5 * iid as sl, 42 as cnt, 70000 as big "
                                    "from x_waitb order by iid"));
        list->open();
        grid.setQuery(list);
        // The order matches FixtureColumn. The first column has no field (the row-number column),
        // "nosuch" names a field the query lacks, and zt is the last column.
        grid.setColumns({{QString(), QStringLiteral("序号"), 40},
                         {QStringLiteral("xm"), QStringLiteral("姓名"), 80},
                         {QStringLiteral("drq"), QStringLiteral("日期"), 80},
                         {QStringLiteral("sj"), QStringLiteral("登记时间"), 120},
                         {QStringLiteral("sl"), QStringLiteral("数量"), 60},
                         {QStringLiteral("cnt"), QStringLiteral("次数"), 60},
                         {QStringLiteral("big"), QStringLiteral("大数"), 60},
                         {QStringLiteral("iid"), QStringLiteral("编号"), 60},
                         {QStringLiteral("nosuch"), QStringLiteral("无字段"), 60},
                         {QStringLiteral("zt"), QStringLiteral("状态"), 60}});
        // The hidden zt column must produce no cell at all in the exported sheet, neither title
        // nor value.
        grid.setColumnHidden(Hidden, true);
    }
};

// The import window over a fresh database, at a pinned moment.
struct ImportFixture {
    TestDataModule data;
    // Answers are queued in advance and used in order by the dialogs the code under test opens;
    // any message shown is recorded.
    ScriptedPrompts prompts;
    TFormdyzl form;

    // Pins the current moment to 2024-05-10 14:00:00; rows without a usable time are expected to
    // be stored with this moment.
    ImportFixture() { Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(14, 0, 0))); }
    // A null QDateTime is set back so later tests do not inherit the pinned moment.
    ~ImportFixture() { Clock::setNow(QDateTime()); }

    QString sheet(const QString &name, const QJsonArray &rows)
    {
        // Paths are joined by plain concatenation here and throughout the tests, which relies on
        // data.folder() ending with a separator.
        const QString path = data.folder() + name;
        writeWorkbook(path, rows);
        return path;
    }
    void importPersons(const QString &path)
    {
        // Queue order matters: first Yes to the confirmation question, then the path for the file
        // prompt. spSkinButton2 starts the persons import.
        prompts.answerYes();
        prompts.answerText(path);
        form.spSkinButton2->click();
    }
    void importGoods(const QString &path)
    {
        prompts.answerYes();
        prompts.answerText(path);
        form.BitBtn1->click();
    }
    // toInt turns a null or non-numeric scalar into 0.
    int count(const QString &sql, const QVariantMap &params = {}) { return data.scalar(sql, params).toInt(); }
};

// The title rows that every import sheet begins with; the title-only test shows they are never
// imported as data.
const QJsonArray PersonsTitle{"姓名", "登记时间"};
const QJsonArray GoodsTitle{"商品名称", "型号规格", "单位", "单价"};

} // namespace

class TestExcel : public QObject {
    Q_OBJECT

private slots:
    // Dates must be formatted before any grid shows them. A failing check in initTestCase stops
    // the whole run, since every export and import test needs the Python tool.
    void initTestCase()
    {
        DateFormats::apply();
        QVERIFY2(!xlsToolPython().isEmpty(), "python3 with xlrd and xlwt is needed");
    }

    // --- the writer ---

    void writerLaysOutRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("w.xls"));
        // XlsClose takes the handle by reference and clears it, as the check after closing shows.
        XlsHandle file = XlsOpen(path);
        XlsWriteFormat(file, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        XlsWriteLabel(file, 0, 1, QStringLiteral("姓名"));
        XlsWriteInteger(file, 1, 2, 42);
        XlsWriteNumber(file, 1, 3, 2.5);
        XlsClose(file);
        QVERIFY(!file);

        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith(FileStart));
        QVERIFY(bytes.endsWith(FileEnd));
        const QVector<Record> all = records(bytes);
        // Two opening records, 22 format records (the 21 written on every open plus the one from
        // XlsWriteFormat), the three cells and one closing record.
        QCOMPARE(all.size(), 2 + 22 + 3 + 1);
        // Each format payload is a one-byte length followed by that many bytes. The last entry,
        // 19, is the length of "yyyy-mm-dd hh:mm:ss" added above.
        const int formatLengths[] = {7, 1, 4, 5, 8, 29, 34, 35, 40, 2, 5, 8, 6, 12, 7, 8, 12, 15, 4, 7, 13, 19};
        for (int i = 0; i < 22; ++i) {
            const Record &format = all.at(2 + i);
            QCOMPARE(format.code, quint16(0x001E));
            QCOMPARE(int(quint8(format.data.at(0))), formatLengths[i]);
            QCOMPARE(format.data.size(), formatLengths[i] + 1);
        }
        // Spot checks on the first, sixth and twenty-first built-in formats and on the custom one,
        // which comes right after the built-in ones.
        QCOMPARE(all.at(2).data.mid(1), QByteArray("General"));
        QCOMPARE(all.at(7).data.mid(1), QByteArray(R"(/"$/"#,##0_);//(/"$/"#,##0//))"));
        QCOMPARE(all.at(22).data.mid(1), QByteArray("m/d/yy// h:mm"));
        QCOMPARE(all.at(23).data.mid(1), QByteArray("yyyy-mm-dd hh:mm:ss"));
        // The cells are the last 48 bytes before the 4-byte closing record: 16 for the label, 13
        // for the integer and 19 for the number.
        const QByteArray cells = bytes.mid(bytes.size() - 4 - 16 - 13 - 19, 16 + 13 + 19);
        QCOMPARE(cells, hex("04 00 0C 00 00 00 01 00 00 00 00 04 D0 D5 C3 FB"
                            "02 00 09 00 01 00 02 00 00 00 00 2A 00"
                            "03 00 0F 00 01 00 03 00 00 00 00 00 00 00 00 00 00 04 40"));
    }

    // Labels are stored as GBK with at most 255 bytes. A Chinese character takes two bytes, so 127
    // characters use 254 bytes, and the 128th would need 256. The cut therefore falls on a whole
    // character. With a leading "a", 1 + 127 × 2 fills exactly 255 bytes.
    void writerCutsLongLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("255 ASCII bytes stay") << QString(255, 'a') << QString(255, 'a');
        QTest::newRow("ASCII over 255") << QString(300, 'a') << QString(255, 'a');
        QTest::newRow("Chinese cut before a half character") << QString(200, QChar(0x4E2D)) << QString(127, QChar(0x4E2D));
        QTest::newRow("mixed fills 255") << QStringLiteral("a") + QString(200, QChar(0x4E2D))
                                         << QStringLiteral("a") + QString(127, QChar(0x4E2D));
    }

    void writerCutsLongLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("l.xls"));
        XlsHandle file = XlsOpen(path);
        XlsWriteLabel(file, 0, 0, text);
        XlsClose(file);
        // Without XlsWriteFormat there are only the 21 built-in formats, so the first cell record
        // sits at index 2 + 21.
        const Record label = records(fileBytes(path)).at(2 + 21);
        QCOMPARE(label.code, quint16(0x0004));
        // The text length is the byte at payload offset 7, and the text itself starts at offset 8.
        const int length = quint8(label.data.at(7));
        QCOMPARE(label.data.size(), 8 + length);
        QCOMPARE(Gbk::decode(label.data.mid(8)), kept);
    }

    void writerCellAttributes_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << 0 << hex("00 00 00");
        QTest::newRow("hidden formula, unlocked") << 1 << hex("C0 00 00");
        QTest::newRow("format 22, font 1") << 2 << hex("00 56 00");
        QTest::newRow("alignment 2, borders, shaded") << 3 << hex("00 00 FA");
    }

    void writerCellAttributes()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, expected);
        // A default-constructed value, changed below for each data row.
        XlsCellAttributes attributes;
        if (which == 1) {
            attributes.formulaHidden = true;
            attributes.notLocked = true;
        } else if (which == 2) {
            attributes.formatIndex = 22;
            attributes.fontIndex = 1;
        } else if (which == 3) {
            attributes.alignment = 2;
            attributes.leftBorder = attributes.rightBorder = attributes.topBorder = attributes.bottomBorder = true;
            attributes.shaded = true;
        }
        QTemporaryDir dir;
        XlsHandle file = XlsOpen(dir.filePath(QStringLiteral("a.xls")));
        // XlsSetCellAttributes takes no handle; it sets what the next cell writes carry, so it is
        // called after XlsOpen and before the write.
        XlsSetCellAttributes(attributes);
        XlsWriteInteger(file, 0, 0, 1);
        XlsClose(file);
        // Payload bytes 4 to 6 of the cell record, right after row and column, carry the three
        // attribute bytes.
        QCOMPARE(records(fileBytes(dir.filePath(QStringLiteral("a.xls")))).at(23).data.mid(4, 3), expected);

        // A new file starts again from zero attributes.
        file = XlsOpen(dir.filePath(QStringLiteral("b.xls")));
        XlsWriteInteger(file, 0, 0, 1);
        XlsClose(file);
        // The second file gets no XlsSetCellAttributes call, so zero bytes here show that XlsOpen
        // resets what the first file had set.
        QCOMPARE(records(fileBytes(dir.filePath(QStringLiteral("b.xls")))).at(23).data.mid(4, 3), hex("00 00 00"));
    }

    // --- the grid exports ---

    void exportReadsBackInAnotherReader_data()
    {
        QTest::addColumn<ExportProcedure>("procedure");
        QTest::addColumn<int>("firstColumn");
        // All three procedures share the ExportProcedure signature. Only the FromColumn1 one
        // leaves sheet column 0 without a title.
        QTest::newRow("ExportDbGridToXls") << &ExportDbGridToXls << 0;
        QTest::newRow("ExportGridEhToXls") << &ExportGridEhToXls << 0;
        QTest::newRow("ExportDbGridToXlsFromColumn1") << &ExportDbGridToXlsFromColumn1 << 1;
    }

    void exportReadsBackInAnotherReader()
    {
        QFETCH(ExportProcedure, procedure);
        QFETCH(int, firstColumn);
        ExportFixture fixture;
        ScriptedPrompts prompts;
        OpenedFolders opened;
        // Moves the cursor off the first record; the recNo check after the export expects 0.
        fixture.list->setRecNo(1);
        // The answer has no extension; the file is expected as 名单.xls, so the export adds it.
        prompts.answerText(fixture.data.folder() + QStringLiteral("名单"));

        procedure(fixture.list, &fixture.grid);

        const QString path = fixture.data.folder() + QStringLiteral("名单.xls");
        QCOMPARE(prompts.messages(), QStringList{QStringLiteral("数据导出完毕！")});
        // The folder holding the new file is opened, not the file itself.
        QCOMPARE(opened.folders, QStringList{fixture.data.folder()});
        QCOMPARE(fixture.list->recNo(), 0);
        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith(FileStart));
        QVERIFY(bytes.endsWith(FileEnd));

        const QJsonObject sheet = readXlsBack(path);
        // Three rows: one title row and the two fixture people.
        QCOMPARE(sheet[QStringLiteral("nrows")].toInt(), 3);
        // Nine columns up to the no-field one; the hidden column leaves nothing behind it.
        QCOMPARE(sheet[QStringLiteral("ncols")].toInt(), NoField + 1);
        const QStringList titles{"序号", "姓名", "日期", "登记时间", "数量", "次数", "大数", "编号", "无字段"};
        for (int c = 0; c < NoField + 1; ++c) {
            const QJsonArray title = xlsCell(sheet, 0, c);
            // Column 0 of the title row is empty when the export starts at column 1; the other
            // procedures write 序号 there.
            if (c < firstColumn)
                QCOMPARE(title.at(0).toString(), QStringLiteral("empty"));
            else
                QCOMPARE(title, (QJsonArray{"text", titles.at(c)}));
        }
        // The row-number and no-field columns stay empty in data rows for every procedure. The
        // time shows 9:05:03 without a leading zero. The midnight time shows as its date only. iid
        // comes back as text even though it is a number.
        const QJsonArray expected[2][ColumnCount - 1] = {
            {{"empty", ""}, {"text", "张三"}, {"text", "2024-05-01"}, {"text", "2024-05-01 9:05:03"}, {"number", 2.5},
             {"number", 42}, {"number", 70000}, {"text", "1"}, {"empty", ""}},
            {{"empty", ""}, {"text", "李四"}, {"text", "2024-05-02"}, {"text", "2024-05-02"}, {"number", 5},
             {"number", 42}, {"number", 70000}, {"text", "2"}, {"empty", ""}}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < NoField + 1; ++c)
                QCOMPARE(xlsCell(sheet, r + 1, c), expected[r][c]);

        // Counts that fit go as integer cells, larger ones and amounts as numbers, row ids as text.
        const auto codes = cellRecordCodes(bytes);
        // Record code 2 for 42, code 3 for 70000 and the 2.5 amount, and code 4 for iid. The
        // Hidden column has no record in the title row or in data rows.
        QCOMPARE(codes.value({1, Count}), quint16(0x0002));
        QCOMPARE(codes.value({1, Big}), quint16(0x0003));
        QCOMPARE(codes.value({1, Quantity}), quint16(0x0003));
        QCOMPARE(codes.value({1, RowId}), quint16(0x0004));
        QVERIFY(!codes.contains({1, Hidden}) && !codes.contains({0, Hidden}));
    }

    void exportDoesNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("closed list") << QStringLiteral("closed");
        QTest::newRow("empty list") << QStringLiteral("empty");
        QTest::newRow("cancelled dialog") << QStringLiteral("cancel");
    }

    void exportDoesNothing()
    {
        QFETCH(QString, situation);
        ExportFixture fixture;
        ScriptedPrompts prompts;
        OpenedFolders opened;
        // A closed list, an emptied and reopened list, and a cancelled save dialog must all end
        // the export without writing a file.
        if (situation == QLatin1String("closed"))
            fixture.list->close();
        if (situation == QLatin1String("empty")) {
            fixture.data.exec(QStringLiteral("delete from x_waitb"));
            fixture.list->reopen();
        }
        if (situation == QLatin1String("cancel"))
            prompts.answerCancel();

        ExportDbGridToXlsFromColumn1(fixture.list, &fixture.grid);

        QVERIFY(prompts.messages().isEmpty());
        // Only the cancel case shows a dialog, so the closed and empty cases return before asking
        // for a file name.
        QCOMPARE(prompts.shown().size(), situation == QLatin1String("cancel") ? 1 : 0);
        QVERIFY(opened.folders.isEmpty());
        QCOMPARE(QDir(fixture.data.folder()).entryList({QStringLiteral("*.xls")}), QStringList());
    }

    void exportReportsUnwritableTarget()
    {
        ExportFixture fixture;
        ScriptedPrompts prompts;
        OpenedFolders opened;
        // The file is to go in a subfolder that does not exist, so it cannot be created.
        prompts.answerText(fixture.data.folder() + QStringLiteral("missing/list.xls"));

        runGuarded([&] { ExportDbGridToXls(fixture.list, &fixture.grid); });

        // The failure must reach the user as exactly one message, and no folder is opened.
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY2(prompts.messages().first().startsWith(QStringLiteral("无法创建文件")),
                 qPrintable(prompts.messages().first()));
        QVERIFY(opened.folders.isEmpty());
    }

    void exportStopsAtTheLastSheetRow()
    {
        ExportFixture fixture;
        ScriptedPrompts prompts;
        OpenedFolders opened;
        // The recursive select adds 65534 rows to the fixture's 2, giving 65536 records, one more
        // than the sheet can take below its title row.
        fixture.data.exec(QStringLiteral("insert into x_waitb(xm,drq,sj,zt) with recursive n(i) as "
                                         "(select 1 union all select i + 1 from n where i < 65534) "
                                         "select 'p' || i, '2024-05-03', '2024-05-03 08:00:00', '否' from n"));
        fixture.list->reopen();
        QCOMPARE(fixture.list->recordCount(), 65536);
        prompts.answerText(fixture.data.folder() + QStringLiteral("big.xls"));

        ExportDbGridToXlsFromColumn1(fixture.list, &fixture.grid);

        QCOMPARE(prompts.messages(),
                 (QStringList{QStringLiteral("数据超过65535行，只导出了前65535行！"), QStringLiteral("数据导出完毕！")}));
        const QByteArray bytes = fileBytes(fixture.data.folder() + QStringLiteral("big.xls"));
        QVERIFY(bytes.endsWith(FileEnd));
        const auto codes = cellRecordCodes(bytes);
        // The title is row 0, so data rows run from 1 to 65535; row 65535 is the last one written,
        // and the 65536th record is dropped.
        QVERIFY(codes.contains({65535, Name}));
        // Titles are written from column 1 through NoField, giving 8. Values are written for Name
        // through RowId, giving 7, since the row-number column gets none and the no-field column
        // stays empty.
        const int titles = NoField - RowNumber; // columns 1 to 8
        const int valuesPerRow = NoField - Name;  // the columns with a field
        // 8 + 65535 × 7 = 458753 distinct cell records; empty cells and the hidden column add
        // none.
        QCOMPARE(codes.size(), titles + 65535 * valuesPerRow);
    }

    // A grid and its export agree: date and date-time columns in the
    // programs' formats, a text column as stored, whatever it looks like.
    void exportWritesWhatTheGridShows_data()
    {
        QTest::addColumn<QString>("insert"); // stores :v
        QTest::addColumn<QString>("select"); // a key, then the column shown
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The text column keeps 09:30:00 as stored. The date-time column drops the hour's leading
        // zero. Midnight shows only the date. A date column shows the date unchanged.
        QTest::newRow("slip line time, a text column")
            << "insert into x_djmxb(djh,spmc,sj) values('20240510000001','布洛芬缓释胶囊',:v)"
            << "select djh, sj from x_djmxb" << "2024-05-10 09:30:00" << "2024-05-10 09:30:00";
        QTest::newRow("registration time, a date-time column")
            << "insert into x_waitb(xm,drq,sj,zt) values('欧阳明轩','2026-12-14',:v,'否')"
            << "select xm, sj from x_waitb" << "2026-12-14 08:20:48" << "2026-12-14 8:20:48";
        QTest::newRow("call time at midnight")
            << "insert into x_pdhmb(pdhm,sj,drq) values('欧阳明轩',:v,'2026-12-14')"
            << "select pdhm, sj from x_pdhmb" << "2026-12-14 00:00:00" << "2026-12-14";
        QTest::newRow("receipt day, a date column")
            << "insert into x_hkb(zddh,djrq,bz) values('HK26121400100001',:v,'应收款')"
            << "select zddh, djrq from x_hkb" << "2026-12-14" << "2026-12-14";
    }

    void exportWritesWhatTheGridShows()
    {
        QFETCH(QString, insert);
        QFETCH(QString, select);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestDataModule data;
        ScriptedPrompts prompts;
        OpenedFolders opened;
        // The stored text is bound to :v, so each row's value reaches the database without
        // quoting.
        data.exec(insert, {{QStringLiteral("v"), stored}});
        Query *list = DemoDM->qcx;
        list->setSql(select);
        list->open();
        KqrGrid grid;
        grid.setQuery(list);
        const QStringList fields = list->fieldNames();
        // Column fields come from the query's own field names, so each data row can use a
        // different table and key.
        grid.setColumns({{fields.at(0), QStringLiteral("编号"), 120}, {fields.at(1), QStringLiteral("时间"), 150}});
        const QModelIndex cell = grid.model()->index(0, 1);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(grid.itemDelegateForIndex(cell));
        QVERIFY(delegate);
        // Confirms what the grid shows before exporting, so the last check compares the sheet
        // against a shown value the grid really produces.
        QCOMPARE(delegate->displayText(cell.data(), grid.locale()), shown);

        prompts.answerText(data.folder() + QStringLiteral("list.xls"));
        ExportGridEhToXls(list, &grid);
        const QJsonObject sheet = readXlsBack(data.folder() + QStringLiteral("list.xls"));
        // The cell holds the shown text, not the stored value, and it is a text cell in every
        // case.
        QCOMPARE(xlsCell(sheet, 1, 1), (QJsonArray{"text", shown}));
    }

    // --- the import window ---

    void importWindowControls()
    {
        ImportFixture fixture;
        OpenedFolders opened;
        QCOMPARE(fixture.form.windowTitle(), QStringLiteral("导入资料信息"));
        // Only the persons button and Label2 are visible; the other import button and label pairs
        // are hidden in this window.
        QVERIFY(!fixture.form.spSkinButton2->isHidden() && !fixture.form.Label2->isHidden());
        QVERIFY(fixture.form.spSkinButton1->isHidden() && fixture.form.Label1->isHidden());
        QVERIFY(fixture.form.BitBtn1->isHidden() && fixture.form.BitBtn2->isHidden());

        QTest::mouseClick(fixture.form.Label2, Qt::LeftButton);

        // The template folder is 导入模板 inside the program folder.
        QCOMPARE(opened.folders, QStringList{ProgramFolder::path() + QStringLiteral("导入模板")});
    }

    // The desktop's opener xdg-open gets the folder; when it is missing or
    // finds no file manager, the user is told where the templates are.
    void templateFolderOpenedThroughTheDesktop_data()
    {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("told");
        QTest::newRow("file manager opens it") << QByteArray("exit 0") << false;
        QTest::newRow("no file manager") << QByteArray("echo 'xdg-open: no method available' >&2; exit 3") << true;
        QTest::newRow("no xdg-open") << QByteArray() << true;
    }
    void templateFolderOpenedThroughTheDesktop()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, told);
        ImportFixture fixture;
        // A search path holding only the stand-in for xdg-open, which notes
        // its process id and its arguments.
        QTemporaryDir tools;
        // The script writes its process id on the first line and its joined arguments on the
        // second line.
        const QString called = tools.filePath(QStringLiteral("called"));
        if (!opener.isEmpty()) {
            QFile script(tools.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // After noting the call, the script runs the data row's opener line, which sets the
            // exit status and, in one case, writes an error text.
            script.write("#!/bin/sh\nprintf '%s\\n%s' $$ \"$*\" > '" + QFile::encodeName(called) + "'\n" + opener +
                         "\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the temporary folder, so in the no-xdg-open case nothing by that name
        // can be found. The guard puts the old PATH back on every way out, including a check that
        // returns early.
        qputenv("PATH", QFile::encodeName(tools.path()));
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

        QTest::mouseClick(fixture.form.Label2, Qt::LeftButton);

        const QString folder = ProgramFolder::path() + QStringLiteral("导入模板");
        if (!opener.isEmpty()) {
            // Waits up to 60 seconds for the newline, which shows that the script has written its
            // process id.
            QTRY_VERIFY_WITH_TIMEOUT(fileBytes(called).contains('\n'), 60000);
            const QList<QByteArray> noted = fileBytes(called).split('\n');
            // The joined arguments must equal the folder path exactly.
            QCOMPARE(noted.value(1), QFile::encodeName(folder));
            // Gone from the process table once the program has taken its end.
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(noted.value(0))),
                                     60000);
        }
        const QStringList message{QStringLiteral("无法打开文件夹，请在文件管理器中打开：") + folder};
        // Repeated until it matches or 60 seconds pass, since the message can come after the click
        // returns.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.prompts.messages(), told ? message : QStringList(), 60000);
    }

    void personsImportedTwiceWithTimes()
    {
        ImportFixture fixture;
        // These rows cover a real date-time cell, a text time, a padded name with a short time, a
        // blank name and a date-only cell.
        const QString path = fixture.sheet(QStringLiteral("persons.xls"),
                                           {PersonsTitle,
                                            QJsonArray{"张三", dateTimeCell("2024-05-10 09:30:00")},
                                            QJsonArray{"李四", "2024-05-10 10:15:00"},
                                            QJsonArray{" 王五 ", " 2024-5-10 8:05 "},
                                            QJsonArray{"  ", "2024-05-10 11:00:00"},
                                            QJsonArray{"赵六", QJsonObject{{"date", "2024-05-10"}}}});

        fixture.importPersons(path);
        // The same file is imported twice; the count of 4 afterwards shows the second run stores
        // no duplicates of name and time.
        fixture.importPersons(path);

        QCOMPARE(fixture.prompts.messages(), (QStringList{QStringLiteral("导入成功！"), QStringLiteral("导入成功！")}));
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb")), 4);
        // The blank name is skipped; the padded name and time are trimmed, and 2024-5-10 8:05
        // becomes 2024-05-10 08:05:00. A date cell stores midnight.
        const QStringList stored[] = {{"张三", "2024-05-10 09:30:00"},
                                      {"李四", "2024-05-10 10:15:00"},
                                      {"王五", "2024-05-10 08:05:00"},
                                      {"赵六", "2024-05-10 00:00:00"}};
        for (const QStringList &row : stored)
            QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb where xm = :xm and sj = :sj and "
                                                  "drq = '2024-05-10' and zt = '否'"),
                                   {{"xm", row.at(0)}, {"sj", row.at(1)}}),
                     1);
        // The waiting list is reopened after the import and shows all four people.
        QCOMPARE(DemoDM->qwcx->recordCount(), 4);
        // The progress bar goes back to 0 once the import ends.
        QCOMPARE(fixture.form.pg1->value(), 0);
    }

    // A name longer than 50 characters is cut, and the closing message says how many were.
    void longNamesAreCutAndCounted()
    {
        ImportFixture fixture;
        // Fifty-one characters, one over the limit.
        const QString longName = QString(50, QChar(u'林')) + QStringLiteral("多");
        const QString path = fixture.sheet(QStringLiteral("long.xls"),
                                           {PersonsTitle, QJsonArray{longName}, QJsonArray{"张三"},
                                            QJsonArray{QString(50, QChar(u'王'))}, QJsonArray{QString(300, 'x')}});

        fixture.importPersons(path);

        // Two names were cut: the 51-character one and the 300-character one. The name of exactly
        // 50 characters is kept whole.
        QCOMPARE(fixture.prompts.messages(), QStringList{"导入成功！\n其中2个姓名超过50个字，只导入了前50个字。"});
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb where xm in (:a, :b, :c, :d)"),
                               {{"a", longName.left(50)}, {"b", "张三"}, {"c", QString(50, QChar(u'王'))},
                                {"d", QString(50, 'x')}}),
                 4);
        QCOMPARE(fixture.count(QStringLiteral("select max(length(xm)) from x_waitb")), 50);
    }

    // A missing time, non-time text and a time of day without a date all fall back to the pinned
    // moment.
    void personsWithoutTimesAddRowsEachImport()
    {
        ImportFixture fixture;
        const QString path = fixture.sheet(QStringLiteral("names.xls"), {PersonsTitle, QJsonArray{"张三"},
                                                                         QJsonArray{"李四", "不是时间"},
                                                                         QJsonArray{"王五", "9:30"}});

        fixture.importPersons(path);
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(14, 5, 0)));
        // Moving the clock by five minutes gives the second run different times, so its three rows
        // are added rather than matched: 3 + 3 = 6.
        fixture.importPersons(path);

        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb")), 6);
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb where sj = '2024-05-10 14:00:00'")), 3);
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb where sj = '2024-05-10 14:05:00'")), 3);
    }

    void personOnAnotherDayLandsOnThatDay()
    {
        ImportFixture fixture;
        const QString path = fixture.sheet(QStringLiteral("days.xls"),
                                           {PersonsTitle, QJsonArray{"张三", "2024-05-09 16:00:00"}, QJsonArray{"李四"}});

        // 张三's time is on the day before the pinned moment, so its drq follows that time.
        fixture.importPersons(path);

        QCOMPARE(fixture.data.scalar(QStringLiteral("select drq from x_waitb where xm = '张三'")).toString(),
                 QStringLiteral("2024-05-09"));
        // The waiting list shows only the pinned day, 2024-05-10, so only 李四 is listed.
        QCOMPARE(DemoDM->qwcx->recordCount(), 1);
        QCOMPARE(DemoDM->qwcx->fieldText(QStringLiteral("xm")), QStringLiteral("李四"));
    }

    void goodsImportReplacesNameAndModel()
    {
        ImportFixture fixture;
        // An existing product with the same name and model as the first sheet row, at price 10.
        fixture.data.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh) values('阿莫西林','0.25g','盒',10,'AMXL')"));
        // Shown so that the later check can prove the import closes the window.
        fixture.form.show();
        // The rows are: the same name and model with a numeric price, the same name with a new
        // model and a price as text, and a row with a null model, a padded unit and a price that
        // is not a number.
        const QString path = fixture.sheet(QStringLiteral("goods.xls"),
                                           {GoodsTitle, QJsonArray{"阿莫西林", "0.25g", "盒", 12.5},
                                            QJsonArray{"阿莫西林", "0.5g", "盒", "20"},
                                            QJsonArray{"板蓝根", QJsonValue(), " 包 ", "abc"}});

        fixture.importGoods(path);

        QCOMPARE(fixture.prompts.messages(), QStringList{QStringLiteral("导入成功！")});
        QVERIFY(!fixture.form.isVisible());
        // The first row replaces the existing product and the other two are added, which gives 3.
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_spmcb")), 3);
        QCOMPARE(fixture.data.scalar(QStringLiteral("select dj from x_spmcb where spmc = '阿莫西林' and xhgg = '0.25g'")).toDouble(), 12.5);
        // The iid is no longer 1, so the old row was removed and a new one inserted rather than
        // updated in place.
        QVERIFY(fixture.count(QStringLiteral("select iid from x_spmcb where spmc = '阿莫西林' and xhgg = '0.25g'")) != 1);
        QCOMPARE(fixture.data.scalar(QStringLiteral("select dj from x_spmcb where xhgg = '0.5g'")).toDouble(), 20.0);
        // The null model is stored as an empty text, the unit is trimmed, the non-numeric price
        // becomes 0, and pyzjh gets the pinyin initials of 板蓝根.
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_spmcb where spmc = '板蓝根' and xhgg = '' and "
                                              "dw = '包' and dj = 0 and pyzjh = 'BLG'")),
                 1);
        QCOMPARE(DemoDM->qsp->recordCount(), 3);
    }

    void titleOnlySheetImportsNothing_data()
    {
        QTest::addColumn<bool>("goods");
        QTest::newRow("persons") << false;
        QTest::newRow("goods") << true;
    }

    void titleOnlySheetImportsNothing()
    {
        QFETCH(bool, goods);
        ImportFixture fixture;
        // The QJsonValue wrapper makes a sheet of one row that holds the title. A bare array
        // inside the braces would just copy the title array and make each title its own row.
        const QString path = fixture.sheet(QStringLiteral("title.xls"), QJsonArray{QJsonValue(goods ? GoodsTitle : PersonsTitle)});

        goods ? fixture.importGoods(path) : fixture.importPersons(path);

        // An import with no data rows still reports success and stores nothing in either table.
        QCOMPARE(fixture.prompts.messages(), QStringList{QStringLiteral("导入成功！")});
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb")), 0);
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_spmcb")), 0);
    }

    void importStopsWhenRefused_data()
    {
        QTest::addColumn<bool>("answerNo");
        QTest::newRow("No to the question") << true;
        QTest::newRow("cancelled file choice") << false;
    }

    void importStopsWhenRefused()
    {
        QFETCH(bool, answerNo);
        ImportFixture fixture;
        // The refusal comes either at the question or, after Yes, at the file prompt.
        if (answerNo) {
            fixture.prompts.answerNo();
        } else {
            fixture.prompts.answerYes();
            fixture.prompts.answerCancel();
        }

        fixture.form.spSkinButton2->click();

        QVERIFY(fixture.prompts.messages().isEmpty());
        QCOMPARE(fixture.prompts.shown().first().text, QStringLiteral("您确定要导入人员姓名记录吗"));
        QCOMPARE(fixture.prompts.shown().first().caption, QStringLiteral("询问"));
        // No queued answer is left over, so in the cancel case the file prompt really was reached.
        QCOMPARE(fixture.prompts.pendingAnswers(), 0);
        // Refusing stops the import before the waiting list is opened.
        QVERIFY(!DemoDM->qwcx->isOpen());
    }

    void databaseRefusals_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("succeeds");
        // 李四's insert is refused, and the import goes on with the remaining rows and reports
        // success.
        QTest::newRow("refused insert is skipped")
            << QStringLiteral("create trigger refuse before insert on x_waitb when new.xm = '李四' "
                              "begin select raise(abort, 'refused'); end")
            << QStringList{"张三", "王五"} << true;
        // 李四 already exists at the same time, so the import must delete that row first. When the
        // delete is refused, the import stops after 张三, and 王五 is never stored.
        QTest::newRow("failing delete stops the import")
            << QStringLiteral("create trigger refuse before delete on x_waitb when old.xm = '李四' "
                              "begin select raise(abort, 'refused'); end")
            << QStringList{"张三", "李四"} << false;
    }

    void databaseRefusals()
    {
        QFETCH(QString, trigger);
        QFETCH(QStringList, names);
        QFETCH(bool, succeeds);
        ImportFixture fixture;
        // The delete only runs into the trigger when there is a row to replace.
        if (!succeeds)
            fixture.data.exec(QStringLiteral("insert into x_waitb(xm,drq,sj,zt) "
                                             "values('李四','2024-05-10','2024-05-10 10:00:00','否')"));
        fixture.data.exec(trigger);
        const QString path = fixture.sheet(QStringLiteral("refused.xls"),
                                           {PersonsTitle, QJsonArray{"张三", "2024-05-10 09:00:00"},
                                            QJsonArray{"李四", "2024-05-10 10:00:00"},
                                            QJsonArray{"王五", "2024-05-10 11:00:00"}});

        fixture.importPersons(path);

        // On failure the message carries the trigger's text instead of the success message.
        QCOMPARE(fixture.prompts.messages().contains(QStringLiteral("导入成功！")), succeeds);
        if (!succeeds)
            QVERIFY(fixture.prompts.messages().first().contains(QStringLiteral("refused")));
        QStringList stored;
        // Reuses the shared query to list the stored names, ordered by time.
        Query *rows = DemoDM->qcx;
        rows->setSql(QStringLiteral("select xm from x_waitb order by sj"));
        rows->open();
        for (int r = 0; r < rows->recordCount(); ++r)
            stored << rows->value(r, QStringLiteral("xm")).toString();
        QCOMPARE(stored, names);
    }

    void unreadableWorkbookReportsError()
    {
        ImportFixture fixture;
        const QString path = fixture.data.folder() + QStringLiteral("broken.xls");
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Plain comma-separated text under an .xls name, so the workbook reader cannot parse it.
        broken.write("姓名,登记时间\n张三,\n");
        broken.close();

        fixture.importPersons(path);

        // Exactly one message beginning with 无法读取Excel文件, and nothing is stored.
        QCOMPARE(fixture.prompts.messages().size(), 1);
        QVERIFY2(fixture.prompts.messages().first().startsWith(QStringLiteral("无法读取Excel文件")),
                 qPrintable(fixture.prompts.messages().first()));
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb")), 0);
    }

    void shippedTemplatesImport()
    {
        ImportFixture fixture;
        // KQR_SOURCE_DIR must be defined at build time and point to the source tree holding the
        // templates.
        const QString folder = QStringLiteral(KQR_SOURCE_DIR "/resources/导入模板/");

        fixture.importPersons(folder + QStringLiteral("人员姓名导入格式.xls"));
        fixture.importGoods(folder + QStringLiteral("导入商品信息格式.xls"));

        // Three rows whose times are either the two written in the persons template or the pinned
        // moment, which is used for a row without a time.
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_waitb where sj in "
                                              "('2024-01-02 08:30:00', '2024-01-02 08:45:00', '2024-05-10 14:00:00')")),
                 3);
        // All three goods from the template get a positive price and a non-empty unit.
        QCOMPARE(fixture.count(QStringLiteral("select count(*) from x_spmcb where dj > 0 and dw <> ''")), 3);
    }
};

// Creates the application object that the windows and grids need, then runs every private slot in
// declaration order.
QTEST_MAIN(TestExcel)
#include "tst_excel.moc"
