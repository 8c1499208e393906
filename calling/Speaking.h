#pragma once
#include <QString>

class QComboBox;
class TFormmain;

// Speaks the text with the voice at that index of the speech engine's list
// and the rate (-10 to 10), always at volume 100, and returns once it has
// been heard. Any failure is thrown to the caller (AppError).
void SpeakText(int voiceIndex, int rate, const QString &text);

// The position of the first item of the voice list equal to the voice name,
// letter case ignored; -1 when there is none.
int voiceIndexOf(const QComboBox &voiceList, const QString &voiceName);

// VoiceRate as a whole number, after setting it to "-2" in memory when it is
// empty. Throws AppError with the conversion error for any other text.
int chosenVoiceRate();

// Speaks the text with the chosen voice (VoiceName looked up in the window's
// voice list) and rate, as every speaking path does. Throws like SpeakText.
void speakWithChosenVoice(const TFormmain &window, const QString &text);

// Plays doorbell.wav from the program folder, synchronously, when
// DoorbellBeforeCall is "是". Never throws: a missing file plays a tone.
void ringDoorbellIfChosen();
