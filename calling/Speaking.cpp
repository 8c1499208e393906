/*
 * Turns the voice settings into speech. speakWithChosenVoice looks VoiceName up in the window's
 * voice box to get an index, reads the rate from VoiceRate and hands both to SpeakText, which
 * always speaks at full volume. ringDoorbellIfChosen stands apart, so a caller rings the bell
 * first when it wants one.
 */
#include "calling/Speaking.h"

#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Errors.h"
#include "platform/ProgramFolder.h"
#include "platform/SoundPlayer.h"
#include "platform/NumberText.h"
#include "platform/SpeechEngine.h"

#include <QComboBox>

namespace {
constexpr int FullVolume = 100;
}

void SpeakText(int voiceIndex, int rate, const QString &text)
{
    speechEngine().speak(voiceIndex, rate, FullVolume, text);
}

int voiceIndexOf(const QComboBox &voiceList, const QString &voiceName)
{
    for (int i = 0; i < voiceList.count(); ++i)
        if (voiceList.itemText(i).compare(voiceName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int chosenVoiceRate()
{
    // A reference, so an empty rate is replaced by "-2" in the settings in memory; nothing is
    // saved here.
    QString &rateText = GlobalSettings->VoiceRate;
    if (rateText.isEmpty())
        rateText = QStringLiteral("-2");
    return NumberText::toInteger(rateText);
}

void speakWithChosenVoice(const TFormmain &window, const QString &text)
{
    const int voiceIndex = voiceIndexOf(*window.ComboBox9, GlobalSettings->VoiceName);
    SpeakText(voiceIndex, chosenVoiceRate(), text);
}

void ringDoorbellIfChosen()
{
    if (GlobalSettings->DoorbellBeforeCall == QStringLiteral("是"))
        soundPlayer().playFile(ProgramFolder::path() + QStringLiteral("doorbell.wav"));
}
