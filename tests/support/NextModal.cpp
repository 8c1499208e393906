#include "support/NextModal.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

namespace {

void pollForModal(const std::function<bool(QDialog *)> &answer, int triesLeft, int delayMs)
{
    QTimer::singleShot(delayMs, [answer, triesLeft] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && answer(dialog))
            return;
        if (triesLeft <= 0) {
            QTest::qFail("no such modal dialog was shown", __FILE__, __LINE__);
            return;
        }
        pollForModal(answer, triesLeft - 1, 10);
    });
}

} // namespace

void answerNextModal(std::function<bool(QDialog *)> answer)
{
    pollForModal(answer, 200, 0);
}
