// The other program inside one long read of the file (a query, a print),
// on a connection of its own that stays open after the read, as the
// running program's does.
//
// held_read <database file>
//
// Begins a read and prints {"event":"reading","rows":n} (the saved statement
// lines it sees); the line "end" on stdin ends the read and prints
// {"event":"ended"}; the end of stdin closes the connection.

#include "StressProbe.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: held_read database"}});
        return 2;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("held"));
        db.setDatabaseName(args.at(1));
        QSqlQuery read(db);
        if (!db.open() || !read.exec(QStringLiteral("begin")) ||
            !read.exec(QStringLiteral("select count(*) from x_cwmxb_bak")) || !read.next()) {
            StressProbe::report({{"event", "fatal"}, {"text", read.lastError().text()}});
            return 3;
        }
        const int rows = read.value(0).toInt();
        read.finish();
        StressProbe::report({{"event", "reading"}, {"rows", rows}});
        std::string line;
        while (std::getline(std::cin, line) && line != "end") {
        }
        read.exec(QStringLiteral("commit"));
        StressProbe::report({{"event", "ended"}});
        while (std::getline(std::cin, line)) {
        }
        read = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("held"));
    return 0;
}
