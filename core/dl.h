#pragma once
#include <QDialog>

#include "ui_dl.h"

// The login dialog: code box, password, log in or leave. It connects the
// database when it is shown. Created once at start and kept.
class TFormdl : public QDialog, public Ui::TFormdl {
    Q_OBJECT
public:
    // The password every shipped operator has; the shipped database is made
    // with it, and the hint names it.
    static inline const QString DefaultPassword = QStringLiteral("1");

    explicit TFormdl(QWidget *parent = nullptr);
    ~TFormdl() override;

    // Show step: connects the database and fills the code box; false after
    // "data error", and the dialog then closes without a login.
    bool FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    // Enter moves from the code box to the password, and logs in from there.
    void ComboBox1KeyPress(int key);
    void Edit1KeyPress(int key);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFormdl *Formdl;

// Shows the login dialog modally (making it when the start did not); true
// once an operator logged in, with CurrentOperatorCode, CurrentOperatorName,
// CurrentOperatorRights, LoggedIn and the remembered code set.
bool RunLogin();
