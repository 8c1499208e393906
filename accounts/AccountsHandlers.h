#pragma once

class TFormmain;

// Connects the receipts and account-statement handlers of the finance page
// to the window's controls. Both programs.
void installAccountsHandlers(TFormmain &window);
