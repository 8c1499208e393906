/*
 * Converts between QString and GBK bytes with Qt's encoder and decoder, made anew for each call,
 * and measures and cuts text by its GBK length.
 */
#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

qsizetype byteLength(const QString &text) { return encode(text).size(); }

QString truncateToBytes(const QString &text, qsizetype maxBytes)
{
    QString kept;
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured as one piece, so it is never split. With maxBytes 3, "a中b"
        // keeps "a中" (1 + 2 bytes), and the loop stops at the first piece that does not fit.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, step);
        const qsizetype bytes = byteLength(piece);
        if (used + bytes > maxBytes)
            break;
        kept += piece;
        used += bytes;
        i += step;
    }
    return kept;
}

} // namespace Gbk
