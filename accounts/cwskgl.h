#pragma once
#include <QDialog>
#include <QVector>
#include <functional>
#include <optional>

#include "accounts/ShownStatement.h"
#include "core/KqrGrid.h"
#include "ui_cwskgl.h"

class QLineEdit;
class QMenu;
class Report;
class ReportDesigner;

// The account statement window. Its first page builds one customer's
// statement of one period into the scratch tables and shows it; its second
// page holds the saved statements.
class TFormcwskgl : public QDialog, public Ui::TFormcwskgl {
    Q_OBJECT
public:
    static inline const QString RowIdOrder = QStringLiteral("select * from x_cwmxb order by iid ");
    static inline const QString DisplayOrder = QStringLiteral("select * from x_cwmxb order by pxdrq, iid ");
    // The statement template in the program folder.
    static inline const QString StatementTemplate = QStringLiteral("report/sdgck2w_dz.html");

    explicit TFormcwskgl(QWidget *owner = nullptr);

    // Pop-up menu of the saved lines' grid DBGridEh3, with N1.
    QMenu *PopupMenu1 = nullptr;
    // The window's own report component over the statement datasets, and its designer.
    Report *RMsdg = nullptr;
    ReportDesigner *RMDesigner1 = nullptr;

    // The columns of the statement grid and of the saved lines' grid.
    static QVector<GridColumn> statementColumns();

    void FormShow();     // presets the periods and shows the scratch statement
    void FormClose();    // closes the grids' queries
    void BitBtn1Click(); // builds the statement

    // The built statement.
    void BitBtn3Click(); // saves it to the history
    void BitBtn4Click(); // empties the scratch tables
    void BitBtn9Click(); // customer lookup into Edit1
    void btnfhClick();   // page key of the built statement
    void BitBtn17Click(); // prints it
    void BitBtn2Click(); // the statement template in the designer
    void BitBtn5Click(); // exports its grid

    // The history page.
    void BitBtn10Click();      // lists the saved statements and the first one's lines
    void DBGridEh1CellClick(); // the clicked statement's lines
    void BitBtn21Click();      // deletes the selected statement
    void DBGridEh3CellClick(); // remembers the clicked line
    void N1Click();            // edits the current line
    void BitBtn16Click();      // customer lookup into Edit5
    void btnfh2Click();        // page key of the selected statement
    void BitBtn13Click();      // prints the selected statement
    void BitBtn11Click();      // exports its lines

    void pgcChange();

    // Shows the scratch statement in DBGridEh2 with one of the two orders above.
    void showStatement(const QString &sql);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The buttons that start work on the built statement, disabled while a
    // build or a save runs.
    QList<QWidget *> statementActions() const;
    void lookUpCustomer(QLineEdit *edit, QWidget *next);
    // Keys the selected saved statement and shows its lines again; the key.
    QString keySelectedStatement();
    // Shows the built statement again as the file holds it now.
    void showKeyedStatement();
    // Loads the statement template, writes the page key in a short write
    // transaction, then fills the print tables and reads them back on one
    // state of the file without holding the write lock, and previews the
    // report. A missing template is said and changes nothing; so is a built
    // statement that the other program has replaced: key or fill then say
    // so, key before it writes. The keys fill gives name the statement.
    void printStatement(const std::function<bool()> &key, const std::function<std::optional<QStringList>()> &fill);

    bool m_shown = false;
    // The scratch statement DBGridEh2 shows; its actions work on no other.
    ShownStatement m_statement;
};
