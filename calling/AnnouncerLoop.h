#pragma once
#include <QObject>

class TFormmain;

// The announcer's loop over the announcement queue x_yyb: each tick of the
// single-shot timer tyy speaks at most one sentence of today, oldest first,
// and starts tyy again, so polls come 300 ms after the previous one ended.
class AnnouncerLoop : public QObject {
    Q_OBJECT
public:
    explicit AnnouncerLoop(TFormmain &window);

    // One poll. A row that fails is marked done and never tried again; only a
    // failing mark escapes, and then tyy stays off until the next start.
    void tyyTimer();
    // "清除所有语音记录": deletes every queued row, spoken or not, of every day.
    void BitBtn79Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void announceNextRow();
    static void markDone(int rowId);

    TFormmain &m_window;
};
