/*
 * Drives a search-and-choose dialog for four lookup kinds, whose SQL, LIKE parameters and grid
 * layout come from a static table. attach must run first, because SearchBtnClick, chooseFromGrid
 * and eventFilter all read the controls it stores. It binds the grid to the dialog's query and
 * wires the search button and double-click. A search reopens the query with every named parameter
 * bound to one pattern made from the search text. Choosing a row clicks the confirm button.
 */
#include "core/LookupDialog.h"

#include "core/KqrGrid.h"
#include "core/Query.h"
#include "platform/Errors.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

struct LookupLayout {
    QString sql;
    QStringList params;
    bool prefix;          // text + "%" rather than the text anywhere
    bool choiceNeedsRows; // Enter and double-click choose only from a list with rows
    bool wheelMovesRow;
    bool focusGrid;       // the grid has the focus when the dialog opens
    QVector<GridColumn> columns;
};

// Remark doubles as the fallback: any kind outside the switch gets its layout.
const LookupLayout &layoutOf(LookupKind kind)
{
    // Only the customer lookup matches by prefix, and its statement has no order by clause.
    static const LookupLayout customer{
        QStringLiteral("select * from x_khmcb where khmc like :khmc or pyzjh like :pyzjh "),
        {QStringLiteral("khmc"), QStringLiteral("pyzjh")},
        true, true, true, true,
        {{QString(), KqrGrid::RowNumberTitle, 40},
         {QStringLiteral("khmc"), QStringLiteral("客户名称"), 150},
         {QStringLiteral("khdh"), QStringLiteral("客户电话"), 110},
         {QStringLiteral("khdz"), QStringLiteral("单位"), 160},
         {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符"), 90}}};
    static const LookupLayout goods{
        QStringLiteral("select * from x_spmcb where spmc like :spmc or pyzjh like :pyzjh or xhgg like :xhgg "
                       " order by spmc,xhgg "),
        {QStringLiteral("spmc"), QStringLiteral("pyzjh"), QStringLiteral("xhgg")},
        false, true, true, true,
        {{QString(), KqrGrid::RowNumberTitle, 40},
         {QStringLiteral("spmc"), QStringLiteral("商品名称"), 180},
         {QStringLiteral("dw"), QStringLiteral("单位"), 60},
         {QStringLiteral("dj"), QStringLiteral("单价"), 80},
         {QStringLiteral("pyzjh"), QStringLiteral("商品编号/助记符"), 150}}};
    // The summary lookup has no row-number column and leaves the wheel scrolling the list.
    static const LookupLayout summaryText{
        QStringLiteral("select * from x_zyb where zymc like :zymc order by zymc "),
        {QStringLiteral("zymc")},
        false, true, false, true,
        {{QStringLiteral("zymc"), QStringLiteral("摘要名称"), 300}}};
    // The remark lookup lets Enter and double-click choose even from an empty list, and does not
    // move focus to the grid.
    static const LookupLayout remark{
        QStringLiteral("select * from x_bzsmb where bzsm like :bzsm  or pyzjh like :pyzjh  order by bzsm "),
        {QStringLiteral("bzsm"), QStringLiteral("pyzjh")},
        false, false, true, false,
        {{QString(), KqrGrid::RowNumberTitle, 40}, {QStringLiteral("bzsm"), QStringLiteral("备注说明"), 400}}};
    switch (kind) {
    case LookupKind::Customer:
        return customer;
    case LookupKind::Goods:
        return goods;
    case LookupKind::SummaryText:
        return summaryText;
    case LookupKind::Remark:
        break;
    }
    return remark;
}

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

LookupDialog::LookupDialog(LookupKind kind, QWidget *owner) : QDialog(owner), m_kind(kind) {}

void LookupDialog::attach(const Controls &controls)
{
    m_controls = controls;
    const LookupLayout &layout = layoutOf(m_kind);
    KqrGrid *grid = controls.grid;
    grid->setColumns(layout.columns);
    grid->setQuery(query());
    grid->setWheelMovesRow(layout.wheelMovesRow);
    connect(grid, &KqrGrid::cellDoubleClicked, this, &LookupDialog::chooseFromGrid);
    // Where a choice needs rows the grid keeps Enter to itself; elsewhere
    // Enter reaches the dialog's default button from any control.
    if (layout.choiceNeedsRows)
        grid->installEventFilter(this);
    connectClick(controls.searchButton, [this] { SearchBtnClick(); });
    if (layout.focusGrid)
        grid->setFocus();
}

void LookupDialog::connectClick(QAbstractButton *button, const std::function<void()> &handler)
{
    // The handler is captured by value, so it outlives the caller's temporary std::function.
    connect(button, &QAbstractButton::clicked, this, [handler] { runGuarded(handler); });
}

void LookupDialog::SearchBtnClick()
{
    const LookupLayout &layout = layoutOf(m_kind);
    const QString text = m_controls.searchEdit->text();
    Query *q = query();
    // Closing first lets the SQL and parameters be replaced; the grid follows through the query's
    // reset.
    q->close();
    q->setSql(layout.sql);
    for (const QString &param : layout.params)
        q->setParam(param, layout.prefix ? likePrefix(text) : likeContains(text));
    q->open();
}

void LookupDialog::chooseFromGrid()
{
    Query *q = query();
    // For layouts that need rows, a closed or empty result ignores the choice, so nothing is
    // confirmed before a search finds something.
    if (layoutOf(m_kind).choiceNeedsRows && (!q->isOpen() || q->isEmpty()))
        return;
    m_controls.confirmButton->click();
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the grid is taken before the grid or the default button sees it, so it can be
    // refused when the list is empty.
    if (watched == m_controls.grid && isEnter(event)) {
        chooseFromGrid();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
