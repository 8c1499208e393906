#pragma once
#include <QString>
#include <functional>
#include <stdexcept>

// An error whose text reaches the user in the standard error box.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Ends the user's action here without any message: a handler that finds
// nothing to work on throws it, and every handler that started it (through
// runPassingErrorsOn) stops with it, silently.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};

// Runs one user-interface handler. An error that escapes it is shown in the
// standard error box and ends the handler, never the program; a SilentAbort
// ends it without a message.
void runGuarded(const std::function<void()> &handler);

// Runs trigger, which starts other handlers (a click, a triggered action).
// An error that ends one of the guarded handlers it starts directly is not
// shown there but thrown on from here, so the caller stops as well and its
// own guard shows the error once. Handlers nested deeper (a dialog's
// buttons, say) keep showing their errors themselves.
void runPassingErrorsOn(const std::function<void()> &trigger);

// The text of an escaped error, as the error box shows it.
QString errorText(const std::exception &error);
