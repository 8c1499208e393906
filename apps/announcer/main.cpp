#include "core/MainWindow.h"
#include "core/ProgramRun.h"

int main(int argc, char **argv)
{
    ProgramParts parts;
    parts.applicationTitle = TFormmain::AnnouncerTitle;
    parts.createMainWindow = [] { return new TFormmain(ProgramKind::Announcer); };
    return runProgram(argc, argv, parts);
}
