#include "core/FocusSelectsText.h"

#include <QApplication>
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
        if (event->type() == QEvent::MouseButtonPress)
            notePress(watched);
        // The window's own FocusIn comes first and is no field's.
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool activatedByClick =
                reason == Qt::ActiveWindowFocusReason && takeClickedWhileInactive(static_cast<QWidget *>(watched));
            if (isProgramFocus(reason) && !activatedByClick) {
                if (QLineEdit *edit = textOf(watched))
                    edit->selectAll();
            }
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

    // Without a window manager a click on an inactive window reaches the
    // edit first, placing the cursor, and the window becomes active after
    // it; selecting then would make the next key replace the text.
    void notePress(QObject *watched)
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return;
        m_clickedWhileInactive = widget->isActiveWindow() ? nullptr : widget;
    }

    bool takeClickedWhileInactive(QWidget *focused)
    {
        QWidget *clicked = m_clickedWhileInactive;
        m_clickedWhileInactive = nullptr;
        return clicked && (clicked == focused || focused->isAncestorOf(clicked));
    }

    QPointer<QWidget> m_clickedWhileInactive;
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
