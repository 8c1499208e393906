/*
 * Changes the current operator's password. All three edits must be filled and the two new entries
 * must match. The old password is checked for the operator whose py is current in qzg. Then that
 * row's mm is updated with the stored form of the new password.
 */
#include "core/mmxg.h"

#include "core/DataMod.h"
#include "core/OperatorRecords.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

TFormmmxg *Formmmxg = nullptr;

TFormmmxg::TFormmmxg(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runGuarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { runGuarded([this] { BitBtn2Click(); }); });
    if (!Formmmxg)
        Formmmxg = this;
}

TFormmmxg::~TFormmmxg()
{
    if (Formmmxg == this)
        Formmmxg = nullptr;
}

void TFormmmxg::BitBtn1Click()
{
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        showMessage(QStringLiteral("密码录入不全！"));
        return;
    }
    if (Edit2->text() != Edit3->text()) {
        showMessage(QStringLiteral("密码和确认密码不相同！"));
        return;
    }
    const QString code = DemoDM->qzg->fieldText(QStringLiteral("py"));
    // The check uses qcx, not the operators list in qzg.
    if (!LocateOperatorByPassword(*DemoDM->qcx, code, Edit1->text())) {
        showMessage(QStringLiteral("原密码输入不对！"));
        return;
    }
    // Edit3 equals Edit2 by now, so either would do.
    PrepareStatement(*DemoDM->qup, QStringLiteral("update zgxxb set mm= :mm where py= :py "),
                     {{QStringLiteral("mm"), StoredPassword(Edit3->text())}, {QStringLiteral("py"), code}});
    DemoDM->qup->execSql();
    showMessage(QStringLiteral("登录密码修改成功！"));
    accept();
}

void TFormmmxg::BitBtn2Click() { reject(); }
