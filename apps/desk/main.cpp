#include "core/MainWindow.h"
#include "core/ProgramRun.h"

int main(int argc, char **argv)
{
    ProgramParts parts;
    parts.applicationTitle = TFormmain::DeskTitle;
    parts.createMainWindow = [] { return new TFormmain(ProgramKind::Desk); };
    return runProgram(argc, argv, parts);
}
