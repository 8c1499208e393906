/*
 * Hands runProgram the desk title, a factory for a DeskMainWindow given RunLogin, and the desk
 * handler installer; the other ProgramParts fields keep their defaults.
 */
#include "core/ProgramRun.h"
#include "core/dl.h"
#include "desk/DeskHandlers.h"
#include "desk/DeskMainWindow.h"

int main(int argc, char **argv)
{
    ProgramParts parts;
    parts.applicationTitle = TFormmain::DeskTitle;
    parts.createMainWindow = [] { return new DeskMainWindow(RunLogin); };
    parts.installHandlers = installDeskHandlers;
    return runProgram(argc, argv, parts);
}
