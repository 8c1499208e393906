#pragma once
#include "support/RecordingSound.h"
#include "support/RecordingSpeech.h"
#include "support/ScriptedPrompts.h"

#include <QString>

// What every helper of the stress run sets up alike: the shared program
// folder with a settings file of its own, the run's day, a chosen voice, and
// fakes for the prompts, the speech (returns at once) and the bell (off).
class StressSession {
public:
    StressSession(const QString &folder, const QString &programName, const QString &day);
    ~StressSession();

    StressSession(const StressSession &) = delete;
    StressSession &operator=(const StressSession &) = delete;

    // Reports what stopped the helper before its work began.
    void reportFatal(const QString &text) const;

    ScriptedPrompts prompts;
    RecordingSpeech speech;
    RecordingSound sound;
};
