#pragma once
#include <QString>

// Where the programs keep what lies "in the program folder": settings file,
// database, backups, report templates, doorbell.wav. Tests point it elsewhere.
class ProgramFolder {
public:
    // The folder, always ending with "/".
    static QString path();
    static void setPath(const QString &folder);
    // The executable's file name, from which the settings file is named.
    static QString programName();
    static void setProgramName(const QString &name);
};
