#include "accounts/cwskgl.h"

#include "accounts/StatementBuilder.h"
#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/FocusShownButton.h"
#include "core/HandlerWiring.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/Prompts.h"

#include <QMenu>
#include <QProgressBar>

namespace {

// The build's progress on the window's bar, painted at once: the window
// takes no input while it builds.
class ProgressBarSink final : public StatementProgress {
public:
    explicit ProgressBarSink(QProgressBar *bar) : m_bar(bar) {}
    void progress(int minimum, int maximum, int position) override
    {
        // An empty range would make the bar a busy indicator.
        m_bar->setRange(minimum, std::max(maximum, minimum + 1));
        m_bar->setValue(position);
        m_bar->repaint();
    }

private:
    QProgressBar *m_bar;
};

const QString AmountFormat = QStringLiteral("0.00");

} // namespace

TFormcwskgl::TFormcwskgl(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);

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
    connect(DBGridEh3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGridEh3->viewport()->mapToGlobal(pos)); });

    connectClicked(BitBtn1, this, &TFormcwskgl::BitBtn1Click);
    // "返回" on either page.
    for (QPushButton *back : {BitBtn6, BitBtn12})
        connect(back, &QAbstractButton::clicked, this, &QWidget::close);
    new FocusShownButton(Edit1, BitBtn9);
    new DateButton(Edit2, BitBtn7, DateButton::focusOn(Edit3));
    new DateButton(Edit3, BitBtn8);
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
    const QDate today = Clock::today();
    const QString monthAgo = DateFormats::formatDate(today.addDays(-30));
    const QString todayText = DateFormats::formatDate(today);
    Edit1->clear();
    Edit2->setText(monthAgo);
    Edit3->setText(todayText);
    Edit6->setText(monthAgo);
    Edit7->setText(todayText);
    showStatement(RowIdOrder);
}

void TFormcwskgl::FormClose()
{
    for (Query *q : {DemoDM->qcwhzbd, DemoDM->qckhzcx, DemoDM->qckmxcx})
        q->close();
}

void TFormcwskgl::showStatement(const QString &sql)
{
    Query *q = DemoDM->qcwhzbd;
    q->close();
    q->setSql(sql);
    q->open();
}

void TFormcwskgl::BitBtn1Click()
{
    ProgressBarSink progress(pgg1);
    StatementBuilder builder(progress);
    const StatementOutcome outcome =
        builder.build({Edit1->text(), Edit2->text(), Edit3->text(), Clock::today(), CurrentOperatorName});
    if (!outcome.built()) {
        showMessage(outcome.refusal);
        return;
    }
    showStatement(DisplayOrder);
}
