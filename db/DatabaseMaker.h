#pragma once
#include <QString>

// Makes a new database file of this system: every table, WAL journal mode
// and the administrator operator.
class DatabaseMaker {
public:
    // The password the shipped database gives the administrator; the login
    // dialog's hint names it.
    static const QString DefaultAdminPassword;
    static constexpr const char *AdminCode = "861";

    // Throws AppError when the file exists already or cannot be made; a file
    // it began is removed again.
    static void create(const QString &path, const QString &adminPassword);
};
