/*
 * Starts a program: the application and its style, an optional one-per-folder check, then the
 * settings object, main window and data module around the message loop. The window and data module
 * live in an inner block, so both are destroyed before the settings are deleted. An exception from
 * that final delete is shown as an error, and the status is still returned.
 */
#include "core/ProgramRun.h"

#include "core/AnnouncerInstance.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/ReportSheetXls.h"
#include "platform/ChineseTexts.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWindow>
#include <memory>

namespace {

void showFirstTime(TFormmain &window, bool withoutActivating)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
    window.show();
    if (!withoutActivating)
        return;
    // Later shows (from the notification-area icon) activate as usual; Qt
    // keeps the first show's wish on the native window, so it is reset there.
    window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    // A null handle means no native window exists, so there is nothing to reset.
    if (QWindow *native = window.windowHandle())
        native->setProperty("_q_showWithoutActivating", false);
}

} // namespace

int runProgram(int &argc, char **argv, const ProgramParts &parts)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useChineseTexts();

    AnnouncerInstance instance;
    if (parts.onePerFolder && !instance.claimFolder()) {
        if (AnnouncerInstance::notifyRunning())
            return 0;
        qWarning("Another announcer runs on this program folder but did not answer; this one ends.");
        return 1;
    }
    return runMainWindow(parts);
}

int runMainWindow(const ProgramParts &parts)
{
    QApplication::setQuitOnLastWindowClosed(true);

    GlobalSettings = new TGlobal;
    setApplicationTitle(parts.applicationTitle);
    installReportSheetWriter();

    int result = 0;
    {
        std::unique_ptr<TFormmain> window(parts.createMainWindow());
        // Declared after the window, so it is destroyed before the window when the block ends.
        TDemoDM dataModule;
        if (parts.installHandlers)
            parts.installHandlers(*window);
        showFirstTime(*window, parts.firstShowWithoutActivating);
        // A window that has already ended during set-up returns its own status without entering
        // the message loop.
        result = window->programEnded() ? window->exitStatus() : QApplication::exec();
    }

    try {
        delete GlobalSettings;
    } catch (const std::exception &error) {
        showError(errorText(error));
    }
    GlobalSettings = nullptr;
    return result;
}
