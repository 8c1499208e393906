#pragma once
#include "core/LookupDialog.h"
#include "ui_dcbzxx.h"

// Remark lookup over qdcbz; all remarks can be deleted at once.
class TFormdcbzxx : public LookupDialog, public Ui::TFormdcbzxx {
    Q_OBJECT
public:
    explicit TFormdcbzxx(QWidget *owner = nullptr);

    // Asks, then deletes every remark and lists the table again.
    void DeleteAllBtnClick();
};
