#pragma once
#include <QObject>
#include <functional>

class QWidget;

// Drops the typed characters an edit does not accept, like a key-press
// handler that sets the key to #0. Keys without a character (arrows,
// Delete) and the dialog keys (Tab, Enter, Escape) always pass.
class KeyCharFilter : public QObject {
    Q_OBJECT
public:
    enum class OnDrop { Silent, Beep };

    KeyCharFilter(std::function<bool(QChar)> accepts, OnDrop onDrop, QWidget *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool acceptsAll(const QString &text) const;

    std::function<bool(QChar)> m_accepts;
    OnDrop m_onDrop;
};
