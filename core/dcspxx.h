/*
 * Declares the goods lookup dialog, a LookupDialog with its designed form.
 */
#pragma once
#include "core/LookupDialog.h"
#include "ui_dcspxx.h"

// Goods lookup over qdcsp.
class TFormdcspxx : public LookupDialog, public Ui::TFormdcspxx {
    Q_OBJECT
public:
    explicit TFormdcspxx(QWidget *owner = nullptr);
};
