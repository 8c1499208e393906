#include "calling/AnnouncerLoop.h"

#include "core/HandlerWiring.h"
#include "calling/Speaking.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QEvent>
#include <QTimer>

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
    m_window.tyy->stop();
    if (!GlobalSettings->VoiceName.isEmpty())
        announceNextRow();
    m_window.tyy->start();
}

void AnnouncerLoop::announceNextRow()
{
    int rowId = 0;
    try {
        Query *next = DemoDM->qyycx;
        next->close();
        next->setSql(QStringLiteral("select * from x_yyb where drq= :t0 and bz= :t1  order by iid limit 1"));
        next->setParam(QStringLiteral("t0"), Clock::today());
        next->setParam(QStringLiteral("t1"), QStringLiteral("N"));
        next->open();
        next->first();
        if (next->isEmpty())
            return;
        rowId = next->field(QStringLiteral("iid")).toInt();
        const QString sentence = next->fieldText(QStringLiteral("nr"));
        ringDoorbellIfChosen();
        speakWithChosenVoice(m_window, sentence);
        markDone(rowId);
    } catch (const std::exception &) {
        // Nobody watches the announcer: the row is given up so that the queue
        // moves on. Row id 0 (nothing read yet) matches no row.
        markDone(rowId);
    }
}

void AnnouncerLoop::markDone(int rowId)
{
    Query *update = DemoDM->qyyup;
    update->close();
    update->setSql(QStringLiteral("update x_yyb set bz= :t0  where iid= :t1"));
    update->setParam(QStringLiteral("t0"), QStringLiteral("Y"));
    update->setParam(QStringLiteral("t1"), rowId);
    update->execSql();
}

void AnnouncerLoop::BitBtn79Click()
{
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要清除所有语音记录吗？")))
        return;
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(QStringLiteral("delete from x_yyb   "));
    q->execSql();
    showMessage(QStringLiteral("清除成功！"));
}
