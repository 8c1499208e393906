/*
 * Only builds the designed form of the customer query condition dialog.
 */
#include "core/khcxtj.h"

TFormkhcxtj::TFormkhcxtj(QWidget *owner) : QDialog(owner) { setupUi(this); }
