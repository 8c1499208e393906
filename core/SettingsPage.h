#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;
class TFormmain;
class TFormqcsj;

// Handlers of the settings page "在线帮助" (print settings, amount decimals,
// the backup, clean-up and support buttons) and of the company settings of
// the master-data page. Loading the pages is SettingsTab's job; a box or radio
// that loading changes runs its handler here, as a click would.
class SettingsPage : public QObject {
    Q_OBJECT
public:
    using CleanupDialogFactory = std::function<std::unique_ptr<TFormqcsj>(QWidget *owner)>;

    explicit SettingsPage(TFormmain &window);

    // The handlers installed on window; nullptr before installation.
    static SettingsPage *of(TFormmain &window);

    // Which clean-up dialog "清除呼叫数据" opens; the shared one by default.
    void setCleanupDialogFactory(CleanupDialogFactory factory);

    // Paper radios (memory only; the next save writes them).
    void rba2Click();
    void rba3Click();
    void rba4Click();
    void ccbb1Click();
    void cbsavedyClick();
    // Copies of the save-only print.
    void BitBtn52Click();
    void cbxsdChange();

    // Company settings on the master-data page.
    void BitBtn30Click();
    void cbdyClick();
    void cbdjClick();

    // "数据备份", "清除呼叫数据", "在线帮助"
    void SpeedButton36Click();
    void SpeedButton1Click();
    void SpeedButton27Click();

private:
    void connectControls();
    void choosePaper(const QString &paperType);
    // setting := yes when box is checked, else no; then saves.
    void saveCheckState(QString &setting, const QAbstractButton *box, const QString &yes, const QString &no);

    TFormmain &m_window;
    CleanupDialogFactory m_cleanupDialog;
};
