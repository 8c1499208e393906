/*
 * Runs the announcer's loop over the queue table x_yyb and its "clear all" button. Each timeout of
 * tyy runs one poll between stopping and restarting the timer. A poll first finishes marking a row
 * already spoken, then checks the chosen voice and rate, reads today's oldest unspoken row, rings
 * the doorbell if chosen, speaks the row and marks it done. Every kind of failure is reported to
 * the window's problem notice under its own key and cleared there by the next success of the same
 * kind. Closing the window stops tyy through an event filter.
 */
#include "calling/AnnouncerLoop.h"

#include "calling/Speaking.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/HandlerWiring.h"
#include "core/MainWindow.h"
#include "core/ProblemNotice.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/SpeechEngine.h"

#include <QEvent>
#include <QTimer>

namespace {
// One key per kind of failure, so a success clears only its own notice and leaves the others
// standing.
const QString MarkProblem = QStringLiteral("mark");
const QString ReadProblem = QStringLiteral("read");
const QString SoundProblem = QStringLiteral("sound");
const QString VoiceProblem = QStringLiteral("voice");
const QString PollProblem = QStringLiteral("poll");
} // namespace

AnnouncerLoop::AnnouncerLoop(TFormmain &window) : QObject(&window), m_window(window)
{
    connect(window.tyy, &QTimer::timeout, this, [this] { runGuarded([this] { tyyTimer(); }); });
    connectClicked(window.BitBtn79, this, &AnnouncerLoop::BitBtn79Click);
    window.installEventFilter(this);
}

bool AnnouncerLoop::eventFilter(QObject *watched, QEvent *event)
{
    // The closing step disconnects the database; no poll may come after it.
    if (watched == &m_window && event->type() == QEvent::Close)
        m_window.tyy->stop();
    return QObject::eventFilter(watched, event);
}

void AnnouncerLoop::tyyTimer()
{
    // Stopped while the poll runs so that no tick falls inside a slow poll; it is started again
    // after the catch, so a failed poll still leads to the next one.
    m_window.tyy->stop();
    try {
        poll();
        // Cleared only when the poll returns without throwing; the other problem keys are handled
        // inside poll itself.
        clear(PollProblem);
    } catch (const std::exception &error) {
        report(PollProblem, errorText(error));
    }
    m_window.tyy->start();
}

void AnnouncerLoop::poll()
{
    // A row spoken but still unmarked blocks every new row; if marking fails again the poll ends
    // here, and the row is never spoken a second time.
    if (m_spokenRow != 0 && !markSpokenRow())
        return;
    // With no voice chosen the poll ends quietly, with no notice.
    if (GlobalSettings->VoiceName.isEmpty())
        return;
    const std::optional<Voice> voice = usableVoice();
    if (!voice)
        return;
    QueuedRow row;
    try {
        row = nextRow();
        clear(ReadProblem);
    } catch (const std::exception &error) {
        report(ReadProblem, QStringLiteral("读取语音记录出错：") + errorText(error));
        return;
    }
    if (row.id == 0)
        return;
    ringDoorbellIfChosen();
    try {
        SpeakText(voice->index, voice->rate, row.sentence);
        clear(SoundProblem);
    } catch (const SoundOutputError &error) {
        // Nothing can be heard now: the row waits until the sound is back.
        report(SoundProblem, QStringLiteral("无法播放声音：") + error.text());
        return;
    } catch (const std::exception &) {
        // This sentence alone cannot be spoken: it is given up so that the queue moves on.
    }
    // Stored before marking, so a failing mark leaves the id for the next poll to mark first; the
    // result is ignored because markSpokenRow has already reported the failure.
    m_spokenRow = row.id;
    markSpokenRow();
}

std::optional<AnnouncerLoop::Voice> AnnouncerLoop::usableVoice()
{
    // A negative index means the chosen name is not among ComboBox9's voices.
    const int index = voiceIndexOf(*m_window.ComboBox9, GlobalSettings->VoiceName);
    if (index < 0) {
        report(VoiceProblem, QStringLiteral("所选的语音库没有安装：") + GlobalSettings->VoiceName);
        return std::nullopt;
    }
    int rate = 0;
    try {
        rate = chosenVoiceRate();
    } catch (const std::exception &error) {
        report(VoiceProblem, QStringLiteral("语音播放速度无效：") + errorText(error));
        return std::nullopt;
    }
    // Both bounds are allowed; only a rate strictly outside them is refused.
    if (rate < SpeechEngine::MinRate || rate > SpeechEngine::MaxRate) {
        report(VoiceProblem, QStringLiteral("语音播放速度超出范围（%1 到 %2）：%3")
                                 .arg(SpeechEngine::MinRate)
                                 .arg(SpeechEngine::MaxRate)
                                 .arg(rate));
        return std::nullopt;
    }
    clear(VoiceProblem);
    return Voice{index, rate};
}

AnnouncerLoop::QueuedRow AnnouncerLoop::nextRow() const
{
    // The shared query is closed first so that its SQL and parameters can be replaced.
    Query *next = DemoDM->qyycx;
    next->close();
    // Only today's rows still flagged N; ordering by iid with limit 1 gives the oldest one.
    next->setSql(QStringLiteral("select * from x_yyb where drq= :t0 and bz= :t1  order by iid limit 1"));
    next->setParam(QStringLiteral("t0"), Clock::today());
    next->setParam(QStringLiteral("t1"), QStringLiteral("N"));
    next->open();
    next->first();
    if (next->isEmpty())
        return {};
    // An iid that does not convert to a number gives 0, which poll treats as no row.
    return {next->field(QStringLiteral("iid")).toInt(), next->fieldText(QStringLiteral("nr"))};
}

bool AnnouncerLoop::markSpokenRow()
{
    try {
        Query *update = DemoDM->qyyup;
        update->close();
        update->setSql(QStringLiteral("update x_yyb set bz= :t0  where iid= :t1"));
        update->setParam(QStringLiteral("t0"), QStringLiteral("Y"));
        update->setParam(QStringLiteral("t1"), m_spokenRow);
        update->execSql();
    } catch (const std::exception &error) {
        report(MarkProblem, QStringLiteral("已播放的语音记录无法标记，稍后重试：") + errorText(error));
        return false;
    }
    // The spoken row is forgotten only after the update has run without throwing.
    m_spokenRow = 0;
    clear(MarkProblem);
    return true;
}

void AnnouncerLoop::report(const QString &key, const QString &text) { m_window.problems->report(key, text); }

void AnnouncerLoop::clear(const QString &key) { m_window.problems->clear(key); }

void AnnouncerLoop::BitBtn79Click()
{
    // Answering no leaves the queue untouched.
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要清除所有语音记录吗？")))
        return;
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(QStringLiteral("delete from x_yyb   "));
    q->execSql();
    showMessage(QStringLiteral("清除成功！"));
}
