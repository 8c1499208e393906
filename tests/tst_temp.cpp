/*
 * Exercises the amount-in-words converter, half-away-from-zero rounding, numeric key filtering on
 * line edits, text splitting, decimal formatting and the checked text-to-number readers, using Qt
 * Test data-driven slots. Each `_data` slot builds a table of named rows, and the slot of the same
 * name fetches the columns with QFETCH and compares them with the function's result. The
 * key-filter tests drive a real QLineEdit with synthetic press and release events taken from a
 * local keystroke table, so edit keys carry event text and the filter must judge only typed
 * characters. The number-reading tests expect either a value, or an AppError whose text matches
 * the row exactly.
 */
#include "core/KeyCharFilter.h"
#include "core/temp.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

namespace {

// One synthetic key: Qt key code, the text the event carries, and modifiers; press() sends it as a
// press followed by a release.
struct Keystroke {
    Qt::Key key;
    QString text; // as the X11 window system gives it
    Qt::KeyboardModifiers modifiers;
};

// A key by name ("Delete", "Ctrl+V", ...) or a single typed character.
Keystroke keystroke(const QString &name)
{
    // Function-local static, built once on first call; edit and shortcut keys carry
    // control-character text while navigation keys carry none, so the filter sees both kinds.
    static const QHash<QString, Keystroke> named{
        {"Delete", {Qt::Key_Delete, "\x7f", Qt::NoModifier}},
        {"Backspace", {Qt::Key_Backspace, "\b", Qt::NoModifier}},
        {"Left", {Qt::Key_Left, "", Qt::NoModifier}},
        {"Right", {Qt::Key_Right, "", Qt::NoModifier}},
        {"Home", {Qt::Key_Home, "", Qt::NoModifier}},
        {"End", {Qt::Key_End, "", Qt::NoModifier}},
        {"Shift+Left", {Qt::Key_Left, "", Qt::ShiftModifier}},
        {"Tab", {Qt::Key_Tab, "\t", Qt::NoModifier}},
        {"Ctrl+A", {Qt::Key_A, "\x01", Qt::ControlModifier}},
        {"Ctrl+C", {Qt::Key_C, "\x03", Qt::ControlModifier}},
        {"Ctrl+X", {Qt::Key_X, "\x18", Qt::ControlModifier}},
        {"Ctrl+V", {Qt::Key_V, "\x16", Qt::ControlModifier}},
        {"Ctrl+Z", {Qt::Key_Z, "\x1a", Qt::ControlModifier}},
    };
    // Names missing from the table fall through to the single-character path, so a name must be
    // non-empty: front() on an empty QString is not valid.
    if (named.contains(name))
        return named.value(name);
    // Only the first character is used; e.g. "a" gives Key_A with text "a", "7" gives Key_0 + 7,
    // and "药" or " " gives Key_unknown with that character as text.
    const QChar c = name.front();
    // Letters map to key codes only below 128, keeping Key_A plus the offset within A..Z; toUpper
    // makes "a" and "A" both Key_A.
    const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                        : c.isLetter() && c.unicode() < 128 ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'))
                                                            : Qt::Key_unknown;
    return {key, QString(c), Qt::NoModifier};
}

// Sends each key straight to the widget, with no focus change or event-loop turn; keys act in list
// order.
void press(QWidget *edit, const QStringList &names)
{
    for (const QString &name : names) {
        const Keystroke k = keystroke(name);
        QTest::sendKeyEvent(QTest::Press, edit, k.key, k.text, k.modifiers);
        QTest::sendKeyEvent(QTest::Release, edit, k.key, k.text, k.modifiers);
    }
}

} // namespace

// QTEST_MAIN runs the private slots in declaration order, and each X_data slot supplies the rows
// for slot X.
class TestTemp : public QObject {
    Q_OBJECT
private slots:
    void amountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        // Rows trace the zero rules: zeros inside the integer part collapse to one zero word
        // (3006.07), a zero tenths digit before cents adds a zero word (20000.08), and with no
        // cents the text ends in 整.
        QTest::newRow("1234.56") << "1234.56" << "壹仟贰佰叁拾肆元伍角陆分";
        QTest::newRow("3006.07") << "3006.07" << "叁仟零陆元零柒分";
        QTest::newRow("10.5") << "10.5" << "壹拾元伍角整";
        QTest::newRow("20000.08") << "20000.08" << "贰万元零捌分";
        QTest::newRow("10010.5") << "10010.5" << "壹万零壹拾元伍角整";
        QTest::newRow("100000") << "100000" << "壹拾万元整";
        QTest::newRow("1200000000") << "1200000000" << "壹拾贰亿元整";
        QTest::newRow("1000000000") << "1000000000" << "壹拾亿元整";
        QTest::newRow("100001") << "100001" << "壹拾万零壹元整";
        // Edge rows: empty input gives only the closing 整, zero gives the unit word plus 整, a
        // negative amount gets a leading 负, and a third decimal digit follows the cent word with
        // no unit.
        QTest::newRow("empty") << "" << "整";
        QTest::newRow("0") << "0" << "元整";
        QTest::newRow("0.5") << "0.5" << "元伍角整";
        QTest::newRow("0.05") << "0.05" << "元零伍分";
        QTest::newRow("3") << "3" << "叁元整";
        QTest::newRow("120.00") << "120.00" << "壹佰贰拾元整";
        QTest::newRow("third decimal") << "1.235" << "壹元贰角叁分伍";
        QTest::newRow("negative") << "-12.5" << "负壹拾贰元伍角整";
        QTest::newRow("eleven digits") << "12000000000" << "壹佰贰拾亿元整";
    }

    void amountInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountInWords(amount), words);
    }

    void wordTablesOutsideDigits()
    {
        // The lookup helpers return an empty string for characters outside their tables, and
        // PlaceWord takes a place index digit, with '8' giving 亿.
        QCOMPARE(DigitWord(QLatin1Char('x')), QString());
        QCOMPARE(PlaceWord(QLatin1Char('-')), QString());
        QCOMPARE(DecimalUnitWord(QLatin1Char('3')), QString());
        QCOMPARE(PlaceWord(QLatin1Char('8')), QStringLiteral("亿"));
    }

    void roundHalfUp_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("expected");
        // Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3, so "up" here means
        // larger magnitude, not toward positive infinity.
        QTest::newRow("2.5") << 2.5 << qint64(3);
        QTest::newRow("2.4") << 2.4 << qint64(2);
        QTest::newRow("-2.7 mirrors") << -2.7 << qint64(-3);
        QTest::newRow("-2.5 away from zero") << -2.5 << qint64(-3);
        QTest::newRow("-2.2") << -2.2 << qint64(-2);
        QTest::newRow("0") << 0.0 << qint64(0);
        // A value just under the half still rounds down; 0.49999 gives 0.
        QTest::newRow("0.49999") << 0.49999 << qint64(0);
    }

    void roundHalfUp()
    {
        QFETCH(double, x);
        QFETCH(qint64, expected);
        QCOMPARE(RoundHalfUp(x), expected);
    }

    void roundToDecimals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // Each row is (places, value, expected); negative halves mirror positive ones, so -7.5
        // gives -8 and -1.25 to one place gives -1.3.
        QTest::newRow("(0, 2.5)") << 0 << 2.5 << 3.0;
        QTest::newRow("(2, 3.14159)") << 2 << 3.14159 << 3.14;
        QTest::newRow("(0, 7.5)") << 0 << 7.5 << 8.0;
        QTest::newRow("(0, -7.5)") << 0 << -7.5 << -8.0;
        QTest::newRow("(1, -1.25)") << 1 << -1.25 << -1.3;
        // 1.005 is stored in binary as slightly less than 1.005, so scaling and rounding the
        // stored value would give 1.00; the expected 1.01 requires rounding the decimal value as
        // typed. 2.675 behaves the same way.
        QTest::newRow("(2, 1.005) decimal half") << 2 << 1.005 << 1.01;
        QTest::newRow("(2, 2.675) decimal half") << 2 << 2.675 << 2.68;
        QTest::newRow("(2, 0.125)") << 2 << 0.125 << 0.13;
        QTest::newRow("(1, 0.04)") << 1 << 0.04 << 0.0;
        // A negative place count acts as zero places: 4.5 rounds to 5.
        QTest::newRow("(-1, 4.5) as no places") << -1 << 4.5 << 5.0;
        QTest::newRow("(2, 123456.785)") << 2 << 123456.785 << 123456.79;
        QTest::newRow("(3, 2.0)") << 3 << 2.0 << 2.0;
    }

    void roundToDecimals()
    {
        QFETCH(int, n);
        QFETCH(double, x);
        QFETCH(double, expected);
        QCOMPARE(RoundToDecimals(n, x), expected);
    }

    void numericKeyFilter()
    {
        // NumericKeyFilter takes the character by reference, leaves accepted ones unchanged and
        // turns refused ones into a null QChar; backspace is accepted.
        const QString passing = QStringLiteral("-.0123456789\b");
        for (QChar c : passing) {
            QChar key = c;
            NumericKeyFilter(key);
            QCOMPARE(key, c);
        }
        const QString refused = QStringLiteral("a Z/+,药");
        for (QChar c : refused) {
            QChar key = c;
            NumericKeyFilter(key);
            QVERIFY2(key.isNull(), qPrintable(QString(c)));
        }
    }

    void numericKeyFilterOnAnEdit()
    {
        QLineEdit edit;
        filterNumericKeys(&edit);
        // The filter judges each character alone, not its position, so a second minus and a second
        // point still get in: "-1a2.5x-." leaves "-12.5-.".
        QTest::keyClicks(&edit, QStringLiteral("-1a2.5x-."));
        QCOMPARE(edit.text(), QStringLiteral("-12.5-."));
    }

    // Keys that edit or move reach the edit with the text X11 gives them;
    // only the characters a key would type are judged.
    void numericEditKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        // Every row starts from "12.5" with the cursor at the end, where setText leaves it; e.g.
        // Home then Delete removes the leading 1 and gives "2.5".
        QTest::newRow("Delete after Home") << QStringList{"Home", "Delete"} << "2.5";
        QTest::newRow("Backspace at the end") << QStringList{"Backspace"} << "12.";
        QTest::newRow("arrows, then Delete") << QStringList{"Home", "Right", "Delete"} << "1.5";
        QTest::newRow("End, Left, Backspace") << QStringList{"Home", "End", "Left", "Backspace"} << "125";
        QTest::newRow("select with Shift, type over") << QStringList{"Shift+Left", "Shift+Left", "7"} << "127";
        QTest::newRow("Ctrl+A, type over") << QStringList{"Ctrl+A", "8"} << "8";
        QTest::newRow("Ctrl+A, Delete") << QStringList{"Ctrl+A", "Delete"} << "";
        // The paste keeps "12.5" because its characters pass the filter, and the shortcut's own
        // event text is not treated as typed.
        QTest::newRow("Ctrl+A, Ctrl+C, End, Ctrl+V") << QStringList{"Ctrl+A", "Ctrl+C", "End", "Ctrl+V"}
                                                      << "12.512.5";
        QTest::newRow("Ctrl+A, Ctrl+X, Ctrl+V twice") << QStringList{"Ctrl+A", "Ctrl+X", "Ctrl+V", "Ctrl+V"}
                                                       << "12.512.5";
        // Undo after a typed digit restores "12.5", so Ctrl+Z must reach the edit despite the text
        // its event carries.
        QTest::newRow("type, then Ctrl+Z") << QStringList{"3", "Ctrl+Z"} << "12.5";
        QTest::newRow("letters, blank and Chinese stay out") << QStringList{"a", "Z", " ", "药", "/"} << "12.5";
        // Home first, so the typed "-0." lands before the existing text and gives "-0.12.5".
        QTest::newRow("digits, point and minus come in") << QStringList{"Home", "-", "0", "."} << "-0.12.5";
    }

    void numericEditKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        // Rows copy and paste through the system clipboard, so it is cleared first to stop one
        // row's text reaching another row's paste.
        QGuiApplication::clipboard()->clear();
        QLineEdit edit;
        filterNumericKeys(&edit);
        edit.setText("12.5");
        press(&edit, keys);
        QCOMPARE(edit.text(), text);
    }

    void typedCharactersOfAKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        // Edit, navigation and shortcut keys yield no typed characters despite their event text;
        // ordinary characters, including a CJK one and a blank, come back unchanged.
        for (const char *passing : {"Delete", "Backspace", "Left", "Home", "End", "Tab", "Ctrl+A", "Ctrl+C",
                                    "Ctrl+X", "Ctrl+V", "Ctrl+Z"})
            QTest::newRow(passing) << passing << "";
        QTest::newRow("letter") << "a" << "a";
        QTest::newRow("Chinese") << "药" << "药";
        QTest::newRow("blank") << " " << " ";
    }

    void typedCharactersOfAKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        const Keystroke k = keystroke(key);
        // The event is built directly and never sent, so typedCharacters is checked without a
        // widget or a filter.
        const QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QCOMPARE(KeyCharFilter::typedCharacters(event), typed);
    }

    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Splitting keeps empty pieces: a trailing separator gives a final empty string, adjacent
        // separators give an empty middle piece, and empty text gives a list of one empty string.
        QTest::newRow("rights") << "所有|修改删除|" << QStringList{"所有", "修改删除", ""};
        QTest::newRow("one right") << "所有|" << QStringList{"所有", ""};
        QTest::newRow("no separator") << "查询" << QStringList{"查询"};
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("double") << "a||b" << QStringList{"a", "", "b"};
    }

    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(SplitText(text, QLatin1Char('|')), pieces);
    }

    void generalDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Expected text drops trailing zeros and thousands separators, and never shows a minus on
        // zero, whether the zero comes from -0.0 or from rounding -0.4.
        QTest::newRow("fraction") << 37.5 << "37.5";
        QTest::newRow("whole") << 38.0 << "38";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("rounded negative zero") << RoundToDecimals(0, -0.4) << "0";
        QTest::newRow("sum of lines") << 22.05 + 10 + 27 << "59.05";
        // Fifteen significant digits survive unchanged: "123456789012.345".
        QTest::newRow("15 digits") << 123456789012.345 << "123456789012.345";
        QTest::newRow("no thousands separator") << 1234567.0 << "1234567";
        QTest::newRow("negative") << -3.5 << "-3.5";
    }

    void generalDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(GeneralDecimal(value), text);
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // "0.00" and "0" give fixed places with half-away-from-zero rounding of the decimal value
        // (1.005 to 1.01, 2.5 to 3) and no minus on a zero result; "#,##0.00" gives "37.5", with
        // no grouping or padding.
        QTest::newRow("two decimals") << "0.00" << 5.0 << "5.00";
        QTest::newRow("half away from zero on the typed value") << "0.00" << 1.005 << "1.01";
        QTest::newRow("negative half") << "0.00" << -2.675 << "-2.68";
        QTest::newRow("no negative zero") << "0.00" << -0.001 << "0.00";
        QTest::newRow("no thousands separator") << "0.00" << 1234567.891 << "1234567.89";
        QTest::newRow("whole") << "0" << 2.5 << "3";
        QTest::newRow("other format") << "#,##0.00" << 37.5 << "37.5";
    }

    void formatFloat()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatFloat(format, value), text);
    }

    void textToNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("error");
        // Accepted text is a plain decimal with an optional leading minus and surrounding blanks;
        // a minus inside, grouping, letters and empty text raise the invalid-value message with
        // the text in single quotes.
        QTest::newRow("decimal") << "12.5" << 12.5 << "";
        QTest::newRow("blanks around") << " 3 " << 3.0 << "";
        QTest::newRow("negative") << "-2.5" << -2.5 << "";
        QTest::newRow("minus inside") << "1-2" << 0.0 << "'1-2' 不是有效的数值";
        QTest::newRow("letters") << "abc" << 0.0 << "'abc' 不是有效的数值";
        QTest::newRow("empty") << "" << 0.0 << "'' 不是有效的数值";
        QTest::newRow("grouped") << "1,000" << 0.0 << "'1,000' 不是有效的数值";
        QTest::newRow("infinite") << "inf" << 0.0 << "'inf' 不是有效的数值";
        // Words a C library would read as numbers, and digits of other forms, are no number either.
        for (const char *word : {"nan", "NaN", "-nan", "INF", "-inf", "+Inf", "infinity", "-Infinity"})
            QTest::newRow(word) << QString::fromLatin1(word) << 0.0 << QStringLiteral("'%1' 不是有效的数值").arg(word);
        // Full-width digits and signs are refused, even mixed with ASCII digits as in "1２",
        // although Unicode classes them as digits.
        for (const QString &wide : {QStringLiteral("１２"), QStringLiteral("１２.５"), QStringLiteral("－５"),
                                    QStringLiteral("1２"), QStringLiteral("１e400")})
            QTest::newRow(qPrintable("full-width " + wide)) << wide << 0.0 << "'" + wide + "' 不是有效的数值";
        // Bounds are ±999999999.99 inclusive; anything beyond them, even "1e400", which overflows
        // a double, raises the range message rather than the invalid one.
        const QString beyond = QStringLiteral("%1 超出允许的范围（-999999999.99 到 999999999.99）");
        QTest::newRow("largest amount") << "999999999.99" << 999999999.99 << "";
        QTest::newRow("smallest amount") << "-999999999.99" << -999999999.99 << "";
        QTest::newRow("a cent too much") << "1000000000" << 0.0 << beyond.arg("'1000000000'");
        QTest::newRow("far too much") << "1e308" << 0.0 << beyond.arg("'1e308'");
        QTest::newRow("far too little") << "-1e308" << 0.0 << beyond.arg("'-1e308'");
        QTest::newRow("beyond a double") << "1e400" << 0.0 << beyond.arg("'1e400'");
        // The quoted text is capped at 30 characters: longer input keeps its first 30 plus an
        // ellipsis character, so 30 x's are quoted whole and 31 are cut.
        QTest::newRow("10,000 digits quoted short")
            << QString(10000, '1') << 0.0 << beyond.arg("'" + QString(30, '1') + QChar(0x2026) + "'");
        QTest::newRow("30 characters quoted whole")
            << QString(30, 'x') << 0.0 << "'" + QString(30, 'x') + "' 不是有效的数值";
        QTest::newRow("31 characters quoted short")
            << QString(31, 'x') << 0.0 << "'" + QString(30, 'x') + QChar(0x2026) + "' 不是有效的数值";
    }

    void textToNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, error);
        // A row passes by returning its value with an empty error column, or by throwing an
        // AppError with matching text; a throw on a row that expects a value fails the compare
        // against the empty string.
        try {
            const double read = NumberText::toFloat(text);
            QVERIFY2(error.isEmpty(), "no error raised");
            QCOMPARE(read, value);
        } catch (const AppError &e) {
            QCOMPARE(e.text(), error);
        }
    }

    void textToInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("digits") << "220" << 220 << "";
        QTest::newRow("negative") << "-3" << -3 << "";
        // Leading zeros read as decimal, not octal: "010" gives 10.
        QTest::newRow("leading zeros are decimal") << "010" << 10 << "";
        // The integer reader's messages are in English, unlike the float reader's.
        QTest::newRow("letters") << "abc" << 0 << "'abc' is not a valid integer value";
        QTest::newRow("fraction") << "1.5" << 0 << "'1.5' is not a valid integer value";
        QTest::newRow("empty") << "" << 0 << "'' is not a valid integer value";
    }

    void textToInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QString, error);
        try {
            const int read = NumberText::toInteger(text);
            QVERIFY2(error.isEmpty(), "no error raised");
            QCOMPARE(read, value);
        } catch (const AppError &e) {
            QCOMPARE(e.text(), error);
        }
    }
};

// QTEST_MAIN supplies main() and the application object that the line edits and the clipboard
// need; the moc include builds the Q_OBJECT metadata for a class defined in a .cpp file.
QTEST_MAIN(TestTemp)
#include "tst_temp.moc"
