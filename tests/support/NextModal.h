#pragma once
#include <QDialog>
#include <functional>

// Runs answer on the next modal dialog of that class once it is showing,
// from the event loop of its exec(); fails the test when none shows.
template <class Dialog>
void answerNextDialog(std::function<void(Dialog &)> answer);

// The general form: answer returns false for a dialog it does not handle.
void answerNextModal(std::function<bool(QDialog *)> answer);

template <class Dialog>
void answerNextDialog(std::function<void(Dialog &)> answer)
{
    answerNextModal([answer](QDialog *shown) {
        auto *dialog = qobject_cast<Dialog *>(shown);
        if (!dialog)
            return false;
        answer(*dialog);
        return true;
    });
}
