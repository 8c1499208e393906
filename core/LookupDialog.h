#pragma once
#include <QDialog>
#include <functional>

#include "core/LookupProtocol.h"

class KqrGrid;
class QAbstractButton;
class QLineEdit;

// What the four lookup dialogs share: a grid over the lookup's data-module
// query, a search over it with the text of the search edit, and the choice
// of a row by Enter or double-click. The chosen row is the query's current
// row when the dialog is accepted.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    LookupKind kind() const { return m_kind; }
    Query *query() const { return lookupQuery(m_kind); }

    // The search button: runs the dialog's own statement with the search text.
    void SearchBtnClick();

protected:
    struct Controls {
        QLineEdit *searchEdit = nullptr;
        QAbstractButton *searchButton = nullptr;
        KqrGrid *grid = nullptr;
        QAbstractButton *confirmButton = nullptr;
    };

    LookupDialog(LookupKind kind, QWidget *owner);
    // Each dialog hands over its controls once its form is set up.
    void attach(const Controls &controls);
    // A button whose handler reports its errors in the error box; the dialog stays open.
    void connectClick(QAbstractButton *button, const std::function<void()> &handler);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter or double-click on the grid.
    void chooseFromGrid();

    LookupKind m_kind;
    Controls m_controls;
};
