#pragma once

class TFormmain;

// Connects every handler of the announcer: the core's, then the calling,
// log, voice, announcer-loop and tray handlers.
void installAnnouncerHandlers(TFormmain &window);

// The calling handlers both programs share (the desk installs its own
// versions of the few it replaces after these).
void installSharedCallingHandlers(TFormmain &window);
