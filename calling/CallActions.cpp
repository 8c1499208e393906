/*
 * Connects the calling menu items and buttons to actions that call waiting people aloud on this
 * machine. The sequential call and the chosen call pick a person and claim them with ClaimedCall
 * inside a single write transaction. They then speak the name and settle the claim. When the
 * speaking fails, the claim goes to PendingGiveBacks, and its givenBack signal reloads the waiting
 * list. The other actions call the next queue number, repeat the last call, call a name typed into
 * a dialog or repeat a logged number. The edit epdhm holds the name or number most recently
 * called, and the repeat actions rely on it.
 */
#include "calling/CallActions.h"

#include "calling/CallRecords.h"
#include "calling/ClaimedCall.h"
#include "calling/PendingGiveBacks.h"
#include "core/HandlerWiring.h"
#include "calling/SpeakLocally.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/ProblemNotice.h"
#include "core/tfgl.h"
#include "platform/Errors.h"
#include "platform/Gbk.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"

#include <exception>

namespace {

// Only AppError is swallowed; any other exception from settle passes on to the caller.
void discardRecord(ClaimedCall &claim)
{
    try {
        claim.settle();
    } catch (const AppError &) {
        // Given back at the next start, it finds the person still waiting.
    }
}

// The queue number after the given three-byte text, at least three digits.
QString nextQueueNumber(const QString &current)
{
    // For example "007" gives 7 + 1 = 8 and then "008"; "999" gives "1000", since rightJustified
    // pads but does not cut.
    return QString::number(NumberText::toInteger(current) + 1).rightJustified(3, QLatin1Char('0'));
}

// False when the list is closed; false after telling the user when it is empty.
bool hasRowsOrTell(const Query *list)
{
    // A closed list returns false with no message.
    if (!list->isOpen())
        return false;
    if (!list->isEmpty())
        return true;
    showMessage(QStringLiteral("没有待呼叫的人员，请先登记！"));
    return false;
}

} // namespace

CallActions::CallActions(TFormmain &window)
    : QObject(&window), m_window(window), m_giveBacks(new PendingGiveBacks(this))
{
    connect(m_giveBacks, &PendingGiveBacks::givenBack, this, [this] {
        // A closed list has nothing to reload, and opening it here would show a list the user has
        // not asked for.
        if (!DemoDM->qwcx->isOpen())
            return;
        try {
            reloadWaitingListKeepingDay();
        } catch (const std::exception &) {
            // No box out of nowhere: the next action shows the list again.
        }
    });
    // Found while the file is being connected, perhaps inside a restore or
    // the login: said once that is over. The announcer has nobody to answer a box.
    connect(
        m_giveBacks, &PendingGiveBacks::recordsSetAside, this,
        [this] {
            // Reported in the window's problem notice when there is one; otherwise shown in a
            // message box.
            if (m_window.problems)
                m_window.problems->report(QStringLiteral("claimedcall"), ClaimedCall::setAsideText());
            else
                showMessage(ClaimedCall::setAsideText());
        },
        Qt::QueuedConnection);
    connectTriggered(window.N7, this, &CallActions::N7Click);
    connectTriggered(window.N8, this, &CallActions::N8Click);
    connectTriggered(window.N9, this, &CallActions::N9Click);
    connectTriggered(window.N10, this, &CallActions::N10Click);
    connectTriggered(window.MenuItem4, this, &CallActions::MenuItem4Click);
    connectClicked(window.BitBtn75, this, &CallActions::BitBtn75Click);
    connectClicked(window.BitBtn58, this, &CallActions::BitBtn58Click);
    connectClicked(window.BitBtn60, this, &CallActions::BitBtn60Click);
    connectClicked(window.BitBtn69, this, &CallActions::BitBtn69Click);
}

// The buttons trigger the menu actions, so both ways of calling pass through the same checks.
void CallActions::BitBtn58Click() { m_window.N7->trigger(); }
void CallActions::BitBtn60Click() { m_window.N8->trigger(); }
void CallActions::BitBtn69Click() { m_window.N9->trigger(); }

QString CallActions::holder() const { return m_window.epdhm->text(); }

void CallActions::setHolder(const QString &called) { m_window.epdhm->setText(called); }

QVariant CallActions::holdFirstInLine()
{
    Query *list = DemoDM->qwcx;
    // The holder is set to the first name before the voice check, so it changes even when no call
    // follows.
    list->first();
    setHolder(list->fieldText(QStringLiteral("xm")));
    return list->field(QStringLiteral("iid"));
}

std::optional<CallRecords::WaitingPerson> CallActions::firstStillWaiting(const QVariant &shownFirst) const
{
    // The row shown first is tried first; if someone else has taken it, the first still waiting on
    // that day is used instead, and nothing is returned when nobody waits.
    if (auto shown = CallRecords::stillWaiting(shownFirst))
        return shown;
    // The list holds one day's people: the first row's day is the list's.
    return CallRecords::firstWaiting(DemoDM->qwcx->value(0, QStringLiteral("drq")));
}

void CallActions::tellNobodyWaits() const
{
    reloadWaitingListKeepingDay();
    showMessage(QStringLiteral("没有待呼叫的人员，请先登记！"));
    m_window.Edit50->setFocus();
}

bool CallActions::holderHasName() const
{
    if (!holder().isEmpty())
        return true;
    showMessage(QStringLiteral("请先顺序呼叫后，再点重呼！"));
    return false;
}

bool CallActions::voiceChosen() const
{
    if (!GlobalSettings->VoiceName.isEmpty())
        return true;
    showMessage(QStringLiteral("请您到语音库设置栏，先选择好语音库"));
    return false;
}

bool CallActions::waitingListHasRows() const
{
    if (hasRowsOrTell(DemoDM->qwcx))
        return true;
    if (DemoDM->qwcx->isOpen())
        m_window.Edit50->setFocus();
    return false;
}

bool CallActions::logListHasRows() const { return hasRowsOrTell(DemoDM->qpdcx); }

bool CallActions::confirmCall(const QString &name) const
{
    return prompts().question(QStringLiteral("询问"),
                              QStringLiteral("您确定要呼叫姓名为:") + name + QStringLiteral("记录吗？"));
}

void CallActions::callHere(const QString &name) const
{
    speakLocally(m_window, CallRecords::callSentence(name));
}

void CallActions::reloadWaitingListKeepingDay() const
{
    DemoDM->qwcx->reopen();
    DemoDM->qwcx->first();
}

bool CallActions::claimAndCallHere(const std::function<std::optional<CallRecords::WaitingPerson>()> &pick)
{
    std::optional<ClaimedCall> claim;
    try {
        // The pick and the claim share one transaction, so no other window can take the same
        // person between them.
        WriteTransaction transaction;
        if (const auto person = pick())
            claim = ClaimedCall::take(*person);
        transaction.commit();
    } catch (...) {
        // Nobody was taken: the record must not give anybody back later.
        if (claim)
            discardRecord(*claim);
        throw;
    }
    // False means the pick found nobody; callers then tell the user.
    if (!claim)
        return false;
    setHolder(claim->name());
    try {
        callHere(claim->name());
    } catch (...) {
        // The name was not heard, so the claim is kept to be given back, and the list is reloaded
        // before the error goes on.
        m_giveBacks->add(std::move(*claim));
        reloadWaitingListKeepingDay();
        throw;
    }
    // Settled before anything else may fail: a heard call is never given back.
    std::exception_ptr unsettled;
    // A settle error is held back until the list is reloaded, so the list shows the call even when
    // settling fails.
    try {
        claim->settle();
    } catch (...) {
        unsettled = std::current_exception();
    }
    reloadWaitingListKeepingDay();
    if (unsettled)
        std::rethrow_exception(unsettled);
    return true;
}

void CallActions::N7Click()
{
    if (!waitingListHasRows())
        return;
    const QVariant shownFirst = holdFirstInLine();
    if (!voiceChosen())
        return;
    if (!claimAndCallHere([&] { return firstStillWaiting(shownFirst); }))
        tellNobodyWaits();
}

void CallActions::N8Click()
{
    if (holder().isEmpty()) {
        showMessage(QStringLiteral("请输入排队序号！"));
        return;
    }
    // The length is counted in GBK bytes: "007" is 3, and so is one Chinese character followed by
    // one ASCII character.
    if (Gbk::byteLength(holder()) != 3) {
        showMessage(QStringLiteral("排队序号应为3位长度"));
        return;
    }
    if (!voiceChosen())
        return;
    // The number is spoken before it is logged; a failed log throws after the call has already
    // been heard.
    const QString number = nextQueueNumber(holder());
    setHolder(number);
    callHere(number);
    inWriteTransaction([&] { CallRecords::logCall(number); });
}

void CallActions::N9Click()
{
    if (!holderHasName())
        return;
    callHere(holder());
}

void CallActions::BitBtn75Click()
{
    TFormtfgl dialog(&m_window);
    dialog.Edit50->clear();
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.Edit50->text().isEmpty()) {
        showMessage(QStringLiteral("请先输入人员姓名！"));
        return;
    }
    const QString name = dialog.Edit50->text().trimmed();
    callHere(name);
    CallRecords::logCall(name);
    reloadWaitingListKeepingDay();
}

void CallActions::N10Click()
{
    if (!waitingListHasRows())
        return;
    if (!voiceChosen())
        return;
    Query *list = DemoDM->qwcx;
    // The name and iid are read before the confirmation box, so the claim aims at the row the user
    // confirmed; if that person has been taken meanwhile, stillWaiting finds nobody.
    const QString name = list->fieldText(QStringLiteral("xm"));
    const QVariant iid = list->field(QStringLiteral("iid"));
    if (!confirmCall(name))
        return;
    if (!claimAndCallHere([&] { return CallRecords::stillWaiting(iid); })) {
        reloadWaitingListKeepingDay();
        showMessage(QStringLiteral("该顾客已被其他窗口叫号。"));
    }
}

void CallActions::MenuItem4Click()
{
    if (!logListHasRows())
        return;
    if (!voiceChosen())
        return;
    // The current row of the call log is repeated without any claim and without a new log entry.
    const QString called = DemoDM->qpdcx->fieldText(QStringLiteral("pdhm"));
    if (!confirmCall(called))
        return;
    setHolder(called);
    callHere(called);
}
