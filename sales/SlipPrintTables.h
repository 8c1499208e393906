#pragma once
#include <QObject>

class TFormmain;

// The four slip prints, named by what they print.
enum class SlipPrintPath {
    Direct,   // the slip being edited, on the plain template
    Reprint,  // the stored slip of the current row of the slip detail list qdjcx
    Preview,  // the slip being edited, with preview (F6)
    SaveOnly, // the slip save-only has just stored, still in the scratch table
};

// Page keys and print tables of the slips. Before a slip prints, its lines
// are cut into pages of LinesPerPage lines, each line takes its page key
// (slip number + "_" + page number) in zdjh, and the print tables are filled:
// tb_mxb with one detail row per line, tb_khb with one header row per page,
// in page order, each with the totals of the whole slip. The slip reports
// read them through qkh and qdd.
class SlipPrintTables : public QObject {
    Q_OBJECT
public:
    explicit SlipPrintTables(TFormmain &window);

    // The print tables installed on window; nullptr before installation.
    static SlipPrintTables *of(TFormmain &window);

    // Empties both print tables and fills them with the slip that path
    // prints, page keys first (by clicking btnfh, or btnfh2 for Reprint), and
    // with the picture in the first header row on Preview and SaveOnly while
    // PrintQrCode is "是". Everything is one write transaction, which joins a
    // transaction the caller holds open (so a print can prepare its report
    // from the rows inside it): a failure leaves page keys and print tables
    // as they were.
    // Throws SilentAbort, before anything is written, when there is nothing
    // to print (no scratch lines; for Reprint qdjcx closed or empty): the
    // print stops there without a message. Throws AppError or DbError with
    // the text for the error box otherwise (LinesPerPage no integer, Edit37
    // or Edit38 no number, no picture file, a database failure).
    void fill(SlipPrintPath path);

    // btnfh: page keys of the scratch lines.
    void btnfhClick();
    // btnfh2: page keys of the stored lines of the slip of qdjcx's current row.
    // Both throw SilentAbort when their list is closed or empty.
    void btnfh2Click();

private:
    struct Slip;
    Slip openSlip(SlipPrintPath path);
    void writeDetailRows(SlipPrintPath path, const Slip &slip);
    void writeHeaderRows(SlipPrintPath path, const Slip &slip);

    TFormmain &m_window;
};
