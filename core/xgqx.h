#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QList>

#include "ui_xgqx.h"

// Lets the administrator pick an operator's rights, one box per right.
class TFormxgqx : public QDialog, public Ui::TFormxgqx {
    Q_OBJECT
public:
    explicit TFormxgqx(QWidget *parent = nullptr);

    // The boxes cqx1 to cqx7, in the order of AllRightNames().
    QList<QCheckBox *> rightBoxes() const;
    // Checks the box of every piece of a rights text that names a right;
    // other pieces are passed over.
    void checkRights(const QString &rightsText);
    // The checked rights, each followed by "|"; empty when none is checked.
    QString checkedRightsText() const;
};
