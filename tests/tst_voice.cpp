/*
 * Tests the voice tab of the calling window: finding an installed voice by name, how the voice box
 * shows the saved voice, speaking the test sentence, and which changes on the tab are written to
 * the settings file. CallingFixture supplies the window, a record of shown prompts and a
 * RecordingSpeech that records each speak call with its voice index, rate, volume and text. Saved
 * values are checked by reading the ini file again, not GlobalSettings. The last slot builds its
 * own window and settings so that it can install the shared handlers after its own subclass.
 */
#include "calling/CallingHandlers.h"
#include "calling/Speaking.h"
#include "calling/VoiceTab.h"
#include "core/Global.h"
#include "core/IniFile.h"
#include "core/MainWindow.h"
#include "support/CallingFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest>

namespace {

const QString Mandarin = QStringLiteral("Chinese (Mandarin, latin as English)");
const QString Cantonese = QStringLiteral("Chinese (Cantonese)");
const QString TestSentence = QStringLiteral("请林若川到药房1号窗口拿药");

// Reads a key from the "judge" section of the settings file; "<missing>" lets a test tell a key
// that was never written from one saved as empty.
QString savedSetting(const QString &key)
{
    return IniFile(GlobalSettings->IniFileName).readString(QStringLiteral("judge"), key, QStringLiteral("<missing>"));
}

void setVoiceBoxText(TFormmain &w, const QString &text)
{
    // The blocker silences the box's signals while the text is set, so the tab's save-on-change
    // handlers do not run; they resume when the blocker goes out of scope.
    const QSignalBlocker noHandler(w.ComboBox9);
    w.ComboBox9->setEditText(text);
}

} // namespace

class TestVoice : public QObject {
    Q_OBJECT
private slots:
    void voiceLookup_data()
    {
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<QString>("voiceName");
        QTest::addColumn<int>("index");
        const QStringList installed{Mandarin, QStringLiteral("English"), Cantonese};
        // Matching is by whole name and ignores letter case; a part of a name matches nothing, and
        // the result is -1 when nothing matches.
        QTest::newRow("exact") << installed << Cantonese << 2;
        QTest::newRow("letter case ignored") << installed << QStringLiteral("CHINESE (cantonese)") << 2;
        QTest::newRow("part of a description") << installed << QStringLiteral("Chinese") << -1;
        QTest::newRow("empty name") << installed << QString() << -1;
        QTest::newRow("not installed") << installed << QStringLiteral("Microsoft Huihui") << -1;
        // The first case-insensitive match wins: index 1, although entries 2 and 3 match too.
        QTest::newRow("first of two equal") << QStringList{"A", "English", "english", "English"}
                                            << QStringLiteral("ENGLISH") << 1;
    }
    void voiceLookup()
    {
        QFETCH(QStringList, voices);
        QFETCH(QString, voiceName);
        QFETCH(int, index);
        QComboBox box;
        box.addItems(voices);
        QCOMPARE(voiceIndexOf(box, voiceName), index);
    }

    // The list opens on the chosen voice's row, while the box shows the setting.
    void voiceBoxOpensOnTheChosenVoice_data()
    {
        QTest::addColumn<QString>("voiceName");
        QTest::addColumn<int>("row");
        QTest::newRow("second voice") << Cantonese << 1;
        QTest::newRow("letter case ignored") << QStringLiteral("chinese (CANTONESE)") << 1;
        QTest::newRow("first voice") << Mandarin << 0;
        QTest::newRow("not installed") << QStringLiteral("Microsoft Huihui") << -1;
    }
    void voiceBoxOpensOnTheChosenVoice()
    {
        QFETCH(QString, voiceName);
        QFETCH(int, row);
        CallingFixture f;
        TFormmain &w = f.window();
        // The voice is set in memory only, and then loaded into the controls.
        GlobalSettings->VoiceName = voiceName;
        w.loadSettingsIntoControls(true);
        // The box shows the setting's text even when no row matches, and its index is then -1.
        QCOMPARE(w.ComboBox9->currentText(), voiceName);
        QCOMPARE(w.ComboBox9->currentIndex(), row);
        // Loading the controls writes nothing to the voice key in the file.
        QCOMPARE(savedSetting(QStringLiteral("stryyk")), QStringLiteral("<missing>"));
        if (row < 0)
            return;
        // The window is shown first so the popup can open on it.
        w.show();
        w.ComboBox9->showPopup();
        QCOMPARE(w.ComboBox9->view()->currentIndex().row(), row);
        w.ComboBox9->hidePopup();
    }

    // The sentence goes to VoiceName's voice, not the box's, with the rate
    // defaulted in memory and always at full volume.
    void testSentenceSpeaksChosenVoiceAtFullVolume()
    {
        CallingFixture f;
        TFormmain &w = f.window();
        setVoiceBoxText(w, Mandarin);
        // VoiceName differs from the box text, and in letter case from the installed name; voice
        // index 1 shows that the lookup used VoiceName.
        GlobalSettings->VoiceName = QStringLiteral("chinese (CANTONESE)");
        // With no rate set, -2 is used for speaking and is also left in VoiceRate.
        GlobalSettings->VoiceRate.clear();
        // The volume setting of 30 is not used; the sentence is spoken at 100.
        GlobalSettings->VoiceVolume = QStringLiteral("30");
        w.BitBtn65->click();
        QCOMPARE(f.prompts.shown().size(), 0);
        QCOMPARE(f.speech.spoken().size(), 1);
        const RecordingSpeech::Spoken spoken = f.speech.spoken().first();
        QCOMPARE(spoken.voiceIndex, 1);
        QCOMPARE(spoken.rate, -2);
        QCOMPARE(spoken.volume, 100);
        QCOMPARE(spoken.text, TestSentence);
        QCOMPARE(GlobalSettings->VoiceRate, QStringLiteral("-2"));
    }

    void testSentenceRefusedOrFailing_data()
    {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("voiceName");
        QTest::addColumn<QString>("voiceRate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("speakCalls");
        // An empty box and a rate that is not an integer are refused before speaking; a voice that
        // is not installed still reaches one speak call before its message.
        QTest::newRow("empty box, voice set") << QString() << Mandarin << "0" << "请先选择好语音库！" << 0;
        QTest::newRow("rate not a number") << Mandarin << Mandarin << "abc" << "'abc' is not a valid integer value" << 0;
        QTest::newRow("voice not installed") << Mandarin << "Microsoft Huihui" << "0" << "所选的语音库不存在" << 1;
    }
    void testSentenceRefusedOrFailing()
    {
        QFETCH(QString, boxText);
        QFETCH(QString, voiceName);
        QFETCH(QString, voiceRate);
        QFETCH(QString, message);
        QFETCH(int, speakCalls);
        CallingFixture f;
        setVoiceBoxText(f.window(), boxText);
        GlobalSettings->VoiceName = voiceName;
        GlobalSettings->VoiceRate = voiceRate;
        f.window().BitBtn65->click();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(f.speech.spoken().size(), speakCalls);
    }

    // Each change is made as the user makes it; the file is read back, not memory.
    void voiceTabSavesToSettingsFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // Each row makes one change and then names the key to read back from the file, the value
        // it should hold and the prompts expected.
        QTest::newRow("voice typed") << "type voice" << "stryyk" << Cantonese << none;
        QTest::newRow("voice typed saves rate") << "type voice" << "stryysd" << "4" << none;
        // Clearing the box writes no empty voice; the file keeps the voice saved before the
        // change.
        QTest::newRow("voice box cleared") << "clear voice" << "stryyk" << Mandarin << none;
        QTest::newRow("save voice") << "BitBtn56" << "stryyk" << "Custom voice" << QStringList{"设置成功"};
        QTest::newRow("save voice saves rate") << "BitBtn56" << "stryysd" << "4" << QStringList{"设置成功"};
        QTest::newRow("save voice, empty box") << "BitBtn56 empty" << "stryyk" << Mandarin
                                               << QStringList{"请先选择语音库"};
        QTest::newRow("save rate") << "BitBtn57" << "stryysd" << "4" << QStringList{"设置成功"};
        QTest::newRow("door bell picked") << "pick 否" << "ss_qz" << "否" << none;
        QTest::newRow("save suffix") << "BitBtn59" << "ss_hz" << "到3号窗口取药" << QStringList{"保存成功！"};
        QTest::newRow("save empty suffix") << "BitBtn59 empty" << "ss_hz" << "取药"
                                           << QStringList{"后缀内容不能为空！"};
    }
    void voiceTabSavesToSettingsFile()
    {
        QFETCH(QString, change);
        QFETCH(QString, key);
        QFETCH(QString, saved);
        QFETCH(QStringList, messages);
        CallingFixture f;
        TFormmain &w = f.window();
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("是");
        // The doorbell choice is saved as 是 first, so that Down then moves the box to 否 and saves
        // that.
        GlobalSettings->SaveSettings();
        w.loadSettingsIntoControls(true);
        // Saving the voice, by typing or by button, also writes this rate of 4.
        w.spnedt_Width->setValue(4);

        if (change == "type voice") {
            // The box is emptied without handlers, and then the full name is typed so the handlers
            // see each key.
            setVoiceBoxText(w, QString());
            QTest::keyClicks(w.ComboBox9, Cantonese);
        } else if (change == "clear voice") {
            // Selecting all and pressing Delete empties the box through the key path.
            w.ComboBox9->lineEdit()->selectAll();
            QTest::keyClick(w.ComboBox9, Qt::Key_Delete);
        } else if (change == "BitBtn56" || change == "BitBtn56 empty") {
            setVoiceBoxText(w, change == "BitBtn56" ? QStringLiteral("Custom voice") : QString());
            w.BitBtn56->click();
        } else if (change == "BitBtn57") {
            w.BitBtn57->click();
        } else if (change == "pick 否") {
            w.cbqz->setFocus();
            QTest::keyClick(w.cbqz, Qt::Key_Down);
        } else if (change == "BitBtn59" || change == "BitBtn59 empty") {
            w.Edit41->setText(change == "BitBtn59" ? QStringLiteral("到3号窗口取药") : QString());
            w.BitBtn59->click();
        }
        QCOMPARE(savedSetting(key), saved);
        QCOMPARE(f.prompts.messages(), messages);
    }

    // The desk puts its own test sentence in place by creating a subclass
    // before the shared handlers; the shared one must then not be connected too.
    void subclassReplacesTheTestSentence()
    {
        // Replaces the test sentence handler with one that only counts its calls.
        struct OtherTestSentence : VoiceTab {
            using VoiceTab::VoiceTab;
            void BitBtn65Click() override { ++calls; }
            int calls = 0;
        };
        // The objects are built by hand rather than through a fixture, so the window can be given
        // its own VoiceTab before the shared handlers are installed.
        TestDataModule data;
        AudioEvents audio;
        RecordingSpeech speech{&audio};
        GlobalSettings = new TGlobal;
        {
            TFormmain window(ProgramKind::Desk);
            auto *own = new OtherTestSentence(window);
            installSharedCallingHandlers(window);
            // A single VoiceTab child shows that the shared handlers did not add a second one.
            QCOMPARE(window.findChildren<VoiceTab *>().size(), 1);
            window.BitBtn65->click();
            QCOMPARE(own->calls, 1);
            // Nothing was spoken, so only the subclass's handler ran for the click.
            QVERIFY(speech.spoken().isEmpty());
        }
        // The inner block has already destroyed the window when the settings object is deleted and
        // the pointer reset.
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }
};

QTEST_MAIN(TestVoice)
#include "tst_voice.moc"
