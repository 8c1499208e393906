#pragma once
#include <QObject>

class KqrGrid;
class Query;
class TFormmain;

// The customer and goods groups of the master-data page: entry fields, save,
// delete, edit in a dialog, search, all rows, import and export. Every
// action but the searches needs the right "基础数据管理".
class CustomersAndGoods : public QObject {
    Q_OBJECT
public:
    explicit CustomersAndGoods(TFormmain &window);

    // Customers.
    void BitBtn21Click(); // save: phone and address of a known name, else a new row
    void Edit18Exit();    // the pinyin code follows a typed name
    void BitBtn22Click(); // delete the current row
    void BitBtn37Click(); // edit the current row in a dialog
    void BitBtn48Click(); // search names and codes containing a text
    void BitBtn49Click(); // all rows
    void DBGrid5DblClick();
    void DBGrid5CellClick();
    void BitBtn46Click(); // import window
    void BitBtn26Click(); // export

    // Goods. Leaving the goods name does nothing.
    void BitBtn29Click(); // save: replace the row of that name and code
    void BitBtn28Click();
    void BitBtn36Click();
    void BitBtn50Click(); // search names and codes starting with a text
    void BitBtn51Click();
    void DBGrid6DblClick();
    void DBGrid6CellClick();
    void BitBtn45Click();
    void BitBtn27Click();

private:
    void connectControls();
    void layOutControls();
    void openImportWindow();
    // The rights check, then a closed or empty list stops silently.
    bool mayWorkOnCurrentRow(const Query *list) const;
    // Deletes the current row after asking, then shows all rows.
    void deleteCurrentRow(Query *list, const QString &deleteSql, const QString &listSql);
    void exportList(Query *list, KqrGrid *grid);
    // Reopens an edited list with its own statement and makes the row with that id current again.
    static void reopenAt(Query *list, const QVariant &iid);

    TFormmain &m_window;
};
