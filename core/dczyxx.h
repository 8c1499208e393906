#pragma once
#include "core/LookupDialog.h"
#include "ui_dczyxx.h"

// Receipt summary-text lookup over qzy; single texts can be deleted.
class TFormdczyxx : public LookupDialog, public Ui::TFormdczyxx {
    Q_OBJECT
public:
    explicit TFormdczyxx(QWidget *owner = nullptr);

    // Deletes the current text at once, without a question; leaving the
    // dialog without a choice keeps the deletion.
    void DeleteBtnClick();
};
