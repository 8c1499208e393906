#pragma once
#include <QObject>
#include <QString>

#include <optional>

class TFormmain;

// The announcer's loop over the announcement queue x_yyb: each tick of the
// single-shot timer tyy speaks at most one sentence of today, oldest first,
// and starts tyy again, so polls come 300 ms after the previous one ended.
// Nobody watches the announcer, so the loop never stops: what keeps it from
// calling is shown in the window's problem notice and tried again at the
// next poll.
class AnnouncerLoop : public QObject {
    Q_OBJECT
public:
    explicit AnnouncerLoop(TFormmain &window);

    // One poll. A sentence that cannot be spoken is marked done and never
    // tried again; while nothing can be heard at all (no sound output, a
    // voice that is not installed, a rate out of range) rows stay unspoken.
    // A spoken row whose mark fails is marked at the following polls before
    // any other row is taken, and is not spoken again.
    void tyyTimer();
    // "清除所有语音记录": deletes every queued row, spoken or not, of every day.
    void BitBtn79Click();

    // The row spoken but not yet marked done; 0 when there is none.
    int unmarkedRow() const { return m_spokenRow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Voice {
        int index;
        int rate;
    };
    struct QueuedRow {
        int id = 0;
        QString sentence;
    };

    void poll();
    // The chosen voice and rate, or nothing (reported) when no row could be
    // heard with them.
    std::optional<Voice> usableVoice();
    // The oldest unspoken row of today; id 0 when there is none.
    QueuedRow nextRow() const;
    // Marks the spoken row done; false (reported) when that fails.
    bool markSpokenRow();

    void report(const QString &key, const QString &text);
    void clear(const QString &key);

    TFormmain &m_window;
    int m_spokenRow = 0;
};
