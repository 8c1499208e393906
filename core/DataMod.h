#pragma once
#include "core/Query.h"

#include <QHash>
#include <QObject>
#include <QString>

// The data module: the one connection "democnn" and the named queries that
// every window works through.
class TDemoDM : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ConnectionName = "democnn";
    static constexpr const char *DatabaseFileName = "kqrDemo.mdb";

    explicit TDemoDM(QObject *parent = nullptr);
    ~TDemoDM() override;

    // The database file in the program folder.
    static QString databasePath();

    // Opens the existing database file; false when it is missing or not a
    // database of this system (the caller shows "data error" and ends).
    bool Connect();
    // Closes every query and the connection.
    void Disconnect();
    bool isConnected() const;

    // The query of that component name; throws DbError for an unknown name.
    Query *query(const QString &name) const;

    // Scratch queries.
    Query *qcx, *qin, *qup, *qdel, *qsum, *qlsh;
    // Lookups.
    Query *qdckh, *qdcsp, *qdcbz, *qzy;
    // Lists.
    Query *qzg, *qwcx, *qpdcx, *qkh2, *qsp, *qfk, *qbzcx, *qzhcx, *qsplsb;
    // Announcer.
    Query *qyycx, *qyyup;

private:
    Query *add(const char *name);
    QHash<QString, Query *> m_queries;
};

extern TDemoDM *DemoDM;

// The logged-in operator and the row last clicked, shared by all windows.
extern QString CurrentOperatorCode;
extern QString CurrentOperatorName;
extern QString CurrentOperatorRights;
extern bool LoggedIn;
extern int SelectedRowId;
extern QString SelectedOperatorCode;
extern QString SlipSaveTime;
extern QString PictureBmpFile;
extern QString PictureJpgFile;

// Restores the unit-level variables to their start values.
void resetSessionVariables();
