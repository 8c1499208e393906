#pragma once
#include <QObject>

class QLineEdit;
class Query;
class TFormmain;

// The three short lists behind choices of the slip: payment methods and
// remarks on the settings page, table numbers on the voice page. None of
// their actions needs a right.
class ShortLists : public QObject {
    Q_OBJECT
public:
    explicit ShortLists(TFormmain &window);

    void BitBtn40Click(); // add a payment method, refill the payment boxes
    void BitBtn41Click(); // delete the current payment method, refill the payment boxes
    void BitBtn53Click(); // add a remark with its pinyin initials
    void BitBtn54Click(); // delete the current remark
    void BitBtn66Click(); // store a table number once, refill the slip's table-number box
    void BitBtn67Click(); // delete the current table number, refill the box

private:
    void connectControls();
    void layOutControls();
    // False after the list's message when the entry field is empty.
    static bool entryGiven(const QLineEdit *entry, const QString &emptyMessage);
    // A closed or empty list stops silently; otherwise asks, and on Yes
    // deletes the list's current row with deleteSql.
    static bool deletedCurrentRow(const Query *list, const QString &deleteSql);
    // The payment boxes after a change of the methods: the filters show
    // "所有", the slip's box keeps what it showed.
    void refillPaymentBoxes();
    void reloadTableNumbers();

    TFormmain &m_window;
};
