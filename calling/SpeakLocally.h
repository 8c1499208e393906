#pragma once
#include <QString>

class TFormmain;

// Speaks a call sentence at this computer: the chosen voice back into the
// voice box, the door bell when configured, then the sentence with the
// configured voice and rate. Throws AppError when the speaking fails; the
// bell may have sounded by then.
void speakLocally(TFormmain &window, const QString &sentence);
