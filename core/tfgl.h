#pragma once
#include <QDialog>

#include "ui_tfgl.h"

// The name of a person to call specially.
class TFormtfgl : public QDialog, public Ui::TFormtfgl {
    Q_OBJECT
public:
    explicit TFormtfgl(QWidget *owner = nullptr);
};
