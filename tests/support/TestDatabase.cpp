/*
 * Creates a test database and gives tests two connections to it: the data module's, which the
 * program uses, and one of the fixture's own. scalar() and exec() pick the connection from the
 * statement, reopen the fixture's own when closeOwnConnection() closed it, and turn any DbError
 * into a test failure.
 */
#include "support/TestDatabase.h"

#include "db/DatabaseMaker.h"
#include "platform/PasswordHash.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QtTest>

void createTestDatabase(const QString &path)
{
    // The fast hashing switch is set before the database is made, so the administrator password is
    // hashed at the lowest cost and stays so for the rest of the process.
    PasswordHash::setFastForTests(true);
    DatabaseMaker::create(path, DatabaseMaker::DefaultAdminPassword);
}

QStringList firstColumnValues(const QString &sql)
{
    // Unlike scalar(), nothing catches a DbError here, so a failing statement throws out of the
    // call.
    Query query(TDemoDM::connectionName(), QStringLiteral("fixture"));
    query.setSql(sql);
    query.open();
    QStringList values;
    for (query.first(); !query.eof(); query.next())
        values << query.fieldText(query.fieldNames().constFirst());
    return values;
}

namespace {

void prepare(Query &query, const QString &sql, const QVariantMap &params)
{
    query.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key().startsWith(QLatin1Char(':')) ? it.key().mid(1) : it.key(), it.value());
}

// The slip lines being edited and the print tables are each connection's
// own: statements on them run where the program sees them, on its data
// module's connection.
QString connectionFor(const QString &sql, const QString &own)
{
    // The word boundaries keep longer names out: "x_djmxlsb" matches, "x_djmxlsb2" does not.
    static const QRegularExpression programsOwn(QStringLiteral("\\b(x_djmxlsb|tb_khb|tb_mxb)\\b"));
    const QString program = TDemoDM::connectionName();
    // database(name, false) does not open the connection, so a closed data module connection sends
    // every statement to the fixture's own.
    const bool connected = QSqlDatabase::contains(program) && QSqlDatabase::database(program, false).isOpen();
    return connected && programsOwn.match(sql).hasMatch() ? program : own;
}

void reportFailure(const QString &sql, const DbError &error)
{
    QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, error.text())), __FILE__, __LINE__);
}

} // namespace

TestDataModule::TestDataModule(const QString &programName) : m_folder(programName)
{
    // Counts fixtures over the whole process so that each gets a connection name of its own:
    // "testfixture1", "testfixture2", and so on.
    static int made = 0;
    // Session variables are reset before the database is made and the data module connects, so
    // that nothing from an earlier fixture carries over.
    resetSessionVariables();
    createTestDatabase(TDemoDM::databasePath());
    m_dm = std::make_unique<TDemoDM>();
    QTest::qVerify(m_dm->Connect(), "dm()->Connect()", "the data module does not accept the new database", __FILE__,
                   __LINE__);

    m_connection = QStringLiteral("testfixture%1").arg(++made);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(TDemoDM::databasePath());
    // A 10 s busy timeout lets this connection wait for the data module's write lock instead of
    // failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    openOwnConnection();
}

void TestDataModule::openOwnConnection()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        QTest::qVerify(db.open(), "db.open()", "the fixture's own connection does not open", __FILE__, __LINE__);
}

void TestDataModule::closeOwnConnection() { QSqlDatabase::database(m_connection, false).close(); }

TestDataModule::~TestDataModule()
{
    {
        // The QSqlDatabase handle is scoped so that it is released before removeDatabase, which Qt
        // wants no live handle for.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    // The data module goes only after the fixture's own connection is removed.
    m_dm.reset();
}

QVariant TestDataModule::scalar(const QString &sql, const QVariantMap &params)
{
    // Reopens the connection that closeOwnConnection() may have closed.
    openOwnConnection();
    Query query(connectionFor(sql, m_connection), QStringLiteral("fixture"));
    prepare(query, sql, params);
    try {
        query.open();
    } catch (const DbError &error) {
        reportFailure(sql, error);
        return QVariant();
    }
    // Reads the first column of the first row; no row gives an invalid QVariant.
    return query.isEmpty() ? QVariant() : query.value(0, query.fieldNames().first());
}

int TestDataModule::exec(const QString &sql, const QVariantMap &params)
{
    openOwnConnection();
    Query query(connectionFor(sql, m_connection), QStringLiteral("fixture"));
    prepare(query, sql, params);
    try {
        // Returns the changed row count, or -1 once the failure has been recorded.
        return query.execSql();
    } catch (const DbError &error) {
        reportFailure(sql, error);
        return -1;
    }
}
