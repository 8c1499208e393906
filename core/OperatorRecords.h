#pragma once
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

class Query;

// Readies a statement on a shared query: closes it, sets the text and binds
// the named parameters.
void PrepareStatement(Query &query, const QString &sql,
                      std::initializer_list<std::pair<QString, QVariant>> params = {});
// Readies the statement the same way and executes it; returns the rows changed.
int ExecuteStatement(Query &query, const QString &sql,
                     std::initializer_list<std::pair<QString, QVariant>> params = {});

// Passwords of operators (zgxxb.mm) are stored as hashes only, so a typed
// password is checked against the stored hash instead of in the statement.

// Opens on query the operators with that code and makes current the first
// whose stored password matches; false when none does.
bool LocateOperatorByPassword(Query &query, const QString &code, const QString &password);

// What zgxxb.mm keeps for a password.
QString StoredPassword(const QString &password);
