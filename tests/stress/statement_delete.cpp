// The program that deletes a saved statement while the other program reads,
// and is then killed: lists the customer's saved statements of the period
// on the history page of its statement window, deletes the first with
// "删除对账数据", and runs on (its timers too) until SIGKILL.
//
// statement_delete <program folder> <customer> <start> <end> <day>
//
// Prints {"event":"deleted","lines":n,"emptyingPending":b,"prompts":[...]}:
// the lines the statement showed, whether the log still waits to be emptied,
// every message shown.

#include "StressProbe.h"
#include "StressSession.h"

#include "accounts/cwskgl.h"
#include "core/DataMod.h"
#include "core/LogEmptying.h"
#include "platform/DateFormats.h"

#include <QApplication>
#include <QJsonArray>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: statement_delete folder customer start end day"}});
        return 2;
    }
    StressSession session(args.at(1), QStringLiteral("Quendel-delete"), args.at(5));
    DateFormats::apply();
    CurrentOperatorName = QStringLiteral("李会计");
    TDemoDM dataModule;
    if (!dataModule.Connect()) {
        session.reportFatal(dataModule.refusal());
        return 3;
    }
    TFormcwskgl form;
    form.show();
    form.Edit5->setText(args.at(2));
    form.Edit6->setText(args.at(3));
    form.Edit7->setText(args.at(4));
    form.pgc->setCurrentWidget(form.TabSheet2);
    const int lines = DemoDM->qckmxcx->recordCount();
    session.prompts.answerYes();
    form.BitBtn21->click();
    StressProbe::report({{"event", "deleted"},
                         {"lines", lines},
                         {"emptyingPending", LogEmptying::of(dataModule).pending()},
                         {"prompts", QJsonArray::fromStringList(session.prompts.texts())}});
    return app.exec();
}
