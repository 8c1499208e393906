#pragma once
#include "calling/CallActions.h"
#include "calling/VoiceTab.h"

// The desk's everyday calls do not speak: they write the sentence into the
// announcement queue, and the announcer speaks it at its next poll.
class DeskCallActions : public CallActions {
    Q_OBJECT
public:
    using CallActions::CallActions;

    void N7Click() override;        // F2: log, queue, remove from the list
    void N9Click() override;        // F4: queue the last name again
    void MenuItem4Click() override; // queue a log row's name again

    // Writes "请" + name + the desk's suffix into x_yyb as unspoken, dated today.
    static void queueCall(const QString &name);
};

// The desk's test sentence, spoken at the desk without looking at the voice box.
class DeskVoiceTab : public VoiceTab {
    Q_OBJECT
public:
    using VoiceTab::VoiceTab;

    void BitBtn65Click() override;
};
