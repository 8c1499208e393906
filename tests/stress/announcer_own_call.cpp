// The announcer calling with its own F2, or a picked row of its waiting
// list, with a speech that lasts until the process is killed, or one that
// ends at once.
//
// announcer_own_call <program folder> <day yyyy-MM-dd> <first|picked:row> <hang|return>
//
// Starts as the announcer does (its show step), then calls. Prints
// {"event":"speaking","text":...} once the speech has begun; with "hang" it
// waits there for SIGKILL; with "return" the call ends and it prints
// {"event":"called","prompts":[...]} and ends normally.

#include "StressProbe.h"
#include "StressSession.h"

#include "calling/CallingHandlers.h"
#include "core/DataMod.h"
#include "core/MainWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QTimer>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool hang = args.value(4) == QLatin1String("hang");
    if (args.size() != 5 || (!hang && args.at(4) != QLatin1String("return"))) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: announcer_own_call folder day first|picked:row hang|return"}});
        return 2;
    }
    StressSession session(args.at(1), QStringLiteral("Vocamo"), args.at(2));
    TFormmain window(ProgramKind::Announcer);
    TDemoDM dataModule;
    installAnnouncerHandlers(window);
    window.FormShow();
    if (window.programEnded()) {
        session.reportFatal(QStringLiteral("the announcer did not start"));
        return 3;
    }
    // Only the own call speaks here.
    window.tyy->stop();
    session.speech.setDuringSpeech([hang](const QString &text) {
        StressProbe::report({{"event", "speaking"}, {"text", text}});
        while (hang)
            ::pause();
    });
    const QString call = args.at(3);
    if (call.startsWith(QLatin1String("picked:"))) {
        DemoDM->qwcx->setRecNo(call.mid(7).toInt());
        session.prompts.answerYes();
        window.N10->trigger();
    } else {
        window.N7->trigger();
    }
    StressProbe::report({{"event", "called"}, {"prompts", QJsonArray::fromStringList(session.prompts.texts())}});
    return 0;
}
