#pragma once
#include "core/DataMod.h"
#include "support/TempProgramFolder.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// A new database file at path, with the shipped administrator and password,
// hashed at the lowest cost.
void createTestDatabase(const QString &path);

// The first column of every row of sql, run on the data module's connection.
QStringList firstColumnValues(const QString &sql);

// A program folder with a new kqrDemo.mdb and a connected data module.
// scalar() and exec() run on a connection of their own, except that
// statements on the slip lines being edited and the print tables, which are
// each connection's own, run on the data module's; a failing statement
// fails the running test.
class TestDataModule {
public:
    explicit TestDataModule(const QString &programName = QStringLiteral("Vocamo"));
    ~TestDataModule();

    TestDataModule(const TestDataModule &) = delete;
    TestDataModule &operator=(const TestDataModule &) = delete;

    // The program folder, ending with "/".
    QString folder() const { return m_folder.path(); }
    TDemoDM *dm() { return m_dm.get(); }

    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // Rows changed, -1 when the statement fails.
    int exec(const QString &sql, const QVariantMap &params = {});
    // Closes the fixture's own connection, so that the data module is the
    // file's only user (a restore refuses a file another program holds);
    // the next scalar() or exec() opens it again.
    void closeOwnConnection();

private:
    void openOwnConnection();

    TempProgramFolder m_folder;
    std::unique_ptr<TDemoDM> m_dm;
    QString m_connection;
};
