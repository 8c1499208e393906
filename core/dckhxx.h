/*
 * Declares the customer lookup dialog, a LookupDialog with its designed form.
 */
#pragma once
#include "core/LookupDialog.h"
#include "ui_dckhxx.h"

// Customer lookup over qdckh.
class TFormdckhxx : public LookupDialog, public Ui::TFormdckhxx {
    Q_OBJECT
public:
    explicit TFormdckhxx(QWidget *owner = nullptr);
};
