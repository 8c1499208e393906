#pragma once
#include <QObject>

class TFormmain;

// The log page of called names: query by day range, delete one record,
// export, and the date buttons of the two day edits.
class CalledNamesLog : public QObject {
    Q_OBJECT
public:
    explicit CalledNamesLog(TFormmain &window);

    void BitBtn61Click(); // query the days from Edit43 to Edit44, both included
    void BitBtn62Click(); // export the shown records
    void BitBtn70Click(); // delete the current record

private:
    bool logHasRows() const;

    TFormmain &m_window;
};
