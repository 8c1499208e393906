/*
 * Drives the slip-entry page: the line grid and totals bar, the button, tick-box and text
 * handlers, and an Enter chain that moves focus through the inputs. Price and quantity edits click
 * comje, which recomputes the amount and the discounted amount. Totals read SlipLines::totals into
 * sb1 and push the discounted total into the received amount, whose change handler works out the
 * change. Adding, changing and deleting lines write through SlipLines in a write transaction and
 * then reopen qsplsb. Lookups fill inputs from the customer, goods and remark lists, and other
 * handlers reach this object through of().
 */
#include "sales/SlipEntry.h"

#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/DbValues.h"
#include "core/EnterChain.h"
#include "core/FocusShownButton.h"
#include "core/Global.h"
#include "core/HandlerWiring.h"
#include "core/LookupProtocol.h"
#include "core/MainWindow.h"
#include "core/temp.h"
#include "platform/DateFormats.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "sales/EntryInputs.h"
#include "sales/SlipLines.h"

#include <QPalette>

#include <cmath>

namespace {

// FullRate is the rate at which the discounted amount equals the amount, since the rate is applied
// in tenths: 100 × 10 / 10 = 100.
const QString Zero = QStringLiteral("0");
const QString FullRate = QStringLiteral("10");
// Inputs out of use take the grey of a scroll bar.
const QColor OutOfUseGrey(200, 200, 200);

// Amount recompute, "抹零" and the change stop at the first text that is no
// number and leave the fields as they are then.
template <class Step>
void ignoringErrors(Step step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

// Enables or disables the input and paints its base white or grey to match.
void setInputInUse(QWidget *input, bool inUse)
{
    input->setEnabled(inUse);
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, inUse ? QColor(Qt::white) : OutOfUseGrey);
    input->setPalette(palette);
}

void fillIfEmpty(QLineEdit *edit, const QString &text)
{
    if (edit->text().isEmpty())
        edit->setText(text);
}

double numberIn(const QLineEdit *edit) { return NumberText::toFloat(edit->text()); }

// The discount rates offered: 10, then 9.9 down to 1.0 in tenths.
QStringList discountRates()
{
    // Example: tenths 99 gives "9.9" and tenths 10 gives "1.0", so after 10 the list holds 90
    // rates, 91 in all.
    QStringList rates{FullRate};
    for (int tenths = 99; tenths >= 10; --tenths)
        rates << QString::number(tenths / 10.0, 'f', 1);
    return rates;
}

// Only the exact setting "Y" turns on remembering prices per customer.
bool rememberingPrices() { return GlobalSettings->RememberCustomerPrice == QLatin1String("Y"); }

} // namespace

SlipEntry::SlipEntry(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SlipEntry"));
    layOutControls();
    connectControls();
    buildEnterChain();
}

SlipEntry *SlipEntry::of(TFormmain &window)
{
    // Found by the object name set in the constructor, among direct children only; null when no
    // entry was created for this window.
    return window.findChild<SlipEntry *>(QStringLiteral("SlipEntry"), Qt::FindDirectChildrenOnly);
}

void SlipEntry::layOutControls()
{
    TFormmain &w = m_window;
    w.DBGrid1->setColumns({{QString(), KqrGrid::RowNumberTitle, 42},
                           {QStringLiteral("spmc"), QStringLiteral("商品名称"), 160},
                           {QStringLiteral("spzjh"), QStringLiteral("编号/助记符"), 100},
                           {QStringLiteral("sl"), QStringLiteral("数量"), 70},
                           {QStringLiteral("dw"), QStringLiteral("单位"), 60},
                           {QStringLiteral("dj"), QStringLiteral("单价"), 80},
                           {QStringLiteral("je"), QStringLiteral("金额"), 90},
                           {QStringLiteral("zkhje"), QStringLiteral("折后金额"), 90}});
    w.sb1->setCaptionValuePanels({QStringLiteral("总数量"), QStringLiteral("总金额"), QStringLiteral("折后总金额")}, 130);
    // After the rates are listed, emptyCombo leaves none shown at start; an empty rate is later
    // taken as FullRate.
    w.ComboBox6->addItems(discountRates());
    emptyCombo(w.ComboBox6);
    // A typed rate, unit, table number or payment method is taken as typed:
    // completing "9" to the listed "9.9" would price the line at 99 %.
    for (QComboBox *box : {w.ComboBox6, w.ComboBox1, w.cbzh, w.ComboBox5})
        box->setCompleter(nullptr);
    // Start state: discount and customer boxes unticked, their inputs out of
    // use; "抹零" stays enabled until the discount box is first switched.
    w.ComboBox6->setEnabled(false);
    for (QWidget *input : QList<QWidget *>{w.Edit36, w.Edit3, w.Edit4})
        setInputInUse(input, false);
}

void SlipEntry::connectControls()
{
    TFormmain &w = m_window;
    using Handler = void (SlipEntry::*)();
    const std::pair<QAbstractButton *, Handler> buttons[] = {
        {w.BitBtn5, &SlipEntry::BitBtn5Click},   {w.BitBtn12, &SlipEntry::BitBtn12Click},
        {w.BitBtn13, &SlipEntry::BitBtn13Click}, {w.BitBtn1, &SlipEntry::BitBtn1Click},
        {w.BitBtn7, &SlipEntry::BitBtn7Click},   {w.BitBtn8, &SlipEntry::BitBtn8Click},
        {w.BitBtn55, &SlipEntry::BitBtn55Click}, {w.BitBtn38, &SlipEntry::BitBtn38Click},
        {w.comje, &SlipEntry::comjeClick},
    };
    for (const auto &[button, handler] : buttons)
        connectClicked(button, this, handler);
    connectTriggered(w.N1, this, &SlipEntry::N1Click);

    // A tick box runs its handler on every change of its state, also from code.
    connect(w.cbb1, &QAbstractButton::toggled, this, guardedSlot(this, &SlipEntry::cbb1Click));
    connect(w.cbb2, &QAbstractButton::toggled, this, guardedSlot(this, &SlipEntry::cbb2Click));
    // Price and quantity recompute on every change of their text, also from code.
    for (QLineEdit *edit : {w.Edit8, w.Edit9})
        connect(edit, &QLineEdit::textChanged, w.comje, &QAbstractButton::click);
    // The rate follows only the user's typing and choosing.
    connect(w.ComboBox6->lineEdit(), &QLineEdit::textEdited, this, guardedSlot(this, &SlipEntry::ComboBox6Change));
    connect(w.ComboBox6, &QComboBox::activated, this, guardedSlot(this, &SlipEntry::ComboBox6Change));
    // Any change of the received amount, also one from setAmountReceived, recomputes the change.
    connect(w.Edit37, &QLineEdit::textChanged, this, guardedSlot(this, &SlipEntry::Edit37Change));
    connect(w.DBGrid1, &KqrGrid::cellClicked, this, guardedSlot(this, &SlipEntry::DBGrid1CellClick));
    connect(w.DBGrid1, &KqrGrid::cellDoubleClicked, this, guardedSlot(this, &SlipEntry::DBGrid1DblClick));

    new DateButton(w.Edit1, w.BitBtn6, DateButton::focusOn(w.Edit7));
    new FocusShownButton(w.Edit3, w.BitBtn7);
    new FocusShownButton(w.Edit7, w.BitBtn8);
    new FocusShownButton(w.ebzsm, w.BitBtn55);
    filterNumericKeys(w.Edit8);
    filterNumericKeys(w.Edit9);
}

void SlipEntry::buildEnterChain()
{
    TFormmain &w = m_window;
    auto *chain = new EnterChain(this);
    // Each field moves on to the first of its successors that is shown and
    // enabled: the customer edit only while the customer box is ticked, the
    // address edit only where it is shown, the rate only with the discount on.
    const std::pair<QWidget *, QList<QWidget *>> moves[] = {
        {w.Edit1, {w.Edit3, w.ComboBox2}}, {w.Edit4, {w.Edit5, w.ComboBox2}}, {w.Edit5, {w.ComboBox2}},
        {w.ComboBox2, {w.cbzh}},           {w.ComboBox4, {w.cbzh}},          {w.cbzh, {w.ebzsm}},
        {w.ebzsm, {w.Edit7}},              {w.Edit6, {w.ComboBox1}},         {w.Edit9, {w.ComboBox1}},
        {w.ComboBox1, {w.Edit8}},          {w.Edit8, {w.Edit10}},            {w.Edit10, {w.ComboBox6, w.BitBtn5}},
        {w.ComboBox6, {w.Edit36}},         {w.Edit36, {w.BitBtn5}},          {w.Edit32, {w.BitBtn5}},
    };
    // Each lambda takes its own copy of the successor list, because moves is a local array.
    for (const auto &[field, successors] : moves)
        chain->on(field, [next = successors] { focusFirstAvailable(next); });
    // Enter in the customer edit runs the customer lookup first, then moves on to the phone edit
    // if that edit can take focus.
    chain->on(w.Edit3, [this] {
        BitBtn7Click();
        focusFirstAvailable({m_window.Edit4});
    });
    // Enter in the goods edit runs the goods lookup, which moves focus on by itself.
    chain->on(w.Edit7, [this] { BitBtn8Click(); });
}

// Totals

void SlipEntry::refreshTotals()
{
    // Totals come first; the received amount is then set to the new discounted total, read back
    // from sb1.
    showTotals();
    setAmountReceived(m_window.sb1->panelText(DiscountedPanel));
}

void SlipEntry::showTotals(TotalsShown shown)
{
    const SlipTotals totals = SlipLines::totals();
    PanelBar *bar = m_window.sb1;
    bar->setPanelText(QuantityPanel, GeneralDecimal(totals.quantity));
    bar->setPanelText(AmountPanel, GeneralDecimal(totals.amount));
    // Without WithDiscounted the discounted panel keeps its old text.
    if (shown == TotalsShown::WithDiscounted)
        bar->setPanelText(DiscountedPanel, GeneralDecimal(totals.discounted));
}

void SlipEntry::setAmountReceived(const QString &total)
{
    // The change follows even when the amount received already reads the total.
    if (m_window.Edit37->text() == total)
        Edit37Change();
    else
        m_window.Edit37->setText(total);
}

void SlipEntry::Edit37Change()
{
    ignoringErrors([this] {
        TFormmain &w = m_window;
        // Empty inputs become "0" first, so the subtraction always has two numbers.
        fillIfEmpty(w.Edit37, Zero);
        if (w.sb1->panelText(DiscountedPanel).isEmpty())
            w.sb1->setPanelText(DiscountedPanel, Zero);
        // Example: received 100 against a discounted total of 87.5 gives a change of 12.5; a
        // received amount below the total gives a negative change.
        const double change = numberIn(w.Edit37) - NumberText::toFloat(w.sb1->panelText(DiscountedPanel));
        w.Edit38->setText(GeneralDecimal(change));
    });
}

// Amounts

void SlipEntry::comjeClick()
{
    ignoringErrors([this] { recomputeAmounts(); });
}

void SlipEntry::recomputeAmounts()
{
    TFormmain &w = m_window;
    for (QLineEdit *edit : {w.Edit8, w.Edit9, w.Edit10, w.Edit36})
        fillIfEmpty(edit, Zero);
    // This is a reference, so an empty AmountDecimals setting is written back as "0" in the global
    // settings, not just used here.
    QString &decimalsSetting = GlobalSettings->AmountDecimals;
    if (decimalsSetting.isEmpty())
        decimalsSetting = Zero;
    const int decimals = NumberText::toInteger(decimalsSetting);
    // Amount = price × quantity, rounded to the setting's decimals; for example 2.35 × 3 = 7.05
    // shows as 7 with 0 decimals.
    w.Edit10->setText(GeneralDecimal(RoundToDecimals(decimals, numberIn(w.Edit8) * numberIn(w.Edit9))));
    if (w.cbb1->isChecked()) {
        if (w.ComboBox6->currentText().isEmpty())
            w.ComboBox6->setEditText(FullRate);
        const double rate = NumberText::toFloat(w.ComboBox6->currentText());
        // Discounted amount = amount × rate / 10, rounded the same way: an amount of 80 at rate
        // 8.5 gives 68.
        w.Edit36->setText(GeneralDecimal(RoundToDecimals(decimals, numberIn(w.Edit10) * rate / 10)));
    } else {
        // Without the discount, the rate is emptied and the discounted amount shows 0;
        // lineFromInputs then stores the plain amount instead.
        emptyCombo(w.ComboBox6);
        w.Edit36->setText(Zero);
    }
}

void SlipEntry::ComboBox6Change()
{
    // A rate change while the discount is off does nothing.
    if (m_window.cbb1->isChecked())
        m_window.comje->click();
}

void SlipEntry::cbb1Click()
{
    TFormmain &w = m_window;
    const bool discount = w.cbb1->isChecked();
    w.ComboBox6->setEnabled(discount);
    setInputInUse(w.Edit36, discount);
    w.BitBtn38->setEnabled(discount);
    if (discount) {
        // The discounted amount follows the rate shown at once, not only
        // after the next change of price or quantity.
        w.comje->click();
    } else {
        emptyCombo(w.ComboBox6);
        // Shows the discounted amount equal to the amount until the next recompute, which shows 0
        // while the box is unticked.
        w.Edit36->setText(w.Edit10->text());
    }
}

void SlipEntry::cbb2Click()
{
    const bool customer = m_window.cbb2->isChecked();
    setInputInUse(m_window.Edit3, customer);
    setInputInUse(m_window.Edit4, customer);
}

void SlipEntry::BitBtn38Click()
{
    ignoringErrors([this] {
        QLineEdit *discounted = m_window.Edit36;
        fillIfEmpty(discounted, QStringLiteral("0.00"));
        // Cuts the discounted amount to its whole part toward zero: 68.75 becomes 68.00 and -3.4
        // becomes -3.00.
        double whole = std::trunc(numberIn(discounted));
        if (whole == 0)
            whole = 0; // no "-0.00"
        discounted->setText(QString::number(whole, 'f', 2));
    });
}

// Lookups

void SlipEntry::BitBtn7Click()
{
    TFormmain &w = m_window;
    const QString start = likePrefix(w.Edit3->text());
    const LookupOutcome outcome = runLookup(
        LookupKind::Customer, &w,
        QStringLiteral("select * from x_khmcb where khmc like :khmc or pyzjh like :pyzjh order by khmc,iid "),
        {{QStringLiteral("khmc"), start}, {QStringLiteral("pyzjh"), start}});
    // Any outcome but Declined moves on to the phone edit; only Chosen fills the name, phone and
    // address.
    if (outcome == LookupOutcome::Declined)
        return;
    if (outcome == LookupOutcome::Chosen) {
        const Query *customer = lookupQuery(LookupKind::Customer);
        w.Edit3->setText(customer->fieldText(QStringLiteral("khmc")));
        w.Edit4->setText(customer->fieldText(QStringLiteral("khdh")));
        w.Edit5->setText(customer->fieldText(QStringLiteral("khdz")));
    }
    focusFirstAvailable({w.Edit4});
}

void SlipEntry::BitBtn8Click()
{
    TFormmain &w = m_window;
    const QString inside = likeContains(w.Edit7->text());
    const LookupOutcome outcome =
        runLookup(LookupKind::Goods, &w,
                  QStringLiteral("select * from x_spmcb where spmc like :spmc or pyzjh like :pyzjh or xhgg like :xhgg ") +
                      QStringLiteral(" order by spmc,xhgg,iid "),
                  {{QStringLiteral("spmc"), inside}, {QStringLiteral("pyzjh"), inside}, {QStringLiteral("xhgg"), inside}});
    // With no matching goods, focus goes to the add button; only a chosen row fills the inputs.
    if (outcome == LookupOutcome::NoRow)
        focusFirstAvailable({w.BitBtn5});
    if (outcome != LookupOutcome::Chosen)
        return;
    const Query *goods = lookupQuery(LookupKind::Goods);
    w.Edit6->setText(goods->fieldText(QStringLiteral("xhgg")));
    w.Edit7->setText(goods->fieldText(QStringLiteral("spmc")));
    w.ComboBox1->setEditText(goods->fieldText(QStringLiteral("dw")));
    w.Edit8->setText(StoredDecimal(goods->field(QStringLiteral("dj"))));
    w.espzjh->setText(goods->fieldText(QStringLiteral("pyzjh")));
    // The quantity is set after the price, and each change clicks comje, so the amount ends up
    // equal to the price.
    w.Edit9->setText(QStringLiteral("1"));
    focusFirstAvailable({w.BitBtn5});
    if (!rememberingPrices())
        return;
    // A remembered 0 is never offered.
    const double remembered = SlipLines::rememberedPrice(w.Edit3->text(), w.Edit7->text(), w.Edit6->text());
    if (remembered != 0)
        w.Edit8->setText(GeneralDecimal(remembered));
}

void SlipEntry::BitBtn55Click()
{
    TFormmain &w = m_window;
    const QString inside = likeContains(w.ebzsm->text());
    const LookupOutcome outcome =
        runLookup(LookupKind::Remark, &w,
                  QStringLiteral("select * from x_bzsmb where bzsm like :bzsm  or pyzjh like :pyzjh ") +
                      QStringLiteral(" order by bzsm,iid "),
                  {{QStringLiteral("bzsm"), inside}, {QStringLiteral("pyzjh"), inside}});
    // With no remark found, focus moves to the goods edit and the remark query is not closed here;
    // otherwise it is closed after use.
    if (outcome == LookupOutcome::NoRow) {
        focusFirstAvailable({w.Edit7});
        return;
    }
    Query *remarks = lookupQuery(LookupKind::Remark);
    if (outcome == LookupOutcome::Chosen)
        w.ebzsm->setText(remarks->fieldText(QStringLiteral("bzsm")));
    remarks->close();
}

// Line actions

bool SlipEntry::linesShown() { return DemoDM->qsplsb->isOpen() && !DemoDM->qsplsb->isEmpty(); }

bool SlipEntry::headerInputsComplete() const
{
    const TFormmain &w = m_window;
    // Checked in order, so only the first missing input is reported: date, slip number, then
    // customer name when the customer box is ticked.
    const std::pair<bool, const char16_t *> refusals[] = {
        {w.Edit1->text().isEmpty(), u"日期不能为空！"},
        {w.Edit2->text().isEmpty(), u"单据号不能为空！"},
        {w.cbb2->isChecked() && w.Edit3->text().isEmpty(), u"客户名称不能为空！"},
    };
    for (const auto &[refused, message] : refusals) {
        if (refused) {
            showMessage(QString::fromUtf16(message));
            return false;
        }
    }
    return true;
}

bool SlipEntry::lineInputsComplete() const
{
    if (!headerInputsComplete())
        return false;
    if (m_window.Edit7->text().isEmpty()) {
        showMessage(QStringLiteral("商品名称不能为空！"));
        return false;
    }
    return true;
}

SlipLine SlipEntry::lineFromInputs() const
{
    const TFormmain &w = m_window;
    SlipLine line;
    line.djh = w.Edit2->text();
    line.khmc = w.Edit3->text();
    line.khdh = w.Edit4->text();
    line.khdz = w.Edit5->text();
    line.drq = DateFormats::toDate(w.Edit1->text());
    line.jsr = w.ComboBox2->currentText();
    line.spmc = w.Edit7->text();
    line.spzjh = w.espzjh->text();
    line.xhgg = w.Edit6->text();
    line.dw = w.ComboBox1->currentText();
    line.dj = numberIn(w.Edit8);
    line.sl = numberIn(w.Edit9);
    line.je = numberIn(w.Edit10);
    // With the discount unticked, the stored discounted amount is the plain amount, whatever
    // Edit36 shows.
    line.zkhje = w.cbb1->isChecked() ? numberIn(w.Edit36) : line.je;
    // Discounted unit price = price × rate / 10, rounded to 2 decimals and kept within range: a
    // price of 12 at rate 9.5 gives 11.40.
    line.zhdj =
        NumberText::withinRange(RoundToDecimals(2, line.dj * NumberText::toFloat(w.ComboBox6->currentText()) / 10));
    line.bz = w.Edit32->text();
    line.ywy = w.ComboBox4->currentText();
    return line;
}

void SlipEntry::rememberPriceIfOn(const SlipLine &line) const
{
    if (rememberingPrices())
        SlipLines::rememberPrice(line);
}

// The add button triggers N1, so the menu entry and the button both run N1Click.
void SlipEntry::BitBtn5Click() { m_window.N1->trigger(); }

void SlipEntry::N1Click()
{
    TFormmain &w = m_window;
    if (!lineInputsComplete())
        return;
    // An empty amount counts as 0 too, as when a line is changed.
    for (QLineEdit *edit : {w.Edit8, w.Edit9, w.Edit10, w.Edit36})
        fillIfEmpty(edit, Zero);
    // An empty rate is stored as the full rate 10, so zhdj equals the price.
    if (w.ComboBox6->currentText().isEmpty())
        w.ComboBox6->setEditText(FullRate);
    const SlipLine line = lineFromInputs();
    // The line, customer, goods and remembered price are written in one transaction; the customer
    // only when a name is given.
    inWriteTransaction([&] {
        SlipLines::insertLine(line);
        if (!line.khmc.isEmpty())
            SlipLines::keepCustomer(line);
        SlipLines::keepGoods(line);
        rememberPriceIfOn(line);
    });
    // Totals and the received amount are refreshed before BitBtn1 clears the inputs and
    // reopenLines moves to the last line.
    refreshTotals();
    w.BitBtn1->click();
    reopenLines();
}

void SlipEntry::BitBtn12Click()
{
    TFormmain &w = m_window;
    if (!linesShown() || !lineInputsComplete())
        return;
    for (QLineEdit *edit : {w.Edit8, w.Edit9, w.Edit10})
        fillIfEmpty(edit, Zero);
    if (w.ComboBox6->currentText().isEmpty())
        w.ComboBox6->setEditText(FullRate);
    const SlipLine line = lineFromInputs();
    // The changed line is the current row of qsplsb, read before the list is reopened.
    const QVariant iid = DemoDM->qsplsb->field(QStringLiteral("iid"));
    inWriteTransaction([&] {
        SlipLines::updateLine(iid, line);
        rememberPriceIfOn(line);
    });
    m_window.openSlipLines();
    // The reopened list moves to the row whose iid a grid click last recorded in SelectedRowId.
    DemoDM->qsplsb->locate(QStringLiteral("iid"), SelectedRowId);
    refreshTotals();
}

void SlipEntry::BitBtn13Click()
{
    if (!linesShown())
        return;
    const Query *lines = DemoDM->qsplsb;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要删除型号规格为") +
                                                        lines->fieldText(QStringLiteral("xhgg")) +
                                                        QStringLiteral("的一行记录吗？")))
        return;
    const QVariant iid = lines->field(QStringLiteral("iid"));
    inWriteTransaction([&] { SlipLines::deleteLine(iid); });
    // BitBtn1 clears the inputs and reopens the lines before the totals are refreshed.
    m_window.BitBtn1->click();
    refreshTotals();
}

void SlipEntry::BitBtn1Click()
{
    TFormmain &w = m_window;
    // The units are refilled from SlipLines before the inputs are emptied.
    refillUnits();
    // Emptying price and quantity recomputes, which puts "0" back into them.
    emptyInputs({w.Edit6, w.Edit7, w.ComboBox1, w.Edit8, w.Edit9, w.Edit10, w.Edit32, w.espzjh, w.ComboBox6});
    focusFirstAvailable({w.Edit7});
    // Reopening leaves the current row on the last line.
    reopenLines();
}

void SlipEntry::emptyTotals(TotalsShown shown)
{
    PanelBar *bar = m_window.sb1;
    bar->setPanelText(QuantityPanel, QString());
    bar->setPanelText(AmountPanel, QString());
    if (shown == TotalsShown::WithDiscounted)
        bar->setPanelText(DiscountedPanel, QString());
}

void SlipEntry::refillUnits()
{
    replaceItems(m_window.ComboBox1, SlipLines::units());
}

void SlipEntry::reopenLines()
{
    m_window.openSlipLines();
    Query *lines = DemoDM->qsplsb;
    // recordCount - 1 is the index of the last row; for an empty list the argument is -1.
    lines->setRecNo(lines->recordCount() - 1);
}

void SlipEntry::DBGrid1CellClick()
{
    if (!linesShown())
        return;
    // Recorded so that BitBtn12Click can find the row again after reopening.
    SelectedRowId = DemoDM->qsplsb->field(QStringLiteral("iid")).toInt();
}

void SlipEntry::DBGrid1DblClick()
{
    if (!linesShown())
        return;
    TFormmain &w = m_window;
    const Query *line = DemoDM->qsplsb;
    auto text = [line](const char *field) { return line->fieldText(QString::fromLatin1(field)); };
    auto number = [line](const char *field) { return StoredDecimal(line->field(QString::fromLatin1(field))); };
    // The header fields come from the line first, then Edit2 and the line fields, and the slip's
    // saved header last.
    showLineHeader(*line);
    w.Edit2->setText(text("djh"));
    w.Edit6->setText(text("xhgg"));
    w.Edit7->setText(text("spmc"));
    w.ComboBox1->setEditText(text("dw"));
    // Price and quantity recompute; the stored amounts written after them stay.
    w.Edit8->setText(number("dj"));
    w.Edit9->setText(number("sl"));
    w.Edit10->setText(number("je"));
    w.Edit32->setText(text("bz"));
    w.espzjh->setText(text("spzjh"));
    w.Edit36->setText(number("zkhje"));
    // Reads back the slip number just written to Edit2.
    showSavedHeader(w.Edit2->text());
}

void SlipEntry::showLineHeader(const Query &lines, LineHeader fields)
{
    TFormmain &w = m_window;
    auto text = [&lines](const char *field) { return lines.fieldText(QString::fromLatin1(field)); };
    // The stored date is turned into a day and shown in the date edit's format.
    w.Edit1->setText(DateFormats::formatDate(DbValues::toDay(text("drq"))));
    w.Edit3->setText(text("khmc"));
    w.Edit4->setText(text("khdh"));
    w.Edit5->setText(text("khdz"));
    w.ComboBox2->setEditText(text("jsr"));
    // The queue number is written only when the caller asks for it.
    if (fields == LineHeader::WithQueueNumber)
        w.Edit33->setText(text("sgdh"));
}

void SlipEntry::showSavedHeader(const QString &djh)
{
    TFormmain &w = m_window;
    Query *header = DemoDM->qcx;
    // qcx is closed before its statement changes and again after the read, so it is left closed
    // either way.
    header->close();
    header->setSql(QStringLiteral("select * from x_djhzb where djh= :djh "));
    header->setParam(QStringLiteral("djh"), djh);
    header->open();
    // A slip without a saved header leaves these inputs as they were.
    if (!header->isEmpty()) {
        w.ComboBox4->setEditText(header->fieldText(QStringLiteral("ywy")));
        w.ComboBox5->setEditText(header->fieldText(QStringLiteral("skfs")));
        // The received amount computes a change; the stored change is written after it.
        w.Edit37->setText(StoredDecimal(header->field(QStringLiteral("ssje"))));
        w.Edit38->setText(StoredDecimal(header->field(QStringLiteral("zlje"))));
        w.ebzsm->setText(header->fieldText(QStringLiteral("bzsm")));
        w.cbzh->setEditText(header->fieldText(QStringLiteral("zbh")));
    }
    header->close();
}
