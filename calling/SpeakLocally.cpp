#include "calling/SpeakLocally.h"

#include "calling/Speaking.h"
#include "core/Global.h"
#include "core/MainWindow.h"

void speakLocally(TFormmain &window, const QString &sentence)
{
    // Putting the chosen voice back is no choice of the user's: nothing is saved.
    window.showVoiceName(GlobalSettings->VoiceName);
    ringDoorbellIfChosen();
    speakWithChosenVoice(window, sentence);
}
