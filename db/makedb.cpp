// Makes the database file that ships with the programs.
#include "db/DatabaseMaker.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: kqr_makedb <path of the new database file>\n";
        return 1;
    }
    try {
        DatabaseMaker::create(args.at(1), DatabaseMaker::DefaultAdminPassword);
    } catch (const AppError &error) {
        err << "kqr_makedb: " << error.text() << '\n';
        return 1;
    }
    return 0;
}
