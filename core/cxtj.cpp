/*
 * Only builds the designed form of the goods query condition dialog.
 */
#include "core/cxtj.h"

TFormcxtj::TFormcxtj(QWidget *owner) : QDialog(owner) { setupUi(this); }
