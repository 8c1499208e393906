#pragma once
#include <QObject>

class Query;
class TFormmain;

// The operators group of the master-data page: add, delete, rename, change
// the password and edit the rights of operators. Only the administrator may.
class OperatorsPage : public QObject {
    Q_OBJECT
public:
    explicit OperatorsPage(TFormmain &window);

    void SpeedButton17Click(); // add
    void SpeedButton18Click(); // delete
    void SpeedButton25Click(); // change password
    void SpeedButton4Click();  // rename
    void SpeedButton3Click();  // edit rights
    void DBGrid7CellClick();
    void DBGrid7DblClick();

private:
    bool listHasRows() const;
    // The administrator gate, then a closed or empty list stops silently.
    bool mayWorkOnCurrentOperator() const;
    void reopenOperatorList();

    TFormmain &w;
};

// Refills the cashier box ComboBox2 and the salesperson box ComboBox4 with
// the names of all operators.
void RefillCashierBoxes(TFormmain &window);

// Creates the password and login dialogs the run keeps, and the operators
// page's handlers.
void installOperators(TFormmain &window);
