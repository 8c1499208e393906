#include "platform/ReportName.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {
// Linux takes 255 bytes in a name; a Chinese character is three of them.
constexpr qsizetype MaxNameBytes = 200;
const QString Fallback = QStringLiteral("报表");
} // namespace

namespace ReportName {

QString titleOf(const QString &templateText, const QString &fallback)
{
    static const QRegularExpression title(QStringLiteral("<title\\b[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(templateText);
    QString text = match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText() : QString();
    static const QRegularExpression bracket(QStringLiteral("[（(]"));
    const qsizetype at = text.indexOf(bracket);
    if (at >= 0)
        text.truncate(at);
    text = text.simplified();
    return text.isEmpty() ? fallback : text;
}

QString documentName(const QString &title, const QStringList &keys)
{
    QStringList parts{title};
    for (const QString &key : keys)
        if (!key.trimmed().isEmpty())
            parts << key.trimmed();
    return parts.join(QLatin1Char('_'));
}

QString safeFileName(const QString &name)
{
    const auto illegal = [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("\\/:*?\"<>|").contains(c);
    };
    // Every character takes at least a byte: past the leading spaces and
    // dots, what lies beyond the longest name is cut unread.
    qsizetype start = 0;
    while (start < name.size() && !illegal(name.at(start)) && (name.at(start).isSpace() || name.at(start) == u'.'))
        ++start;
    const QStringView kept = QStringView(name).mid(start, MaxNameBytes + 1);
    QString safe;
    safe.reserve(kept.size());
    for (const QChar c : kept)
        safe += illegal(c) ? QLatin1Char('_') : c;
    static const QRegularExpression ends(QStringLiteral("^[\\s.]+|[\\s.]+$"));
    safe.remove(ends);
    while (safe.toUtf8().size() > MaxNameBytes)
        safe.chop(1);
    // A cut may leave a lone half of a character pair or a dot at the end.
    if (!safe.isEmpty() && safe.back().isHighSurrogate())
        safe.chop(1);
    safe.remove(ends);
    return safe.isEmpty() ? Fallback : safe;
}

} // namespace ReportName
