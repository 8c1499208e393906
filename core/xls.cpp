/*
 * Writes a BIFF2 worksheet as a stream of records, each a 16-bit code, a 16-bit body length and
 * the body, all little-endian. XlsOpen creates the XlsFile and writes the fixed start records,
 * each cell writer adds one record headed by row, column and three attribute bytes, and XlsClose
 * writes the end record and puts the file in place. The attribute bytes come from the shared
 * cellAttributes, so XlsSetCellAttributes affects every later cell until the next XlsOpen resets
 * them.
 */
#include "core/xls.h"

#include "platform/Errors.h"
#include "platform/Gbk.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr quint16 RecordInteger = 0x0002;
constexpr quint16 RecordNumber = 0x0003;
constexpr quint16 RecordLabel = 0x0004;
constexpr quint16 RecordBof = 0x0009;
constexpr quint16 RecordEof = 0x000A;
constexpr quint16 RecordFormat = 0x001E;
constexpr quint16 RecordFormatCount = 0x001F;

constexpr quint16 BiffVersion2 = 5;
constexpr quint16 WorksheetStream = 0x0010;

// The built-in number formats, in the order their indexes refer to them.
const char *const BuiltInFormats[] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    R"x(/"$/"#,##0_);//(/"$/"#,##0//))x",
    R"x(/"$/"#,##0_);[Red]//(/"$/"#,##0//))x",
    R"x(/"$/"#,##0.00_);//(/"$/"#,##0.00//))x",
    R"x(/"$/"#,##0.00_);[Red]//(/"$/"#,##0.00//))x",
    "0%",
    "0.00%",
    "0.00E+00",
    "m/d/yy",
    "d//-mmm//-yy",
    "d//-mmm",
    "mmm//-yy",
    "h:mm// AM/PM",
    "h:mm:ss// AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy// h:mm",
};

// Writer-wide, like the format's own defaults: set by XlsSetCellAttributes,
// reset by XlsOpen.
std::array<char, 3> cellAttributes{};

void appendUInt16(QByteArray &data, quint16 value)
{
    // Low byte first, whatever the host's byte order.
    data.append(char(value & 0xFF));
    data.append(char(value >> 8));
}

// Row, column and the attribute bytes that open every cell record.
QByteArray cellHeader(quint16 row, quint16 column, qsizetype extra)
{
    QByteArray data;
    // Seven header bytes: row, column and the three attribute bytes.
    data.reserve(7 + extra);
    appendUInt16(data, row);
    appendUInt16(data, column);
    data.append(cellAttributes.data(), qsizetype(cellAttributes.size()));
    return data;
}

// The length byte and the bytes of a text, cut to what one byte can count.
QByteArray shortText(const QString &text)
{
    // ASCII is the same in GBK, and most cells of a list are ASCII.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QByteArray bytes = ascii ? text.toLatin1() : Gbk::encode(text);
    // An over-long text is cut by characters and then encoded again, so no GBK character is split.
    if (bytes.size() > XlsMaxLabelBytes)
        bytes = Gbk::encode(Gbk::truncateToBytes(text, XlsMaxLabelBytes));
    QByteArray data;
    data.reserve(bytes.size() + 1);
    // The body is at most 255 bytes here, so its length fits in the one byte.
    data.append(char(bytes.size()));
    data.append(bytes);
    return data;
}

} // namespace

XlsFile::XlsFile(const QString &fileName) : m_fileName(fileName), m_file(fileName)
{
    if (!m_file.open())
        throw AppError(m_file.refusal(QStringLiteral("无法创建文件\"%1\"。").arg(QDir::toNativeSeparators(fileName))));
}

void XlsFile::writeRecord(quint16 code, const QByteArray &data)
{
    QByteArray record;
    record.reserve(4 + data.size());
    appendUInt16(record, code);
    appendUInt16(record, quint16(data.size()));
    record.append(data);
    m_file.device().write(record);
}

void XlsFile::finish()
{
    if (!m_file.replace())
        throw AppError(QStringLiteral("写入文件\"%1\"失败。").arg(QDir::toNativeSeparators(m_fileName)));
}

XlsHandle XlsOpen(const QString &fileName)
{
    auto file = std::make_unique<XlsFile>(fileName);
    // Cleared before any cell, so attributes set for an earlier export do not carry over.
    cellAttributes.fill(0);
    QByteArray bof;
    appendUInt16(bof, BiffVersion2);
    appendUInt16(bof, WorksheetStream);
    file->writeRecord(RecordBof, bof);
    QByteArray count;
    appendUInt16(count, quint16(std::size(BuiltInFormats)));
    file->writeRecord(RecordFormatCount, count);
    for (const char *format : BuiltInFormats)
        XlsWriteFormat(file, QString::fromLatin1(format));
    return file;
}

void XlsWriteFormat(const XlsHandle &file, const QString &format)
{
    file->writeRecord(RecordFormat, shortText(format));
}

void XlsWriteLabel(const XlsHandle &file, quint16 row, quint16 column, const QString &text)
{
    const QByteArray body = shortText(text);
    QByteArray data = cellHeader(row, column, body.size());
    data.append(body);
    file->writeRecord(RecordLabel, data);
}

void XlsWriteInteger(const XlsHandle &file, quint16 row, quint16 column, quint16 value)
{
    // The body holds only a 16-bit unsigned value; XlsWriteNumber takes doubles.
    QByteArray data = cellHeader(row, column, 2);
    appendUInt16(data, value);
    file->writeRecord(RecordInteger, data);
}

void XlsWriteNumber(const XlsHandle &file, quint16 row, quint16 column, double value)
{
    QByteArray data = cellHeader(row, column, 8);
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof value);
    // memcpy reads the double's bit pattern without breaking aliasing rules, and the loop then
    // writes it low byte first.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        data.append(char((bits >> (8 * i)) & 0xFF));
    file->writeRecord(RecordNumber, data);
}

void XlsSetCellAttributes(const XlsCellAttributes &a)
{
    cellAttributes[0] = char((a.formulaHidden ? 0x80 : 0) | (a.notLocked ? 0x40 : 0));
    // The masks keep each field in its bits, six for the format index and two for the font.
    // Example: formatIndex 2 with fontIndex 1 gives 0x02 | 0x40 = 0x42.
    cellAttributes[1] = char((a.formatIndex & 0x3F) | ((a.fontIndex & 0x03) << 6));
    cellAttributes[2] = char((a.alignment & 0x07) | (a.leftBorder ? 0x08 : 0) | (a.rightBorder ? 0x10 : 0)
                             | (a.topBorder ? 0x20 : 0) | (a.bottomBorder ? 0x40 : 0) | (a.shaded ? 0x80 : 0));
}

void XlsClose(XlsHandle &file)
{
    file->writeRecord(RecordEof, QByteArray());
    // Moving out first leaves the caller's handle empty even when finish throws, and the file
    // object is destroyed on leaving either way.
    XlsHandle closing = std::move(file);
    closing->finish();
}
