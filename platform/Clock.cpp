/*
 * Returns the pinned moment while one is set, otherwise the system time. today is taken from now,
 * so pinning fixes both.
 */
#include "platform/Clock.h"

namespace {
QDateTime pinned;
}

QDate Clock::today() { return now().date(); }

QDateTime Clock::now() { return pinned.isValid() ? pinned : QDateTime::currentDateTime(); }

void Clock::setNow(const QDateTime &moment) { pinned = moment; }
