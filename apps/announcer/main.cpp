/*
 * Fills a ProgramParts with the announcer's title, window factory and handler installer, turns on
 * onePerFolder and firstShowWithoutActivating, and hands it to runProgram.
 */
#include "calling/CallingHandlers.h"
#include "core/MainWindow.h"
#include "core/ProgramRun.h"

int main(int argc, char **argv)
{
    ProgramParts parts;
    parts.applicationTitle = TFormmain::AnnouncerTitle;
    parts.createMainWindow = [] { return new TFormmain(ProgramKind::Announcer); };
    parts.installHandlers = installAnnouncerHandlers;
    parts.onePerFolder = true;
    parts.firstShowWithoutActivating = true;
    return runProgram(argc, argv, parts);
}
