#pragma once

class TFormmain;

// Connects every handler of the desk: the core's, the shared calling
// handlers, then the desk's own versions.
void installDeskHandlers(TFormmain &window);
