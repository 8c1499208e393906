#pragma once
#include <QDialog>

#include "ui_mmxg.h"

// Changes the password of the operator current in the operators list. Made
// once at start and reused, so its edits keep what was typed last time.
class TFormmmxg : public QDialog, public Ui::TFormmmxg {
    Q_OBJECT
public:
    explicit TFormmmxg(QWidget *parent = nullptr);
    ~TFormmmxg() override;

    void BitBtn1Click();
    void BitBtn2Click();
};

extern TFormmmxg *Formmmxg;
