#pragma once
#include <QJsonObject>
#include <vector>

// What a stress helper sees of its own database traffic: every error SQLite
// reports in this process, also the ones the programs drop on purpose (apart
// from the busy answers to a short try that is tried again, counted on their
// own), and how long each statement of the data module's connection ran,
// busy waits included.
namespace StressProbe {

// Call first in main: SQLite accepts its error log only before it starts.
bool listenToSqliteLog();
// Call once the data module has connected.
bool timeStatements();

// {"sqliteErrors":[{"code":5,"text":"..."}], "lockErrors":n, "retriedBusyTries":n, "notices":n,
//  "statements":n, "statementMaxMs":x, "statementMedianMs":y, "statementP99Ms":z}
QJsonObject summary();

// The value at that fraction (0 to 1) of the sorted durations, in ms.
double percentileMs(std::vector<qint64> durationsNs, double fraction);

// One JSON line on stdout, flushed at once so the test sees it while we run.
void report(const QJsonObject &line);

} // namespace StressProbe
