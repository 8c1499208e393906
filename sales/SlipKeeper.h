#pragma once
#include <QObject>
#include <QString>

class TFormmain;

// Whether the header stamp writes the slip time sj: the saves do, the print does not.
enum class SlipTime { Omitted, Written };

// What loading a stored slip brings into the entry besides its lines.
enum class SlipLoad {
    // Date, customer name, phone, address and cashier of the first line.
    FirstLine,
    // Also the queue number, the customer box ticked for a named customer,
    // and the stored header's salesman, payment method, amount received,
    // change, remark and table number.
    WholeSlip,
};

// The life of a slip around the entry: a new slip, storing the slip being
// edited in the stored tables, deleting a stored slip, and stepping through
// today's slips by loading a stored one into the entry.
class SlipKeeper : public QObject {
    Q_OBJECT
public:
    explicit SlipKeeper(TFormmain &window);

    // The slip keeper installed on window; nullptr before installation.
    static SlipKeeper *of(TFormmain &window);

    // Writes cashier, salesman, queue number, customer name, phone and
    // address, date, payment method and table number of the entry into
    // every scratch line; with SlipTime::Written also sj, the date text, a
    // blank and SlipSaveTime. Throws before writing when the date does not
    // convert.
    void stampHeader(SlipTime time);
    // Stores the slip being edited under the slip number of its first line,
    // replacing a slip stored under that number: stamps it with sj, copies
    // its lines, writes its header (totals summed from the lines) and keeps
    // its remark. The amount received and the change are converted first
    // (empty ones become "0"); everything is written in one transaction, so a
    // failure stores nothing and leaves the entry and its lines as they were.
    // Without lines nothing is stored. A number another program has stored
    // a slip under meanwhile is not taken: the slip takes today's next free
    // number, which Edit2 then shows.
    void storeSlip();
    // Drops the lines being edited and loads the stored slip of that number
    // (no lines when none is stored): Edit2 takes the number, the lines grid
    // shows its lines from the first, and the entry what load asks for.
    void loadStoredSlip(const QString &number, SlipLoad load);
    // The entry holds the stored slip of that number for change: its save
    // replaces it.
    void holdForChange(const QString &number);

    void N2Click();       // new slip: F5, BitBtn9
    void BitBtn2Click();  // "保存整张单据": save the whole slip
    void N4Click();       // save only: F7, BitBtn39
    void N5Click();       // delete the slip: F8, BitBtn4
    void BitBtn44Click(); // "前一条记录"
    void BitBtn47Click(); // "后一条记录"
    void BitBtn10Click(); // "前一张单据"
    void BitBtn11Click(); // "后一张单据"

private:
    struct SteppingPair;
    static const SteppingPair NewerPair;
    static const SteppingPair OlderPair;
    enum class Direction { Previous = -1, Next = 1 };

    void connectControls();
    // Stamps the lines with sj and stores them with their header and
    // remark; returns the number stored under, empty without lines.
    QString storeStamped(double received, double change, bool &linesMoved);
    void step(Direction direction, const SteppingPair &pair);

    TFormmain &m_window;
    // The stored slip this entry loaded or stored; empty for a new slip.
    QString m_heldNumber;
};
