#pragma once
#include <QString>
#include <functional>

class TFormmain;

// What one program adds to the shared start: its window class and the
// handlers it connects to the window's controls.
struct ProgramParts {
    QString applicationTitle;
    std::function<TFormmain *()> createMainWindow;
    // Creates the data module's users: handler objects owned by the window.
    std::function<void(TFormmain &)> installHandlers;
    // At most one such program per program folder (the announcer): a later
    // one tells the running one and ends (AnnouncerInstance), with status 0
    // once the running one has taken the message, 1 when it did not answer.
    bool onePerFolder = false;
    // The first show leaves activation where it is: started together with
    // the desk, the announcer must not put itself in front of the desk's login.
    bool firstShowWithoutActivating = false;
};

// The program entry shared by both programs: the application with Qt's texts
// in Chinese, the one-per-folder check, then runMainWindow. Returns the exit
// status.
int runProgram(int &argc, char **argv, const ProgramParts &parts);

// Settings, title, main window, data module, handlers, message loop, and the
// settings' final save. Returns the exit status: 0 when the program ended
// normally, also when nobody logged in at the desk.
int runMainWindow(const ProgramParts &parts);
