#pragma once
#include <QDate>
#include <QDateTime>

// "Today" and "now" for the whole program; tests pin them.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    // Pins the clock to a fixed moment; an invalid value releases it.
    static void setNow(const QDateTime &moment);
};
