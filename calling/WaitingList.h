#pragma once
#include <QObject>

class TFormmain;

// The waiting list of the calling page: registering, renaming, deleting,
// refreshing, exporting and importing the people who wait, and remembering
// the clicked row.
class WaitingList : public QObject {
    Q_OBJECT
public:
    explicit WaitingList(TFormmain &window);

    void BitBtn71Click(); // register the name in Edit50
    void BitBtn72Click(); // rename the current row
    void BitBtn73Click(); // offer the delete menu at the mouse
    void MenuItem1Click(); // delete the current row
    void MenuItem3Click(); // delete every waiting row of every day
    void BitBtn74Click(); // reload with today
    void BitBtn76Click(); // export the list
    void BitBtn77Click(); // import people from a workbook
    void DBGrid13CellClick();

private:
    bool listHasRows() const;

    TFormmain &m_window;
};
