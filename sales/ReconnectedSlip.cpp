/*
 * Keeps the iid of the current slip line when the data module signals disconnecting. On
 * reconnected it reopens the slip lines, moves back to that line if one was kept, and then shows
 * the totals.
 */
#include "sales/ReconnectedSlip.h"

#include "core/DataMod.h"
#include "core/GuardedSlot.h"
#include "core/MainWindow.h"
#include "sales/SlipEntry.h"

namespace {
const QString LineId = QStringLiteral("iid");
}

ReconnectedSlip::ReconnectedSlip(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("ReconnectedSlip"));
    connect(DemoDM, &TDemoDM::disconnecting, this, &ReconnectedSlip::rememberCurrentLine);
    connect(DemoDM, &TDemoDM::reconnected, this, guardedSlot(this, &ReconnectedSlip::showKeptLines));
}

void ReconnectedSlip::rememberCurrentLine()
{
    // With no lines shown the kept value becomes invalid, so showKeptLines skips the locate.
    m_currentLine = SlipEntry::linesShown() ? DemoDM->qsplsb->field(LineId) : QVariant();
}

void ReconnectedSlip::showKeptLines()
{
    SlipEntry *entry = SlipEntry::of(m_window);
    entry->reopenLines();
    if (m_currentLine.isValid())
        DemoDM->qsplsb->locate(LineId, m_currentLine);
    entry->showTotals();
}
