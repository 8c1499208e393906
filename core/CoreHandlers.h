#pragma once

class TFormmain;

// Connects the application core's handlers (operators, settings, backup,
// clean-up, support window) to the window's controls. Both programs.
void installCoreHandlers(TFormmain &window);
