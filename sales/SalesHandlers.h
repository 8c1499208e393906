#pragma once

class TFormmain;

// Connects the sales-slip handlers (entry, saving, stepping, printing,
// queries, analysis, master data) to the window's controls. Both programs.
void installSalesHandlers(TFormmain &window);
