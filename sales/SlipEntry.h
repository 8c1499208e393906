#pragma once
#include <QObject>

class QLineEdit;
class QWidget;
class Query;
class TFormmain;
struct SlipLine;

// The slip entry of the calling page: header and line inputs, the Enter
// chain, amount and discount arithmetic, the customer, goods and remark
// lookups, adding, changing and deleting lines of the scratch table and the
// running totals under the lines grid. Saving, stepping and printing read
// the same controls and call refreshTotals and the line actions.
class SlipEntry : public QObject {
    Q_OBJECT
public:
    // Panels of sb1 that hold the totals; the panel before each holds its caption.
    enum TotalsPanel { QuantityPanel = 1, AmountPanel = 3, DiscountedPanel = 5 };
    // Which totals panels a step fills or empties.
    enum class TotalsShown { QuantityAndAmount, WithDiscounted };
    // Whether a loaded line header brings its queue number.
    enum class LineHeader { WithoutQueueNumber, WithQueueNumber };

    explicit SlipEntry(TFormmain &window);

    // The slip entry installed on window; nullptr before installation.
    static SlipEntry *of(TFormmain &window);

    // Sums the scratch lines into panels 1, 3 and 5 of sb1 ("0" without
    // lines) and sets the amount received to the discounted total, so the
    // change becomes 0.
    void refreshTotals();
    // Sums the scratch lines into panels 1 and 3, and 5 unless asked not
    // to ("0" without lines); leaves the amount received alone.
    void showTotals(TotalsShown shown = TotalsShown::WithDiscounted);
    // Reopens the lines grid and makes its last line current.
    void reopenLines();

    // Loading a stored slip or line. The header inputs of a line: date,
    // customer, phone, address, cashier and, unless asked not to, queue
    // number from the current row of lines (all empty without a row).
    void showLineHeader(const Query &lines, LineHeader fields = LineHeader::WithQueueNumber);
    // The saved header of slip number djh into salesman, payment method,
    // amount received, change, remark and table number; a slip without a
    // saved header leaves them as they are.
    void showSavedHeader(const QString &djh);

    // Line actions.
    void BitBtn5Click();  // "输入完一行确定(F4)": triggers N1
    void N1Click();       // add the typed line
    void BitBtn12Click(); // "修改一行保存": change the grid's current line
    void BitBtn13Click(); // "删除一行": delete it after asking
    void BitBtn1Click();  // "重填一行": refill the unit list, empty the line inputs
    void DBGrid1CellClick();
    void DBGrid1DblClick(); // load the current line (and its saved header) into the inputs

    // Lookups behind the ">>>" buttons.
    void BitBtn7Click();  // customer: name or pinyin code beginning with Edit3
    void BitBtn8Click();  // goods: Edit7 anywhere in name, code or model, then the remembered price
    void BitBtn55Click(); // remark

    // Amounts. comjeClick, BitBtn38Click and Edit37Change ignore every error:
    // a text that is no number leaves the fields as they are.
    void comjeClick();      // amount and discounted amount from price, quantity and rate
    void ComboBox6Change(); // the user changed the rate
    void cbb1Click();       // discount fields on or off
    void cbb2Click();       // customer fields on or off
    void BitBtn38Click();   // "抹零": drop the fraction of the discounted amount
    void Edit37Change();    // change = amount received - discounted total

    // Pieces that starting, saving and stepping slips share.
    // Empties panels 1 and 3, and 5 when asked.
    void emptyTotals(TotalsShown shown);
    // Replaces the unit list with the distinct units of the goods; the unit box shows none.
    void refillUnits();
    // True while the lines grid is open and holds lines.
    static bool linesShown();
    // The refusals of a missing date, slip number or (with the customer box
    // ticked) customer name; false after the message.
    bool headerInputsComplete() const;

private:
    void connectControls();
    void buildEnterChain();
    void layOutControls();
    void recomputeAmounts();
    // The header refusals and a missing goods name; false after a message.
    bool lineInputsComplete() const;
    // The line from the inputs; throws on a number or date that does not convert.
    SlipLine lineFromInputs() const;
    void rememberPriceIfOn(const SlipLine &line) const;
    void setAmountReceived(const QString &total);

    TFormmain &m_window;
};
