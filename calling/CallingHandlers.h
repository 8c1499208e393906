#pragma once

class TFormmain;

// Connects every handler of the announcer: the core's, the calling, log,
// voice, announcer-loop and tray handlers, then the sales and accounts ones.
void installAnnouncerHandlers(TFormmain &window);

// The calling handlers both programs share. A program that replaces some
// handlers creates its subclasses of CallActions or VoiceTab on the window
// first; the shared ones are made only where the window has none.
void installSharedCallingHandlers(TFormmain &window);
