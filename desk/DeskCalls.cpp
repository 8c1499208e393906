/*
 * Carries out the desk's calls by writing sentences into x_yyb rather than speaking them. F2 takes
 * the first person still waiting inside one write transaction, then logs the call, queues it and
 * deletes that person's waiting row. F4 and the log menu queue a held or chosen name again. The
 * holder keeps the last name called, so a repeat reuses it.
 */
#include "desk/DeskCalls.h"

#include "calling/CallRecords.h"
#include "calling/Speaking.h"
#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "platform/Clock.h"

void DeskCallActions::queueCall(const QString &name)
{
    Query *q = DemoDM->qin;
    q->close();
    q->setSql(QStringLiteral("insert into x_yyb(nr,bz,drq)"));
    q->addSql(QStringLiteral(" values(:nr,:bz,:drq) "));
    q->setParam(QStringLiteral("nr"), CallRecords::callSentence(name));
    q->setParam(QStringLiteral("bz"), QStringLiteral("N"));
    q->setParam(QStringLiteral("drq"), Clock::today());
    q->execSql();
}

void DeskCallActions::N7Click()
{
    if (!waitingListHasRows())
        return;
    // The first row on screen is noted before the voice check and passed to firstStillWaiting,
    // which reads the rows inside the transaction.
    const QVariant shownFirst = holdFirstInLine();
    if (!voiceChosen())
        return;
    // Who is called is read in the call's own write transaction, so two
    // desks never take the same person.
    const auto called = inWriteTransaction([&] {
        const auto person = firstStillWaiting(shownFirst);
        if (person) {
            CallRecords::logCall(person->name);
            queueCall(person->name);
            CallRecords::deleteWaitingRow(person->iid);
        }
        return person;
    });
    // An empty result means the waiting list held nobody when the transaction read it, though rows
    // were shown before.
    if (!called) {
        tellNobodyWaits();
        return;
    }
    setHolder(called->name);
    reloadWaitingListKeepingDay();
}

void DeskCallActions::N9Click()
{
    if (!holderHasName())
        return;
    queueCall(holder());
}

void DeskCallActions::MenuItem4Click()
{
    if (!logListHasRows())
        return;
    if (!voiceChosen())
        return;
    const QString name = DemoDM->qpdcx->fieldText(QStringLiteral("pdhm"));
    if (!confirmCall(name))
        return;
    // The chosen log name becomes the holder first, so a later F4 repeats it.
    setHolder(name);
    queueCall(holder());
}

void DeskVoiceTab::BitBtn65Click()
{
    speakWithChosenVoice(m_window, QStringLiteral("请林若川到药房1号窗口取药"));
}
