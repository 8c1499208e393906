#pragma once
#include <QDialog>
#include <QVector>

#include "core/KqrGrid.h"
#include "ui_cwskgl.h"

class QMenu;

// The account statement window. Its first page builds one customer's
// statement of one period into the scratch tables and shows it; its second
// page holds the saved statements.
class TFormcwskgl : public QDialog, public Ui::TFormcwskgl {
    Q_OBJECT
public:
    static inline const QString RowIdOrder = QStringLiteral("select * from x_cwmxb order by iid ");
    static inline const QString DisplayOrder = QStringLiteral("select * from x_cwmxb order by pxdrq, iid ");

    explicit TFormcwskgl(QWidget *owner = nullptr);

    // Pop-up menu of the saved lines' grid DBGridEh3, with N1.
    QMenu *PopupMenu1 = nullptr;

    // The columns of the statement grid and of the saved lines' grid.
    static QVector<GridColumn> statementColumns();

    void FormShow();     // presets the periods and shows the scratch statement
    void FormClose();    // closes the grids' queries
    void BitBtn1Click(); // builds the statement

    // Shows the scratch statement in DBGridEh2 with one of the two orders above.
    void showStatement(const QString &sql);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
