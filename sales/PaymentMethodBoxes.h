#pragma once

class TFormmain;

// Refills the slip's payment box ComboBox5 and the payment filters
// ComboBox7 and ComboBox8 of the query pages from the payment methods in
// name order; the filters begin with "所有". Items and shown texts are
// emptied first and no handler runs; the caller sets the texts to show.
void refillPaymentMethodBoxes(TFormmain &window);
