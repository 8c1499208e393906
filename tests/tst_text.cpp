/*
 * Checks the text helpers the program relies on: GBK encoding and byte counting, truncating to a
 * byte budget, pinyin initials of Han text, a clock that can be pinned to a fixed moment, and the
 * date and time formats that DateFormats::apply sets up. clockCanBePinned unpins the clock before
 * it ends, so later code reads the real time again.
 */
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/Gbk.h"
#include "platform/Pinyin.h"

#include <QtTest>

class TestText : public QObject {
    Q_OBJECT
private slots:
    void gbkRoundTripAndLength()
    {
        const QString text = QStringLiteral("请张三取药A1");
        const QByteArray bytes = Gbk::encode(text);
        // Five Han characters at two GBK bytes each, plus one byte each for A and 1: 5 × 2 + 2 =
        // 12.
        QCOMPARE(bytes.size(), 12);
        QCOMPARE(Gbk::decode(bytes), text);
        // ASCII digits count one byte each, and Han characters two, so two of them give 4.
        QCOMPARE(Gbk::byteLength(QStringLiteral("009")), 3);
        QCOMPARE(Gbk::byteLength(QStringLiteral("张三")), 4);
        // 张 in GBK
        QCOMPARE(Gbk::encode(QStringLiteral("张")), QByteArray("\xD5\xC5"));
    }

    void truncateKeepsWholeCharacters()
    {
        // With 5 bytes, "ab张" fills 4, and 三 would need 2 more (6), so it is dropped whole rather
        // than split; a budget of 6 keeps everything.
        QCOMPARE(Gbk::truncateToBytes(QStringLiteral("ab张三"), 5), QStringLiteral("ab张"));
        QCOMPARE(Gbk::truncateToBytes(QStringLiteral("ab张三"), 6), QStringLiteral("ab张三"));
        // A budget smaller than one two-byte character leaves nothing.
        QCOMPARE(Gbk::truncateToBytes(QStringLiteral("张"), 1), QString());
    }

    void pinyinInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("name") << "张三丰" << "ZSF";
        // ASCII letters and digits pass through unchanged, and only Han characters become
        // initials; lower case is not raised and blanks are kept.
        QTest::newRow("ascii kept") << "ABC药3" << "ABCY3";
        QTest::newRow("lower ascii kept") << "abc" << "abc";
        QTest::newRow("goods") << "阿莫西林胶囊" << "AMXLJN";
        QTest::newRow("customer") << "李四" << "LS";
        QTest::newRow("blank kept") << "王 五" << "W W";
        QTest::newRow("empty") << "" << "";
    }

    void pinyinInitials()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(PinyinInitials(text), initials);
    }

    void clockCanBePinned()
    {
        const QDateTime moment(QDate(2026, 3, 15), QTime(14, 5));
        Clock::setNow(moment);
        QCOMPARE(Clock::today(), QDate(2026, 3, 15));
        QCOMPARE(Clock::now(), moment);
        // An invalid QDateTime unpins the clock; the previous day is allowed in case midnight
        // passes between reading Clock::today() and QDate::currentDate().
        Clock::setNow(QDateTime());
        QVERIFY(Clock::today() == QDate::currentDate() || Clock::today() == QDate::currentDate().addDays(-1));
    }

    void dateFormatsAfterApply()
    {
        DateFormats::apply();
        QCOMPARE(DateFormats::formatDate(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
        // Hours are not zero-padded, while minutes and seconds are.
        QCOMPARE(DateFormats::formatTime(QTime(9, 5, 7)), QStringLiteral("9:05:07"));
        // Parsing accepts month and day with or without a leading zero, but rejects a slash
        // separator and a day the month does not have.
        QCOMPARE(DateFormats::parseDate(QStringLiteral("2026-3-5")), QDate(2026, 3, 5));
        QCOMPARE(DateFormats::parseDate(QStringLiteral("2026-03-05")), QDate(2026, 3, 5));
        QVERIFY(!DateFormats::parseDate(QStringLiteral("2026/03/05")).isValid());
        QVERIFY(!DateFormats::parseDate(QStringLiteral("2026-02-30")).isValid());
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
