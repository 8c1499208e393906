/*
 * Tests SettingsPage, the handlers behind the main window's settings tabs, through a
 * DeskWithSettings fixture. The fixture writes the chosen keys into [Judge] of Quendel.ini in a
 * fresh test database folder. It then builds the global TGlobal, the desk window and the page in
 * that order, so the settings are loaded before the page sees them. Tests switch tabs to trigger
 * loading, then inspect the controls, the file as reread by a fresh IniFile, and the prompts
 * captured by ScriptedPrompts. The clock is pinned before each test and cleared after it.
 */
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/IniFile.h"
#include "core/MainWindow.h"
#include "core/SettingsPage.h"
#include "core/qcsj.h"
#include "platform/Clock.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

// Default passed to readString so a key absent from the file can be told apart from an empty
// value.
const QString Missing = QStringLiteral("<missing>");

// The desk with a fresh database and the settings file holding exactly the
// given keys; the settings page's handlers installed.
struct DeskWithSettings {
    // Keys are written before GlobalSettings is created so the new TGlobal loads them; with an
    // empty map the loop writes nothing and every setting keeps its default.
    explicit DeskWithSettings(const QMap<QString, QString> &storedKeys = {})
    {
        IniFile file(iniPath());
        for (auto it = storedKeys.cbegin(); it != storedKeys.cend(); ++it)
            file.writeString(QStringLiteral("Judge"), it.key(), it.value());
        GlobalSettings = new TGlobal;
        window = std::make_unique<TFormmain>(ProgramKind::Desk);
        page = new SettingsPage(*window);
    }
    ~DeskWithSettings()
    {
        // The window is freed before the settings it was built with, and GlobalSettings is reset
        // to null for the next fixture.
        window.reset();
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    // The file lies in the test database's folder and bears the program name given to
    // TestDataModule.
    QString iniPath() const { return data.folder() + QStringLiteral("Quendel.ini"); }
    QString stored(const QString &key) const
    {
        // Opens a fresh IniFile on each call, so the result reflects the disk at that moment; the
        // section is named in lower case.
        return IniFile(iniPath()).readString(QStringLiteral("judge"), key, Missing);
    }

    // The user picks the tab (from another one, so that the switch happens).
    void visit(QWidget *tab)
    {
        window->pg1->setCurrentWidget(window->TabSheet1);
        window->pg1->setCurrentWidget(tab);
    }

    // Constructed before the constructor body runs, so the folder exists when the body writes the
    // file; destroyed last.
    TestDataModule data{QStringLiteral("Quendel")};
    ScriptedPrompts prompts;
    std::unique_ptr<TFormmain> window;
    SettingsPage *page = nullptr;
};

} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT
private slots:
    // Pins the clock to a fixed moment; cleanup passes an invalid QDateTime.
    void init() { Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 30))); }
    void cleanup() { Clock::setNow(QDateTime()); }

    // The first visit to TabSheet5 loads the controls from defaults, and the handlers that fire
    // while loading write the controls' values into the file.
    void firstVisitStoresWhatTheControlsShow()
    {
        DeskWithSettings desk;
        TFormmain &w = *desk.window;
        desk.visit(w.TabSheet5);

        QVERIFY(w.rba4->isChecked());
        QVERIFY(w.ccbb1->isChecked());
        QVERIFY(w.cbsavedy->isChecked());
        QCOMPARE(desk.stored("stra2"), QStringLiteral("4"));
        QCOMPARE(desk.stored("strdyhs"), QStringLiteral("220"));
        QCOMPARE(desk.stored("strdyem"), QStringLiteral("是"));
        QCOMPARE(desk.stored("s_savedy"), QStringLiteral("是"));
        QCOMPARE(w.edyfs->text(), QStringLiteral("1"));
        QCOMPARE(w.cbxsd->currentText(), QStringLiteral("0"));
        QVERIFY(DemoDM->qfk->isOpen());
        QVERIFY(DemoDM->qbzcx->isOpen());
        QVERIFY(desk.prompts.shown().isEmpty());

        // The controls already show the settings: the next visit saves nothing.
        QVERIFY(QFile::remove(desk.iniPath()));
        desk.visit(w.TabSheet5);
        QVERIFY(!QFile::exists(desk.iniPath()));
        // The in-memory settings still hold the values from the first visit.
        QCOMPARE(GlobalSettings->PaperType, QStringLiteral("4"));
        QCOMPARE(GlobalSettings->LinesPerPage, QStringLiteral("220"));
    }

    // The stored paper type picks its radio. A radio that changes stores the type and sets 220
    // lines per page, and a value other than 2 or 3 falls back to rba4.
    void paperTypeSelectsItsRadio_data()
    {
        QTest::addColumn<QString>("paperType");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("storedPaper");
        QTest::addColumn<QString>("storedLines");
        // "2" is the radio selected at design: nothing runs, the lines stay.
        QTest::newRow("58 without price") << "2" << "rba2" << "2" << "5";
        QTest::newRow("80") << "3" << "rba3" << "3" << "220";
        QTest::newRow("58 with price") << "4" << "rba4" << "4" << "220";
        QTest::newRow("any other value") << "X" << "rba4" << "4" << "220";
    }

    void paperTypeSelectsItsRadio()
    {
        QFETCH(QString, paperType);
        QFETCH(QString, radio);
        DeskWithSettings desk({{"stra2", paperType}, {"strdyhs", "5"}});
        desk.visit(desk.window->TabSheet5);
        // Finds the radio by object name so the data table can name it as a string.
        QVERIFY(desk.window->findChild<QRadioButton *>(radio)->isChecked());
        QTEST(desk.stored("stra2"), "storedPaper");
        QTEST(desk.stored("strdyhs"), "storedLines");
    }

    // A value that is not an item leaves no item shown (index -1), yet the setting and the file
    // keep that value.
    void decimalsBoxShowsOnlyItsItems_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<int>("shownIndex");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("no such item") << "3" << -1;
    }

    void decimalsBoxShowsOnlyItsItems()
    {
        QFETCH(QString, decimals);
        DeskWithSettings desk({{"ss_xsd", decimals}});
        desk.visit(desk.window->TabSheet5);
        QTEST(desk.window->cbxsd->currentIndex(), "shownIndex");
        // Selecting from code is no choice of the user.
        QCOMPARE(GlobalSettings->AmountDecimals, decimals);
        QCOMPARE(desk.stored("ss_xsd"), decimals);
    }

    // Starting from no shown item, since 3 is not an item, Down selects item 0 and then item 1,
    // and each selection by the user is saved at once.
    void choosingDecimalsSavesThem()
    {
        DeskWithSettings desk({{"ss_xsd", "3"}});
        desk.visit(desk.window->TabSheet5);
        QTest::keyClick(desk.window->cbxsd, Qt::Key_Down);
        QCOMPARE(desk.stored("ss_xsd"), QStringLiteral("0"));
        QTest::keyClick(desk.window->cbxsd, Qt::Key_Down);
        QCOMPARE(desk.stored("ss_xsd"), QStringLiteral("1"));
    }

    // A file that is not a picture makes the load show one message and stop. The path is in
    // Edit28, but the boxes loaded after it keep their design state and stra2 is never written.
    void unreadablePictureStopsTheLoad()
    {
        DeskWithSettings desk;
        const QString notAPicture = desk.data.folder() + QStringLiteral("logo.bmp");
        QFile file(notAPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture");
        file.close();
        GlobalSettings->PrintPicture = notAPicture;

        desk.visit(desk.window->TabSheet5);
        QCOMPARE(desk.prompts.messages().size(), 1);
        QCOMPARE(desk.window->Edit28->text(), notAPicture);
        // The boxes after the picture were not loaded.
        QVERIFY(!desk.window->ccbb1->isChecked());
        QCOMPARE(desk.stored("stra2"), Missing);
    }

    // The copies edit drops the letters and the minus sign, so typing a3-x leaves 3. Saving with
    // the edit empty puts 1 in the edit and in s_dyfs and shows one confirmation.
    void saveOnlyCopies()
    {
        DeskWithSettings desk;
        TFormmain &w = *desk.window;
        w.edyfs->clear();
        QTest::keyClicks(w.edyfs, QStringLiteral("a3-x"));
        QCOMPARE(w.edyfs->text(), QStringLiteral("3"));
        w.edyfs->clear();
        w.BitBtn52->click();
        QCOMPARE(w.edyfs->text(), QStringLiteral("1"));
        QCOMPARE(desk.stored("s_dyfs"), QStringLiteral("1"));
        QCOMPARE(desk.prompts.messages(), QStringList{"保存成功！"});
    }

    // Saving company texts needs a line 所有 or 基础数据管理 in the rights list held by Memo2. Any other
    // list, including an empty one, shows a refusal and keeps the old file values.
    void companyTextsNeedTheMasterDataRight_data()
    {
        QTest::addColumn<QString>("rightsList");
        QTest::addColumn<bool>("saved");
        QTest::newRow("all") << "所有\n" << true;
        QTest::newRow("master data") << "查询\n基础数据管理\n" << true;
        QTest::newRow("query only") << "查询\n" << false;
        QTest::newRow("empty list") << "" << false;
    }

    void companyTextsNeedTheMasterDataRight()
    {
        QFETCH(QString, rightsList);
        QFETCH(bool, saved);
        DeskWithSettings desk({{"str_gsmc", "Old name"}, {"str_gsdh", "123"}, {"str_gsdz", "Old street"}});
        TFormmain &w = *desk.window;
        desk.visit(w.TabSheet4);
        QCOMPARE(w.Edit29->text(), QStringLiteral("Old name"));
        QCOMPARE(w.Edit31->text(), QStringLiteral("Old street"));
        w.Memo2->setPlainText(rightsList);
        w.Edit29->clear();
        w.Edit30->clear();
        w.Edit31->clear();
        // Drops prompts from loading so only the save's message is compared.
        desk.prompts.clear();

        w.BitBtn30->click();
        QCOMPARE(desk.prompts.messages(), QStringList{saved ? "保存成功！" : "您没有此权限！"});
        // An accepted save writes the three cleared edits as empty values; a refused one leaves
        // the values loaded at the start.
        const QStringList expected = saved ? QStringList{"", "", ""} : QStringList{"Old name", "123", "Old street"};
        QCOMPARE((QStringList{desk.stored("str_gsmc"), desk.stored("str_gsdh"), desk.stored("str_gsdz")}), expected);
        QCOMPARE(GlobalSettings->CompanyName, expected.first());
    }

    // Y and N settings check and uncheck the two boxes, and a click stores the opposite letter.
    void companyBoxesFollowTheirSettings()
    {
        DeskWithSettings desk({{"strdyf", "Y"}, {"strdjjy", "N"}});
        TFormmain &w = *desk.window;
        desk.visit(w.TabSheet4);
        QVERIFY(w.cbdy->isChecked());
        QVERIFY(!w.cbdj->isChecked());

        w.cbdy->click();
        QCOMPARE(desk.stored("strdyf"), QStringLiteral("N"));
        w.cbdj->click();
        QCOMPARE(desk.stored("strdjjy"), QStringLiteral("Y"));
        // A changed setting reaches the box at the next visit and runs its handler.
        GlobalSettings->RememberCustomerPrice = QStringLiteral("N");
        desk.visit(w.TabSheet4);
        QVERIFY(!w.cbdj->isChecked());
        QCOMPARE(desk.stored("strdjjy"), QStringLiteral("N"));
    }

    // Each button opens a modal window, and the name of the button that closes it differs per
    // window.
    void buttonsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("closeButton");
        QTest::newRow("backup") << "SpeedButton36" << "数据备份与恢复" << "BitBtn3";
        QTest::newRow("clean-up") << "SpeedButton1" << "清除数据" << "BitBtn2";
        QTest::newRow("support") << "SpeedButton27" << "在线技术支持" << "BitBtn3";
    }

    void buttonsOpenTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, closeButton);
        DeskWithSettings desk;
        QString shownCaption;
        // QPointer becomes null once the window is destroyed, which QTRY_VERIFY polls for.
        QPointer<QWidget> shown;
        // The zero timer fires inside the modal window's event loop, so it can read the caption
        // and press the close button while the click below is still running.
        QTimer::singleShot(0, [&] {
            shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            shownCaption = shown->windowTitle();
            shown->findChild<QPushButton *>(closeButton)->click();
        });
        desk.window->findChild<QPushButton *>(button)->click();
        QTEST(shownCaption, "caption");
        // Freed after use.
        QTRY_VERIFY(!shown);
    }

    void deskCleanUpDialogReplacesTheSharedOne()
    {
        // Differs from TFormqcsj only in type, which lets the timer callback tell whether the
        // modal window came from the factory set on the page.
        class TaggedCleanup : public TFormqcsj {
        public:
            using TFormqcsj::TFormqcsj;
        };
        DeskWithSettings desk;
        // SettingsPage::of finds the page created for this window.
        QVERIFY(SettingsPage::of(*desk.window) == desk.page);
        bool tagged = false;
        desk.page->setCleanupDialogFactory([](QWidget *owner) { return std::make_unique<TaggedCleanup>(owner); });
        QTimer::singleShot(0, [&] {
            tagged = dynamic_cast<TaggedCleanup *>(QApplication::activeModalWidget()) != nullptr;
            QApplication::activeModalWidget()->close();
        });
        desk.window->SpeedButton1->click();
        QVERIFY(tagged);
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
