/*
 * Runs the login. When shown, the dialog connects the database and lists every operator code. It
 * then checks the typed code and password, and on success fills the current-operator globals and
 * accepts. The first dialog made registers itself as Formdl, and RunLogin reuses it for each modal
 * run and reads LoggedIn afterwards.
 */
#include "core/dl.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "core/FocusSelectsText.h"
#include "core/MainWindow.h"
#include "core/OperatorRecords.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QKeyEvent>

TFormdl *Formdl = nullptr;

namespace {
bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
} // namespace

TFormdl::TFormdl(QWidget *parent) : QDialog(parent)
{
    selectTextOnProgramFocus();
    setupUi(this);
    // Above the announcer's window, which may come up after it when both
    // programs start together.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    Label3->setText(QStringLiteral("提示：所有用户的默认密码为 %1").arg(DefaultPassword));
    // An operator code is typed whole: "86" must not become the listed "861".
    ComboBox1->setCompleter(nullptr);
    // Enter in either box is caught by eventFilter before the dialog can press its default button.
    ComboBox1->installEventFilter(this);
    Edit1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runGuarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { runGuarded([this] { BitBtn2Click(); }); });
    // Only the first instance becomes Formdl, and only that instance clears it when destroyed.
    if (!Formdl)
        Formdl = this;
}

TFormdl::~TFormdl()
{
    if (Formdl == this)
        Formdl = nullptr;
}

void TFormdl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    bool connected = false;
    // connected stays false unless FormShow returns true, so any other outcome rejects the dialog.
    runGuarded([this, &connected] { connected = FormShow(); });
    // Closing from inside the show would leave the modal loop running.
    if (!connected)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool TFormdl::FormShow()
{
    if (!DemoDM->Connect()) {
        LoggedIn = false;
        showMessage(DemoDM->refusal());
        return false;
    }
    Query *q = DemoDM->qcx;
    PrepareStatement(*q, QStringLiteral("select * from zgxxb order by iid "));
    q->open();
    ComboBox1->clear();
    // The codes come from the py column, in iid order.
    for (q->first(); !q->eof(); q->next())
        ComboBox1->addItem(q->fieldText(QStringLiteral("py")));
    ComboBox1->setEditText(GlobalSettings->LastOperatorCode);
    return true;
}

bool TFormdl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (isEnterKey(key) && (watched == ComboBox1 || watched == Edit1)) {
            runGuarded([&] { watched == ComboBox1 ? ComboBox1KeyPress(key) : Edit1KeyPress(key); });
            // Returning true swallows the key, so Enter moves focus or logs in instead of reaching
            // the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormdl::ComboBox1KeyPress(int key)
{
    if (isEnterKey(key))
        Edit1->setFocus();
}

void TFormdl::Edit1KeyPress(int key)
{
    if (isEnterKey(key))
        BitBtn1->click();
}

void TFormdl::BitBtn1Click()
{
    const QString code = ComboBox1->currentText();
    if (code.isEmpty()) {
        showMessage(QStringLiteral("用户编号不能为空"));
        ComboBox1->setFocus();
        return;
    }
    Query *q = DemoDM->qcx;
    // One answer for an unknown code and a wrong password.
    if (!LocateOperatorByPassword(*q, code, Edit1->text())) {
        showMessage(QStringLiteral("用户编号或密码不对！"));
        return;
    }
    // The name and rights come from the operator row that LocateOperatorByPassword left current in
    // qcx.
    CurrentOperatorCode = code;
    CurrentOperatorName = q->fieldText(QStringLiteral("zgxm"));
    CurrentOperatorRights = q->fieldText(QStringLiteral("qxmc"));
    GlobalSettings->LastOperatorCode = code;
    accept();
    // Set after accept(): exec() in RunLogin returns only once this handler is done, so it still
    // reads true.
    LoggedIn = true;
}

void TFormdl::BitBtn2Click()
{
    // The desk's show step ends the program when nobody logged in.
    LoggedIn = false;
    reject();
}

bool RunLogin()
{
    // The constructor stores the new dialog in Formdl. It is parented to the main window, so it is
    // kept.
    if (!Formdl)
        new TFormdl(Formmain);
    Formdl->exec();
    return LoggedIn;
}
