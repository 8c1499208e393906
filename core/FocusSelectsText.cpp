#include "core/FocusSelectsText.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

class FocusSelectsText : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && isProgramFocus(static_cast<QFocusEvent *>(event)->reason())) {
            if (QLineEdit *edit = textOf(watched))
                edit->selectAll();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isProgramFocus(Qt::FocusReason reason)
    {
        return reason == Qt::OtherFocusReason || reason == Qt::ActiveWindowFocusReason;
    }

    // The line that typing goes into; an editable combo box takes the focus
    // itself and hands the keys to its line.
    static QLineEdit *textOf(QObject *widget)
    {
        if (auto *box = qobject_cast<QComboBox *>(widget))
            return box->isEditable() ? box->lineEdit() : nullptr;
        return qobject_cast<QLineEdit *>(widget);
    }
};

} // namespace

void selectTextOnProgramFocus()
{
    static QPointer<QObject> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new FocusSelectsText(app);
    app->installEventFilter(installed);
}

// Every program and every window of a test gets it from the start.
Q_COREAPP_STARTUP_FUNCTION(selectTextOnProgramFocus)
