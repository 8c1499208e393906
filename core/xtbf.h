#pragma once
#include <QDialog>

#include "ui_xtbf.h"

// "数据备份与恢复": copies the database file into a backup folder, copies a
// backup back over it, and keeps the folder of the desk's copies at close.
class TFormxtbf : public QDialog, public Ui::TFormxtbf {
    Q_OBJECT
public:
    explicit TFormxtbf(QWidget *owner = nullptr);

    // Runs once, when the form is first shown.
    void FormShow();
    // Runs whenever the form closes, however it is closed.
    void FormClose();

    void RadioButton1Click();
    void RadioButton2Click();
    void rb3Click();
    // "备份"
    void BitBtn1Click();
    // "恢复"
    void BitBtn2Click();
    // "..." of the target folder
    void BitBtn4Click();
    // "..." of the restore source
    void BitBtn5Click();
    // "选择备份目录"
    void BitBtn151Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectControls();
    // Opens the connection again; a file that will not open is reported.
    void reconnect();

    bool m_shown = false;
};
