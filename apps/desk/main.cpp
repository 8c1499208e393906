#include "desk/DeskHandlers.h"
#include "core/MainWindow.h"
#include "core/ProgramRun.h"

int main(int argc, char **argv)
{
    ProgramParts parts;
    parts.applicationTitle = TFormmain::DeskTitle;
    parts.createMainWindow = [] { return new TFormmain(ProgramKind::Desk); };
    parts.installHandlers = installDeskHandlers;
    return runProgram(argc, argv, parts);
}
