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
};

// The program entry shared by both programs: settings, title, main window,
// data module, handlers, message loop, and the settings' final save.
int runProgram(int &argc, char **argv, const ProgramParts &parts);
