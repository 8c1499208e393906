#include "calling/SpeakLocally.h"

#include "calling/Speaking.h"
#include "core/Global.h"
#include "core/MainWindow.h"

#include <QSignalBlocker>

void speakLocally(TFormmain &window, const QString &sentence)
{
    {
        // Putting the chosen voice back is no choice of the user's: nothing is saved.
        const QSignalBlocker block(window.ComboBox9);
        window.ComboBox9->setEditText(GlobalSettings->VoiceName);
    }
    ringDoorbellIfChosen();
    speakWithChosenVoice(window, sentence);
}
