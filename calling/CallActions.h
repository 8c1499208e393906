#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

#include "calling/CallRecords.h"

#include <functional>
#include <optional>

class PendingGiveBacks;
class TFormmain;

// The call actions of the calling page, the log menu and the function keys
// F2, F3 and F4. Each action is one virtual handler, so a program that calls
// differently (the desk queues some of its calls for the announcer) replaces
// only those and keeps the shared steps below.
class CallActions : public QObject {
    Q_OBJECT
public:
    explicit CallActions(TFormmain &window);

    virtual void N7Click();        // F2: call the first in line
    virtual void N8Click();        // F3: call the next queue number
    virtual void N9Click();        // F4: call the last name again
    virtual void BitBtn75Click();  // special call of a typed name
    virtual void N10Click();       // call the picked waiting row
    virtual void MenuItem4Click(); // call the picked log row again

    void BitBtn58Click();
    void BitBtn60Click();
    void BitBtn69Click();

protected:
    TFormmain &window() const { return m_window; }

    // The call holder: the name or number called last.
    QString holder() const;
    void setHolder(const QString &called);

    // Goes to the first waiting row and puts its name into the holder;
    // returns the row's id.
    QVariant holdFirstInLine();
    // The shown first row while it still waits, else the first person still
    // waiting on the list's day: another desk may have called the shown one.
    std::optional<CallRecords::WaitingPerson> firstStillWaiting(const QVariant &shownFirst) const;
    // Tells that nobody waits and shows the list again.
    void tellNobodyWaits() const;
    // False, after telling the user, when the holder is empty (call again).
    bool holderHasName() const;

    // False, after telling the user, when no voice has been chosen.
    bool voiceChosen() const;
    // False when the waiting list is closed; false after telling the user
    // (focus to the register edit) when it is empty.
    bool waitingListHasRows() const;
    // Same for the log list, without moving the focus.
    bool logListHasRows() const;
    // Yes/No question with the name to be called.
    bool confirmCall(const QString &name) const;
    // Speaks "请" + name + suffix at this computer.
    void callHere(const QString &name) const;
    // Takes the person pick chooses, reading the file inside one short
    // write transaction, and logs the call there; then speaks, with no
    // transaction open, and shows the list again. A speech that fails puts
    // the person back and removes the log row (at once, or once the other
    // program lets go of the file) and the error goes on. False when pick
    // finds nobody: another program called them.
    bool claimAndCallHere(const std::function<std::optional<CallRecords::WaitingPerson>()> &pick);
    // Shows the waiting list again from its first row, on the same day.
    void reloadWaitingListKeepingDay() const;

private:
    TFormmain &m_window;
    PendingGiveBacks *m_giveBacks;
};
