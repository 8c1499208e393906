#pragma once
#include "sales/SlipPrintTables.h"
#include "sales/SlipTemplates.h"

#include <QObject>
#include <functional>
#include <optional>

class TFormmain;

// The slip prints on the window's report rmkdst: with preview (F6), after a
// save-only, direct, the reprint of a stored slip, and the two designer
// buttons on the slip templates.
class SlipPrinting : public QObject {
    Q_OBJECT
public:
    explicit SlipPrinting(TFormmain &window);

    static SlipPrinting *of(TFormmain &window);

    void N3Click();            // print with preview: F6, BitBtn3
    void prt2Click();          // the print after a save-only
    void prtClick();           // direct print
    void BitBtn16Click();      // "单个重打印": reprint of the current stored slip
    void SpeedButton35Click(); // "报表设计" on the settings page
    void BitBtn31Click();      // "报表设计" beside the slip buttons

private:
    // What a print does besides filling the tables and choosing its template.
    struct PrintSteps {
        SlipPrintPath path;
        PictureVariant variant;
        // The printer-dialog switch to set before loading; left alone when empty.
        std::optional<bool> showPrintDialog;
        // Writes that belong to the print's transaction, before the fill.
        std::function<void()> beforeFill;
    };

    // Fills the print tables and reads them back in one write transaction,
    // so that no print of the other program replaces the rows before the
    // report has read them; then loads the chosen template and lays the
    // pages out. A missing template refuses, after the fill.
    void fillAndPrepare(const PrintSteps &steps);
    // Loads the template into the report or refuses, then opens the designer.
    void design(const QString &templateName);

    TFormmain &m_window;
};
