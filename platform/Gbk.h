#pragma once
#include <QByteArray>
#include <QString>

// Text in the GBK code page, as the settings file, the Excel files and
// several length rules count it.
namespace Gbk {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// Length of the text in GBK bytes.
qsizetype byteLength(const QString &text);
// The longest leading part of the text that fits in maxBytes GBK bytes,
// cut only between characters.
QString truncateToBytes(const QString &text, qsizetype maxBytes);
}
