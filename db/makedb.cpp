// Makes the database file that ships with the programs.
#include "db/DatabaseMaker.h"

#include "platform/Errors.h"
#include "tools/OutputPathArgument.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    int status = 0;
    // A null path means the arguments gave no path to use, and the call leaves in status the exit
    // code the program then returns.
    const char *path = outputPathArgument(argc, argv, "kqr_makedb <path of the new database file>", &status);
    if (!path)
        return status;
    try {
        // Any AppError, such as a file that exists already, ends the program with status 1 and its
        // text on standard error.
        DatabaseMaker::create(QString::fromLocal8Bit(path), DatabaseMaker::DefaultAdminPassword);
    } catch (const AppError &error) {
        err << "kqr_makedb: " << error.text() << '\n';
        return 1;
    }
    return 0;
}
