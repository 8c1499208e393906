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
    const QVariant firstRow = holdFirstInLine();
    if (!voiceChosen())
        return;
    logAndRemove(holder(), firstRow, [this] { queueCall(holder()); });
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
    setHolder(name);
    queueCall(holder());
}

void DeskVoiceTab::BitBtn65Click()
{
    speakWithChosenVoice(m_window, QStringLiteral("请林若川到药房1号窗口取药"));
}
