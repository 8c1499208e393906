/*
 * Wires the slip print actions and designer buttons on the main window to the report rmkdst. Each
 * print goes through fillAndPrepare: inside one write transaction it runs the optional beforeFill
 * step, has SlipPrintTables fill the print tables for the path, and lets the report fetch them.
 * After the commit it sets the document keys and the dialog switch, loads the template and lays
 * out the pages. The handlers then show a preview or print.
 */
#include "sales/SlipPrinting.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "core/HandlerWiring.h"
#include "core/MainWindow.h"
#include "core/Rights.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "platform/Report.h"
#include "sales/QueryStatements.h"
#include "sales/SlipEntry.h"
#include "sales/SlipKeeper.h"

namespace {

// Ends the action with the notice when the template was not found; save-only
// stops with it too.
void refuseUnlessLoaded(bool loaded)
{
    // Raising SilentAbort after the notice stops the caller without a second error box.
    if (loaded)
        return;
    showMessage(QStringLiteral("报表模板没有找到！"));
    throw SilentAbort();
}

} // namespace

SlipPrinting::SlipPrinting(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SlipPrinting"));
    connectTriggered(window.N3, this, &SlipPrinting::N3Click);
    using Handler = void (SlipPrinting::*)();
    // Each button is paired with its handler and wired in the loop below.
    const std::pair<QAbstractButton *, Handler> buttons[] = {
        {window.prt2, &SlipPrinting::prt2Click},
        {window.prt, &SlipPrinting::prtClick},
        {window.BitBtn16, &SlipPrinting::BitBtn16Click},
        {window.SpeedButton35, &SlipPrinting::SpeedButton35Click},
        {window.BitBtn31, &SlipPrinting::BitBtn31Click},
    };
    for (const auto &[button, handler] : buttons)
        connectClicked(button, this, handler);
}

SlipPrinting *SlipPrinting::of(TFormmain &window)
{
    return window.findChild<SlipPrinting *>(QStringLiteral("SlipPrinting"), Qt::FindDirectChildrenOnly);
}

void SlipPrinting::fillAndPrepare(const PrintSteps &steps)
{
    Report &report = *m_window.rmkdst;
    inWriteTransaction([&] {
        if (steps.beforeFill)
            steps.beforeFill();
        SlipPrintTables::of(m_window)->fill(steps.path);
        report.fetch();
    });
    // Every page of a slip carries its number.
    report.setDocumentKeys({report.headerText(QStringLiteral("djh"))});
    // The layout runs after the commit, so the other program's writes never
    // wait for it; no message box holds the database either.
    if (steps.showPrintDialog)
        report.setShowPrintDialog(*steps.showPrintDialog);
    // The template depends on the path's picture variant and is loaded only once the transaction
    // has committed.
    refuseUnlessLoaded(report.loadFromFile(chosenSlipTemplate(steps.variant)));
    report.prepare();
}

void SlipPrinting::design(const QString &templateName)
{
    refuseUnlessLoaded(m_window.rmkdst->loadFromFile(templateName));
    m_window.rmkdst->design();
}

void SlipPrinting::N3Click()
{
    TFormmain &w = m_window;
    if (!RequireRight(RightSlipSave) || !SlipEntry::of(w)->headerInputsComplete())
        return;
    // Kept in SlipSaveTime; the SaveOnly header prints this time later, while the Preview header
    // reads the clock itself.
    SlipSaveTime = Clock::now().toString(QStringLiteral("HH:mm:ss"));
    GlobalSettings->DefaultPaymentMethod = w.ComboBox5->currentText();
    // The header stamp and the reopened lines run inside the print's transaction, so the stamp and
    // the print tables commit or roll back together.
    fillAndPrepare({SlipPrintPath::Preview, PictureVariant::WhenPrintingPicture, true, [&w] {
                        SlipKeeper::of(w)->stampHeader(SlipTime::Omitted);
                        w.openSlipLines();
                    }});
    w.rmkdst->showPreview();
}

void SlipPrinting::prt2Click()
{
    fillAndPrepare({SlipPrintPath::SaveOnly, PictureVariant::WhenPrintingPicture, false, {}});
    // A copy count of 0 or less fills and prepares the report but prints nothing.
    const int copies = NumberText::toInteger(GlobalSettings->SaveOnlyCopies);
    for (int run = 0; run < copies; ++run)
        m_window.rmkdst->print();
}

void SlipPrinting::prtClick()
{
    // nullopt leaves the report's printer-dialog setting as it was.
    fillAndPrepare({SlipPrintPath::Direct, PictureVariant::Never, std::nullopt, {}});
    m_window.rmkdst->print();
}

void SlipPrinting::BitBtn16Click()
{
    const Query *lines = DemoDM->qdjcx;
    // With no stored line chosen, it returns before asking the question.
    if (!holdsRows(lines))
        return;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要重打印打单号为：") +
                                                      lines->fieldText(QStringLiteral("djh")) +
                                                      QStringLiteral("单据吗？")))
        return;
    fillAndPrepare({SlipPrintPath::Reprint, PictureVariant::Never, std::nullopt, {}});
    m_window.rmkdst->showPreview();
}

void SlipPrinting::SpeedButton35Click() { design(DesignerSlipTemplate); }

// Opens the template that printing picks for the WhenPrintingPicture variant, while SpeedButton35
// opens the fixed designer template.
void SlipPrinting::BitBtn31Click() { design(chosenSlipTemplate(PictureVariant::WhenPrintingPicture)); }
