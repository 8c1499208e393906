/*
 * Runs the account statement window. Its first page builds one customer's statement for a period
 * into the scratch tables through StatementBuilder, shows it in DBGridEh2, and saves, empties,
 * exports or prints it. Its second page lists saved statements through StatementHistory and shows,
 * edits, deletes and prints their lines. Saving, emptying and printing the built statement go
 * through m_statement. It takes the scratch grid's query each time that grid is reopened, and
 * later tells by stillHeld whether the scratch tables still hold that statement. Printing writes
 * its key in a short write transaction, fills and fetches the print tables in a read transaction,
 * and lays out and previews the report after both.
 */
#include "accounts/cwskgl.h"

#include "accounts/StatementBuilder.h"
#include "accounts/StatementHistory.h"
#include "accounts/StatementPrint.h"
#include "accounts/xgcwdz.h"
#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/FixedDialog.h"
#include "core/FocusShownButton.h"
#include "core/HandlerWiring.h"
#include "core/LongWork.h"
#include "core/LookupProtocol.h"
#include "core/MyClass.h"
#include "core/ReportDatasets.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "platform/Report.h"
#include "platform/ReportDesigner.h"

#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTabBar>

namespace {

// The build's progress on the window's bar: the bar repaints itself when
// its look changes, and the window paints while the work is long. A million
// lines report a million positions; the bar is told only those that change
// its percentage or move its fill by a visible step, as setting the bar
// costs far more than a line does.
class ProgressBarSink final : public StatementProgress {
public:
    explicit ProgressBarSink(QProgressBar *bar) : m_bar(bar) {}
    // Called for every reported position. The bar is set only when its range differs or the
    // position would look different on it.
    void progress(int minimum, int maximum, int position) override
    {
        // An empty range would make the bar a busy indicator.
        const int top = std::max(maximum, minimum + 1);
        // The range is compared first, so looksTheSame only runs on a span of at least one and
        // never divides by zero. A new range or a visible change sets both range and value.
        if (m_bar->minimum() != minimum || m_bar->maximum() != top || !looksTheSame(m_bar->value(), position)) {
            m_bar->setRange(minimum, top);
            m_bar->setValue(position);
        }
        // Runs on every call, whether or not the bar changed.
        LongWork::pulse();
    }

private:
    // Finer than any bar is wide.
    static constexpr qint64 FillSteps = 4096;

    // True when the shown value and the new position fall in the same whole percent and the same
    // 1/4096 of the span. For example, with a range of 0 to 1,000,000, shown 12,000 and position
    // 12,100 both give 1 percent, and give steps 49 and 49 (49.15 and 49.56 rounded down), so the
    // bar is left alone. Position 12,300 gives step 50 and is set. A shown value below the minimum
    // never counts as the same.
    bool looksTheSame(int shown, int position) const
    {
        const qint64 from = m_bar->minimum();
        const qint64 span = qint64(m_bar->maximum()) - from;
        // Computed in 64 bits, because an int offset times 4096 overflows once it passes 524,287.
        const auto share = [&](qint64 steps, int value) { return (qint64(value) - from) * steps / span; };
        return shown >= from && position >= from && share(100, shown) == share(100, position) &&
               share(FillSteps, shown) == share(FillSteps, position);
    }

    // Not owned: the sink lives only inside the handler's block, and the bar belongs to the
    // window.
    QProgressBar *m_bar;
};

// The display format of the amount columns in all three grids.
const QString AmountFormat = QStringLiteral("0.00");
const QString QuestionCaption = QStringLiteral("询问");

// True only for an open query with at least one row. The handlers use it to do nothing on a closed
// or empty grid.
bool holdsRows(const Query *q) { return q->isOpen() && !q->isEmpty(); }

} // namespace

TFormcwskgl::TFormcwskgl(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The window is left through "返回" or its close button, never by Escape in an edit.
    keepOpenOnEscape(*this);

    // DBGridEh2 shows the scratch statement from qcwhzbd, DBGridEh1 the saved statements from
    // qckhzcx, and DBGridEh3 the lines of the selected one from qckmxcx. The two statement grids
    // share one column set.
    DBGridEh2->setQuery(DemoDM->qcwhzbd);
    DBGridEh2->setColumns(statementColumns());
    DBGridEh1->setQuery(DemoDM->qckhzcx);
    DBGridEh1->setColumns({{QStringLiteral("khbh"), QStringLiteral("客户编号"), 100},
                           {QStringLiteral("khmc"), QStringLiteral("客户名称"), 150},
                           {QStringLiteral("lxr"), QStringLiteral("联系人"), 80},
                           {QStringLiteral("lxdh"), QStringLiteral("联系电话"), 100},
                           {QStringLiteral("czhm"), QStringLiteral("传真号码"), 100},
                           {QStringLiteral("ksrq"), QStringLiteral("账期开始日期"), 100},
                           {QStringLiteral("jsrq"), QStringLiteral("截止日期"), 100},
                           {QStringLiteral("sqje"), QStringLiteral("上期余额(欠款)"), 110, AmountFormat},
                           {QStringLiteral("bqxsje"), QStringLiteral("本账期销售金额"), 110, AmountFormat},
                           {QStringLiteral("bqjyje"), QStringLiteral("本账期余额(欠款)"), 120, AmountFormat},
                           {QStringLiteral("dzrq"), QStringLiteral("对账日期"), 100},
                           {QStringLiteral("zdr"), QStringLiteral("对账人"), 80}});
    DBGridEh3->setQuery(DemoDM->qckmxcx);
    DBGridEh3->setColumns(statementColumns());
    for (KqrGrid *grid : {DBGridEh2, DBGridEh1, DBGridEh3})
        grid->setSortable(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(N1);
    // Qt reports a scroll area's context-menu position in viewport coordinates, so it is mapped
    // from the viewport to place the menu under the cursor.
    connect(DBGridEh3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGridEh3->viewport()->mapToGlobal(pos)); });

    RMsdg = new Report(this);
    RMsdg->setObjectName(QStringLiteral("RMsdg"));
    // The report reads its two datasets from the data module's qkhdz and qdddz, under the names
    // qkhdzdb_s and qdddzdb_s.
    RMsdg->setDataSource(std::make_shared<ReportDatasets>(&TDemoDM::qkhdz, &TDemoDM::qdddz, QStringLiteral("qkhdzdb_s"),
                                                          QStringLiteral("qdddzdb_s")));
    RMDesigner1 = new ReportDesigner(this);
    RMDesigner1->setObjectName(QStringLiteral("RMDesigner1"));
    RMsdg->setDesigner(RMDesigner1);

    connectClicked(BitBtn1, this, &TFormcwskgl::BitBtn1Click);
    connectClicked(BitBtn3, this, &TFormcwskgl::BitBtn3Click);
    connectClicked(BitBtn4, this, &TFormcwskgl::BitBtn4Click);
    connectClicked(BitBtn9, this, &TFormcwskgl::BitBtn9Click);
    connectClicked(btnfh, this, &TFormcwskgl::btnfhClick);
    connectClicked(BitBtn17, this, &TFormcwskgl::BitBtn17Click);
    connectClicked(BitBtn2, this, &TFormcwskgl::BitBtn2Click);
    connectClicked(BitBtn5, this, &TFormcwskgl::BitBtn5Click);
    connectClicked(BitBtn10, this, &TFormcwskgl::BitBtn10Click);
    connectClicked(BitBtn21, this, &TFormcwskgl::BitBtn21Click);
    connectClicked(BitBtn16, this, &TFormcwskgl::BitBtn16Click);
    connectClicked(btnfh2, this, &TFormcwskgl::btnfh2Click);
    connectClicked(BitBtn13, this, &TFormcwskgl::BitBtn13Click);
    connectClicked(BitBtn11, this, &TFormcwskgl::BitBtn11Click);
    connectTriggered(N1, this, &TFormcwskgl::N1Click);
    connect(DBGridEh1, &KqrGrid::cellClicked, this, guardedSlot(this, &TFormcwskgl::DBGridEh1CellClick));
    connect(DBGridEh3, &KqrGrid::cellClicked, this, guardedSlot(this, &TFormcwskgl::DBGridEh3CellClick));
    connect(pgc, &QTabWidget::currentChanged, this, guardedSlot(this, &TFormcwskgl::pgcChange));
    // "返回" on either page.
    for (QPushButton *back : {BitBtn6, BitBtn12})
        connect(back, &QAbstractButton::clicked, this, &QWidget::close);
    new FocusShownButton(Edit1, BitBtn9);
    new DateButton(Edit2, BitBtn7, DateButton::focusOn(Edit3));
    new DateButton(Edit3, BitBtn8);
    new FocusShownButton(Edit5, BitBtn16);
    new DateButton(Edit6, BitBtn14, DateButton::focusOn(Edit7));
    new DateButton(Edit7, BitBtn15);
    // QDialog emits finished however the window closes, including both back buttons, which go
    // through close(). So the grids' queries are closed on every way out.
    connect(this, &QDialog::finished, this, [this] { runGuarded([this] { FormClose(); }); });
}

QVector<GridColumn> TFormcwskgl::statementColumns()
{
    return {{QStringLiteral("strdrq"), QStringLiteral("日期"), 160},
            {QStringLiteral("djh"), QStringLiteral("单据号"), 111},
            {QStringLiteral("spmc"), QStringLiteral("商品名称"), 150},
            {QStringLiteral("xhgg"), QStringLiteral("商品编号/助记符"), 99},
            {QStringLiteral("dw"), QStringLiteral("单位"), 55},
            {QStringLiteral("sl"), QStringLiteral("数量"), 99},
            {QStringLiteral("dj"), QStringLiteral("单价"), 99},
            {QStringLiteral("je"), QStringLiteral("销售金额"), 99, AmountFormat},
            {QStringLiteral("yfkje"), QStringLiteral("收款金额"), 99, AmountFormat},
            {QStringLiteral("qkje"), QStringLiteral("余额(欠款)"), 99, AmountFormat},
            {QStringLiteral("bzsm"), QStringLiteral("备注说明"), 365}};
}

// The base handling runs first. FormShow runs only on the first show, so a later show event keeps
// the periods and the customer the user typed.
void TFormcwskgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

void TFormcwskgl::FormShow()
{
    // Both pages get the same preset period: thirty days before today through today, not a
    // calendar month.
    const QDate today = Clock::today();
    const QString monthAgo = DateFormats::formatDate(today.addDays(-30));
    const QString todayText = DateFormats::formatDate(today);
    Edit1->clear();
    Edit2->setText(monthAgo);
    Edit3->setText(todayText);
    Edit6->setText(monthAgo);
    Edit7->setText(todayText);
    // Whatever the scratch tables already hold is shown in row-id order and taken by m_statement.
    showStatement(RowIdOrder);
}

void TFormcwskgl::FormClose()
{
    for (Query *q : {DemoDM->qcwhzbd, DemoDM->qckhzcx, DemoDM->qckmxcx})
        q->close();
}

// Reopens the scratch grid on the given order and hands its query to m_statement, so later saves,
// empties and prints are checked against what is shown now.
void TFormcwskgl::showStatement(const QString &sql)
{
    Query *q = DemoDM->qcwhzbd;
    q->close();
    q->setSql(sql);
    q->open();
    m_statement.take(*q);
}

QList<QWidget *> TFormcwskgl::statementActions() const
{
    // The tab bar is included so the page cannot change while a build or a save runs.
    return {BitBtn1, BitBtn3, BitBtn4, BitBtn5, BitBtn17, BitBtn2, BitBtn6, BitBtn9, pgc->tabBar()};
}

void TFormcwskgl::BitBtn1Click()
{
    StatementOutcome outcome;
    {
        // The LongWork scope closes before a refusal is shown, so the buttons are usable again
        // before the message box opens. A successful build is shown inside the scope, with the
        // buttons still disabled.
        const LongWork work(statementActions());
        ProgressBarSink progress(pgg1);
        // The build takes the customer and the period as typed, with today and the operator. Only
        // after a build does the grid switch to DisplayOrder; every other reload uses RowIdOrder.
        outcome = StatementBuilder(progress).build(
            {Edit1->text(), Edit2->text(), Edit3->text(), Clock::today(), CurrentOperatorName});
        if (outcome.built())
            showStatement(DisplayOrder);
    }
    if (!outcome.built())
        showMessage(outcome.refusal);
}

void TFormcwskgl::BitBtn3Click()
{
    // An empty grid ends the handler silently. The customer name is checked only after the
    // confirmation.
    Query *grid = DemoDM->qcwhzbd;
    if (!holdsRows(grid))
        return;
    if (!prompts().question(QuestionCaption, QStringLiteral("您确定要保存当前的对账数据吗？")))
        return;
    if (Edit1->text().isEmpty()) {
        showMessage(QStringLiteral("客户名称不能为空！"));
        return;
    }
    // From here on, every way out, the early returns and an exception included, puts the bar back
    // at its minimum.
    const auto barBack = qScopeGuard([this] { pgg1->setValue(pgg1->minimum()); });
    StatementHistory::SaveOutcome outcome;
    {
        const LongWork work(statementActions());
        ProgressBarSink progress(pgg1);
        // The lines go in the order of the grid's statement, not of a title-click sort.
        outcome = StatementHistory::saveScratchStatement(grid->sql(), m_statement, progress);
    }
    // A replaced statement is reported. Like any outcome other than Saved, it then ends the
    // handler without the success message.
    if (outcome == StatementHistory::SaveOutcome::Replaced)
        showMessage(ShownStatement::ReplacedMessage);
    if (outcome != StatementHistory::SaveOutcome::Saved)
        return;
    grid->first();
    showMessage(QStringLiteral("数据保存成功，可以到历史对账查询里查询！"));
}

void TFormcwskgl::BitBtn4Click()
{
    if (!holdsRows(DemoDM->qcwhzbd))
        return;
    if (!prompts().question(QuestionCaption, QStringLiteral("您确定要删除当前对账数据吗？")))
        return;
    // False when the scratch tables no longer hold the statement m_statement took. The grid is
    // then left as it was.
    if (!StatementHistory::emptyScratchStatement(m_statement)) {
        showMessage(ShownStatement::ReplacedMessage);
        return;
    }
    // Reloaded in row-id order, so the grid shows the emptied tables and m_statement takes them.
    showStatement(RowIdOrder);
    showMessage(QStringLiteral("数据删除成功！"));
}

void TFormcwskgl::lookUpCustomer(QLineEdit *edit, QWidget *next)
{
    // The typed text is matched anywhere in khmc or pyzjh. The receipt dialog matches only from
    // the start.
    const QString pattern = likeContains(edit->text());
    const LookupOutcome outcome = runLookup(
        LookupKind::Customer, this,
        QStringLiteral("select * from x_khmcb where (khmc like :khmc or pyzjh like :pyzjh) order by khmc, iid "),
        {{QStringLiteral("khmc"), pattern}, {QStringLiteral("pyzjh"), pattern}});
    // No matching row puts the focus back in the edit. A choice writes the chosen khmc from qdckh
    // and moves the focus on to next. Declining leaves the text and the focus as they were.
    switch (outcome) {
    case LookupOutcome::NoRow:
        edit->setFocus(Qt::OtherFocusReason);
        break;
    case LookupOutcome::Chosen:
        edit->setText(DemoDM->qdckh->fieldText(QStringLiteral("khmc")));
        next->setFocus(Qt::OtherFocusReason);
        break;
    case LookupOutcome::Declined:
        break;
    }
}

void TFormcwskgl::BitBtn9Click() { lookUpCustomer(Edit1, Edit2); }

void TFormcwskgl::BitBtn16Click() { lookUpCustomer(Edit5, Edit6); }

void TFormcwskgl::btnfhClick()
{
    // The key commits in its own write transaction before the grid is reloaded to show the keyed
    // lines.
    inWriteTransaction([] { StatementPrint::keyBuiltStatement(); });
    showKeyedStatement();
}

void TFormcwskgl::showKeyedStatement()
{
    // Reruns the scratch grid's query and hands it to m_statement again.
    DemoDM->qcwhzbd->reopen();
    m_statement.take(*DemoDM->qcwhzbd);
}

void TFormcwskgl::printStatement(const std::function<bool()> &key,
                                 const std::function<std::optional<QStringList>()> &fill)
{
    // A missing template ends the print before anything is written.
    if (!RMsdg->loadFromFile(StatementTemplate)) {
        showMessage(QStringLiteral("报表模板没有找到！"));
        return;
    }
    std::optional<QStringList> keys;
    // The key is the print's only write to the file. The print tables are
    // this connection's own: filling them takes no lock, so the other
    // program waits for the key alone, however long the statement.
    if (inWriteTransaction(key)) {
        // Fill and fetch share one read transaction, so the report reads the print tables exactly
        // as fill left them. Fetch is skipped when fill refuses.
        keys = inReadTransaction([&] {
            std::optional<QStringList> filled = fill();
            if (filled)
                RMsdg->fetch();
            return filled;
        });
    }
    // Either key or fill refused, which in both print handlers means the built statement was
    // replaced.
    if (!keys) {
        showMessage(ShownStatement::ReplacedMessage);
        return;
    }
    RMsdg->setDocumentKeys(*keys);
    // Laid out after the commit: the other program never waits for the layout.
    RMsdg->prepare();
    RMsdg->showPreview();
}

void TFormcwskgl::BitBtn17Click()
{
    if (!holdsRows(DemoDM->qcwhzbd))
        return;
    // The key refuses before writing when the scratch tables no longer hold the shown statement.
    // The fill checks again, because the other program can build between the two transactions.
    printStatement(
        [this] {
            if (!m_statement.stillHeld())
                return false;
            StatementPrint::keyBuiltStatement();
            return true;
        },
        [this] {
            // The statement keyed, unless the other program has built another since.
            if (!m_statement.stillHeld())
                return std::optional<QStringList>();
            // Reloaded inside the read transaction, so the grid and m_statement match the keyed
            // lines being printed.
            showKeyedStatement();
            return std::optional<QStringList>(StatementPrint::fillBuiltStatement(Clock::today(), CurrentOperatorName));
        });
}

void TFormcwskgl::BitBtn2Click()
{
    // A missing template is started anew at the same path, so the designer always opens on
    // StatementTemplate.
    if (!RMsdg->loadFromFile(StatementTemplate))
        RMsdg->startNewTemplate(StatementTemplate);
    RMsdg->design();
}

// The rows the grid holds, so the statement shown whatever the scratch tables hold by now.
void TFormcwskgl::BitBtn5Click() { ExportGridEhToXls(DemoDM->qcwhzbd, DBGridEh2); }

void TFormcwskgl::BitBtn10Click()
{
    // Both dates are required. An empty customer is passed on as it is.
    if (Edit6->text().isEmpty()) {
        showMessage(QStringLiteral("账期开始日期不能为空！"));
        return;
    }
    if (Edit7->text().isEmpty()) {
        showMessage(QStringLiteral("截止日期不能为空！"));
        return;
    }
    const QDate from = DateFormats::toDate(Edit6->text());
    const QDate to = DateFormats::toDate(Edit7->text());
    // Lists the saved statements of the customer and period, then shows the lines of the current
    // one.
    StatementHistory::listSaved(Edit5->text(), from, to);
    StatementHistory::showSavedLines();
}

void TFormcwskgl::DBGridEh1CellClick()
{
    if (holdsRows(DemoDM->qckhzcx))
        StatementHistory::showSavedLines();
}

void TFormcwskgl::BitBtn21Click()
{
    Query *list = DemoDM->qckhzcx;
    if (!holdsRows(list))
        return;
    if (!prompts().question(QuestionCaption, QStringLiteral("您确定要删除选择的对账数据吗？")))
        return;
    // Deletes the statement under the list's cursor, then reloads the list and shows the lines of
    // whichever statement is current afterwards.
    StatementHistory::deleteSaved(SavedStatement::current(*list));
    list->reopen();
    StatementHistory::showSavedLines();
    showMessage(QStringLiteral("数据删除成功！"));
}

void TFormcwskgl::DBGridEh3CellClick()
{
    const Query *lines = DemoDM->qckmxcx;
    if (holdsRows(lines))
        SelectedRowId = lines->field(QStringLiteral("iid")).toInt();
}

void TFormcwskgl::N1Click()
{
    Query *lines = DemoDM->qckmxcx;
    if (!holdsRows(lines))
        return;
    // Read before the dialog runs. It serves both the update and finding the line again after the
    // reload moves the cursor.
    const qint64 lineId = lines->field(QStringLiteral("iid")).toLongLong();
    TFormxgcwdz form(this);
    // The amounts are prefilled through GeneralDecimal; the remark goes in as text.
    form.Edit1->setText(GeneralDecimal(lines->field(QStringLiteral("je")).toDouble()));
    form.Edit2->setText(GeneralDecimal(lines->field(QStringLiteral("yfkje")).toDouble()));
    form.Edit3->setText(GeneralDecimal(lines->field(QStringLiteral("qkje")).toDouble()));
    form.Edit4->setText(lines->fieldText(QStringLiteral("bzsm")));
    // Cancelling writes nothing.
    if (form.exec() != QDialog::Accepted)
        return;
    const double sales = NumberText::toFloat(form.Edit1->text());
    const double received = NumberText::toFloat(form.Edit2->text());
    const double balance = NumberText::toFloat(form.Edit3->text());
    // The three amounts are stored as typed, each on its own; none is worked out from the others
    // here.
    StatementHistory::updateSavedLine(lineId, sales, received, balance, form.Edit4->text());
    lines->reopen();
    lines->locate(QStringLiteral("iid"), lineId);
}

QString TFormcwskgl::keySelectedStatement()
{
    // No rows gives an empty key and writes nothing.
    const Query *list = DemoDM->qckhzcx;
    if (!holdsRows(list))
        return QString();
    // The key commits in its own write transaction before the lines are shown again.
    const QString key = inWriteTransaction([list] { return StatementPrint::keySavedStatement(SavedStatement::current(*list)); });
    // The lines of the statement selected now, whichever were shown before.
    StatementHistory::showSavedLines();
    return key;
}

void TFormcwskgl::btnfh2Click() { keySelectedStatement(); }

void TFormcwskgl::BitBtn13Click()
{
    const Query *list = DemoDM->qckhzcx;
    if (!holdsRows(list))
        return;
    // Taken once, so key and fill work on the same saved statement. The key written in the first
    // step reaches fill through the captured key.
    const SavedStatement statement = SavedStatement::current(*list);
    QString key;
    printStatement(
        [&] {
            key = StatementPrint::keySavedStatement(statement);
            return true;
        },
        [&] {
            // The lines of the statement selected now, whichever were shown before.
            StatementHistory::showSavedLines();
            return std::optional<QStringList>(StatementPrint::fillSavedStatement(statement, key, *DemoDM->qckmxcx,
                                                                                  Clock::today(), CurrentOperatorName));
        });
}

void TFormcwskgl::BitBtn11Click() { ExportGridEhToXls(DemoDM->qckmxcx, DBGridEh3); }

void TFormcwskgl::pgcChange()
{
    // Returning to the first page reloads the scratch statement in row-id order. The history page
    // relists through BitBtn10, so its date checks and messages apply on every switch.
    if (pgc->currentWidget() == TabSheet1)
        showStatement(RowIdOrder);
    else
        BitBtn10->click();
}
