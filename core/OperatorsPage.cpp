/*
 * Connects the main window's operator buttons and grid to handlers that add, delete, rename,
 * change the password of and change the rights of operators in zgxxb. Every handler runs through
 * runGuarded. The delete, rename, password and rights handlers act on the current row of DemoDM's
 * qzg. After a write, qzg is reopened on the list statement, and the name boxes are refilled where
 * names change. A grid click stores the row's code in SelectedOperatorCode, so the rights edit can
 * find that row again after its reopen.
 */
#include "core/OperatorsPage.h"

#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "core/OperatorRecords.h"
#include "core/Rights.h"
#include "core/dl.h"
#include "core/mmxg.h"
#include "core/xgqx.h"
#include "core/xgxm.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <memory>

namespace {

const QString OperatorListSql = QStringLiteral("select * from zgxxb  order by iid ");
const QString QuestionCaption = QStringLiteral("询问");

// The page is the connection's context object, so Qt drops the connection when the page is
// destroyed.
void connectGuarded(QAbstractButton *button, OperatorsPage *page, void (OperatorsPage::*handler)())
{
    QObject::connect(button, &QAbstractButton::clicked, page,
                     [page, handler] { runGuarded([page, handler] { (page->*handler)(); }); });
}

} // namespace

OperatorsPage::OperatorsPage(TFormmain &window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("OperatorsPage"));
    // The type starts unpicked, as the inputs are after a save.
    w.ComboBox3->setCurrentIndex(-1);
    connectGuarded(w.SpeedButton17, this, &OperatorsPage::SpeedButton17Click);
    connectGuarded(w.SpeedButton18, this, &OperatorsPage::SpeedButton18Click);
    connectGuarded(w.SpeedButton25, this, &OperatorsPage::SpeedButton25Click);
    connectGuarded(w.SpeedButton4, this, &OperatorsPage::SpeedButton4Click);
    connectGuarded(w.SpeedButton3, this, &OperatorsPage::SpeedButton3Click);
    connect(w.DBGrid7, &KqrGrid::cellClicked, this, [this] { runGuarded([this] { DBGrid7CellClick(); }); });
    connect(w.DBGrid7, &KqrGrid::cellDoubleClicked, this, [this] { runGuarded([this] { DBGrid7DblClick(); }); });
}

// The handlers read fields of qzg's current row, so they stop when the list is closed or empty.
bool OperatorsPage::listHasRows() const { return DemoDM->qzg->isOpen() && !DemoDM->qzg->isEmpty(); }

bool OperatorsPage::mayWorkOnCurrentOperator() const { return AdministratorGate() && listHasRows(); }

// Needed after any statement that ran on qzg itself, such as the insert in SpeedButton17Click, so
// that qzg again holds the operator list.
void OperatorsPage::reopenOperatorList()
{
    PrepareStatement(*DemoDM->qzg, OperatorListSql);
    DemoDM->qzg->open();
}

// Uses the scratch query qcx, whose previous statement is closed. Both boxes get the same names,
// in the order the select returns them.
void RefillCashierBoxes(TFormmain &window)
{
    window.ComboBox2->clear();
    window.ComboBox4->clear();
    Query *q = DemoDM->qcx;
    PrepareStatement(*q, QStringLiteral("select  * from zgxxb "));
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        const QString name = q->fieldText(QStringLiteral("zgxm"));
        window.ComboBox2->addItem(name);
        window.ComboBox4->addItem(name);
    }
}

void OperatorsPage::SpeedButton17Click()
{
    if (!AdministratorGate())
        return;
    const QString password = w.Edit48->text();
    const QString confirmation = w.Edit49->text();
    // Pairs each required input with its message and the widget to focus. Inputs are checked in
    // array order, so only the first empty one is reported.
    struct Required {
        QString value;
        const char16_t *message;
        QWidget *focus;
    };
    const Required inputs[] = {
        {w.Edit46->text(), u"员工姓名不能为空！", w.Edit46},
        {w.Edit47->text(), u"员工编号不能为空！", w.Edit47},
        {w.ComboBox3->currentText(), u"员工类型不能为空！", w.ComboBox3},
        {password, u"登录密码不能为空！", w.Edit48},
        {confirmation, u"确认密码不能为空！", w.Edit49},
    };
    for (const Required &input : inputs) {
        if (input.value.isEmpty()) {
            showMessage(QString::fromUtf16(input.message));
            input.focus->setFocus();
            return;
        }
    }
    if (password != confirmation) {
        showMessage(QStringLiteral("登密码和确认密码不相同，不能保存数据！"));
        return;
    }

    // Refuses a code already in use. With Edit47 holding A01 and one row whose py is A01, expr1001
    // is 1 and nothing is inserted.
    Query *count = DemoDM->qcx;
    PrepareStatement(*count, QStringLiteral("select count(*) as expr1001 from zgxxb where py= :py "),
                     {{QStringLiteral("py"), w.Edit47->text()}});
    count->open();
    if (count->field(QStringLiteral("expr1001")).toInt() != 0) {
        showMessage(QStringLiteral("员工编号相同，不能保存！"));
        return;
    }

    // The insert runs on qzg, so the list is reopened afterwards. The hash of the confirmation,
    // which equals the password at this point, is stored. The rights are RightAll followed by '|'.
    PrepareStatement(*DemoDM->qzg,
                     QStringLiteral("insert into zgxxb (py, zgxm, bz, mm, qxmc) values (:py, :zgxm, :bz, :mm, :qxmc)"),
                     {{QStringLiteral("py"), w.Edit47->text()},
                      {QStringLiteral("zgxm"), w.Edit46->text()},
                      {QStringLiteral("bz"), w.ComboBox3->currentText()},
                      {QStringLiteral("mm"), StoredPassword(confirmation)},
                      {QStringLiteral("qxmc"), RightAll + QLatin1Char('|')}});
    DemoDM->qzg->execSql();

    RefillCashierBoxes(w);
    reopenOperatorList();
    // The inputs go back to the state the constructor leaves them in, ready for the next operator.
    w.Edit46->clear();
    w.Edit47->clear();
    w.ComboBox3->setCurrentIndex(-1);
    w.Edit48->clear();
    w.Edit49->clear();
    w.Edit46->setFocus();
}

void OperatorsPage::SpeedButton18Click()
{
    if (!mayWorkOnCurrentOperator())
        return;
    Query *list = DemoDM->qzg;
    const QString name = list->fieldText(QStringLiteral("zgxm"));
    if (!prompts().question(QuestionCaption, QStringLiteral("您确定要删除员工姓名为：") + name + QStringLiteral("记录吗？")))
        return;
    if (list->fieldText(QStringLiteral("py")) == AdministratorCode) {
        showMessage(QStringLiteral("系统超级用户不能删除"));
        return;
    }
    // Everyone of that name goes, except the administrator who may share it.
    PrepareStatement(*DemoDM->qdel, QStringLiteral("delete from zgxxb where zgxm= :zgxm and py<> :admin "),
                     {{QStringLiteral("zgxm"), name}, {QStringLiteral("admin"), AdministratorCode}});
    DemoDM->qdel->execSql();
    // Reopened because the current row may have just been deleted.
    reopenOperatorList();
    RefillCashierBoxes(w);
}

void OperatorsPage::SpeedButton25Click()
{
    if (!mayWorkOnCurrentOperator())
        return;
    const QString name = DemoDM->qzg->fieldText(QStringLiteral("zgxm"));
    if (!prompts().question(QuestionCaption, QStringLiteral("您确定要修改姓名为：") + name + QStringLiteral("的密码吗？")))
        return;
    // A dialog is created with w as parent only when Formmmxg is null; otherwise the existing one
    // is shown again.
    if (!Formmmxg)
        new TFormmmxg(&w);
    Formmmxg->exec();
}

void OperatorsPage::SpeedButton4Click()
{
    if (!mayWorkOnCurrentOperator())
        return;
    Query *list = DemoDM->qzg;
    // The unique_ptr destroys the dialog on return, after its edits have been read.
    auto dialog = std::make_unique<TFormxgxm>(&w);
    dialog->Edit1->setText(list->fieldText(QStringLiteral("py")));
    dialog->Edit2->setText(list->fieldText(QStringLiteral("zgxm")));
    if (dialog->exec() != QDialog::Accepted)
        return;
    PrepareStatement(*DemoDM->qup, QStringLiteral("update zgxxb set zgxm= :zgxm where py= :py "),
                     {{QStringLiteral("zgxm"), dialog->Edit2->text()}, {QStringLiteral("py"), dialog->Edit1->text()}});
    DemoDM->qup->execSql();
    // A plain reopen is enough here, since the update ran on qup and qzg still holds the list
    // statement.
    list->reopen();
}

void OperatorsPage::SpeedButton3Click()
{
    if (!mayWorkOnCurrentOperator())
        return;
    Query *list = DemoDM->qzg;
    auto dialog = std::make_unique<TFormxgqx>(&w);
    // The dialog starts with the current operator's rights checked. The administrator gate is
    // checked again after the dialog closes.
    dialog->checkRights(list->fieldText(QStringLiteral("qxmc")));
    if (dialog->exec() != QDialog::Accepted)
        return;
    if (!AdministratorGate())
        return;
    // An empty text means no right was checked.
    const QString rights = dialog->checkedRightsText();
    if (rights.isEmpty()) {
        showMessage(QStringLiteral("至少要选择一项权限！"));
        return;
    }
    PrepareStatement(*DemoDM->qup, QStringLiteral("update zgxxb set qxmc= :qxmc where py= :py "),
                     {{QStringLiteral("qxmc"), rights}, {QStringLiteral("py"), list->fieldText(QStringLiteral("py"))}});
    DemoDM->qup->execSql();
    // After the reopen, the first row whose py starts with SelectedOperatorCode, ignoring case,
    // becomes current. For example, a stored A01 matches a0. When no row matches, the current row
    // stays where the reopen left it.
    reopenOperatorList();
    for (int row = 0; row < list->recordCount(); ++row) {
        if (list->value(row, QStringLiteral("py")).toString().startsWith(SelectedOperatorCode, Qt::CaseInsensitive)) {
            list->setRecNo(row);
            break;
        }
    }
}

// The stored code lets SpeedButton3Click find this operator again after it reopens the list.
void OperatorsPage::DBGrid7CellClick()
{
    if (listHasRows())
        SelectedOperatorCode = DemoDM->qzg->fieldText(QStringLiteral("py"));
}

// Clicking the button sends the double click through the same guarded rights handler.
void OperatorsPage::DBGrid7DblClick()
{
    if (listHasRows())
        w.SpeedButton3->click();
}

// Each is created with window as its parent.
void installOperators(TFormmain &window)
{
    new TFormmmxg(&window);
    new TFormdl(&window);
    new OperatorsPage(window);
}
