// The other program's statement window: builds one customer's statement of
// one period with "查询统计" on the same file, then ends.
//
// stress_statement <program folder> <customer> <start> <end> <day>
//
// Prints one line, {"event":"built","rows":n,"prompts":[...]}: the rows the
// window shows after the build and every message it showed.

#include "StressProbe.h"
#include "StressSession.h"

#include "accounts/cwskgl.h"
#include "core/DataMod.h"
#include "platform/DateFormats.h"

#include <QApplication>
#include <QJsonArray>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: stress_statement folder customer start end day"}});
        return 2;
    }
    StressSession session(args.at(1), QStringLiteral("Quendel-statement"), args.at(5));
    // As the main window's creation step sets them.
    DateFormats::apply();
    CurrentOperatorName = QStringLiteral("李会计");
    TDemoDM dataModule;
    if (!dataModule.Connect()) {
        session.reportFatal(dataModule.refusal());
        return 3;
    }
    int rows = 0;
    {
        TFormcwskgl form;
        form.show();
        form.Edit1->setText(args.at(2));
        form.Edit2->setText(args.at(3));
        form.Edit3->setText(args.at(4));
        form.BitBtn1->click();
        rows = DemoDM->qcwhzbd->recordCount();
    }
    dataModule.Disconnect();
    StressProbe::report({{"event", "built"}, {"rows", rows}, {"prompts", QJsonArray::fromStringList(session.prompts.texts())}});
    return 0;
}
