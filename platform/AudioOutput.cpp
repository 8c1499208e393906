#include "platform/AudioOutput.h"

#include "platform/Errors.h"

#include <pcaudiolib/audio.h>

namespace {

std::function<void()> firstWriteHook;

QString reason(audio_object *device, int error)
{
    return QString::fromLocal8Bit(audio_object_strerror(device, error));
}

} // namespace

AudioOutput::AudioOutput(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0 || channels > 255)
        throw AppError(QStringLiteral("声音格式无效：%1 Hz，%2 声道").arg(sampleRate).arg(channels));
    m_device = create_audio_device_object(nullptr, "kqr", "Voice calling");
    if (!m_device)
        throw AppError(QStringLiteral("找不到声音输出设备"));
    const int error = audio_object_open(m_device, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(sampleRate),
                                        static_cast<uint8_t>(channels));
    if (error != 0) {
        const QString text = QStringLiteral("无法打开声音输出设备：%1").arg(reason(m_device, error));
        audio_object_destroy(m_device);
        throw AppError(text);
    }
}

AudioOutput::~AudioOutput()
{
    audio_object_close(m_device);
    audio_object_destroy(m_device);
}

void AudioOutput::write(const int16_t *samples, std::size_t count)
{
    if (count == 0)
        return;
    if (!m_written) {
        m_written = true;
        if (firstWriteHook)
            firstWriteHook();
    }
    const int error = audio_object_write(m_device, samples, count * sizeof(int16_t));
    if (error != 0)
        throw AppError(QStringLiteral("声音输出失败：%1").arg(reason(m_device, error)));
}

void AudioOutput::drain()
{
    const int error = audio_object_drain(m_device);
    if (error != 0)
        throw AppError(QStringLiteral("声音输出失败：%1").arg(reason(m_device, error)));
}

void AudioOutput::play(const std::vector<int16_t> &samples, int sampleRate, int channels)
{
    AudioOutput output(sampleRate, channels);
    output.write(samples.data(), samples.size());
    output.drain();
}

void AudioOutput::setFirstWriteHook(std::function<void()> hook) { firstWriteHook = std::move(hook); }
