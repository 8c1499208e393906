#pragma once
#include "core/MainWindow.h"
#include "support/AudioEvents.h"
#include "support/RecordingSound.h"
#include "support/RecordingSpeech.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

// A main window with the shared calling handlers on a fresh database, with
// recorded speech, bell and prompts. The chosen voice is the first recorded
// voice, the suffix "取药" and the bell off; the waiting list is open on today
// and the log's day edits hold today, as after the show step.
class CallingFixture {
public:
    using Installer = std::function<void(TFormmain &)>;
    // install connects the handlers; by default the shared calling handlers.
    explicit CallingFixture(ProgramKind kind = ProgramKind::Announcer, const Installer &install = {});
    ~CallingFixture();

    TFormmain &window() { return *m_window; }

    // A waiting row registered at that moment (its day is the moment's day).
    void addWaiting(const QString &name, const QDateTime &registered);
    // A log row called at that moment.
    void addLogged(const QString &called, const QDateTime &calledAt);
    // Names in x_waitb by registration time, and called names in x_pdhmb by id.
    QStringList waitingNames();
    QStringList loggedNames();
    // Reloads the waiting list with today, as the show step does.
    void reloadWaitingList();
    // Clicks an export button, answers the file dialog with a new file in
    // the program folder and returns what was written (empty when nothing).
    QByteArray exportThrough(QAbstractButton *button);

    // Folders the program asked the file manager to open.
    QStringList openedFolders;

    TestDataModule data;
    AudioEvents audio;
    RecordingSpeech speech{&audio};
    RecordingSound sound{&audio};
    ScriptedPrompts prompts;

private:
    QStringList column(const QString &sql);

    struct SettingsHolder {
        SettingsHolder();
        ~SettingsHolder();
    } m_settings;
    std::unique_ptr<TFormmain> m_window;
};
