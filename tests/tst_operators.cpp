/*
 * Checks login and operator management on the desk window against a fresh database in the
 * "Quendel" folder. Fixture builds the settings and the window, installs the operators page, logs
 * the administrator in, and records every password typed, so verifyNoPasswordInClear can show that
 * none is stored as plain text. onDialog arms a zero-delay timer that runs its action inside the
 * modal loop a later click opens, so each test arms it before the click. ScriptedPrompts records
 * what is shown and supplies the answers to questions. init resets the session globals before
 * every test.
 */
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/OperatorsPage.h"
#include "core/Rights.h"
#include "core/dl.h"
#include "core/mmxg.h"
#include "core/temp.h"
#include "core/xgqx.h"
#include "core/xgxm.h"
#include "db/DatabaseMaker.h"
#include "desk/DeskMainWindow.h"
#include "platform/FileSystemKind.h"
#include "platform/PasswordHash.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QScopeGuard>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Ordered by iid, so records follow insertion order.
const QString OperatorListSql = QStringLiteral("select * from zgxxb  order by iid ");

// Runs act on the modal dialog of type D once its modal loop runs; a dialog
// that act leaves open is rejected so that a failing test cannot hang.
template <class D>
void onDialog(std::function<void(D &)> act)
{
    // A zero-delay timer fires only once the event loop runs, which here is the dialog's own modal
    // loop.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        // With the wrong dialog or none, the failure is recorded and any modal widget is closed so
        // its loop returns.
        if (!dialog) {
            QTest::qFail("the expected dialog is not shown", __FILE__, __LINE__);
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        act(*dialog);
        // A dialog the action left open is rejected, so the modal call always returns.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// A fresh database, the desk's window with the operators handlers, scripted
// prompts and the administrator logged in.
struct Fixture {
    Fixture() : data(QStringLiteral("Quendel"))
    {
        GlobalSettings = new TGlobal;
        window = std::make_unique<TFormmain>(ProgramKind::Desk);
        // Connects the operators page to the window's buttons; the page is then found as a child
        // of the window.
        installOperators(*window);
        page = window->findChild<OperatorsPage *>();
        // The administrator counts as logged in; the default password is recorded because it is
        // stored hashed too.
        CurrentOperatorCode = AdministratorCode;
        typed << DatabaseMaker::DefaultAdminPassword;
    }
    ~Fixture()
    {
        window.reset();
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    void addOperator(const QString &code, const QString &name, const QString &password,
                     const QString &rights = QStringLiteral("所有|"))
    {
        // The plain password is recorded for the clear-text check, while only its hash goes into
        // the table.
        typed << password;
        data.exec("insert into zgxxb (py, zgxm, bz, mm, qxmc) values (:py, :zgxm, '操作员', :mm, :qxmc)",
                  {{"py", code}, {"zgxm", name}, {"mm", PasswordHash::hash(password)}, {"qxmc", rights}});
    }
    // The operators list as the master-data page opens it, on that operator.
    void openListOn(const QString &code)
    {
        Query *list = DemoDM->qzg;
        list->close();
        list->setSql(OperatorListSql);
        list->open();
        // Locating the code moves the list's current record to that operator, which the page's
        // actions work on.
        QVERIFY(list->locate("py", code));
    }
    QString codes()
    {
        return data.scalar("select group_concat(py, ',') from (select py from zgxxb order by iid)").toString();
    }
    QString rightsOf(const QString &code)
    {
        return data.scalar("select qxmc from zgxxb where py = :py", {{"py", code}}).toString();
    }
    QString storedHash(const QString &code)
    {
        return data.scalar("select mm from zgxxb where py = :py", {{"py", code}}).toString();
    }
    // No stored password equals a password typed in the test.
    void verifyNoPasswordInClear()
    {
        // Any stored mm equal to a typed password would mean a password saved unhashed.
        for (const QString &password : std::as_const(typed))
            QCOMPARE(data.scalar("select count(*) from zgxxb where mm = :mm", {{"mm", password}}).toInt(), 0);
    }

    TestDataModule data;
    ScriptedPrompts prompts;
    std::unique_ptr<TFormmain> window;
    OperatorsPage *page = nullptr;
    QStringList typed;
};

} // namespace

class TestOperators : public QObject {
    Q_OBJECT
private slots:
    // Fast hashing keeps the many hash and verify calls in these tests short.
    void initTestCase() { PasswordHash::setFastForTests(true); }
    void init() { resetSessionVariables(); }

    void loginWithRightPasswordAfterWrongOne()
    {
        Fixture f;
        f.addOperator("7", "王五", "abc", "查询|");
        f.typed << "wrong";
        onDialog<TFormdl>([&f](TFormdl &dl) {
            // The list holds the administrator and operator 7; it starts on 861.
            QCOMPARE(dl.ComboBox1->count(), 2);
            QCOMPARE(dl.ComboBox1->itemText(1), QStringLiteral("7"));
            QCOMPARE(dl.ComboBox1->currentText(), QStringLiteral("861"));
            dl.ComboBox1->setEditText("7");
            dl.Edit1->setText("wrong");
            dl.BitBtn1->click();
            // A wrong password gives one message, and the dialog stays open and not logged in.
            QCOMPARE(f.prompts.messages(), QStringList{"用户编号或密码不对！"});
            QVERIFY(dl.isVisible());
            QVERIFY(!LoggedIn);

            dl.Edit1->setText("abc");
            // Return in the code box only moves focus to the password field; Return in the
            // password field submits and closes.
            QTest::keyClick(dl.ComboBox1, Qt::Key_Return);
            QCOMPARE(dl.focusWidget(), dl.Edit1);
            QVERIFY(dl.isVisible());
            QTest::keyClick(dl.Edit1, Qt::Key_Return);
            QVERIFY(!dl.isVisible());
        });
        QVERIFY(RunLogin());
        QCOMPARE(CurrentOperatorCode, QStringLiteral("7"));
        QCOMPARE(CurrentOperatorName, QStringLiteral("王五"));
        QCOMPARE(CurrentOperatorRights, QStringLiteral("查询|"));
        // A successful login stores the operator's code as the last code.
        QCOMPARE(GlobalSettings->LastOperatorCode, QStringLiteral("7"));
        QCOMPARE(f.prompts.messages().size(), 1);
        f.verifyNoPasswordInClear();
    }

    void typedCodeReplacesTheLastOne_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("loggedIn");
        QTest::newRow("the last code again") << "861" << "861";
        QTest::newRow("a code the last one starts with") << "86" << "86";
    }

    // Typing must replace the preselected "861", not append to it. The "86" row shows that a
    // shorter code is not completed to 861.
    void typedCodeReplacesTheLastOne()
    {
        QFETCH(QString, typed);
        QFETCH(QString, loggedIn);
        Fixture f;
        f.addOperator("86", "赵六", DatabaseMaker::DefaultAdminPassword);
        GlobalSettings->LastOperatorCode = AdministratorCode;
        onDialog<TFormdl>([&](TFormdl &dl) {
            QVERIFY(QTest::qWaitForWindowActive(&dl));
            QTRY_COMPARE(QApplication::focusWidget(), dl.ComboBox1);
            QCOMPARE(dl.ComboBox1->currentText(), QStringLiteral("861"));
            QTest::keyClicks(dl.ComboBox1, typed);
            QCOMPARE(dl.ComboBox1->currentText(), typed);
            QTest::keyClick(dl.ComboBox1, Qt::Key_Return);
            QTest::keyClicks(dl.Edit1, DatabaseMaker::DefaultAdminPassword);
            QTest::keyClick(dl.Edit1, Qt::Key_Return);
        });
        QVERIFY(RunLogin());
        QCOMPARE(f.prompts.messages(), QStringList());
        QCOMPARE(CurrentOperatorCode, loggedIn);
    }

    void shippedAdministratorLogsInWithTheHintedPassword()
    {
        Fixture f;
        // The hint label ends with the shipped password, and the dialog's default matches the
        // database maker's.
        QVERIFY(Formdl->Label3->text().endsWith(DatabaseMaker::DefaultAdminPassword));
        QCOMPARE(TFormdl::DefaultPassword, DatabaseMaker::DefaultAdminPassword);
        QVERIFY(Formdl->FormShow());
        Formdl->Edit1->setText(DatabaseMaker::DefaultAdminPassword);
        // Calls the OK handler directly, without running the dialog's modal loop.
        Formdl->BitBtn1Click();
        QVERIFY(LoggedIn);
        QCOMPARE(CurrentOperatorCode, AdministratorCode);
        QCOMPARE(CurrentOperatorRights, QStringLiteral("所有|"));
    }

    void loginRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // An empty code has its own message. Every other refusal uses one shared message,
        // including operator 7's password tried with code 861.
        QTest::newRow("empty code") << "" << "abc" << "用户编号不能为空";
        QTest::newRow("unknown code") << "99" << "abc" << "用户编号或密码不对！";
        QTest::newRow("wrong password") << "7" << "abd" << "用户编号或密码不对！";
        QTest::newRow("another operator's password") << "861" << "abc" << "用户编号或密码不对！";
        QTest::newRow("empty password") << "7" << "" << "用户编号或密码不对！";
    }

    void loginRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Fixture f;
        f.addOperator("7", "王五", "abc");
        CurrentOperatorCode.clear();
        QVERIFY(Formdl->FormShow());
        Formdl->ComboBox1->setEditText(code);
        Formdl->Edit1->setText(password);
        Formdl->BitBtn1Click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QVERIFY(!LoggedIn);
        QVERIFY(CurrentOperatorCode.isEmpty());
        // A refused login leaves the last code as 861.
        QCOMPARE(GlobalSettings->LastOperatorCode, QStringLiteral("861"));
    }

    void exitLeavesWithoutLogin()
    {
        Fixture f;
        // Set beforehand, so the check shows that leaving clears it.
        LoggedIn = true;
        onDialog<TFormdl>([](TFormdl &dl) { dl.BitBtn2->click(); });
        QVERIFY(!RunLogin());
        QVERIFY(!LoggedIn);
        QVERIFY(!Formdl->isVisible());
    }

    void deskStartLogsInThroughTheDialogAndFillsTheRightsList()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        ScriptedPrompts prompts;
        // No Fixture here, so the settings object is created and deleted by hand around the
        // window's scope.
        GlobalSettings = new TGlobal;
        {
            data.exec("insert into zgxxb (py, zgxm, bz, mm, qxmc) values ('7', '王五', '操作员', :mm, '查询|')",
                      {{"mm", PasswordHash::hash("abc")}});
            // The window receives RunLogin as its login step; showing it runs the login, which the
            // armed handler answers.
            DeskMainWindow window(RunLogin);
            installOperators(window);
            onDialog<TFormdl>([](TFormdl &dl) {
                dl.ComboBox1->setEditText("7");
                dl.Edit1->setText("abc");
                dl.BitBtn1->click();
            });
            window.show();
            QVERIFY(!window.programEnded());
            // Memo2 holds one right per line, taken from "查询|".
            QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("查询\n"));
            QCOMPARE(window.ComboBox2->currentText(), QStringLiteral("王五"));
            QVERIFY(prompts.shown().isEmpty());
        }
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    // A file the login cannot use closes it with the reason.
    void unusableDatabaseClosesLogin_data()
    {
        QTest::addColumn<bool>("onNetworkShare");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << false << "data error";
        // A database on a network share is refused with its own message before the dialog opens.
        QTest::newRow("network share") << true << "数据库文件在网络共享文件夹中，不能多台电脑同时使用……";
    }
    void unusableDatabaseClosesLogin()
    {
        QFETCH(bool, onNetworkShare);
        QFETCH(QString, message);
        TempProgramFolder folder(QStringLiteral("Quendel"));
        if (onNetworkShare) {
            createTestDatabase(folder.file(QStringLiteral("kqrDemo.mdb")));
            // A replaced probe reports a cifs mount, so no real share is needed.
            FileSystemKind::setProbeForTests([](const QString &) { return FileSystemKind::Mount{0xFF534D42, "cifs"}; });
        }
        // The guard puts the real probe back even when a check fails early.
        const auto realProbe = qScopeGuard([] { FileSystemKind::setProbeForTests({}); });
        GlobalSettings = new TGlobal;
        {
            TDemoDM dm;
            ScriptedPrompts prompts;
            TFormdl dl;
            // RunLogin fails without ever showing the dialog.
            QVERIFY(!RunLogin());
            QCOMPARE(prompts.messages(), QStringList{message});
            QVERIFY(!dl.isVisible());
        }
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    void rightsCheck_data()
    {
        QTest::addColumn<QString>("rightsText");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("allowed");
        const QStringList actionRights{RightSlipSave, RightModifyDelete, RightQuery, RightExport, RightMasterData};
        for (const QString &right : actionRights) {
            const QByteArray name = right.toUtf8();
            // "所有|" grants every action right, "查询|" grants only the query right, and "取消审核|" or
            // empty rights grant none.
            QTest::newRow(("所有| " + name).constData()) << "所有|" << right << true;
            QTest::newRow(("查询| " + name).constData()) << "查询|" << right << (right == RightQuery);
            QTest::newRow(("取消审核| " + name).constData()) << "取消审核|" << right << false;
            QTest::newRow(("announcer " + name).constData()) << "" << right << false;
        }
        QTest::newRow("two rights, second") << "单据录入保存|明细汇总及导出|" << RightExport << true;
        // A right's name inside a longer name does not count; entries must match whole.
        QTest::newRow("name inside another") << "查询汇总|" << RightQuery << false;
    }

    void rightsCheck()
    {
        QFETCH(QString, rightsText);
        QFETCH(QString, right);
        QFETCH(bool, allowed);
        TempProgramFolder folder;
        ScriptedPrompts prompts;
        TFormmain window(ProgramKind::Desk);
        // Memo2 gets one right per line, the form the rights check reads.
        window.Memo2->setPlainText(rightsText.isEmpty() ? QString() : SplitText(rightsText, '|').join('\n'));
        QCOMPARE(RequireRight(right), allowed);
        QCOMPARE(prompts.messages(), allowed ? QStringList() : QStringList{"您没有此权限！"});
    }

    void administratorGate_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("open");
        // Only exactly "861" passes; prefixes, longer codes and a trailing blank are refused.
        QTest::newRow("administrator") << "861" << true;
        QTest::newRow("nobody") << "" << false;
        QTest::newRow("operator") << "7" << false;
        QTest::newRow("prefix") << "86" << false;
        QTest::newRow("longer") << "8610" << false;
        QTest::newRow("blank after") << "861 " << false;
    }

    void administratorGate()
    {
        QFETCH(QString, code);
        QFETCH(bool, open);
        ScriptedPrompts prompts;
        CurrentOperatorCode = code;
        QCOMPARE(AdministratorGate(), open);
        QCOMPARE(prompts.messages(), open ? QStringList() : QStringList{"您不是861操作员没有此功能"});
    }

    void operatorActionsAreForTheAdministratorOnly_data()
    {
        QTest::addColumn<QString>("button");
        // All five page buttons get the same refusal for a logged-in non-administrator.
        for (const char *button : {"SpeedButton17", "SpeedButton18", "SpeedButton25", "SpeedButton4", "SpeedButton3"})
            QTest::newRow(button) << button;
    }

    void operatorActionsAreForTheAdministratorOnly()
    {
        QFETCH(QString, button);
        Fixture f;
        f.addOperator("7", "王五", "abc");
        f.openListOn("7");
        CurrentOperatorCode = "7";
        f.window->Edit46->setText("赵六");
        f.window->Edit47->setText("8");
        f.window->ComboBox3->setCurrentIndex(0);
        f.window->Edit48->setText("x");
        f.window->Edit49->setText("x");
        f.window->findChild<QAbstractButton *>(button)->click();
        QCOMPARE(f.prompts.texts(), QStringList{"您不是861操作员没有此功能"});
        // Neither an add nor a delete went through.
        QCOMPARE(f.codes(), QStringLiteral("861,7"));
    }

    void addingRefusesEachEmptyInputInOrder_data()
    {
        QTest::addColumn<QStringList>("inputs"); // name, code, type, password, confirmation
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("name") << QStringList{"", "8", "操作员", "p", "p"} << "员工姓名不能为空！" << "Edit46";
        // Later fields are empty too, but only the first empty one in order is reported.
        QTest::newRow("code") << QStringList{"赵六", "", "", "", ""} << "员工编号不能为空！" << "Edit47";
        QTest::newRow("type") << QStringList{"赵六", "8", "", "p", "p"} << "员工类型不能为空！" << "ComboBox3";
        QTest::newRow("password") << QStringList{"赵六", "8", "经手人", "", "p"} << "登录密码不能为空！"
                                  << "Edit48";
        QTest::newRow("confirmation") << QStringList{"赵六", "8", "经手人", "p", ""} << "确认密码不能为空！"
                                      << "Edit49";
        // With every field filled, differing passwords are the last check; no focus is expected
        // for it.
        QTest::newRow("different") << QStringList{"赵六", "8", "管理员", "p", "q"}
                                   << "登密码和确认密码不相同，不能保存数据！" << "";
    }

    void addingRefusesEachEmptyInputInOrder()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture f;
        TFormmain &w = *f.window;
        w.Edit46->setText(inputs[0]);
        w.Edit47->setText(inputs[1]);
        w.ComboBox3->setCurrentIndex(w.ComboBox3->findText(inputs[2]));
        w.Edit48->setText(inputs[3]);
        w.Edit49->setText(inputs[4]);
        w.SpeedButton17->click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(w.focusWidget()->objectName(), focus);
        QCOMPARE(f.codes(), QStringLiteral("861"));
        // A refusal keeps what was typed.
        QCOMPARE(w.Edit46->text(), inputs[0]);
        QCOMPARE(w.Edit49->text(), inputs[4]);
    }

    void addingStoresHashedPasswordAndAllRights()
    {
        Fixture f;
        TFormmain &w = *f.window;
        QCOMPARE(w.ComboBox3->currentText(), QString());
        f.typed << "s3cret";
        w.Edit46->setText("赵六");
        w.Edit47->setText("8");
        w.ComboBox3->setCurrentIndex(w.ComboBox3->findText("经手人"));
        w.Edit48->setText("s3cret");
        w.Edit49->setText("s3cret");
        w.SpeedButton17->click();
        QVERIFY(f.prompts.messages().isEmpty());
        // A new operator gets all rights ("所有|") and the chosen type.
        QCOMPARE(f.data.scalar("select zgxm || '/' || bz || '/' || qxmc from zgxxb where py = '8'").toString(),
                 QStringLiteral("赵六/经手人/所有|"));
        QVERIFY(PasswordHash::verify(f.storedHash("8"), "s3cret"));
        f.verifyNoPasswordInClear();
        // The list, both operator combo boxes and the inputs are refreshed or cleared, and focus
        // returns to the name field.
        QCOMPARE(DemoDM->qzg->recordCount(), 2);
        QCOMPARE(w.ComboBox2->count(), 2);
        QCOMPARE(w.ComboBox4->itemText(1), QStringLiteral("赵六"));
        for (QString text : {w.Edit46->text(), w.Edit47->text(), w.ComboBox3->currentText(), w.Edit48->text(),
                             w.Edit49->text()})
            QVERIFY(text.isEmpty());
        QCOMPARE(w.focusWidget(), w.Edit46);

        // The new operator can log in with what was typed.
        QVERIFY(Formdl->FormShow());
        Formdl->ComboBox1->setEditText("8");
        Formdl->Edit1->setText("s3cret");
        Formdl->BitBtn1Click();
        QVERIFY(LoggedIn);
    }

    void addingDuplicateCodeWritesNothing()
    {
        Fixture f;
        TFormmain &w = *f.window;
        w.Edit46->setText("赵六");
        w.Edit47->setText("861");
        w.ComboBox3->setCurrentIndex(0);
        w.Edit48->setText("p");
        w.Edit49->setText("p");
        w.SpeedButton17->click();
        // Code 861 is already taken, so nothing is written and the code stays in its field.
        QCOMPARE(f.prompts.messages(), QStringList{"员工编号相同，不能保存！"});
        QCOMPARE(f.data.scalar("select count(*) from zgxxb").toInt(), 1);
        QCOMPARE(w.Edit47->text(), QStringLiteral("861"));
    }

    void deletingTheAdministratorAsksThenRefuses()
    {
        Fixture f;
        f.openListOn("861");
        f.prompts.answerYes();
        f.window->SpeedButton18->click();
        // The question comes first and the refusal second, even after a yes.
        QCOMPARE(f.prompts.shown().size(), 2);
        QCOMPARE(f.prompts.shown()[0].caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.shown()[0].text, QStringLiteral("您确定要删除员工姓名为：管理员记录吗？"));
        QCOMPARE(f.prompts.shown()[1].text, QStringLiteral("系统超级用户不能删除"));
        QCOMPARE(f.codes(), QStringLiteral("861"));
    }

    void deletingByNameRemovesNamesakesButNeverTheAdministrator()
    {
        Fixture f;
        f.addOperator("2", "张三", "a");
        f.addOperator("3", "张三", "b");
        f.addOperator("4", "李四", "c");
        f.addOperator("5", "管理员", "d");

        // Operator 3 shares the name 张三 with operator 2.
        f.openListOn("3");
        f.prompts.answerNo();
        // Answering no deletes nothing.
        f.window->SpeedButton18->click();
        QCOMPARE(f.codes(), QStringLiteral("861,2,3,4,5"));

        f.prompts.answerYes();
        f.window->SpeedButton18->click();
        // Deleting deletes by name, so both 张三 rows go; the list and the combo box shrink to three
        // entries.
        QCOMPARE(f.codes(), QStringLiteral("861,4,5"));
        QCOMPARE(DemoDM->qzg->recordCount(), 3);
        QCOMPARE(f.window->ComboBox2->count(), 3);

        // Operator 5 has the administrator's name, but only operator 5 is removed and no message
        // appears.
        f.openListOn("5");
        f.prompts.answerYes();
        f.window->SpeedButton18->click();
        QCOMPARE(f.codes(), QStringLiteral("861,4"));
        QCOMPARE(f.prompts.messages(), QStringList());
    }

    void rightsDialogRoundTripsAndRefusesAnEmptyChoice()
    {
        Fixture f;
        f.addOperator("7", "王五", "abc", "查询|");
        f.openListOn("7");
        // The dialog opens with the boxes of the stored rights checked (only cqx4 for "查询|"); cqx5
        // is hidden.
        onDialog<TFormxgqx>([](TFormxgqx &dialog) {
            QStringList checked;
            for (QCheckBox *box : dialog.rightBoxes())
                if (box->isChecked())
                    checked << box->objectName();
            QCOMPARE(checked, QStringList{"cqx4"});
            QVERIFY(dialog.cqx5->isHidden());
            dialog.BitBtn1->click();
        });
        // A double-click on the grid opens the rights dialog; OK without changes keeps the stored
        // rights.
        emit f.window->DBGrid7->cellDoubleClicked();
        QCOMPARE(f.rightsOf("7"), QStringLiteral("查询|"));

        f.openListOn("7");
        onDialog<TFormxgqx>([](TFormxgqx &dialog) {
            dialog.cqx4->setChecked(false);
            dialog.BitBtn1->click();
        });
        // With no box checked, OK is refused and the stored rights stay unchanged.
        f.window->SpeedButton3->click();
        QCOMPARE(f.prompts.messages(), QStringList{"至少要选择一项权限！"});
        QCOMPARE(f.rightsOf("7"), QStringLiteral("查询|"));
    }

    void rightsDialogWritesCheckedRightsInTableOrder()
    {
        TFormxgqx dialog;
        // Unknown names are ignored. The text comes out in the dialog's box order, each right
        // ending with "|", whatever the input order.
        dialog.checkRights("基础数据管理|所有|不存在|");
        QCOMPARE(dialog.checkedRightsText(), QStringLiteral("所有|基础数据管理|"));
        // A new call replaces the previous checks rather than adding to them.
        dialog.checkRights("取消审核|");
        QCOMPARE(dialog.checkedRightsText(), QStringLiteral("取消审核|"));
    }

    void afterRightsEditTheListFindsTheClickedCodeByPrefix()
    {
        Fixture f;
        // "10" is inserted before "1", so a prefix search for "1" meets "10" first.
        f.addOperator("10", "甲", "a");
        f.addOperator("1", "乙", "b");
        f.openListOn("1");
        f.page->DBGrid7CellClick();
        QCOMPARE(SelectedOperatorCode, QStringLiteral("1"));
        onDialog<TFormxgqx>([](TFormxgqx &dialog) {
            dialog.cqx2->setChecked(true);
            dialog.BitBtn1->click();
        });
        f.window->SpeedButton3->click();
        // Rights are written to code 1: the default "所有|" plus cqx2's right.
        QCOMPARE(f.rightsOf("1"),
                 QStringLiteral("所有|单据录入保存|"));
        // The list is then reopened on the first code starting with "1", which is "10".
        QCOMPARE(DemoDM->qzg->fieldText("py"), QStringLiteral("10"));
    }

    void passwordChangeStoresNewHashAndDialogKeepsEntries()
    {
        Fixture f;
        f.addOperator("7", "王五", "old");
        f.typed << "new1";
        f.openListOn("7");
        f.prompts.answerYes();
        onDialog<TFormmmxg>([](TFormmmxg &dialog) {
            dialog.Edit1->setText("old");
            dialog.Edit2->setText("new1");
            dialog.Edit3->setText("new1");
            dialog.BitBtn1->click();
            QVERIFY(!dialog.isVisible());
        });
        f.window->SpeedButton25->click();
        // A question comes first, then the success message; only operator 7's hash changes.
        QCOMPARE(f.prompts.texts(), (QStringList{"您确定要修改姓名为：王五的密码吗？", "登录密码修改成功！"}));
        QVERIFY(PasswordHash::verify(f.storedHash("7"), "new1"));
        QVERIFY(!PasswordHash::verify(f.storedHash("7"), "old"));
        QVERIFY(PasswordHash::verify(f.storedHash("861"), DatabaseMaker::DefaultAdminPassword));
        f.verifyNoPasswordInClear();

        f.prompts.answerYes();
        onDialog<TFormmmxg>([](TFormmmxg &dialog) {
            // Reopening the dialog shows the entries from the previous change; BitBtn2 closes it
            // without changing anything.
            QCOMPARE(dialog.Edit1->text(), QStringLiteral("old"));
            QCOMPARE(dialog.Edit2->text(), QStringLiteral("new1"));
            QCOMPARE(dialog.Edit3->text(), QStringLiteral("new1"));
            dialog.BitBtn2->click();
        });
        f.window->SpeedButton25->click();
    }

    void passwordChangeRefusals_data()
    {
        QTest::addColumn<QStringList>("entries"); // old, new, confirmation
        QTest::addColumn<QString>("message");
        QTest::newRow("old empty") << QStringList{"", "n", "n"} << "密码录入不全！";
        QTest::newRow("new empty") << QStringList{"old", "", "n"} << "密码录入不全！";
        QTest::newRow("confirmation empty") << QStringList{"old", "n", ""} << "密码录入不全！";
        QTest::newRow("different") << QStringList{"old", "n", "m"} << "密码和确认密码不相同！";
        QTest::newRow("wrong old") << QStringList{"olD", "n", "n"} << "原密码输入不对！";
        // An old password that is not operator 7's is refused like a wrong one.
        QTest::newRow("administrator's password") << QStringList{"1", "n", "n"} << "原密码输入不对！";
    }

    void passwordChangeRefusals()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        Fixture f;
        f.addOperator("7", "王五", "old");
        f.openListOn("7");
        // The dialog's fields are filled and its OK handler called directly, without a modal loop.
        Formmmxg->Edit1->setText(entries[0]);
        Formmmxg->Edit2->setText(entries[1]);
        Formmmxg->Edit3->setText(entries[2]);
        Formmmxg->BitBtn1Click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        // Every refusal leaves the stored password as it was.
        QVERIFY(PasswordHash::verify(f.storedHash("7"), "old"));
    }

    void renameChangesTheNameOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("name");
        QTest::newRow("confirmed") << true << "赵六";
        QTest::newRow("cancelled") << false << "王五";
    }

    void renameChangesTheNameOnlyWhenConfirmed()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, name);
        Fixture f;
        f.addOperator("7", "王五", "abc");
        f.openListOn("7");
        onDialog<TFormxgxm>([confirm](TFormxgxm &dialog) {
            QCOMPARE(dialog.Edit1->text(), QStringLiteral("7"));
            // The dialog shows the selected code read-only, with the current name ready to edit.
            QVERIFY(dialog.Edit1->isReadOnly());
            QCOMPARE(dialog.Edit2->text(), QStringLiteral("王五"));
            dialog.Edit2->setText("赵六");
            (confirm ? dialog.BitBtn1 : dialog.BitBtn2)->click();
        });
        f.window->SpeedButton4->click();
        QCOMPARE(f.data.scalar("select zgxm from zgxxb where py = '7'").toString(), name);
        // The reopened list shows the same name as the table.
        QCOMPARE(DemoDM->qzg->value(1, "zgxm").toString(), name);
    }

    void actionsOnAnEmptyOrClosedListStopSilently()
    {
        Fixture f;
        // With the list closed, every action and grid event returns without a prompt and selects
        // no code.
        DemoDM->qzg->close();
        for (QAbstractButton *button : {f.window->SpeedButton18, f.window->SpeedButton25, f.window->SpeedButton4,
                                        f.window->SpeedButton3})
            button->click();
        emit f.window->DBGrid7->cellDoubleClicked();
        f.page->DBGrid7CellClick();
        QVERIFY(f.prompts.shown().isEmpty());
        QVERIFY(SelectedOperatorCode.isEmpty());
    }
};

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
