/*
 * Sets the process-wide state a stress helper needs before any window exists, and undoes the
 * settings when it ends. It fixes the program folder and name, and sets the clock to noon of the
 * run's day. It also creates fresh global settings that use the speech fake's first voice.
 */
#include "StressSession.h"

#include "StressProbe.h"

#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QJsonArray>

StressSession::StressSession(const QString &folder, const QString &programName, const QString &day)
{
    ProgramFolder::setPath(folder);
    ProgramFolder::setProgramName(programName);
    // All processes share one day, so a run across midnight still matches.
    Clock::setNow(QDateTime(QDate::fromString(day, Qt::ISODate), QTime(12, 0)));
    GlobalSettings = new TGlobal;
    // The fake must list at least one voice, since constFirst needs a non-empty list.
    GlobalSettings->VoiceName = speech.voiceDescriptions().constFirst();
    GlobalSettings->CallSuffix = QStringLiteral("取药");
    GlobalSettings->DoorbellBeforeCall = QStringLiteral("否");
}

StressSession::~StressSession()
{
    delete GlobalSettings;
    GlobalSettings = nullptr;
}

void StressSession::reportFatal(const QString &text) const
{
    StressProbe::report(
        {{"event", "fatal"}, {"text", text}, {"prompts", QJsonArray::fromStringList(prompts.texts())}});
}
