#include "core/ProgramRun.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QStyleFactory>
#include <memory>

int runProgram(int &argc, char **argv, const ProgramParts &parts)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(true);

    GlobalSettings = new TGlobal;
    QApplication::setApplicationDisplayName(parts.applicationTitle);

    int result = 0;
    {
        std::unique_ptr<TFormmain> window(parts.createMainWindow());
        TDemoDM dataModule;
        if (parts.installHandlers)
            parts.installHandlers(*window);
        window->show();
        result = window->programEnded() ? 1 : app.exec();
    }

    try {
        delete GlobalSettings;
    } catch (const std::exception &error) {
        showError(errorText(error));
    }
    GlobalSettings = nullptr;
    return result;
}
