/*
 * Runs the main window's customer and goods pages: the grids DBGrid5 and DBGrid6 over the queries
 * DemoDM->qkh2 and DemoDM->qsp, and the buttons that save, delete, edit, search, list, import and
 * export. Every action that changes data first passes RequireRight(RightMasterData). Saving from
 * the page's edits counts the matching rows and writes within one inWriteTransaction. Editing
 * through a dialog updates by iid and then reopens the list on that row. A double click copies the
 * current row into the page's edits, and a single click stores its iid in SelectedRowId. The
 * object is parented to the window, and its constructor lays out the grid columns before
 * connecting the handlers.
 */
#include "sales/CustomersAndGoods.h"

#include "core/DataMod.h"
#include "core/FieldExit.h"
#include "core/HandlerWiring.h"
#include "core/KqrGrid.h"
#include "core/ListStatements.h"
#include "core/LookupProtocol.h"
#include "core/MainWindow.h"
#include "core/MyClass.h"
#include "core/OperatorRecords.h"
#include "core/Rights.h"
#include "core/cxtj.h"
#include "core/dyzl.h"
#include "core/khcxtj.h"
#include "core/temp.h"
#include "core/xgdj.h"
#include "core/xgkh.h"
#include "platform/NumberText.h"
#include "platform/Pinyin.h"
#include "platform/Prompts.h"

#include <memory>

namespace {

const QString Iid = QStringLiteral("iid");

// A list that is not open counts as having no rows, so no handler reads fields from a closed
// query.
bool hasRows(const Query *list) { return list->isOpen() && !list->isEmpty(); }

// This uses the shared query DemoDM->qcx and expects the SQL to name its count expr1001. The query
// is closed after reading so the next count can prepare it again.
int countOf(const QString &sql, std::initializer_list<std::pair<QString, QVariant>> params)
{
    Query &q = *DemoDM->qcx;
    PrepareStatement(q, sql, params);
    q.open();
    const int count = q.field(QStringLiteral("expr1001")).toInt();
    q.close();
    return count;
}

// Shows a search dialog (TFormkhcxtj, TFormcxtj) with an empty text and, on
// "确定", opens the list on the names or codes that match the pattern made
// of the typed text. "返回" leaves the list as it is.
template <class Dialog>
void searchList(QWidget *owner, Query *list, const QString &sql, const QString &nameParam,
                QString (*pattern)(const QString &))
{
    // The dialog is deleted when the function returns, whichever way the user closes it.
    const auto dialog = std::make_unique<Dialog>(owner);
    dialog->Edit1->clear();
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The same pattern is bound to both the name and the code parameter, so a row matching either
    // column is listed.
    const QString matching = pattern(dialog->Edit1->text());
    PrepareStatement(*list, sql, {{nameParam, matching}, {QStringLiteral("pyzjh"), matching}});
    list->open();
}

// Fills edits from fields of the list's current row, in the order given;
// numbers in the general decimal form.
void fillFromCurrentRow(const Query *list, std::initializer_list<std::pair<QLineEdit *, const char *>> edits)
{
    for (const auto &[edit, field] : edits) {
        const QVariant value = list->field(QString::fromLatin1(field));
        // Doubles go through StoredDecimal; every other type uses its plain toString form.
        edit->setText(value.typeId() == QMetaType::Double ? StoredDecimal(value) : value.toString());
    }
}

void emptyEdits(std::initializer_list<QLineEdit *> edits)
{
    for (QLineEdit *edit : edits)
        edit->clear();
}

} // namespace

CustomersAndGoods::CustomersAndGoods(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("CustomersAndGoods"));
    layOutControls();
    connectControls();
}

void CustomersAndGoods::layOutControls()
{
    // The first column has no field and shows the row number.
    m_window.DBGrid5->setColumns({{QString(), KqrGrid::RowNumberTitle, 42},
                                  {QStringLiteral("khmc"), QStringLiteral("客户名称"), 160},
                                  {QStringLiteral("khdh"), QStringLiteral("电话"), 110},
                                  {QStringLiteral("khdz"), QStringLiteral("地址"), 220},
                                  {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符"), 90}});
    m_window.DBGrid6->setColumns({{QString(), KqrGrid::RowNumberTitle, 42},
                                  {QStringLiteral("spmc"), QStringLiteral("商品名称"), 160},
                                  {QStringLiteral("pyzjh"), QStringLiteral("商品编号/助记符"), 120},
                                  {QStringLiteral("dw"), QStringLiteral("单位"), 60},
                                  {QStringLiteral("dj"), QStringLiteral("单价"), 80}});
}

void CustomersAndGoods::connectControls()
{
    TFormmain &w = m_window;
    using Handler = void (CustomersAndGoods::*)();
    // Each button is paired with its handler here; a new button needs only a new pair.
    const std::pair<QAbstractButton *, Handler> buttons[] = {
        {w.BitBtn21, &CustomersAndGoods::BitBtn21Click}, {w.BitBtn22, &CustomersAndGoods::BitBtn22Click},
        {w.BitBtn37, &CustomersAndGoods::BitBtn37Click}, {w.BitBtn48, &CustomersAndGoods::BitBtn48Click},
        {w.BitBtn49, &CustomersAndGoods::BitBtn49Click}, {w.BitBtn46, &CustomersAndGoods::BitBtn46Click},
        {w.BitBtn26, &CustomersAndGoods::BitBtn26Click}, {w.BitBtn29, &CustomersAndGoods::BitBtn29Click},
        {w.BitBtn28, &CustomersAndGoods::BitBtn28Click}, {w.BitBtn36, &CustomersAndGoods::BitBtn36Click},
        {w.BitBtn50, &CustomersAndGoods::BitBtn50Click}, {w.BitBtn51, &CustomersAndGoods::BitBtn51Click},
        {w.BitBtn45, &CustomersAndGoods::BitBtn45Click}, {w.BitBtn27, &CustomersAndGoods::BitBtn27Click},
    };
    for (const auto &[button, handler] : buttons)
        connectClicked(button, this, handler);
    connect(w.DBGrid5, &KqrGrid::cellClicked, this, guardedSlot(this, &CustomersAndGoods::DBGrid5CellClick));
    connect(w.DBGrid5, &KqrGrid::cellDoubleClicked, this, guardedSlot(this, &CustomersAndGoods::DBGrid5DblClick));
    connect(w.DBGrid6, &KqrGrid::cellClicked, this, guardedSlot(this, &CustomersAndGoods::DBGrid6CellClick));
    connect(w.DBGrid6, &KqrGrid::cellDoubleClicked, this, guardedSlot(this, &CustomersAndGoods::DBGrid6DblClick));
    // Only leaving the name derives the code, so a code filled in with the
    // name from the list stays as stored.
    connectExit(w.Edit18, this, &CustomersAndGoods::Edit18Exit);
}

bool CustomersAndGoods::mayWorkOnCurrentRow(const Query *list) const
{
    // The right is checked before the rows, so the right check runs even when the list is empty.
    return RequireRight(RightMasterData) && hasRows(list);
}

void CustomersAndGoods::deleteCurrentRow(Query *list, const QString &deleteSql, const QString &listSql)
{
    if (!mayWorkOnCurrentRow(list))
        return;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要删除此条记录吗？")))
        return;
    // The row is deleted by the iid of the list's current row. The list is then opened again from
    // its full statement, not reopened on a row.
    ExecuteStatement(*DemoDM->qup, deleteSql, {{Iid, list->field(Iid)}});
    ListStatements::open(list, listSql);
}

void CustomersAndGoods::reopenAt(Query *list, const QVariant &iid)
{
    // Reopening loses the current row; locating by the iid saved before the change makes the
    // edited row current again.
    list->reopen();
    list->locate(Iid, iid);
}

void CustomersAndGoods::openImportWindow()
{
    if (!RequireRight(RightMasterData))
        return;
    // The import window is modal and lives on the stack until it closes.
    TFormdyzl form(&m_window);
    form.exec();
}

void CustomersAndGoods::exportList(Query *list, KqrGrid *grid)
{
    if (mayWorkOnCurrentRow(list))
        ExportDbGridToXlsFromColumn1(list, grid);
}

// Customers

void CustomersAndGoods::BitBtn21Click()
{
    TFormmain &w = m_window;
    if (!RequireRight(RightMasterData))
        return;
    if (w.Edit18->text().isEmpty()) {
        showMessage(QStringLiteral("客户名称不能为空！"));
        return;
    }
    const QString name = w.Edit18->text();
    // Counting and writing in one transaction: two programs saving the same
    // new name cannot both insert it.
    inWriteTransaction([&] {
        // A known name keeps its stored code and gets only the new phone and address. A new name
        // is inserted together with the code typed in Edit21.
        const int known = countOf(QStringLiteral("select count(*) as expr1001 from x_khmcb where khmc= :khmc "),
                                  {{QStringLiteral("khmc"), name}});
        if (known != 0)
            ExecuteStatement(*DemoDM->qin, QStringLiteral("update x_khmcb set khdh= :khdh,khdz= :khdz where khmc= :khmc "),
                    {{QStringLiteral("khdh"), w.Edit22->text()},
                     {QStringLiteral("khdz"), w.Edit23->text()},
                     {QStringLiteral("khmc"), name}});
        else
            ExecuteStatement(*DemoDM->qin,
                    QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:khmc,:khdh,:khdz,:pyzjh)"),
                    {{QStringLiteral("khmc"), name},
                     {QStringLiteral("khdh"), w.Edit22->text()},
                     {QStringLiteral("khdz"), w.Edit23->text()},
                     {QStringLiteral("pyzjh"), w.Edit21->text()}});
    });
    // The edits are cleared and the list is reloaded only after the transaction has completed.
    emptyEdits({w.Edit18, w.Edit21, w.Edit22, w.Edit23});
    ListStatements::open(DemoDM->qkh2, ListStatements::Customers);
}

void CustomersAndGoods::Edit18Exit()
{
    const QString name = m_window.Edit18->text();
    // An empty name leaves whatever code is already in Edit21.
    if (!name.isEmpty())
        m_window.Edit21->setText(PinyinInitials(name));
}

void CustomersAndGoods::BitBtn22Click()
{
    deleteCurrentRow(DemoDM->qkh2, QStringLiteral("delete from x_khmcb where iid= :iid "), ListStatements::Customers);
}

void CustomersAndGoods::BitBtn37Click()
{
    Query *list = DemoDM->qkh2;
    if (!mayWorkOnCurrentRow(list))
        return;
    // The iid is taken before the dialog opens, so the update goes to the row that was current
    // when editing began.
    const QVariant iid = list->field(Iid);
    const auto dialog = std::make_unique<TFormxgkh>(&m_window);
    // The name fills the code from the name; the stored code then replaces it.
    fillFromCurrentRow(list, {{dialog->Edit18, "khmc"},
                              {dialog->Edit21, "pyzjh"},
                              {dialog->Edit22, "khdh"},
                              {dialog->Edit23, "khdz"}});
    // Cancelling leaves the row and the list untouched.
    if (dialog->exec() != QDialog::Accepted)
        return;
    ExecuteStatement(*DemoDM->qup,
            QStringLiteral("update x_khmcb set khmc= :khmc,pyzjh= :pyzjh,khdh= :khdh,khdz= :khdz where iid= :iid "),
            {{QStringLiteral("khmc"), dialog->Edit18->text()},
             {QStringLiteral("pyzjh"), dialog->Edit21->text()},
             {QStringLiteral("khdh"), dialog->Edit22->text()},
             {QStringLiteral("khdz"), dialog->Edit23->text()},
             {Iid, iid}});
    reopenAt(list, iid);
}

void CustomersAndGoods::BitBtn48Click()
{
    // Customers match when the typed text appears anywhere in the name or the code (likeContains),
    // listed by iid.
    searchList<TFormkhcxtj>(&m_window, DemoDM->qkh2,
                            QStringLiteral("select * from x_khmcb where khmc like :khmc or pyzjh like :pyzjh order by iid "),
                            QStringLiteral("khmc"), likeContains);
}

void CustomersAndGoods::BitBtn49Click() { ListStatements::open(DemoDM->qkh2, ListStatements::Customers); }

void CustomersAndGoods::DBGrid5DblClick()
{
    const Query *list = DemoDM->qkh2;
    if (!hasRows(list))
        return;
    TFormmain &w = m_window;
    // The code is filled last, after the name, so it shows the stored code.
    fillFromCurrentRow(list, {{w.Edit18, "khmc"}, {w.Edit22, "khdh"}, {w.Edit23, "khdz"}, {w.Edit21, "pyzjh"}});
}

void CustomersAndGoods::DBGrid5CellClick()
{
    // The click only records which row is current; nothing is read or changed.
    if (hasRows(DemoDM->qkh2))
        SelectedRowId = DemoDM->qkh2->field(Iid).toInt();
}

void CustomersAndGoods::BitBtn46Click() { openImportWindow(); }

void CustomersAndGoods::BitBtn26Click() { exportList(DemoDM->qkh2, m_window.DBGrid5); }

// Goods

void CustomersAndGoods::BitBtn29Click()
{
    TFormmain &w = m_window;
    if (!RequireRight(RightMasterData))
        return;
    if (w.Edit24->text().isEmpty()) {
        showMessage(QStringLiteral("名称不能为空！"));
        return;
    }
    // An empty price is written back as "0", so the edit shows the value that is saved.
    if (w.Edit27->text().isEmpty())
        w.Edit27->setText(QStringLiteral("0"));
    const double price = NumberText::toFloat(w.Edit27->text());
    const std::pair<QString, QVariant> name{QStringLiteral("spmc"), w.Edit24->text()};
    const std::pair<QString, QVariant> code{QStringLiteral("pyzjh"), w.Edit25->text()};
    // The old row goes only together with the new row's insert.
    inWriteTransaction([&] {
        // A row counts as the same only when both name and code match; the same name with another
        // code adds a second row.
        if (countOf(QStringLiteral("select count(*) as expr1001 from x_spmcb where spmc= :spmc and pyzjh= :pyzjh "),
                    {name, code}) != 0)
            ExecuteStatement(*DemoDM->qup, QStringLiteral("delete from x_spmcb  where spmc= :spmc and pyzjh= :pyzjh  "),
                    {name, code});
        // xhgg is always written empty from this page.
        ExecuteStatement(*DemoDM->qin,
                QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh) values(:spmc,:xhgg,:dw,:dj,:pyzjh)"),
                {name,
                 {QStringLiteral("xhgg"), QString()},
                 {QStringLiteral("dw"), w.Edit26->text()},
                 {QStringLiteral("dj"), price},
                 code});
    });
    emptyEdits({w.Edit24, w.Edit25, w.Edit26, w.Edit27});
    // Focus returns to the name edit, ready for the next item.
    w.Edit24->setFocus();
    ListStatements::open(DemoDM->qsp, ListStatements::Goods);
}

void CustomersAndGoods::BitBtn28Click()
{
    deleteCurrentRow(DemoDM->qsp, QStringLiteral("delete from x_spmcb where iid= :iid "), ListStatements::Goods);
}

void CustomersAndGoods::BitBtn36Click()
{
    Query *list = DemoDM->qsp;
    if (!mayWorkOnCurrentRow(list))
        return;
    const QVariant iid = list->field(Iid);
    const auto dialog = std::make_unique<TFormxgdj>(&m_window);
    fillFromCurrentRow(list, {{dialog->Edit24, "spmc"},
                              {dialog->Edit25, "pyzjh"},
                              {dialog->Edit28, "xhgg"},
                              {dialog->Edit26, "dw"},
                              {dialog->Edit27, "dj"}});
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The price is read from the dialog's text before the update is built.
    const double price = NumberText::toFloat(dialog->Edit27->text());
    ExecuteStatement(*DemoDM->qup,
            QStringLiteral("update x_spmcb set spmc= :spmc ,pyzjh= :pyzjh,xhgg= :xhgg,dw= :dw,dj= :dj where iid= :iid "),
            {{QStringLiteral("spmc"), dialog->Edit24->text()},
             {QStringLiteral("pyzjh"), dialog->Edit25->text()},
             {QStringLiteral("xhgg"), QString()},
             {QStringLiteral("dw"), dialog->Edit26->text()},
             {QStringLiteral("dj"), price},
             {Iid, iid}});
    reopenAt(list, iid);
}

void CustomersAndGoods::BitBtn50Click()
{
    // Goods match when the name or the code starts with the typed text (likePrefix), listed by
    // name, then xhgg, then iid.
    searchList<TFormcxtj>(
        &m_window, DemoDM->qsp,
        QStringLiteral("select * from x_spmcb where spmc like :spmc or pyzjh like :pyzjh  order by spmc,xhgg, iid "),
        QStringLiteral("spmc"), likePrefix);
}

void CustomersAndGoods::BitBtn51Click() { ListStatements::open(DemoDM->qsp, ListStatements::Goods); }

void CustomersAndGoods::DBGrid6DblClick()
{
    const Query *list = DemoDM->qsp;
    if (!hasRows(list))
        return;
    TFormmain &w = m_window;
    // The price is shown through StoredDecimal when the field is a double, like every other double
    // field.
    fillFromCurrentRow(list, {{w.Edit24, "spmc"}, {w.Edit26, "dw"}, {w.Edit27, "dj"}, {w.Edit25, "pyzjh"}});
}

void CustomersAndGoods::DBGrid6CellClick()
{
    if (hasRows(DemoDM->qsp))
        SelectedRowId = DemoDM->qsp->field(Iid).toInt();
}

void CustomersAndGoods::BitBtn45Click() { openImportWindow(); }

void CustomersAndGoods::BitBtn27Click() { exportList(DemoDM->qsp, m_window.DBGrid6); }
