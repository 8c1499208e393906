#pragma once
#include <memory>

class PreparedReport;
class ReportPaper;
class ReportTemplate;
struct ReportData;

// Lays the report out on a worker thread from data already read, while the
// user-interface thread keeps painting and its timers keep running (input
// waits until the pages are ready). A preparation that lasts longer than
// half a second shows a progress window (ReportProgress) with the pages laid
// out so far.
// Errors of the layout are thrown here, on the calling thread.
std::unique_ptr<PreparedReport> prepareOffTheUserInterface(const ReportTemplate &reportTemplate,
                                                           const ReportData &data);
// The same on the paper a page setup chose.
std::unique_ptr<PreparedReport> prepareOffTheUserInterface(const ReportTemplate &reportTemplate,
                                                           const ReportData &data, const ReportPaper &paper);
