/*
 * Runs the backup and restore dialog, whose three radio buttons pick the default backup folder, a
 * folder in Edit1, or a restore source in Edit2. Backup disconnects the data module, snapshots the
 * database file into the folder and reconnects. Restore checks the source, disconnects, replaces
 * the live file unless it is in use, and reconnects. The auto-backup folder setting is loaded into
 * Edit213 on first show and saved back at every close.
 */
#include "core/xtbf.h"

#include "core/DataMod.h"
#include "core/DatabaseFiles.h"
#include "core/FixedDialog.h"
#include "core/Global.h"
#include "core/GuardedSlot.h"
#include "core/KeyCharFilter.h"
#include "core/MainWindow.h"
#include "core/qdlj.h"
#include "core/qdlj2.h"
#include "platform/Errors.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>

namespace {

const QString Caption = QStringLiteral("提示");

QString defaultBackupFolder() { return ProgramFolder::path() + QStringLiteral("backup"); }

void notice(const QString &text, Prompts::Icon icon = Prompts::Icon::None)
{
    prompts().message(Caption, text, icon);
}

bool folderExists(const QString &folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

// Typed keys are letters, digits and backspace only, so a typed path holds no separator, and full
// paths reach Edit1 from code.
bool isFolderNameKey(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b');
}

// Who keeps the file open when a restore finds it in use: the other program.
QString otherProgramToClose()
{
    // With no main window, or one that is not the announcer, the second message is chosen.
    if (Formmain && Formmain->isAnnouncer())
        return QStringLiteral("恢复前请先关闭排队叫号取药系统（Quendel）。");
    return QStringLiteral("恢复前请先关闭语音播报软件（Vocamo）。");
}

} // namespace

TFormxtbf::TFormxtbf(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    new KeyCharFilter(isFolderNameKey, KeyCharFilter::OnDrop::Beep, Edit1);
    // Edit2 and BitBtn5 report their focus changes to eventFilter, which shows the browse button
    // only around the restore source.
    Edit2->installEventFilter(this);
    BitBtn5->installEventFilter(this);
    connectControls();
    fixDialogSize(*this);
}

void TFormxtbf::connectControls()
{
    const std::pair<QRadioButton *, void (TFormxtbf::*)()> radios[] = {
        {RadioButton1, &TFormxtbf::RadioButton1Click},
        {RadioButton2, &TFormxtbf::RadioButton2Click},
        {rb3, &TFormxtbf::rb3Click},
    };
    for (const auto &[radio, handler] : radios)
        connect(radio, &QRadioButton::toggled, this, guardedWhenSelected(this, handler));
    const std::pair<QPushButton *, void (TFormxtbf::*)()> buttons[] = {
        {BitBtn1, &TFormxtbf::BitBtn1Click}, {BitBtn2, &TFormxtbf::BitBtn2Click},
        {BitBtn4, &TFormxtbf::BitBtn4Click}, {BitBtn5, &TFormxtbf::BitBtn5Click},
        {BitBtn151, &TFormxtbf::BitBtn151Click},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, guardedSlot(this, handler));
    // Reject also goes through done, so FormClose runs for the cancel button as well.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormxtbf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent comes with every show, for instance after minimising, and the flag runs FormShow
    // only the first time.
    if (m_shown)
        return;
    m_shown = true;
    guardedSlot(this, &TFormxtbf::FormShow)();
}

void TFormxtbf::FormShow()
{
    Edit1->setText(QDir::toNativeSeparators(defaultBackupFolder()));
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtn2, rb3, Edit2, BitBtn5})
        w->setVisible(true);
    // An empty setting is replaced by the default folder and saved at once, so Edit213 starts with
    // a folder.
    if (GlobalSettings->AutoBackupFolder.isEmpty())
        GlobalSettings->AutoBackupFolder = defaultBackupFolder();
    Edit213->setText(GlobalSettings->AutoBackupFolder);
    GlobalSettings->SaveSettings();
}

void TFormxtbf::done(int result)
{
    // FormClose runs before the dialog closes, whether it is accepted, rejected or closed by its
    // window.
    guardedSlot(this, &TFormxtbf::FormClose)();
    QDialog::done(result);
}

void TFormxtbf::FormClose()
{
    // An emptied field leaves the stored folder as it was.
    if (Edit213->text().isEmpty())
        return;
    GlobalSettings->AutoBackupFolder = Edit213->text();
    GlobalSettings->SaveSettings();
}

void TFormxtbf::RadioButton1Click()
{
    // The default mode puts the default folder back and locks the path editors.
    Edit1->setText(QDir::toNativeSeparators(defaultBackupFolder()));
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    BitBtn4->setEnabled(false);
}

void TFormxtbf::RadioButton2Click()
{
    Edit1->setEnabled(true);
    BitBtn4->setEnabled(true);
    Edit2->setEnabled(false);
    Edit1->setFocus();
}

void TFormxtbf::rb3Click()
{
    Edit2->setEnabled(true);
    Edit2->setFocus();
    Edit1->setEnabled(false);
}

bool TFormxtbf::eventFilter(QObject *watched, QEvent *event)
{
    const bool focusIn = event->type() == QEvent::FocusIn;
    const bool focusOut = event->type() == QEvent::FocusOut;
    if (focusIn || focusOut) {
        // Another window taking the focus (the open dialog) is no move between our controls.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool windowLeft = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (watched == Edit2 && focusIn)
            BitBtn5->setVisible(true);
        else if (watched == Edit2 && focusOut && !windowLeft)
            BitBtn5->setVisible(BitBtn5->hasFocus());
        else if (watched == BitBtn5 && focusOut && !windowLeft)
            BitBtn5->setVisible(false);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxtbf::BitBtn4Click()
{
    Tqdljfm picker(*this);
    picker.exec();
}

void TFormxtbf::BitBtn151Click()
{
    TFormqdlj2 picker(*this);
    picker.exec();
}

void TFormxtbf::BitBtn5Click()
{
    const QString file = prompts().openFileName(QStringLiteral("选择需恢复的数据文件"), ProgramFolder::path(),
                                                QStringLiteral("数据库文件 (*.mdb);;mdb文件 (*.mdb)"));
    if (!file.isEmpty())
        Edit2->setText(QDir::toNativeSeparators(file));
}

void TFormxtbf::reconnect()
{
    // The pause lets the file be released before the data module opens it again, and a failed
    // reopen throws out of the click handler.
    DatabaseFiles::pauseForFileRelease();
    if (!DemoDM->Reconnect())
        throw AppError(QStringLiteral("data error"));
}

void TFormxtbf::BitBtn1Click()
{
    // Backup is refused while the restore mode is selected.
    if (rb3->isChecked()) {
        showMessage(QStringLiteral("请您先选择恢复路径！"));
        return;
    }
    const QString target = Edit1->text();
    // QDir::mkdir creates one level only, so a missing parent leaves the folder missing and the
    // next check refuses it.
    if (!target.isEmpty() && !folderExists(target))
        QDir().mkdir(target);
    if (!folderExists(target)) {
        notice(QStringLiteral("路径不存在，不能备份！"));
        return;
    }
    if (DatabaseFiles::sameEntry(target.trimmed(), ProgramFolder::path())) {
        notice(QStringLiteral("备份路径不对，不能备份！"));
        return;
    }
    DemoDM->Disconnect();
    // After the disconnect, the pause lets the file be released before it is copied.
    DatabaseFiles::pauseForFileRelease();
    const QString copy = QDir(target).filePath(QString::fromLatin1(TDemoDM::DatabaseFileName));
    const DatabaseFiles::CopyResult copied = DatabaseFiles::snapshot(TDemoDM::databasePath(), copy);
    if (copied != DatabaseFiles::CopyResult::Copied) {
        notice(copied == DatabaseFiles::CopyResult::SourceDamaged
                   ? QStringLiteral("数据库文件已损坏，不能备份！请从以前的备份恢复数据。")
                   : QStringLiteral("数据备份出错，请确定退出了所有应用程序！"),
               Prompts::Icon::Information);
        // Every exit after the disconnect reconnects, so a failed copy still leaves the program
        // connected.
        reconnect();
        return;
    }
    reconnect();
    notice(QStringLiteral("数据备份完毕"), Prompts::Icon::Information);
    accept();
}

void TFormxtbf::BitBtn2Click()
{
    if (!rb3->isChecked() || Edit2->text().isEmpty()) {
        showMessage(QStringLiteral("请您先选择需恢复的源数据路径！"));
        return;
    }
    const QString question = QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!");
    if (!prompts().question(Caption, question))
        return;
    const QString source = Edit2->text();
    const QString live = TDemoDM::databasePath();
    if (!QFileInfo(source).isFile()) {
        notice(QStringLiteral("以前备份的路径或文件找不到,不能恢复！"));
        return;
    }
    const QString refused = QStringLiteral("以前备份的路径或文件不对，不能备份！");
    if (DatabaseFiles::sameEntry(source.trimmed(), live)) {
        notice(refused);
        return;
    }
    // Neither a damaged or partial file nor one that would run code of its
    // own may replace the live data.
    const QString failed = QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!");
    // RestoreCopy judges the source while the data module is still connected, and only a copy in
    // neither refused state goes on.
    const DatabaseFiles::RestoreCopy restored(source);
    if (restored.state() == DatabaseFiles::RestoreCopy::State::Unfit) {
        notice(refused);
        return;
    }
    if (restored.state() == DatabaseFiles::RestoreCopy::State::Failed) {
        notice(failed, Prompts::Icon::Information);
        return;
    }
    DemoDM->Disconnect();
    DatabaseFiles::pauseForFileRelease();
    // The check runs after this program's own disconnect and pause, and when it finds the file in
    // use, replace is not attempted.
    const bool inUse = DatabaseFiles::isOpenElsewhere(live);
    const bool replaced = !inUse && restored.replace(live);
    DatabaseFiles::pauseForFileRelease();
    // Reconnecting runs whatever happened, reopening either the restored file or the old one, and
    // unlike backup a failed reopen here is reported as a message.
    const bool connected = DemoDM->Reconnect();
    if (!replaced || !connected) {
        // When the file was in use, the message also names the other program to close.
        notice(inUse ? failed + QLatin1Char('\n') + otherProgramToClose() : failed, Prompts::Icon::Information);
        return;
    }
    notice(QStringLiteral("数据已经恢复!"), Prompts::Icon::Information);
    accept();
}
