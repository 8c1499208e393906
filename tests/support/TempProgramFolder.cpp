/*
 * Points the program folder at a fresh temporary folder while the object lives, and clears the
 * path and program name again when it goes.
 */
#include "support/TempProgramFolder.h"

#include "platform/ProgramFolder.h"

TempProgramFolder::TempProgramFolder(const QString &programName)
{
    ProgramFolder::setPath(m_dir.path());
    ProgramFolder::setProgramName(programName);
}

TempProgramFolder::~TempProgramFolder()
{
    ProgramFolder::setPath(QString());
    ProgramFolder::setProgramName(QString());
}

QString TempProgramFolder::path() const { return m_dir.path() + QLatin1Char('/'); }
