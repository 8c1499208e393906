/*
 * Connects the main window's settings controls to handlers that write the chosen values into
 * GlobalSettings, most of them saving at once. The object is a child of the window named
 * SettingsPage, which is how of() finds it again. Radios change the paper only in memory, boxes
 * save on each toggle, buttons save fields or open one-use dialogs, and the decimals combo saves
 * only when the user picks an item. The clean-up dialog comes from a factory that can be replaced.
 */
#include "core/SettingsPage.h"

#include "core/Global.h"
#include "core/GuardedSlot.h"
#include "core/KeyCharFilter.h"
#include "core/MainWindow.h"
#include "core/Rights.h"
#include "core/qcsj.h"
#include "core/xtbf.h"
#include "core/zxbz.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

namespace {

// These are the yes and no texts the settings store; which pair a box uses depends on its setting.
const QString Yes = QStringLiteral("Y");
const QString No = QStringLiteral("N");
const QString Shi = QStringLiteral("是");
const QString Fou = QStringLiteral("否");

// This is the key test given to the KeyCharFilter on edyfs: digits and backspace.
bool isCopiesKey(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b'); }

// The modal run of a window created for one use only.
template <typename Dialog>
void showOnce(TFormmain &owner)
{
    // The dialog lives on the stack, so it is destroyed as soon as exec returns.
    Dialog dialog(&owner);
    dialog.exec();
}

} // namespace

SettingsPage::SettingsPage(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SettingsPage"));
    // The default factory makes a TFormqcsj owned by the returned pointer, so SpeedButton1Click
    // destroys it after exec.
    m_cleanupDialog = [](QWidget *owner) { return std::make_unique<TFormqcsj>(owner); };
    new KeyCharFilter(isCopiesKey, KeyCharFilter::OnDrop::Silent, window.edyfs);
    // Runs once here, so each control gets a single connection for each SettingsPage.
    connectControls();
}

SettingsPage *SettingsPage::of(TFormmain &window)
{
    // Only a direct child with exactly this name counts, which matches the name set in the
    // constructor.
    return window.findChild<SettingsPage *>(QStringLiteral("SettingsPage"), Qt::FindDirectChildrenOnly);
}

void SettingsPage::setCleanupDialogFactory(CleanupDialogFactory factory) { m_cleanupDialog = std::move(factory); }

void SettingsPage::connectControls()
{
    TFormmain &w = m_window;
    using Handler = void (SettingsPage::*)();
    // A radio runs its handler when it becomes selected, by the user or by loading.
    const std::pair<QAbstractButton *, Handler> radios[] = {
        {w.rba2, &SettingsPage::rba2Click}, {w.rba3, &SettingsPage::rba3Click}, {w.rba4, &SettingsPage::rba4Click}};
    for (const auto &[radio, handler] : radios)
        connect(radio, &QAbstractButton::toggled, this, guardedWhenSelected(this, handler));
    // A check box runs its handler on every change of its state.
    const std::pair<QAbstractButton *, Handler> boxes[] = {{w.ccbb1, &SettingsPage::ccbb1Click},
                                                           {w.cbsavedy, &SettingsPage::cbsavedyClick},
                                                           {w.cbdy, &SettingsPage::cbdyClick},
                                                           {w.cbdj, &SettingsPage::cbdjClick}};
    for (const auto &[box, handler] : boxes)
        connect(box, &QAbstractButton::toggled, this, guardedSlot(this, handler));
    const std::pair<QAbstractButton *, Handler> buttons[] = {{w.BitBtn52, &SettingsPage::BitBtn52Click},
                                                             {w.BitBtn30, &SettingsPage::BitBtn30Click},
                                                             {w.SpeedButton36, &SettingsPage::SpeedButton36Click},
                                                             {w.SpeedButton1, &SettingsPage::SpeedButton1Click},
                                                             {w.SpeedButton27, &SettingsPage::SpeedButton27Click}};
    for (const auto &[button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, guardedSlot(this, handler));
    // Only the user's choice of an item: loading selects without running it.
    connect(w.cbxsd, &QComboBox::activated, this, guardedSlot(this, &SettingsPage::cbxsdChange));
}

void SettingsPage::choosePaper(const QString &paperType)
{
    GlobalSettings->PaperType = paperType;
    // Every paper choice also resets the lines per page to 220; nothing is saved here.
    GlobalSettings->LinesPerPage = QStringLiteral("220");
}

void SettingsPage::rba2Click() { choosePaper(QStringLiteral("2")); }
void SettingsPage::rba3Click() { choosePaper(QStringLiteral("3")); }
void SettingsPage::rba4Click() { choosePaper(QStringLiteral("4")); }

void SettingsPage::saveCheckState(QString &setting, const QAbstractButton *box, const QString &yes, const QString &no)
{
    // The box's state at call time decides, so a toggle from loading saves just as a click does.
    setting = box->isChecked() ? yes : no;
    GlobalSettings->SaveSettings();
}

void SettingsPage::ccbb1Click() { saveCheckState(GlobalSettings->PrintQrCode, m_window.ccbb1, Shi, Fou); }
void SettingsPage::cbsavedyClick() { saveCheckState(GlobalSettings->PrintOnSaveOnly, m_window.cbsavedy, Shi, Fou); }
void SettingsPage::cbdyClick() { saveCheckState(GlobalSettings->PrintOnSlipSave, m_window.cbdy, Yes, No); }
void SettingsPage::cbdjClick() { saveCheckState(GlobalSettings->RememberCustomerPrice, m_window.cbdj, Yes, No); }

void SettingsPage::BitBtn52Click()
{
    // An empty field is filled with 1 first, so the stored copies are never empty and the field
    // shows what was saved.
    if (m_window.edyfs->text().isEmpty())
        m_window.edyfs->setText(QStringLiteral("1"));
    GlobalSettings->SaveOnlyCopies = m_window.edyfs->text();
    GlobalSettings->SaveSettings();
    showMessage(QStringLiteral("保存成功！"));
}

void SettingsPage::cbxsdChange()
{
    const QString decimals = m_window.cbxsd->currentText();
    // An empty current text stores 2.
    GlobalSettings->AmountDecimals = decimals.isEmpty() ? QStringLiteral("2") : decimals;
    GlobalSettings->SaveSettings();
}

void SettingsPage::BitBtn30Click()
{
    // Without the master-data right the user is told, and nothing changes.
    if (!RequireRight(RightMasterData))
        return;
    GlobalSettings->CompanyName = m_window.Edit29->text();
    GlobalSettings->CompanyPhone = m_window.Edit30->text();
    GlobalSettings->CompanyAddress = m_window.Edit31->text();
    GlobalSettings->SaveSettings();
    showMessage(QStringLiteral("保存成功！"));
}

void SettingsPage::SpeedButton36Click() { showOnce<TFormxtbf>(m_window); }

void SettingsPage::SpeedButton1Click()
{
    const std::unique_ptr<TFormqcsj> dialog = m_cleanupDialog(&m_window);
    // Whatever factory was set, the dialog is owned here and destroyed when exec returns.
    dialog->exec();
}

void SettingsPage::SpeedButton27Click() { showOnce<TFormzxbz>(m_window); }
