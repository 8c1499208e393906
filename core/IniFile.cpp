/*
 * Reads and writes keys of a GBK-encoded ini file. Each read parses the whole file again. Each
 * write reads the file, changes the lines in memory and replaces the file in one commit through
 * QSaveFile. Section and key names match without regard to case or surrounding spaces, and each
 * value is kept to a single line.
 */
#include "core/IniFile.h"

#include "platform/Errors.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

QStringList readLines(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as no lines, so reads return their defaults and a write
    // creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Gbk::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves one empty string at the end; dropping it keeps each rewrite from
    // adding another blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionLine(const QString &line) { return line.trimmed().startsWith(QLatin1Char('[')); }

bool isSection(const QString &line, const QString &section)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    // Text after the "]" is ignored, so "[ Judge ] x" matches the section "judge".
    return trimmed.mid(1, close - 1).trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index of the key's line inside the section starting after sectionLine, or -1.
qsizetype findKey(const QStringList &lines, qsizetype sectionLine, const QString &key)
{
    for (qsizetype i = sectionLine + 1; i < lines.size() && !isSectionLine(lines.at(i)); ++i) {
        const QString &line = lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" are skipped, blank lines and comments among them.
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype findSection(const QStringList &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isSection(lines.at(i), section))
            return i;
    return -1;
}

// A value is one line of the file: a line break in it would end the value
// and could start a section of its own.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Quotes are removed only when the value starts and ends with the same quote: "'a'" gives
        // a, while "'a" stays as it is.
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return value;
}

// Replaces the key's line, or appends it after the section's last non-blank
// line, or appends the section with it.
void setKey(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + oneLine(value);
    const qsizetype sectionLine = findSection(lines, section);
    if (sectionLine < 0) {
        // A section that is not found is added at the end of the file, followed by the entry.
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return;
    }
    const qsizetype keyLine = findKey(lines, sectionLine, key);
    if (keyLine >= 0) {
        lines[keyLine] = entry;
        return;
    }
    qsizetype insertAt = sectionLine + 1;
    // Blank lines at the end of the section stay after the new entry: with "[S]", "a=1" and a
    // blank line, insertAt becomes 2, so the entry goes in before the blank line.
    for (qsizetype i = sectionLine + 1; i < lines.size() && !isSectionLine(lines.at(i)); ++i)
        if (!lines.at(i).trimmed().isEmpty())
            insertAt = i + 1;
    lines.insert(insertAt, entry);
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringList lines = readLines(m_path);
    const qsizetype sectionLine = findSection(lines, section);
    if (sectionLine < 0)
        return defaultValue.left(MaxValueLength);
    const qsizetype keyLine = findKey(lines, sectionLine, key);
    if (keyLine < 0)
        return defaultValue.left(MaxValueLength);
    const QString &line = lines.at(keyLine);
    // The value is everything after the first "=", so a value may itself contain "=".
    return unquoted(line.mid(line.indexOf(QLatin1Char('=')) + 1)).left(MaxValueLength);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &entries)
{
    QStringList lines = readLines(m_path);
    for (const auto &[key, value] : entries)
        setKey(lines, section, key, value);

    QSaveFile file(m_path);
    // Unbuffered, a write that the disk cuts short shows in its result; a
    // buffered one is cut at commit, which still reports success.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok) {
        // Lines are joined with CRLF, and one more CRLF ends the file.
        const QByteArray bytes = Gbk::encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
        ok = file.write(bytes) == bytes.size() && file.commit();
    }
    // On any failure QSaveFile has not committed, so the old file stays as it was.
    if (!ok)
        throw AppError(QStringLiteral("Unable to write to ") + m_path);
}
