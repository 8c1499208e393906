#pragma once
#include <QObject>
#include <QVariant>

class TFormmain;

// Backup and restore close the connection and with it every list, while the
// lines of the slip being edited are kept. This shows them again with their
// totals, on the line that was current, so that saving, printing and the
// line actions find them as the user left them.
class ReconnectedSlip : public QObject {
    Q_OBJECT
public:
    explicit ReconnectedSlip(TFormmain &window);

private:
    void rememberCurrentLine();
    void showKeptLines();

    TFormmain &m_window;
    // iid of the current line when the connection closed; invalid without lines.
    QVariant m_currentLine;
};
