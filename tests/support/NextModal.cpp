#include "support/NextModal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

// A busy machine may take long to show a dialog; only a dialog that never
// comes fails the test.
constexpr int ShowDeadlineMs = 30000;

void pollForModal(const std::function<bool(QDialog *)> &answer, QDeadlineTimer deadline, int delayMs)
{
    QTimer::singleShot(delayMs, [answer, deadline] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Focus and default buttons are settled once the dialog is active.
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(dialog);
            if (dialog && answer(dialog))
                return;
        }
        if (deadline.hasExpired()) {
            QTest::qFail("no such modal dialog was shown", __FILE__, __LINE__);
            return;
        }
        pollForModal(answer, deadline, 10);
    });
}

} // namespace

void answerNextModal(std::function<bool(QDialog *)> answer)
{
    pollForModal(answer, QDeadlineTimer(ShowDeadlineMs), 0);
}
