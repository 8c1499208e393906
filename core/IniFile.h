#pragma once
#include <QList>
#include <QPair>
#include <QString>

// A settings file in the GBK code page with the rules of the classic profile
// functions: section and key names compared without regard to case, values
// trimmed, a key present with an empty value read as empty, and each write
// replacing or appending one key while the rest of the file stays as it was.
class IniFile {
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    // At most 2047 characters come back.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A line break in the value is stored as a blank. Throws AppError
    // "Unable to write to <path>" when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    // The same for many keys at once, in one rewrite of the file: a failure
    // leaves the file as it was.
    void writeStrings(const QString &section, const QList<QPair<QString, QString>> &entries);

    static constexpr int MaxValueLength = 2047;

private:
    QString m_path;
};
