// What typing, pasting and dropping into the entry fields leaves in them.
#include "core/Global.h"
#include "core/KeyCharFilter.h"
#include "core/xgxmz.h"
#include "support/SlipFixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

namespace {

// Counts the stored slip lines, so a test can check that exactly one was added.
int lineCount(SlipFixture &f) { return f.data.scalar("select count(*) from x_djmxlsb").toInt(); }

// The text of a line edit or the shown text of a combo box.
QString textOf(QWidget *field)
{
    // Combo boxes are tested for first; any other widget passed here is used as a QLineEdit.
    if (auto *box = qobject_cast<QComboBox *>(field))
        return box->currentText();
    return static_cast<QLineEdit *>(field)->text();
}

void setTextOf(QWidget *field, const QString &text)
{
    // setEditText puts the text in the box's edit without choosing a list item.
    if (auto *box = qobject_cast<QComboBox *>(field))
        box->setEditText(text);
    else
        static_cast<QLineEdit *>(field)->setText(text);
}

void dropText(QLineEdit *edit, const QString &text)
{
    // The mime data lives on the stack, and it outlives both events because sendEvent delivers
    // them synchronously.
    QMimeData mime;
    mime.setText(text);
    const QPoint at = edit->rect().center();
    // The drag-enter goes first, as a real drag would deliver it, and then the drop at the same
    // point with the same data.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &drop);
}

// Opens the edit's context menu and chooses its Paste.
void pasteFromContextMenu(QLineEdit *edit)
{
    const QPoint at = edit->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QCoreApplication::sendEvent(edit, &request);
    // The context menu is expected to be open as the active popup once the request event has been
    // handled.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *paste = KeyCharFilter::pasteActionOf(*menu);
    QVERIFY(paste);
    paste->trigger();
    // Closing the menu keeps it from staying the active popup for the checks that follow.
    menu->close();
}

} // namespace

class TestTyping : public QObject {
    Q_OBJECT
private slots:
    // Each row types the start of an item the box lists, so a completing box would extend it; the
    // typed text must stay as typed.
    void typedNumbersAndCodesStayAsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("listed"); // added to the box's list; empty: its own list
        QTest::addColumn<QString>("typed");
        QTest::newRow("rate 9 is not the listed 9.9") << "ComboBox6" << "" << "9";
        QTest::newRow("rate 5 is not 5.9") << "ComboBox6" << "" << "5";
        QTest::newRow("rate 1 is not 10") << "ComboBox6" << "" << "1";
        QTest::newRow("unit") << "ComboBox1" << "ml" << "m";
        QTest::newRow("table number") << "cbzh" << "12" << "1";
        QTest::newRow("payment method") << "ComboBox5" << "POS1" << "POS";
    }

    void typedNumbersAndCodesStayAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, listed);
        QFETCH(QString, typed);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        auto *field = w.findChild<QComboBox *>(box);
        QVERIFY(field);
        // Adds the item the typed text is a prefix of, for boxes whose own list lacks one.
        if (!listed.isEmpty())
            field->addItem(listed);
        // Starts from an empty edit so the keys alone make up the text.
        field->setEditText(QString());
        // The payment box sits on the tab outside the entry groups.
        field->show();
        field->setFocus(Qt::TabFocusReason);
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, typed);
        QCOMPARE(field->currentText(), typed);
        QTest::keyClick(field, Qt::Key_Tab);
        // Checked again after Tab, since completion could apply when focus leaves as well as while
        // typing.
        QCOMPARE(field->currentText(), typed);
    }

    // Price 12.5 × quantity 3 = 37.5; rate 9 takes nine tenths, 33.75, shown and stored as 34, and
    // the discounted unit price is 12.5 × 0.9 = 11.25.
    void typedRateIsStored()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        w.Edit7->setText("布洛芬");
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        w.Edit10->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.Edit10, Qt::Key_Return);
        // Return in the amount moves focus to the rate box, so the next keys go there.
        QCOMPARE(w.focusWidget(), w.ComboBox6);
        QTest::keyClicks(w.ComboBox6, "9");
        QTest::keyClick(w.ComboBox6, Qt::Key_Return);
        QCOMPARE(w.ComboBox6->currentText(), QStringLiteral("9"));
        QCOMPARE(w.Edit36->text(), QStringLiteral("34"));
        // The button stores the line, and the stored columns are then read back.
        w.BitBtn5->click();
        QCOMPARE(f.data.scalar("select zkhje from x_djmxlsb").toDouble(), 34.0);
        QCOMPARE(f.data.scalar("select zhdj from x_djmxlsb").toDouble(), 11.25);
    }

    void fieldEnteredByProgramSelectsItsText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("expected");
        // OtherFocusReason stands for focus moved by code rather than by the user.
        const int byProgram = Qt::OtherFocusReason;
        QTest::newRow("edit, focus moved by a handler") << "Edit7" << byProgram << "9.5";
        QTest::newRow("edit, window becomes active") << "Edit7" << int(Qt::ActiveWindowFocusReason) << "9.5";
        QTest::newRow("edit, Tab") << "Edit7" << int(Qt::TabFocusReason) << "9.5";
        // Focus given by mouse keeps the cursor at the end of "10", so typing appends, giving
        // "109.5"; every other reason selects the text, so typing replaces it.
        QTest::newRow("edit, mouse keeps the cursor") << "Edit7" << int(Qt::MouseFocusReason) << "109.5";
        QTest::newRow("editable box, focus moved by a handler") << "ComboBox2" << byProgram << "9.5";
        QTest::newRow("editable box, window becomes active")
            << "ComboBox2" << int(Qt::ActiveWindowFocusReason) << "9.5";
    }

    void fieldEnteredByProgramSelectsItsText()
    {
        QFETCH(QString, field);
        QFETCH(int, reason);
        QFETCH(QString, expected);
        SlipFixture f;
        TFormmain &w = f.window();
        auto *input = w.findChild<QWidget *>(field);
        setTextOf(input, "10");
        // Focus is put elsewhere first, so the next setFocus is a real focus change with the row's
        // reason.
        w.Edit9->setFocus(Qt::TabFocusReason);
        input->setFocus(Qt::FocusReason(reason));
        QTest::keyClicks(input, "9.5");
        QCOMPARE(textOf(input), expected);
    }

    // Without a window manager the click reaches the field before its
    // window becomes active; the window's activation then comes after it.
    void clickInInactiveWindowPlacesTheCursor_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<QString>("expected");
        // A click at the end places the cursor after "8610", so 5 is appended; activation with no
        // click selects the text, and 5 replaces it.
        QTest::newRow("edit, clicked at the end") << "Edit8" << true << "86105";
        QTest::newRow("editable box, clicked at the end") << "ComboBox6" << true << "86105";
        QTest::newRow("edit, window activated without a click") << "Edit8" << false << "5";
    }

    void clickInInactiveWindowPlacesTheCursor()
    {
        QFETCH(QString, field);
        QFETCH(bool, clicked);
        QFETCH(QString, expected);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        auto *input = w.findChild<QWidget *>(field);
        setTextOf(input, "8610");
        input->setFocus(Qt::TabFocusReason);
        // A second top-level window takes activation, so the main window is inactive when the
        // click arrives.
        QWidget other;
        // Placed to the right of the main window so it covers none of the fields.
        other.setGeometry(w.geometry().right() + 20, w.geometry().top(), 200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!w.isActiveWindow());

        if (clicked) {
            auto *box = qobject_cast<QComboBox *>(input);
            // For a combo box the click goes to its inner line edit, where the cursor is.
            QWidget *line = box ? box->lineEdit() : input;
            // Two pixels inside the right edge, past the last character, puts the cursor at the
            // end.
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 2, line->height() / 2));
        }
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // QTRY_COMPARE waits, because focus comes back to the field only as the activation events
        // are processed.
        QTRY_COMPARE(QApplication::focusWidget(), input);
        QTest::keyClicks(input, "5");
        QCOMPARE(textOf(input), expected);
    }

    // Each row presses Return in one field and expects focus in the next, with that field's "10"
    // selected so the typed text replaces it.
    void enterChainLandsOnSelectedText_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("amount to rate") << "Edit10" << "ComboBox6" << "9.5";
        QTest::newRow("rate to discounted amount") << "ComboBox6" << "Edit36" << "30";
        QTest::newRow("unit to price") << "ComboBox1" << "Edit8" << "7";
        QTest::newRow("remark to goods") << "ebzsm" << "Edit7" << "VC";
        QTest::newRow("cashier to table number") << "ComboBox2" << "cbzh" << "5";
    }

    void enterChainLandsOnSelectedText()
    {
        QFETCH(QString, from);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        // Price and quantity are filled so the steps that depend on the amount have values.
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        auto *target = w.findChild<QWidget *>(field);
        setTextOf(target, "10");
        auto *start = w.findChild<QWidget *>(from);
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), target);
        QTest::keyClicks(target, typed);
        QCOMPARE(textOf(target), typed);
    }

    void discountedLineFromKeysAlone()
    {
        // Enter from the amount lands on the rate "10"; typing 9.5 replaces it.
        SlipFixture f;
        TFormmain &w = f.window();
        w.cbb1->setChecked(true);
        w.Edit7->setText("布洛芬");
        w.Edit8->setText("12.5");
        w.Edit9->setText("3");
        // The rate box starts at "10" before any key is pressed.
        QCOMPARE(w.ComboBox6->currentText(), QStringLiteral("10"));
        w.Edit10->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.Edit10, Qt::Key_Return);
        QTest::keyClicks(w.ComboBox6, "9.5");
        QTest::keyClick(w.ComboBox6, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.Edit36);
        QTest::keyClick(w.Edit36, Qt::Key_Return);
        // Return in the discounted amount moves focus to the store button, and Return on the
        // button stores the line, so no mouse is needed.
        QCOMPARE(w.focusWidget(), w.BitBtn5);
        QTest::keyClick(w.BitBtn5, Qt::Key_Return);
        QCOMPARE(lineCount(f), 1);
        // Amount 12.5 × 3 = 37.5 is stored as 38; at rate 9.5, 37.5 × 0.95 = 35.625 is stored as
        // 36.
        QCOMPARE(f.data.scalar("select je from x_djmxlsb").toDouble(), 38.0);
        QCOMPARE(f.data.scalar("select zkhje from x_djmxlsb").toDouble(), 36.0);
    }

    void smallDialogOpensWithItsTextSelected()
    {
        SlipFixture f;
        // The dialog's edit must open with its text selected, so the typed name replaces it.
        TFormxgxmz dialog(&f.window());
        dialog.Edit50->setText("张三");
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_COMPARE(QApplication::focusWidget(), dialog.Edit50);
        QTest::keyClicks(dialog.Edit50, "Li Si");
        QCOMPARE(dialog.Edit50->text(), QStringLiteral("Li Si"));
    }

    void pastedAndDroppedTextIsFilteredLikeKeys_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // edyfs keeps only digits by every route, the price keeps the digits and point of 12.5
        // without the currency signs, and the quantity drops the blank and the unit; if nothing
        // passes, the edit ends empty.
        QTest::newRow("copies, Ctrl+V") << "edyfs" << "paste" << "abc2" << "2";
        QTest::newRow("copies, Shift+Insert") << "edyfs" << "insert" << "3x" << "3";
        QTest::newRow("copies, drop") << "edyfs" << "drop" << "a1b2" << "12";
        QTest::newRow("copies, nothing to let through") << "edyfs" << "paste" << "abc" << "";
        QTest::newRow("copies, context menu") << "edyfs" << "menu" << "x7y" << "7";
        QTest::newRow("price, Ctrl+V") << "Edit8" << "paste" << "¥12.5元" << "12.5";
        QTest::newRow("quantity, Shift+Insert") << "Edit9" << "insert" << "3 盒" << "3";
    }

    void pastedAndDroppedTextIsFilteredLikeKeys()
    {
        QFETCH(QString, edit);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        SlipFixture f;
        auto *field = f.window().findChild<QLineEdit *>(edit);
        QVERIFY(field);
        // The price and quantity edits put "0" back when emptied; the pasted
        // text replaces it.
        field->clear();
        field->selectAll();
        // A drop carries its own mime data, while the menu and the two key routes paste from the
        // clipboard.
        if (how == "drop") {
            dropText(field, text);
        } else if (how == "menu") {
            QGuiApplication::clipboard()->setText(text);
            pasteFromContextMenu(field);
        } else {
            QGuiApplication::clipboard()->setText(text);
            if (how == "paste")
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        }
        QCOMPARE(field->text(), expected);
    }

    // Ctrl+V of "abc2" leaves "2", and saving stores that filtered text in the setting, not the
    // clipboard text.
    void pastedCopiesAreStoredAsDigits()
    {
        SlipFixture f;
        TFormmain &w = f.window();
        w.edyfs->clear();
        QGuiApplication::clipboard()->setText("abc2");
        QTest::keyClick(w.edyfs, Qt::Key_V, Qt::ControlModifier);
        w.BitBtn52->click();
        QCOMPARE(GlobalSettings->SaveOnlyCopies, QStringLiteral("2"));
    }
};

// Widgets are used, so the full application main is needed.
QTEST_MAIN(TestTyping)
#include "tst_typing.moc"
