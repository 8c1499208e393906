#include "sales/SlipKeeper.h"

#include "core/DataMod.h"
#include "core/EnterChain.h"
#include "core/Global.h"
#include "core/HandlerWiring.h"
#include "core/MainWindow.h"
#include "core/Rights.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "sales/EntryInputs.h"
#include "sales/PaymentMethodBoxes.h"
#include "sales/SlipEntry.h"
#include "sales/SlipLines.h"
#include "sales/StoredSlips.h"

#include <QSignalBlocker>

using TotalsShown = SlipEntry::TotalsShown;

// The two button pairs that step through today's slips differ only here.
struct SlipKeeper::SteppingPair {
    bool emptiesAmounts;         // amount received and change emptied before the step
    SlipLoad load;               // what the stepped-to slip brings into the entry
    bool previousEndsOnLastLine; // after a step back the last line is current, else the first
    TotalsShown totals;          // the older pair leaves the discounted total alone
};

// "前一条记录" and "后一条记录" load the whole slip; the older "前一张单据" and
// "后一张单据" only what its first line holds.
const SlipKeeper::SteppingPair SlipKeeper::NewerPair{true, SlipLoad::WholeSlip, true, TotalsShown::WithDiscounted};
const SlipKeeper::SteppingPair SlipKeeper::OlderPair{false, SlipLoad::FirstLine, false, TotalsShown::QuantityAndAmount};

namespace {

const QString AllMethods = QStringLiteral("所有");

QString todayText() { return DateFormats::formatDate(Clock::today()); }

// Today's slip number whose sequence lies offset away from the sequence of
// number (its characters 9 to 14); empty when that comes to 0 or less.
QString steppedNumber(const QString &number, int offset)
{
    const qint64 sequence = qint64(NumberText::toInteger(number.mid(8, 6))) + offset;
    if (sequence <= 0)
        return {};
    return Clock::today().toString(QStringLiteral("yyyyMMdd")) +
           QString::number(sequence).rightJustified(6, QLatin1Char('0'));
}

double amountIn(QLineEdit *edit)
{
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    return NumberText::toFloat(edit->text());
}

} // namespace

SlipKeeper::SlipKeeper(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SlipKeeper"));
    connectControls();
}

SlipKeeper *SlipKeeper::of(TFormmain &window)
{
    return window.findChild<SlipKeeper *>(QStringLiteral("SlipKeeper"), Qt::FindDirectChildrenOnly);
}

void SlipKeeper::connectControls()
{
    TFormmain &w = m_window;
    // These buttons only trigger their menu item, whose handler does the work.
    const std::pair<QAbstractButton *, QAction *> buttonItems[] = {
        {w.BitBtn9, w.N2}, {w.BitBtn3, w.N3}, {w.BitBtn39, w.N4}, {w.BitBtn4, w.N5}};
    for (const auto &[button, item] : buttonItems)
        connect(button, &QAbstractButton::clicked, item, [item = item] { item->trigger(); });
    connectTriggered(w.N2, this, &SlipKeeper::N2Click);
    connectTriggered(w.N4, this, &SlipKeeper::N4Click);
    connectTriggered(w.N5, this, &SlipKeeper::N5Click);
    using Handler = void (SlipKeeper::*)();
    const std::pair<QAbstractButton *, Handler> buttons[] = {
        {w.BitBtn2, &SlipKeeper::BitBtn2Click},   {w.BitBtn44, &SlipKeeper::BitBtn44Click},
        {w.BitBtn47, &SlipKeeper::BitBtn47Click}, {w.BitBtn10, &SlipKeeper::BitBtn10Click},
        {w.BitBtn11, &SlipKeeper::BitBtn11Click},
    };
    for (const auto &[button, handler] : buttons)
        connectClicked(button, this, handler);
}

// New slip

void SlipKeeper::N2Click()
{
    TFormmain &w = m_window;
    SlipEntry *entry = SlipEntry::of(w);
    GlobalSettings->RememberCustomerPrice = QStringLiteral("N");
    m_heldNumber.clear();
    entry->refillUnits();
    const QStringList operators = SlipLines::operatorNames();
    replaceItems(w.ComboBox2, operators);
    replaceItems(w.ComboBox4, operators);
    w.Edit2->setText(NextDatedNumber());
    w.Edit33->setText(NextDailySlipNumber());
    w.Edit1->setText(todayText());
    // Emptying price and quantity recomputes, so they end as "0" and the amount empty.
    emptyInputs({w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit7, w.Edit36, w.ComboBox1, w.Edit8, w.Edit9, w.Edit10,
                 w.espzjh, w.ebzsm, w.Edit32, w.cbzh});
    w.ComboBox2->setEditText(GlobalSettings->LastCashier);
    entry->emptyTotals(TotalsShown::WithDiscounted);
    StoredSlips::emptyScratch();
    entry->reopenLines();
    refillPaymentMethodBoxes(w);
    {
        // Texts set from code run no handler of the boxes.
        const QSignalBlocker blockSlip(w.ComboBox5);
        const QSignalBlocker blockDetail(w.ComboBox7);
        const QSignalBlocker blockSummary(w.ComboBox8);
        w.ComboBox7->setCurrentText(AllMethods);
        w.ComboBox8->setCurrentText(AllMethods);
        w.ComboBox5->setCurrentText(GlobalSettings->DefaultPaymentMethod);
    }
    w.Edit37->setText(QStringLiteral("0"));
    w.Edit38->setText(QStringLiteral("0"));
}

// Saving

void SlipKeeper::stampHeader(SlipTime time)
{
    const TFormmain &w = m_window;
    SlipStamp stamp;
    stamp.drq = DateFormats::toDate(w.Edit1->text());
    stamp.jsr = w.ComboBox2->currentText();
    stamp.ywy = w.ComboBox4->currentText();
    stamp.sgdh = w.Edit33->text();
    stamp.khmc = w.Edit3->text();
    stamp.khdh = w.Edit4->text();
    stamp.khdz = w.Edit5->text();
    stamp.skfs = w.ComboBox5->currentText();
    stamp.zbh = w.cbzh->currentText();
    std::optional<QString> slipTime;
    if (time == SlipTime::Written)
        slipTime = w.Edit1->text() + QLatin1Char(' ') + SlipSaveTime;
    StoredSlips::stampLines(stamp, slipTime);
}

void SlipKeeper::storeSlip()
{
    TFormmain &w = m_window;
    // Everything that can fail to convert does so before anything is written.
    DateFormats::toDate(w.Edit1->text());
    const double received = amountIn(w.Edit37);
    const double change = amountIn(w.Edit38);
    const int currentLine = DemoDM->qsplsb->recNo();
    try {
        bool linesMoved = false;
        const QString stored = inWriteTransaction([&] { return storeStamped(received, change, linesMoved); });
        if (stored.isEmpty())
            return;
        m_heldNumber = stored;
        if (linesMoved) {
            w.Edit2->setText(stored);
            w.openSlipLines();
            DemoDM->qsplsb->setRecNo(currentLine);
        }
    } catch (...) {
        // The grid shows the lines as they are again, on the line that was current.
        try {
            w.openSlipLines();
            DemoDM->qsplsb->setRecNo(currentLine);
        } catch (const std::exception &) {
        }
        throw;
    }
}

QString SlipKeeper::storeStamped(double received, double change, bool &linesMoved)
{
    TFormmain &w = m_window;
    stampHeader(SlipTime::Written);
    w.openSlipLines();
    const Query *first = DemoDM->qsplsb;
    if (first->isEmpty())
        return {};
    auto text = [first](const char *field) { return first->fieldText(QString::fromLatin1(field)); };
    StoredHeader header;
    header.djh = text("djh");
    header.khmc = text("khmc");
    header.khzjh = text("khzjh");
    header.khdh = text("khdh");
    header.khdz = text("khdz");
    header.drq = first->field(QStringLiteral("drq"));
    header.jsr = text("jsr");
    header.skfs = text("skfs");
    // The totals of the lines stored, whatever the panels show.
    const SlipTotals totals = SlipLines::totals();
    header.zsl = totals.quantity;
    header.zje = totals.amount;
    header.zkhje = totals.discounted;
    header.ywy = w.ComboBox4->currentText();
    header.sgdh = w.Edit33->text();
    header.bzsm = w.ebzsm->text();
    header.ssje = received;
    header.zlje = change;
    header.zbh = w.cbzh->currentText();

    // Numbers are shown, not reserved: another program may have stored its
    // slip under this one since.
    if (header.djh != m_heldNumber && StoredSlips::isStored(header.djh)) {
        const QString free = NextDatedNumber();
        StoredSlips::renumberScratch(header.djh, free);
        header.djh = free;
        linesMoved = true;
    }
    StoredSlips::remove(header.djh);
    linesMoved = StoredSlips::freeScratchIds() || linesMoved;
    StoredSlips::storeScratchLines();
    StoredSlips::insertHeader(header);
    if (!header.bzsm.isEmpty())
        StoredSlips::keepRemark(header.bzsm);
    return header.djh;
}

void SlipKeeper::BitBtn2Click()
{
    TFormmain &w = m_window;
    if (!RequireRight(RightSlipSave))
        return;
    // Every save and new slip empties the lines.
    if (StoredSlips::scratchLineCount() == 0) {
        showMessage(QStringLiteral("您已经点击过打印按了，请先关闭打印界面！"));
        return;
    }
    GlobalSettings->LastCashier = w.ComboBox2->currentText();
    storeSlip();
    w.BitBtn9->click();
}

void SlipKeeper::N4Click()
{
    TFormmain &w = m_window;
    if (!RequireRight(RightSlipSave) || !SlipEntry::of(w)->headerInputsComplete())
        return;
    if (!SlipEntry::linesShown())
        return;
    GlobalSettings->LastCashier = w.ComboBox2->currentText();
    GlobalSettings->DefaultPaymentMethod = w.ComboBox5->currentText();
    SlipSaveTime = Clock::now().toString(QStringLiteral("HH:mm:ss"));
    storeSlip();
    // A failed print leaves the stored slip on screen: no new slip follows.
    if (GlobalSettings->PrintOnSaveOnly == QStringLiteral("是"))
        clickPassingErrorsOn(w.prt2);
    w.BitBtn9->click();
}

// Deleting

void SlipKeeper::N5Click()
{
    TFormmain &w = m_window;
    if (!SlipEntry::linesShown())
        return;
    const QString number = w.Edit2->text();
    // Only a slip this entry loaded or stored is its to delete: another
    // program may have stored its own slip under the number shown.
    const bool held = number == m_heldNumber;
    // A slip never stored needs no right to be dropped.
    if (held && StoredSlips::hasHeader(number) && !RequireRight(RightModifyDelete))
        return;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要删除整张单据吗？")))
        return;
    if (held)
        inWriteTransaction([&] { StoredSlips::remove(number); });
    // Taken after the deletion, so deleting today's highest slip frees its number.
    w.Edit2->setText(NextDatedNumber());
    w.Edit1->setText(todayText());
    emptyInputs(
        {w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit7, w.espzjh, w.ComboBox1, w.Edit8, w.Edit9, w.Edit10, w.Edit32});
    focusFirstAvailable({w.Edit1});
    SlipEntry::of(w)->emptyTotals(TotalsShown::QuantityAndAmount);
    StoredSlips::emptyScratch();
    w.openSlipLines();
    w.N2->trigger();
}

// Stepping

void SlipKeeper::loadStoredSlip(const QString &number, SlipLoad load)
{
    TFormmain &w = m_window;
    inWriteTransaction([&] {
        StoredSlips::emptyScratch();
        SlipLines::copyStoredSlip(number);
    });
    // A number with nothing stored is a new slip's: a slip another program
    // stores under it meanwhile is not this entry's to replace.
    m_heldNumber = StoredSlips::isStored(number) ? number : QString();
    w.Edit2->setText(number);
    w.openSlipLines();
    SlipEntry *entry = SlipEntry::of(w);
    // Without a stored line the fields become empty.
    entry->showLineHeader(*DemoDM->qsplsb, load == SlipLoad::WholeSlip ? SlipEntry::LineHeader::WithQueueNumber
                                                                       : SlipEntry::LineHeader::WithoutQueueNumber);
    if (load == SlipLoad::FirstLine)
        return;
    const bool customer = !w.Edit3->text().isEmpty();
    // The box's handler runs once, whether or not its state changes.
    if (w.cbb2->isChecked() == customer)
        entry->cbb2Click();
    else
        w.cbb2->setChecked(customer);
    entry->showSavedHeader(number);
}

void SlipKeeper::holdForChange(const QString &number) { m_heldNumber = number; }

void SlipKeeper::step(Direction direction, const SteppingPair &pair)
{
    TFormmain &w = m_window;
    if (w.Edit2->text().isEmpty())
        w.BitBtn9->click();
    if (pair.emptiesAmounts)
        emptyInputs({w.Edit37, w.Edit38});
    const QString number = steppedNumber(w.Edit2->text(), int(direction));
    // Refused before the lines go, so the slip being edited stays.
    if (number.isEmpty()) {
        showMessage(QStringLiteral("已经是今天第一张了！"));
        return;
    }
    loadStoredSlip(number, pair.load);
    SlipEntry *entry = SlipEntry::of(w);
    if (direction == Direction::Previous && pair.previousEndsOnLastLine)
        entry->reopenLines();
    entry->showTotals(pair.totals);
    if (direction == Direction::Next &&
        number > StoredSlips::highestScratchNumber(Clock::today().toString(QStringLiteral("yyyyMMdd"))))
        showMessage(QStringLiteral("已经是今天最后一张了！"));
}

void SlipKeeper::BitBtn44Click() { step(Direction::Previous, NewerPair); }
void SlipKeeper::BitBtn47Click() { step(Direction::Next, NewerPair); }
void SlipKeeper::BitBtn10Click() { step(Direction::Previous, OlderPair); }
void SlipKeeper::BitBtn11Click() { step(Direction::Next, OlderPair); }
