#pragma once
#include "platform/ReplacingFile.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// A minimal BIFF2 worksheet writer: fixed start records, cell records one by
// one, the end record. Labels are GBK text.

// One worksheet file being written, from XlsOpen to XlsClose. It is written
// beside the file of its name, which it replaces only once complete: an
// export that fails or stops on the way leaves an older file as it was.
class XlsFile {
public:
    // Throws AppError when the file cannot be created.
    explicit XlsFile(const QString &fileName);

    void writeRecord(quint16 code, const QByteArray &data);
    // Puts the written file in place; throws AppError when a write failed.
    void finish();

private:
    QString m_fileName;
    ReplacingFile m_file;
};

using XlsHandle = std::unique_ptr<XlsFile>;

// The three attribute bytes every following cell record carries.
struct XlsCellAttributes {
    bool formulaHidden = false;
    bool notLocked = false;
    int formatIndex = 0; // 0..63
    int fontIndex = 0;   // 0..3
    int alignment = 0;   // 0..7
    bool leftBorder = false;
    bool rightBorder = false;
    bool topBorder = false;
    bool bottomBorder = false;
    bool shaded = false;
};

// Starts the file, resets the cell attributes to zero and writes BOF,
// FORMATCOUNT and the 21 built-in formats. Throws AppError when the file
// cannot be created.
XlsHandle XlsOpen(const QString &fileName);
void XlsWriteFormat(const XlsHandle &file, const QString &format);
// Texts longer than 255 GBK bytes are cut at a character boundary.
void XlsWriteLabel(const XlsHandle &file, quint16 row, quint16 column, const QString &text);
void XlsWriteInteger(const XlsHandle &file, quint16 row, quint16 column, quint16 value);
void XlsWriteNumber(const XlsHandle &file, quint16 row, quint16 column, double value);
void XlsSetCellAttributes(const XlsCellAttributes &attributes);
// Writes EOF and closes the file; the handle is empty afterwards. Throws
// AppError when the file could not be written completely.
void XlsClose(XlsHandle &file);

// Record limits of the format as written.
inline constexpr int XlsMaxLabelBytes = 255;
inline constexpr int XlsMaxRow = 65535;
