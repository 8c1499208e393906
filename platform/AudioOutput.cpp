/*
 * Plays 16-bit samples through pcaudiolib. Each AudioOutput opens one device object for a given
 * rate and channel count, then writes, drains and closes it. Each successful open also keeps a
 * single process-wide PulseAudio stream alive. That stream is corked and asks for 100 ms of
 * latency, so later plays do not wait out the sink's long buffer. It is rebuilt once its server
 * has gone away. An optional global hook fires just before each output's first write.
 */
#include "platform/AudioOutput.h"

#include "platform/Errors.h"

#include <pcaudiolib/audio.h>
#include <pulse/context.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <memory>
#include <mutex>

namespace {

// Shared by every output; set through setFirstWriteHook.
std::function<void()> firstWriteHook;

const char *const ApplicationName = "kqr";
const char *const StreamName = "Voice calling";

QString reason(audio_object *device, int error)
{
    return QString::fromLocal8Bit(audio_object_strerror(device, error));
}

// A sink that no stream asks for a short latency renders up to two seconds
// ahead, and PulseAudio's null sink keeps that silence when a new stream
// arrives: every play waited about 2 s for it in write and drain. A corked
// stream of ours, left connected, keeps the sink at a short latency between
// plays, so only a play that finds the sink idle (a program's first) still
// waits. Corked, it lets an idle device suspend. Any format does: only the
// latency it asks for counts.
class LatencyHold {
public:
    // Connects the hold unless one is connected; failing is harmless.
    static void keep()
    {
        // Function-local statics give one hold per process. The mutex is held through connect, so
        // outputs opening at the same time build only one hold.
        static std::mutex mutex;
        static std::unique_ptr<LatencyHold> hold;
        const std::lock_guard lock(mutex);
        if (hold && hold->connected())
            return;
        // The new hold is built before the assignment destroys the dead one, disconnecting its
        // stream and stopping its loop.
        hold = std::make_unique<LatencyHold>();
        // A failed connect drops the hold, so the next output's open tries again.
        if (!hold->connect())
            hold.reset();
    }

    ~LatencyHold()
    {
        // m_loop is null only when pa_threaded_mainloop_new failed, and then nothing else was
        // made.
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream) {
            // Callbacks are cleared first, so the teardown's state changes no longer call wake.
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        // The loop must be unlocked before it is stopped, because pa_threaded_mainloop_stop waits
        // for the loop thread, which needs the lock.
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

private:
    static void wake(pa_threaded_mainloop *loop) { pa_threaded_mainloop_signal(loop, 0); }

    static constexpr pa_sample_spec Format{PA_SAMPLE_S16LE, 22050, 1};
    static constexpr pa_usec_t Latency = 100 * PA_USEC_PER_MSEC;

    bool connect()
    {
        m_loop = pa_threaded_mainloop_new();
        // A loop that fails to start is still freed by the destructor, because m_loop stays set.
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0)
            return false;
        pa_threaded_mainloop_lock(m_loop);
        // Both waits run with the loop locked. pa_threaded_mainloop_wait releases the lock while
        // it waits, which lets the loop thread run the state callbacks.
        const bool ready = connectContext() && connectStream();
        pa_threaded_mainloop_unlock(m_loop);
        return ready;
    }

    bool connectContext()
    {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), ApplicationName);
        if (!m_context)
            return false;
        pa_context_set_state_callback(
            m_context, [](pa_context *, void *loop) { wake(static_cast<pa_threaded_mainloop *>(loop)); }, m_loop);
        // With PA_CONTEXT_NOAUTOSPAWN and no server running, the connect fails instead of starting
        // a server.
        return pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
            && waitUntilReady([this] { return pa_context_get_state(m_context); }, PA_CONTEXT_READY, PA_CONTEXT_IS_GOOD);
    }

    bool connectStream()
    {
        m_stream = pa_stream_new(m_context, StreamName, &Format, nullptr);
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(
            m_stream, [](pa_stream *, void *loop) { wake(static_cast<pa_threaded_mainloop *>(loop)); }, m_loop);
        pa_buffer_attr attributes;
        // uint32_t(-1) leaves these values to the server.
        attributes.maxlength = attributes.prebuf = attributes.minreq = attributes.fragsize = uint32_t(-1);
        // 100 ms of 22050 Hz mono S16LE is 2205 frames of 2 bytes each, giving a tlength of 4410
        // bytes.
        attributes.tlength = uint32_t(pa_usec_to_bytes(Latency, &Format));
        // START_CORKED keeps the stream silent; ADJUST_LATENCY has the server size the sink's
        // latency from tlength.
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        return pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) >= 0
            && waitUntilReady([this] { return pa_stream_get_state(m_stream); }, PA_STREAM_READY, PA_STREAM_IS_GOOD);
    }

    // With the loop locked: true once ready, false once failed.
    template <typename State, typename Current>
    bool waitUntilReady(Current current, State ready, int (*good)(State))
    {
        // Each state change signals the loop through wake and the state is read again. A state
        // that is no longer good, such as failed or terminated, ends the wait with false.
        for (State state = current(); state != ready; state = current()) {
            if (!good(state))
                return false;
            pa_threaded_mainloop_wait(m_loop);
        }
        return true;
    }

    // False once the server has gone away, so that the next play reconnects.
    bool connected()
    {
        pa_threaded_mainloop_lock(m_loop);
        // Called only on a hold whose connect succeeded, because keep drops failed ones, so both
        // pointers are set.
        const bool ready = pa_context_get_state(m_context) == PA_CONTEXT_READY
            && pa_stream_get_state(m_stream) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(m_loop);
        return ready;
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};

} // namespace

bool AudioOutput::formatPlayable(int sampleRate, int channels)
{
    // Rejects values the casts below would truncate. PulseAudio's own check then decides before
    // any call that could abort.
    if (sampleRate <= 0 || channels <= 0 || channels > 255)
        return false;
    const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(sampleRate), uint8_t(channels)};
    return pa_sample_spec_valid(&format) != 0;
}

AudioOutput::AudioOutput(int sampleRate, int channels)
{
    if (!formatPlayable(sampleRate, channels))
        throw AppError(QStringLiteral("声音格式无效：%1 Hz，%2 声道").arg(sampleRate).arg(channels));
    // No device name is given, so the default output is used.
    m_device = create_audio_device_object(nullptr, ApplicationName, StreamName);
    if (!m_device)
        throw SoundOutputError(QStringLiteral("找不到声音输出设备"));
    const int error = audio_object_open(m_device, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(sampleRate),
                                        static_cast<uint8_t>(channels));
    if (error != 0) {
        const QString text = QStringLiteral("无法打开声音输出设备：%1").arg(reason(m_device, error));
        // Destroyed here, because the destructor does not run when the constructor throws.
        audio_object_destroy(m_device);
        throw SoundOutputError(text);
    }
    // Runs on every successful open; keep returns at once while the hold is still connected.
    LatencyHold::keep();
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
    // The hook runs once per output, before its first non-empty write.
    if (!m_written) {
        m_written = true;
        if (firstWriteHook)
            firstWriteHook();
    }
    // count is in samples and pcaudiolib takes bytes: 1000 samples become 2000 bytes.
    const int error = audio_object_write(m_device, samples, count * sizeof(int16_t));
    if (error != 0)
        throw SoundOutputError(QStringLiteral("声音输出失败：%1").arg(reason(m_device, error)));
}

void AudioOutput::drain()
{
    const int error = audio_object_drain(m_device);
    if (error != 0)
        throw SoundOutputError(QStringLiteral("声音输出失败：%1").arg(reason(m_device, error)));
}

void AudioOutput::play(const std::vector<int16_t> &samples, int sampleRate, int channels)
{
    // The output's destructor closes it even when write or drain throws.
    AudioOutput output(sampleRate, channels);
    output.write(samples.data(), samples.size());
    output.drain();
}

void AudioOutput::setFirstWriteHook(std::function<void()> hook) { firstWriteHook = std::move(hook); }
