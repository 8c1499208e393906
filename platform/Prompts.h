#pragma once
#include <QString>
#include <optional>

// Every message box, question, input box and file or folder dialog of the
// programs goes through this interface, so tests can answer them in order.
class Prompts {
public:
    enum class Icon { None, Information, Warning, Critical };

    virtual ~Prompts() = default;
    virtual void message(const QString &caption, const QString &text, Icon icon) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString &caption, const QString &text) = 0;
    // Empty optional when the user cancels.
    virtual std::optional<QString> inputText(const QString &caption, const QString &label,
                                             const QString &initial) = 0;
    // Empty text when the user cancels. The save dialog asks nothing about an
    // existing file: the caller replaces it.
    // A filter is in Qt's form or in pairs "description|patterns|…" with the
    // patterns separated by ";".
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString existingFolder(const QString &caption, const QString &folder) = 0;
};

// A file filter of pairs "description|patterns|…" (patterns separated by ";")
// in Qt's form, each description ending with its patterns in parentheses;
// a filter without "|" is Qt's form already and comes back as it is.
QString qtFileFilter(const QString &filter);

// The prompts in force; the Qt dialogs unless a test installed others.
Prompts &prompts();
// Installs replacement prompts (not owned); nullptr restores the Qt dialogs.
void setPrompts(Prompts *replacement);

// The title message boxes are captioned with ("语音播报软件" in the announcer).
// It is not the application's display name, which the window system would
// append to every window title.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// A plain notice captioned with the application's title.
void showMessage(const QString &text);
// The application's standard error box.
void showError(const QString &text);
