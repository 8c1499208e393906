#include "support/SinkRecording.h"

#include <QtTest>
#include <cmath>
#include <cstring>

bool pulseServerReachable()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

SinkRecording::SinkRecording()
{
    m_recorder.start(QStringLiteral("parecord"),
                     {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                      QStringLiteral("--rate=%1").arg(Rate), QStringLiteral("--latency-msec=20")});
    m_started = m_recorder.waitForStarted(5000);
    QTest::qWait(400); // until the stream is connected
}

std::vector<int16_t> SinkRecording::stop()
{
    QTest::qWait(400);
    m_recorder.terminate();
    m_recorder.waitForFinished(5000);
    const QByteArray bytes = m_recorder.readAllStandardOutput();
    std::vector<int16_t> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

double audibleSeconds(const std::vector<int16_t> &samples, int sampleRate)
{
    const std::size_t window = std::size_t(sampleRate) / 20;
    int audible = 0;
    for (std::size_t from = 0; from + window <= samples.size(); from += window) {
        double sum = 0;
        for (std::size_t i = from; i < from + window; ++i)
            sum += double(samples[i]) * samples[i];
        audible += std::sqrt(sum / double(window)) > 300 ? 1 : 0;
    }
    return audible * 0.05;
}
