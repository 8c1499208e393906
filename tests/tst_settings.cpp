/*
 * Tests the TGlobal settings object and the IniFile reader and writer it uses. Each test makes a
 * TempProgramFolder so the settings file lives in a throwaway folder named after the program. The
 * tests rely on TGlobal loading in its constructor and saving from its destructor, then check the
 * GBK-encoded file on disk. The two helpers read and write whole files through Gbk, so test inputs
 * and expected texts use the file's encoding. Several tests reset a file name or a value before
 * scope ends because the destructor saves again.
 */
#include "core/Global.h"
#include "core/IniFile.h"
#include "platform/Errors.h"
#include "platform/Gbk.h"
#include "support/FileSizeLimit.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// Decodes the whole file through Gbk so the result compares directly with the Unicode literals in
// the tests.
QString readFileText(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return Gbk::decode(file.readAll());
}

// Replaces the file's contents with the GBK-encoded text, keeping line endings as given, so tests
// can feed files with bare \n breaks.
void writeFileText(const QString &path, const QString &text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(Gbk::encode(text));
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // The settings file takes the program's name with .ini in place of any extension: a bare
    // Quendel gains .ini, and Vocamo.exe becomes Vocamo.ini.
    void fileIsNamedAfterTheProgram()
    {
        TempProgramFolder folder(QStringLiteral("Quendel"));
        TGlobal settings;
        QCOMPARE(settings.IniFileName, folder.file(QStringLiteral("Quendel.ini")));
        TempProgramFolder windowsStyle(QStringLiteral("Vocamo.exe"));
        TGlobal other;
        QCOMPARE(other.IniFileName, windowsStyle.file(QStringLiteral("Vocamo.ini")));
    }

    // With no file, each key in TGlobal::keys() takes its default, checked generically through the
    // member pointer and then for a few literal values; construction alone does not create the
    // file.
    void missingFileGivesEveryDefault()
    {
        TempProgramFolder folder;
        {
            TGlobal settings;
            for (const auto &key : TGlobal::keys())
                QCOMPARE(settings.*key.field, key.defaultValue);
            QCOMPARE(settings.VoiceRate, QStringLiteral("-2"));
            QCOMPARE(settings.CallSuffix, QStringLiteral("取药"));
            QCOMPARE(settings.LastOperatorCode, QStringLiteral("861"));
            QVERIFY(!settings.CompanyName.isEmpty());
            QVERIFY(!QFile::exists(settings.IniFileName));
        }
        // The destructor saved.
        QVERIFY(QFile::exists(folder.file(QStringLiteral("Vocamo.ini"))));
    }

    // Saving writes one [Judge] header, then one key=value line per entry of TGlobal::keys() in
    // that table's order, with CRLF endings and GBK bytes.
    void saveWritesSectionJudgeInOrderInGbk()
    {
        TempProgramFolder folder;
        TGlobal settings;
        settings.CallSuffix = QStringLiteral("拿药");
        settings.SaveSettings();
        QFile file(settings.IniFileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Checks the raw bytes rather than decoded text, so a save in another encoding fails here.
        QVERIFY(bytes.contains(Gbk::encode(QStringLiteral("ss_hz=拿药"))));
        const QStringList lines = Gbk::decode(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // 28 lines are the header plus 27 keys, so adding a key to the table means changing this
        // count.
        QCOMPARE(lines.size(), 28);
        QCOMPARE(lines.first(), QStringLiteral("[Judge]"));
        for (size_t i = 0; i < TGlobal::keys().size(); ++i)
            QVERIFY(lines.at(qsizetype(i) + 1).startsWith(QString::fromLatin1(TGlobal::keys()[i].name) + '='));
    }

    // Values set on one object reach a later one through the first object's destructor save and
    // the second's constructor load.
    void savedValuesLoadBack()
    {
        TempProgramFolder folder;
        {
            TGlobal settings;
            settings.VoiceName = QStringLiteral("Chinese (Mandarin)");
            settings.CompanyAddress = QStringLiteral("  留白 ");
        }
        TGlobal again;
        QCOMPARE(again.VoiceName, QStringLiteral("Chinese (Mandarin)"));
        // Values are trimmed, as the profile functions do.
        QCOMPARE(again.CompanyAddress, QStringLiteral("留白"));
    }

    // Each row is a whole file and the VoiceRate (key stryysd) it should yield. Names match
    // without regard to case, blanks around names and values are dropped, and a key that is absent
    // or outside [Judge] gives the default -2.
    void readRules_data()
    {
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<QString>("expectedRate");
        // An empty value stays empty rather than falling back to the default.
        QTest::newRow("empty value reads empty") << "[judge]\r\nstryysd=\r\n" << "";
        QTest::newRow("section and key in other case") << "[JUDGE]\nSTRYYSD=5\n" << "5";
        QTest::newRow("missing key gives default") << "[Judge]\nss_hz=x\n" << "-2";
        QTest::newRow("other section only") << "[other]\nstryysd=7\n" << "-2";
        QTest::newRow("blanks around key and value") << "[ Judge ]\n  stryysd =  3 \n" << "3";
    }

    void readRules()
    {
        QFETCH(QString, fileText);
        QFETCH(QString, expectedRate);
        TempProgramFolder folder;
        writeFileText(folder.file(QStringLiteral("Vocamo.ini")), fileText);
        TGlobal settings;
        QCOMPARE(settings.VoiceRate, expectedRate);
    }

    // The file holds 3000 characters, but reading keeps 2047. The character is non-ASCII, so the
    // limit counts characters, not GBK bytes.
    void longValueIsCutAt2047Characters()
    {
        TempProgramFolder folder;
        writeFileText(folder.file(QStringLiteral("Vocamo.ini")),
                      QStringLiteral("[Judge]\nstr_gsdz=") + QString(3000, QChar(u'药')) + "\n");
        TGlobal settings;
        QCOMPARE(settings.CompanyAddress.size(), 2047);
    }

    // IniFile alone: a write replaces an existing key where it stands and appends a new key after
    // its section's last key. It keeps other sections, the blank line between them and the
    // header's own case, and rewrites every line ending as CRLF.
    void writeKeepsOtherSectionsAndReplacesInPlace()
    {
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("x.ini"));
        writeFileText(path, QStringLiteral("[other]\na=1\n\n[judge]\nss_hz=旧\n"));
        IniFile file(path);
        file.writeString(QStringLiteral("Judge"), QStringLiteral("ss_hz"), QStringLiteral("新"));
        file.writeString(QStringLiteral("Judge"), QStringLiteral("ss_qz"), QStringLiteral("否"));
        QCOMPARE(readFileText(path), QStringLiteral("[other]\r\na=1\r\n\r\n[judge]\r\nss_hz=新\r\nss_qz=否\r\n"));
        // readString looks only in the named section, so key a, which lives in [other], gives the
        // default d.
        QCOMPARE(file.readString(QStringLiteral("judge"), QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
    }

    // A save into a folder that does not exist throws AppError whose text names the file.
    void failedWriteRaisesAndStops()
    {
        TempProgramFolder folder;
        TGlobal settings;
        settings.IniFileName = folder.file(QStringLiteral("missing/dir/Vocamo.ini"));
        try {
            settings.SaveSettings();
            QFAIL("no error");
        } catch (const AppError &error) {
            QCOMPARE(error.text(), QStringLiteral("Unable to write to ") + settings.IniFileName);
        }
        settings.IniFileName = folder.file(QStringLiteral("Vocamo.ini")); // let the destructor save
    }

    // The disk fills up during a save: the error is raised and the file
    // keeps every key of the last save, none half-written or missing.
    void saveCutShortByAFullDiskLeavesTheFileAsItWas()
    {
        TempProgramFolder folder;
        TGlobal settings;
        settings.SaveSettings();
        QFile file(settings.IniFileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        // 400 two-byte characters make the new file larger than the earlier save, so the cap below
        // is reached partway through.
        settings.CompanyAddress = QString(400, QChar(u'路'));
        {
            // Scoped to this block so the destructor's later save runs without the cap.
            const FileSizeLimit limit(before.size());
            try {
                settings.SaveSettings();
                QFAIL("no error");
            } catch (const AppError &error) {
                QCOMPARE(error.text(), QStringLiteral("Unable to write to ") + settings.IniFileName);
            }
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // Only Vocamo.ini remains, so the failed save leaves no other file behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Vocamo.ini"});
        settings.CompanyAddress.clear(); // lets the destructor save
    }

    // A value is one line: a pasted line break cannot start a section.
    void lineBreaksInAValueAreStoredAsBlanks()
    {
        TempProgramFolder folder;
        {
            TGlobal settings;
            // The value mixes CRLF, LF and CR breaks with text that would read as a section and a
            // key if it stood on its own lines.
            settings.CallSuffix = QStringLiteral("取药\r\n[judge]\r\nstryyk=假的\n窗口\r1号");
            settings.SaveSettings();
        }
        const QString text = readFileText(folder.file(QStringLiteral("Vocamo.ini")));
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + int(TGlobal::keys().size()));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^\\["))), QStringList{"[Judge]"});
        TGlobal reread;
        // Each break, whatever its form, becomes one blank, and VoiceName is untouched by the
        // embedded key text.
        QCOMPARE(reread.CallSuffix, QStringLiteral("取药 [judge] stryyk=假的 窗口 1号"));
        QCOMPARE(reread.VoiceName, QString());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
