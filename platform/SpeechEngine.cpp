/*
 * Drives espeak-ng for speechEngine(). The synthesiser is started once, in synchronous mode, with
 * a callback that appends each chunk of samples to the vector passed as user data to espeak_Synth.
 * synthesize therefore holds the whole utterance when espeak_Synth returns, and speak hands it to
 * AudioOutput as mono. Every call lists the installed voices afresh. Voice index, rate and volume
 * are all checked before any espeak setting changes, and every espeak error becomes an AppError.
 */
#include "platform/SpeechEngine.h"

#include "platform/AudioOutput.h"
#include "platform/Errors.h"

#include <espeak-ng/speak_lib.h>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int SlowestWpm = 80;
constexpr int FastestWpm = 390;

struct Voice {
    QString description;
    QByteArray identifier;
};

// Zero means not started; it is set only after initialisation and the callback registration
// succeed, so a failed start is retried on the next call.
int espeakSampleRate = 0;

int synthCallback(short *samples, int count, espeak_EVENT *events)
{
    // user_data is the pointer given as the last argument of espeak_Synth; returning 0 lets
    // synthesis go on.
    auto *out = static_cast<std::vector<int16_t> *>(events->user_data);
    if (samples && count > 0 && out)
        out->insert(out->end(), samples, samples + count);
    return 0;
}

// espeak-ng keeps one global synthesiser; it is started once, on first need,
// so that a program that never speaks never loads its data.
void startEspeak()
{
    if (espeakSampleRate > 0)
        return;
    // espeakINITIALIZE_DONT_EXIT makes missing data come back as a failed result instead of ending
    // the process.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        throw AppError(QStringLiteral("语音引擎无法启动（espeak-ng 数据缺失？）"));
    espeak_SetSynthCallback(synthCallback);
    espeakSampleRate = rate;
}

// The returned pointers die with the next listing, so the texts are copied.
std::vector<Voice> installedVoices()
{
    startEspeak();
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    if (!list)
        throw AppError(QStringLiteral("无法读取已安装的语音库"));
    std::vector<Voice> voices;
    // espeak_ListVoices ends its array with a null pointer.
    for (; *list; ++list)
        voices.push_back({QString::fromUtf8((*list)->name), QByteArray((*list)->identifier)});
    return voices;
}

void checkSetting(espeak_ERROR result)
{
    if (result != EE_OK)
        throw AppError(QStringLiteral("语音引擎设置失败（错误 %1）").arg(int(result)));
}

// Constructing it touches no espeak-ng state; that waits for the first call.
EspeakSpeechEngine espeakEngine;
SpeechEngine *current = &espeakEngine;

} // namespace

int EspeakSpeechEngine::wordsPerMinute(int rate)
{
    if (rate < MinRate || rate > MaxRate)
        throw AppError(QStringLiteral("语音播放速度超出范围（%1 到 %2）：%3").arg(MinRate).arg(MaxRate).arg(rate));
    // Negative rates move toward 80 and positive ones toward 390, each in 10 steps from
    // espeakRATE_NORMAL (175 per the header). For rate -5: 175 + lround(-95 × 5 / 10) = 175 - 48 =
    // 127; for rate 10: 175 + 215 = 390.
    const int end = rate < 0 ? SlowestWpm : FastestWpm;
    const int steps = rate < 0 ? -MinRate : MaxRate;
    return espeakRATE_NORMAL + int(std::lround(double(end - espeakRATE_NORMAL) * std::abs(rate) / steps));
}

QStringList EspeakSpeechEngine::voiceDescriptions()
{
    QStringList descriptions;
    for (const Voice &voice : installedVoices())
        descriptions << voice.description;
    return descriptions;
}

std::vector<int16_t> EspeakSpeechEngine::synthesize(int voiceIndex, int rate, int volume, const QString &text,
                                                    int *sampleRate)
{
    const std::vector<Voice> voices = installedVoices();
    if (voiceIndex < 0 || voiceIndex >= int(voices.size()))
        throw AppError(QStringLiteral("所选的语音库不存在"));
    const int wpm = wordsPerMinute(rate);
    if (volume < 0 || volume > 100)
        throw AppError(QStringLiteral("音量超出范围（0 到 100）：%1").arg(volume));

    checkSetting(espeak_SetVoiceByName(voices[voiceIndex].identifier.constData()));
    checkSetting(espeak_SetParameter(espeakRATE, wpm, 0));
    checkSetting(espeak_SetParameter(espeakVOLUME, volume, 0));

    // Plain text only: no markup or phoneme codes, whatever a name contains.
    const QByteArray utf8 = text.toUtf8();
    std::vector<int16_t> samples;
    // The length includes the terminating NUL. The samples vector is the user data that
    // synthCallback fills.
    const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &samples);
    if (result != EE_OK)
        throw AppError(QStringLiteral("语音合成失败（错误 %1）").arg(int(result)));
    // sampleRate may be null when the caller needs only the samples.
    if (sampleRate)
        *sampleRate = espeakSampleRate;
    return samples;
}

void EspeakSpeechEngine::speak(int voiceIndex, int rate, int volume, const QString &text)
{
    int sampleRate = 0;
    const std::vector<int16_t> samples = synthesize(voiceIndex, rate, volume, text, &sampleRate);
    AudioOutput::play(samples, sampleRate, 1);
}

SpeechEngine &speechEngine() { return *current; }

void setSpeechEngine(SpeechEngine *replacement) { current = replacement ? replacement : &espeakEngine; }
