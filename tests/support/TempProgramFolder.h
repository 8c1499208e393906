#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test; the program folder points at it while
// the object lives.
class TempProgramFolder {
public:
    explicit TempProgramFolder(const QString &programName = QStringLiteral("Vocamo"));
    ~TempProgramFolder();

    // The folder, ending with "/".
    QString path() const;
    QString file(const QString &name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};
